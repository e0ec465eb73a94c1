// Processes: starting programs, process handles, exit codes and ending.
// A handle stands for one process of this machine by its id. Exit codes can
// be read for child processes of this program; any other process reads as
// still active while it exists and as 0 once it is gone.
#pragma once

#include "platform/kernel/Handles.h"

#include <string>
#include <vector>

#define STILL_ACTIVE 259u

#define PROCESS_TERMINATE 0x0001u
#define PROCESS_QUERY_INFORMATION 0x0400u
#define PROCESS_ALL_ACCESS 0x001F0FFFu

// Creation flags. Accepted and without effect here, except the two that
// cannot be honoured, which are refused with ERROR_INVALID_PARAMETER.
#define DEBUG_PROCESS 0x00000001u
#define CREATE_SUSPENDED 0x00000004u
#define DETACHED_PROCESS 0x00000008u
#define CREATE_NEW_CONSOLE 0x00000010u
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define CREATE_NEW_PROCESS_GROUP 0x00000200u
#define CREATE_UNICODE_ENVIRONMENT 0x00000400u
#define CREATE_DEFAULT_ERROR_MODE 0x04000000u
#define CREATE_NO_WINDOW 0x08000000u

#define STARTF_USESHOWWINDOW 0x00000001u
#define STARTF_USESIZE 0x00000002u
#define STARTF_USEPOSITION 0x00000004u

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
typedef STARTUPINFOA STARTUPINFO;
typedef STARTUPINFOA* LPSTARTUPINFOA;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

// Starts a program. The command line is split by the C run-time library's
// rules (CommandLine.h) into the new program's arguments; the program is
// lpApplicationName, else the first argument. A name without '/' is looked
// for in this program's folder, then on PATH (never in the current folder).
// lpEnvironment is null (this environment) or a block of "NAME=value\0"
// texts ending in an empty one. The start-up information is not used.
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);
inline BOOL CreateProcess(LPCSTR app, LPSTR cmd, LPSECURITY_ATTRIBUTES pa, LPSECURITY_ATTRIBUTES ta, BOOL inherit,
                          DWORD flags, LPVOID env, LPCSTR dir, LPSTARTUPINFOA si, LPPROCESS_INFORMATION pi)
{
    return CreateProcessA(app, cmd, pa, ta, inherit, flags, env, dir, si, pi);
}

// A handle for the process with this id, null when there is none.
HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
// STILL_ACTIVE while the process runs, else its exit code (a process ended
// by a signal reads as 128 + the signal number unless TerminateProcess of
// this handle ended it, which gives that call's code).
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
// Ends the process at once.
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
DWORD GetProcessId(HANDLE hProcess);
DWORD GetCurrentProcessId();
// Ends this process at once with the exit code (vel::HostExitCode's rule),
// after flushing the C library's streams and giving up the names of the
// kernel objects it holds; no clean-up of the program runs.
[[noreturn]] void ExitProcess(UINT uExitCode);

namespace vel {
// Starts a program with exactly these arguments (args[0] is the name the
// program sees; code page 932), with no command line to split and no shell
// between: an argument keeps its blanks and quotes. The program is
// lpApplicationName, else args[0], looked for as CreateProcessA does.
BOOL CreateProcessWithArgs(LPCSTR lpApplicationName, const std::vector<std::string>& args,
                           LPPROCESS_INFORMATION lpProcessInformation);
// Gives a process handle back (CloseHandle does the same).
BOOL CloseProcessHandle(HANDLE hProcess);
} // namespace vel
