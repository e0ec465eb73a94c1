/*
 * Drains the thread's queue without blocking; a WM_QUIT is posted again with its exit code because
 * PM_REMOVE has already taken it out.
 */
#include "engine/database/PumpMessages.h"

#include "platform/window/WinUser.h"

void PumpMessages()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}
