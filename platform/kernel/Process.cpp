/*
 * Starts programs with posix_spawn and lets handles watch, wait for and kill processes by id. Both
 * start functions reap old orphans and then go through SpawnProgram, which converts the texts,
 * finds the program and wraps the new id in a ProcessObject shared by the process and thread
 * handles. The end of a process is noticed by polling: queries, waits and kills call Poll, which
 * reaps a finished child and records its code in the shared Children. Where both locks are needed,
 * an object's own lock is taken before the one in Children.
 */
#include "platform/kernel/Process.h"

#include "platform/core/Cp932.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/HandleTable.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/SharedSegment.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

// Exit codes of children already reaped, for other handles of the same
// process, and children whose handles were closed while they ran, reaped
// later so that none stays a zombie.
struct Children {
    // Guards both containers below.
    std::mutex lock;
    std::map<pid_t, DWORD> reaped;
    std::vector<pid_t> orphans;
};

Children& TheChildren()
{
    // Allocated once and not destroyed, so a process object that goes away during static
    // destruction can still use it.
    static Children* c = new Children;
    return *c;
}

// An exit with 3 gives 3; an end by signal 9 gives 128 + 9 = 137.
DWORD CodeFromStatus(int status)
{
    if (WIFEXITED(status))
        return static_cast<DWORD>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return 128u + static_cast<DWORD>(WTERMSIG(status));
    return 0;
}

void ReapOrphans()
{
    Children& c = TheChildren();
    std::lock_guard<std::mutex> guard(c.lock);
    for (auto it = c.orphans.begin(); it != c.orphans.end();) {
        int status = 0;
        pid_t r = ::waitpid(*it, &status, WNOHANG);
        // A result of 0 means the child still runs and stays listed. ECHILD means it was already
        // reaped elsewhere, so there is nothing left to wait for.
        if (r == *it || (r < 0 && errno == ECHILD))
            it = c.orphans.erase(it);
        else
            ++it;
    }
}

class ProcessObject : public vel::KernelObject {
public:
    ProcessObject(pid_t pid, bool child) : m_pid(pid), m_child(child) {}
    ~ProcessObject() override
    {
        // A child that has ended by now is reaped here and its code recorded; one still running
        // goes to the orphans for a later ReapOrphans. Processes opened by id are not listed, as
        // m_child is false for them.
        Poll();
        if (m_child && !m_ended) {
            Children& c = TheChildren();
            std::lock_guard<std::mutex> guard(c.lock);
            c.orphans.push_back(m_pid);
        }
    }

    // Looks whether the process has ended, reaping it when it is our child.
    void Poll()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_ended)
            return;
        int status = 0;
        // Reaps the process if it is a child, whichever object asks, so an object from OpenProcess
        // may take the status before the one made at the start. That is why the code is also put
        // in the shared map.
        pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_ended = true;
            // The code given to Terminate counts only if a signal ended the process. A kill also
            // succeeds on a child that has exited but is not yet reaped; if that child exited with
            // 3, the result stays 3.
            m_exitCode = m_terminated && WIFSIGNALED(status) ? m_terminateCode : CodeFromStatus(status);
            Children& c = TheChildren();
            std::lock_guard<std::mutex> g(c.lock);
            c.reaped[m_pid] = m_exitCode;
            return;
        }
        // ECHILD means the process is not a child or was reaped through another object. Signal 0
        // sends nothing and just tests the id; a failure with EPERM shows that the process exists,
        // so only ESRCH counts as ended. The code is then the one given to Terminate, else the
        // recorded one, else 0.
        if (r < 0 && errno == ECHILD && ::kill(m_pid, 0) != 0 && errno == ESRCH) {
            m_ended = true;
            Children& c = TheChildren();
            std::lock_guard<std::mutex> g(c.lock);
            auto known = c.reaped.find(m_pid);
            m_exitCode = m_terminated ? m_terminateCode : known != c.reaped.end() ? known->second : 0;
        }
    }

    bool Ended(DWORD* code)
    {
        // Poll takes m_lock itself and the mutex is not recursive, so it has to run before the
        // guard below.
        Poll();
        std::lock_guard<std::mutex> guard(m_lock);
        // Exit statuses reach at most 255, so an ended process reads as 259 only if Terminate was
        // given that code.
        if (code != nullptr)
            *code = m_ended ? m_exitCode : STILL_ACTIVE;
        return m_ended;
    }

    bool Terminate(UINT code)
    {
        Poll();
        std::lock_guard<std::mutex> guard(m_lock);
        // Once the end has been seen no signal is sent, as the system may have given the id to
        // another process.
        if (m_ended) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        if (::kill(m_pid, SIGKILL) != 0) {
            SetLastError(vel::ErrorFromErrno(errno));
            return false;
        }
        // The process is not marked as ended here; a later Poll sees the end and then picks up
        // this code.
        m_terminated = true;
        m_terminateCode = code;
        return true;
    }

    DWORD Wait(DWORD ms) override
    {
        auto start = std::chrono::steady_clock::now();
        // Polling also works for processes that are not children, which waitpid cannot wait for.
        // The state is looked at before the time, so a wait of 0 ms still makes one check. The
        // lock is free during the sleep, so another thread can call Terminate meanwhile.
        for (;;) {
            if (Ended(nullptr))
                return WAIT_OBJECT_0;
            auto waited = std::chrono::steady_clock::now() - start;
            if (ms != INFINITE && waited >= std::chrono::milliseconds(ms))
                return WAIT_TIMEOUT;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    pid_t Pid() const { return m_pid; }

private:
    // Guards the flags and codes below; m_pid and m_child do not change after construction.
    std::mutex m_lock;
    pid_t m_pid;
    bool m_child;
    bool m_ended = false;
    bool m_terminated = false;
    DWORD m_terminateCode = 0;
    // Meaningful once m_ended is set, which is not undone.
    DWORD m_exitCode = 0;
};

// The main thread of a process: waiting on it waits for the process.
class ThreadObject : public vel::KernelObject {
public:
    explicit ThreadObject(std::shared_ptr<ProcessObject> process) : m_process(std::move(process)) {}
    DWORD Wait(DWORD ms) override { return m_process->Wait(ms); }

private:
    // Keeps the process object alive for as long as this thread object exists, so a running child
    // is not handed to the orphans before that.
    std::shared_ptr<ProcessObject> m_process;
};

std::shared_ptr<ProcessObject> FindProcess(HANDLE h)
{
    return vel::FindHandleAs<ProcessObject>(h, vel::HandleKind::Process);
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st;
    // Folders usually pass the X_OK test as well, hence the check for a regular file.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The host path of the program to start, or empty with the last error set.
std::string ResolveProgram(const std::string& program)
{
    if (program.find('/') != std::string::npos) {
        std::string path = program;
        if (path[0] != '/') {
            // Relative to our folder now, not to the child's start folder.
            char cwd[4096];
            if (::getcwd(cwd, sizeof cwd) == nullptr) {
                SetLastError(vel::ErrorFromErrno(errno));
                return std::string();
            }
            path = std::string(cwd) + "/" + path;
        }
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            // ENOTDIR means that a part of the path before the last name is not a folder.
            SetLastError(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : vel::ErrorFromErrno(errno));
            return std::string();
        }
        // A file named by path that cannot be run is an error of its own; in the folder search
        // below such a file is just passed over.
        if (!S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return std::string();
        }
        return path;
    }
    std::vector<std::string> folders;
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string selfHost;
    // A result of MAX_PATH means the name was cut off, so this program's folder is then left out
    // of the search.
    if (n > 0 && n < MAX_PATH && vel::HostPathFromCp932(self, selfHost))
        folders.push_back(selfHost.substr(0, selfHost.rfind('/')));
    if (const char* env = std::getenv("PATH")) {
        std::string list = env;
        // The bound includes list.size() so that an empty last entry also ends the loop properly.
        // "/usr/bin::bin:/bin" adds /usr/bin and /bin.
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            std::string dir = list.substr(start, end - start);
            if (!dir.empty() && dir[0] == '/')   // an empty or relative entry would mean the current folder
                folders.push_back(dir);
            start = end + 1;
        }
    }
    for (const std::string& dir : folders) {
        std::string candidate = dir + "/" + program;
        if (IsExecutableFile(candidate))
            return candidate;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::string();
}

} // namespace

namespace {

// Shared by both start functions. Failures set or pass on the last error and return before
// lpProcessInformation is written.
BOOL SpawnProgram(LPCSTR lpApplicationName, const std::vector<std::string>& args, LPVOID lpEnvironment,
                  LPCSTR lpCurrentDirectory, LPPROCESS_INFORMATION lpProcessInformation)
{
    // This chooses just the file to run; the child still sees args[0] as its name, even when
    // lpApplicationName is given.
    std::string program = lpApplicationName != nullptr ? lpApplicationName : args.empty() ? "" : args[0];
    if (program.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    std::string hostProgram;
    if (!vel::HostPathFromCp932(program.c_str(), hostProgram))
        return FALSE;
    std::string path = ResolveProgram(hostProgram);
    if (path.empty())
        return FALSE;

    // Sized once and not resized later, because argv points into these strings until posix_spawn
    // returns.
    std::vector<std::string> hostArgs(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        if (!vel::Cp932ToUtf8(args[i], hostArgs[i])) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return FALSE;
        }
    }
    std::vector<char*> argv;
    for (std::string& a : hostArgs)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    std::vector<std::string> hostEnv;
    std::vector<char*> envp;
    if (lpEnvironment != nullptr) {
        // Each step skips one text and its terminator: "A=1\0B=2\0\0" gives two entries and stops
        // at the empty one. An empty block gives the child an empty environment.
        for (const char* e = static_cast<const char*>(lpEnvironment); *e != '\0'; e += std::strlen(e) + 1) {
            std::string one;
            if (!vel::Cp932ToUtf8(e, one)) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return FALSE;
            }
            hostEnv.push_back(one);
        }
        // Pointers are taken only after the last push_back, since growing the vector may move the
        // strings.
        for (std::string& e : hostEnv)
            envp.push_back(&e[0]);
        envp.push_back(nullptr);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Frees the actions on each of the return paths below.
    struct ActionsGuard {
        posix_spawn_file_actions_t* a;
        ~ActionsGuard() { posix_spawn_file_actions_destroy(a); }
    } actionsGuard{&actions};
    if (lpCurrentDirectory != nullptr && lpCurrentDirectory[0] != '\0') {
        std::string dir;
        if (!vel::HostPathFromCp932(lpCurrentDirectory, dir))
            return FALSE;
        struct stat st;
        // Checked beforehand because posix_spawn returns a single error number, which would not
        // tell a bad folder from a program that failed to start.
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
        // The action keeps its own copy of the path, so dir may end with this block.
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    }

    // The child starts with no blocked and no handled signals of ours.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    struct AttrGuard {
        posix_spawnattr_t* a;
        ~AttrGuard() { posix_spawnattr_destroy(a); }
    } attrGuard{&attr};
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The action of these two signals cannot be changed, so they are left out of the set.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attr, &none);
    // Signals this process ignores would stay ignored in the new program without this reset.
    posix_spawnattr_setsigdefault(&attr, &all);
    // The mask and the default set take effect only through these flags.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(),
                           lpEnvironment != nullptr ? envp.data() : environ);
    // posix_spawn returns the error number itself, so errno is not read here. ENOEXEC means the
    // file is executable but in no format the system can run.
    if (rc != 0) {
        SetLastError(rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT : vel::ErrorFromErrno(rc));
        return FALSE;
    }
    // Both handles share this one object, so a wait on either sees the same end.
    auto process = std::make_shared<ProcessObject>(pid, true);
    lpProcessInformation->hProcess = vel::AddHandle(vel::HandleKind::Process, process);
    lpProcessInformation->hThread = vel::AddHandle(vel::HandleKind::Thread, std::make_shared<ThreadObject>(process));
    lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    // On Linux the main thread's id equals the process id.
    lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

} // namespace

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION lpProcessInformation)
{
    ReapOrphans();
    if (lpProcessInformation == nullptr || (dwCreationFlags & (CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::string> args;
    // Without a command line the application name becomes the one argument. If both are missing,
    // args stays empty and SpawnProgram refuses the call.
    if (lpCommandLine != nullptr && lpCommandLine[0] != '\0')
        args = vel::SplitCommandLine(lpCommandLine);
    else if (lpApplicationName != nullptr)
        args.push_back(lpApplicationName);
    return SpawnProgram(lpApplicationName, args, lpEnvironment, lpCurrentDirectory, lpProcessInformation);
}

BOOL vel::CreateProcessWithArgs(LPCSTR lpApplicationName, const std::vector<std::string>& args,
                                LPPROCESS_INFORMATION lpProcessInformation)
{
    ReapOrphans();
    if (lpProcessInformation == nullptr || args.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The two nulls leave the child with this process's environment and current folder.
    return SpawnProgram(lpApplicationName, args, nullptr, nullptr, lpProcessInformation);
}

HANDLE OpenProcess(DWORD, BOOL, DWORD dwProcessId)
{
    // Id 0 is refused first because kill would take it as the caller's own process group. A
    // failure other than ESRCH, such as EPERM, still means that the process exists.
    if (dwProcessId == 0 || (::kill(static_cast<pid_t>(dwProcessId), 0) != 0 && errno == ESRCH)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return vel::AddHandle(vel::HandleKind::Process,
                          std::make_shared<ProcessObject>(static_cast<pid_t>(dwProcessId), false));
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    auto p = FindProcess(hProcess);
    if (!p || lpExitCode == nullptr)
        return FALSE;
    // Polls by itself, so the caller need not wait on the handle first.
    p->Ended(lpExitCode);
    return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode)
{
    auto p = FindProcess(hProcess);
    return p && p->Terminate(uExitCode) ? TRUE : FALSE;
}

DWORD GetProcessId(HANDLE hProcess)
{
    auto p = FindProcess(hProcess);
    // 0 marks a bad handle, as no process handle is made for id 0.
    return p ? static_cast<DWORD>(p->Pid()) : 0;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

void ExitProcess(UINT uExitCode)
{
    // _exit writes out no stream buffers, so they have to be flushed before it.
    std::fflush(nullptr);
    // As the system closes every handle of a process that ends, the names
    // this process holds are given up; names of others stay.
    vel::ReleaseNamesAtExit();
    ::_exit(vel::HostExitCode(static_cast<int>(uExitCode)));
}

namespace vel {
BOOL CloseProcessHandle(HANDLE hProcess)
{
    // The check of the kind keeps a handle of another kind from being closed here.
    if (!FindProcess(hProcess))
        return FALSE;
    return CloseHandle(hProcess);
}
} // namespace vel
