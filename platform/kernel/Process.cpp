#include "platform/kernel/Process.h"

#include "platform/kernel/Kernel.h"

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>

namespace {
struct ProcessObject {
    static constexpr DWORD kMagic = 0x50524F43;   // "PROC"
    DWORD magic = kMagic;
    pid_t pid = 0;
    bool ended = false;
    bool terminated = false;
    DWORD terminateCode = 0;
    DWORD exitCode = 0;
};

ProcessObject* FromHandle(HANDLE h)
{
    auto* p = static_cast<ProcessObject*>(h);
    if (p == nullptr || h == INVALID_HANDLE_VALUE || p->magic != ProcessObject::kMagic) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return p;
}

// Looks whether the process has ended, reaping it when it is our child.
void Poll(ProcessObject* p)
{
    if (p->ended)
        return;
    int status = 0;
    pid_t r = waitpid(p->pid, &status, WNOHANG);
    if (r == p->pid) {
        p->ended = true;
        if (WIFEXITED(status))
            p->exitCode = static_cast<DWORD>(WEXITSTATUS(status));
        else if (p->terminated)
            p->exitCode = p->terminateCode;
        else if (WIFSIGNALED(status))
            p->exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
        return;
    }
    if (r < 0 && errno == ECHILD && kill(p->pid, 0) != 0 && errno == ESRCH) {
        p->ended = true;
        p->exitCode = p->terminated ? p->terminateCode : 0;
    }
}
} // namespace

HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId)
{
    if (dwProcessId == 0 || (kill(static_cast<pid_t>(dwProcessId), 0) != 0 && errno == ESRCH)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* p = new ProcessObject;
    p->pid = static_cast<pid_t>(dwProcessId);
    return p;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    ProcessObject* p = FromHandle(hProcess);
    if (p == nullptr || lpExitCode == nullptr)
        return FALSE;
    Poll(p);
    *lpExitCode = p->ended ? p->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode)
{
    ProcessObject* p = FromHandle(hProcess);
    if (p == nullptr)
        return FALSE;
    Poll(p);
    if (p->ended) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (kill(p->pid, SIGKILL) != 0) {
        SetLastError(vel::ErrorFromErrno(errno));
        return FALSE;
    }
    p->terminated = true;
    p->terminateCode = uExitCode;
    return TRUE;
}

DWORD GetProcessId(HANDLE hProcess)
{
    ProcessObject* p = FromHandle(hProcess);
    return p ? static_cast<DWORD>(p->pid) : 0;
}

namespace vel {
BOOL CloseProcessHandle(HANDLE hProcess)
{
    ProcessObject* p = FromHandle(hProcess);
    if (p == nullptr)
        return FALSE;
    p->magic = 0;
    delete p;
    return TRUE;
}
} // namespace vel
