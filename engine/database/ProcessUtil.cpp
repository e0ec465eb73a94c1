/*
 * Measures deadlines in ticks and uses the process-wide one to bound two polling loops: first for
 * a child's own end, then for its termination. Arming that deadline again replaces the one still
 * running.
 */
#include "engine/database/ProcessUtil.h"

#include "platform/kernel/Kernel.h"
#include "platform/kernel/Process.h"

namespace {
DWORD g_deadlineEnd = 0;
DWORD g_deadlineStart = 0;
} // namespace

DWORD TickDeadline(DWORD ms, DWORD* pEnd, DWORD* pStart)
{
    if (ms != 0) {
        *pStart = GetTickCount();
        *pEnd = *pStart + ms;
        return 0;
    }
    DWORD now = GetTickCount();
    if (*pEnd > now)
        return 0;
    if (*pStart < *pEnd)
        return 1;
    // Here the end wrapped past zero: start 0xFFFFFF00 plus 0x200 ms gives end 0x100. Tick
    // 0xFFFFFF80 lies before the wrap and gives 0; tick 0x100 gives 1.
    return now < *pStart ? 1 : 0;
}

DWORD SetDeadline(DWORD ms)
{
    return TickDeadline(ms, &g_deadlineEnd, &g_deadlineStart);
}

DWORD WaitProcessEnd(HANDLE hProcess)
{
    SetDeadline(10000);
    while (!SetDeadline(0)) {
        DWORD code = 0;
        if (!GetExitCodeProcess(hProcess, &code) || code != STILL_ACTIVE)
            return 0;
    }
    SetDeadline(10000);
    while (!SetDeadline(0)) {
        if (TerminateProcess(hProcess, 0))
            return 0;
    }
    return 10;
}
