#include "platform/display/QuitMessage.h"

namespace {
int g_quitCount = 0;
}

// Stands in until the window layer links its own message queue.
__attribute__((weak)) void PostQuitMessage(int)
{
    ++g_quitCount;
}

int DDTestQuitCount() { return g_quitCount; }
