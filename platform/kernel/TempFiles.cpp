/*
 * Provides the Windows calls for a temporary folder and for temporary file names on top of host
 * folders. GetTempPathA tries several base folders in turn and returns the first in which a
 * private folder of the user can be made or reused. GetTempFileNameA works in whatever folder the
 * caller passes, and either only builds a name or searches for a free one and creates the file.
 * Paths are converted between CP932 and the host's form at these two entry points.
 */
#include "platform/kernel/Kernel.h"

#include "platform/core/CString.h"
#include "platform/core/Cp932.h"
#include "platform/kernel/FileHost.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where the next search for a free number begins; 0 means no search has succeeded yet. It is only
// a hint shared by the threads, as the exclusive create decides who gets a name.
std::atomic<unsigned> g_nextUnique{0};

// base + "/" + name as the user's private folder, made when missing; empty
// when it cannot be used (the last error says why).
std::string UsableFolder(std::string base, const std::string& name)
{
    // "/tmp//" becomes "/tmp", while "/" alone is kept.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (base.empty() || base[0] != '/') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::string();
    }
    std::string folder = base + (base == "/" ? "" : "/") + name;
    // An existing entry is no error yet; the checks below decide whether it will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        SetLastError(vel::HostOpenError(errno, folder));
        return std::string();
    }
    // Only a real folder of our own, closed to everyone else, will do: a
    // link or another user's folder here could redirect our files.
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::string();
    }
    // An existing folder of ours with wider rights, such as 0755, is narrowed to 0700 instead of
    // being refused.
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::string();
    }
    // A folder on a read-only file system, or one we cannot enter, is no use.
    if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0) {
        SetLastError(vel::ErrorFromErrno(errno));
        return std::string();
    }
    return folder + "/";
}

// The user's private folder, created on first use; empty when no place for
// it can be used (the last error says why the first one could not).
std::string PrivateTempFolder()
{
    const std::string name = "velmoria-" + std::to_string(::geteuid());
    const char* env = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored, since the folder would then depend on the current directory.
    std::string folder = UsableFolder(env != nullptr && env[0] == '/' ? env : "/tmp", name);
    if (!folder.empty())
        return folder;
    // Saved because the further attempts overwrite the last error.
    const DWORD firstError = GetLastError();
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        folder = UsableFolder(runtime, name);
        if (!folder.empty())
            return folder;
    }
    std::string cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
        cache = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        cache = std::string(home) + "/.cache";
    // The result of this mkdir is not needed: if the cache folder is still missing, UsableFolder
    // fails and reports it. Only the last level is made, not its parents.
    if (!cache.empty()) {
        ::mkdir(cache.c_str(), 0700);
        folder = UsableFolder(cache, "velmoria-tmp");
        if (!folder.empty())
            return folder;
    }
    SetLastError(firstError);
    return std::string();
}

// Up to three bytes of the prefix, never half a double-byte character.
std::string ShortPrefix(LPCSTR prefix)
{
    std::string out;
    if (prefix == nullptr)
        return out;
    for (size_t i = 0; prefix[i] != '\0';) {
        // A lead byte at the very end of the string has no partner and counts as one byte. After
        // "ab", a double-byte character would make 4 bytes, so the prefix stays "ab".
        size_t n = (IsDBCSLeadByte(static_cast<BYTE>(prefix[i])) && prefix[i + 1] != '\0') ? 2 : 1;
        if (out.size() + n > 3)
            break;
        out.append(prefix + i, n);
        i += n;
    }
    return out;
}

} // namespace

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::string host = PrivateTempFolder();
    if (host.empty())
        return 0;
    std::string path;
    if (!vel::Cp932FromHostPath(host, path))
        return 0;
    // Counts the terminating null. A path of 19 bytes needs a buffer of 20; a smaller one is left
    // untouched and 20 is returned, while success returns 19.
    DWORD needed = static_cast<DWORD>(path.size() + 1);
    if (lpBuffer == nullptr || nBufferLength < needed)
        return needed;
    std::memcpy(lpBuffer, path.c_str(), needed);
    SetLastError(ERROR_SUCCESS);
    return needed - 1;
}

UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName)
{
    if (lpPathName == nullptr || lpTempFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder = lpPathName;
    if (folder.empty())
        folder = ".";
    if (folder.back() != '/')
        folder += '/';
    std::string prefix = ShortPrefix(lpPrefixString);

    auto nameFor = [&](unsigned number) {
        // Room enough, since the mask leaves at most four hex digits and the null.
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", number & 0xFFFFu);
        return folder + prefix + hex + ".tmp";
    };

    // With a number given, only the name is built: no file is created and the folder is not
    // checked. The name uses the low 16 bits, so 0x12345 gives "2345.tmp", but the full number is
    // returned.
    if (uUnique != 0) {
        std::string name = nameFor(uUnique);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return uUnique;
    }

    std::string hostFolder;
    if (!vel::HostPathFromCp932(folder.c_str(), hostFolder))
        return 0;
    struct stat st;
    if (::stat(hostFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    // Tests the longest name the search can produce, so that no file is created whose name would
    // not fit the caller's buffer.
    if (nameFor(0xFFFF).size() >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }

    unsigned start = g_nextUnique.load();
    // Mixing the pid into the tick count lets processes that start at the same moment begin their
    // searches at different numbers.
    if (start == 0)
        start = (GetTickCount() ^ static_cast<unsigned>(::getpid()) * 2654435761u);
    for (unsigned tries = 0; tries < 0xFFFFu; ++tries) {
        unsigned number = (start + tries) & 0xFFFFu;
        // The search wraps from FFFF to 0, which is skipped because a return of 0 means failure.
        if (number == 0)
            continue;
        std::string name = nameFor(number);
        std::string host;
        if (!vel::HostPathFromCp932(name.c_str(), host))
            return 0;
        // O_EXCL tests and claims the name in one step, so two processes cannot both get it. The
        // empty file stays behind and keeps the name taken.
        int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            SetLastError(vel::HostOpenError(errno, host));
            return 0;
        }
        ::close(fd);
        // The next search starts behind this number instead of trying the names already used.
        g_nextUnique.store(number + 1);
        std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return number;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}
