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

std::atomic<unsigned> g_nextUnique{0};

// The user's private folder, created on first use; empty on failure (the
// last error says why).
std::string PrivateTempFolder()
{
    std::string base;
    const char* env = std::getenv("TMPDIR");
    if (env != nullptr && env[0] == '/')
        base = env;
    else
        base = "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::string folder = base + (base == "/" ? "" : "/") + "velmoria-" + std::to_string(::geteuid());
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
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::string();
    }
    return folder + "/";
}

// Up to three bytes of the prefix, never half a double-byte character.
std::string ShortPrefix(LPCSTR prefix)
{
    std::string out;
    if (prefix == nullptr)
        return out;
    for (size_t i = 0; prefix[i] != '\0';) {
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
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", number & 0xFFFFu);
        return folder + prefix + hex + ".tmp";
    };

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
    if (nameFor(0xFFFF).size() >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }

    unsigned start = g_nextUnique.load();
    if (start == 0)
        start = (GetTickCount() ^ static_cast<unsigned>(::getpid()) * 2654435761u);
    for (unsigned tries = 0; tries < 0xFFFFu; ++tries) {
        unsigned number = (start + tries) & 0xFFFFu;
        if (number == 0)
            continue;
        std::string name = nameFor(number);
        std::string host;
        if (!vel::HostPathFromCp932(name.c_str(), host))
            return 0;
        int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            SetLastError(vel::HostOpenError(errno, host));
            return 0;
        }
        ::close(fd);
        g_nextUnique.store(number + 1);
        std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return number;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}
