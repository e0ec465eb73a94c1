// Process handles: a handle stands for one process of this machine by its
// id. Exit codes can be read for child processes of this program; any other
// process reads as still active while it exists and as 0 once it is gone.
#pragma once

#include "platform/core/Types.h"

#define STILL_ACTIVE 259u

#define PROCESS_TERMINATE 0x0001u
#define PROCESS_QUERY_INFORMATION 0x0400u
#define SYNCHRONIZE 0x00100000u
#define PROCESS_ALL_ACCESS 0x001F0FFFu

// A handle for the process with this id, null when there is none.
HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
// STILL_ACTIVE while the process runs, else its exit code (a process ended
// by a signal reads as 128 + the signal number unless TerminateProcess of
// this handle ended it, which gives that call's code).
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
// Ends the process at once.
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
DWORD GetProcessId(HANDLE hProcess);

namespace vel {
// Gives a process handle back.
BOOL CloseProcessHandle(HANDLE hProcess);
} // namespace vel
