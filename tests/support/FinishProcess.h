// The end of a process a test started.
#pragma once

#include "platform/kernel/Handles.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Process.h"

// The exit code once the process has ended within ms (STILL_ACTIVE if it did
// not, and it is ended); closes both handles.
inline DWORD FinishProcess(PROCESS_INFORMATION& pi, DWORD ms)
{
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}
