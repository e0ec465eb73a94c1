#include "platform/kernel/Kernel.h"

#include "platform/core/Cp932.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool HasBlank(const std::string& s)
{
    return s.find_first_of(" \t") != std::string::npos;
}

// The link name of a file: a hash of its real path, with its extension when
// that has no blank either.
std::string AliasName(const std::string& target)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : target) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    std::string file = target.substr(target.rfind('/') + 1);
    size_t dot = file.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
    return std::string(name) + (HasBlank(ext) ? std::string() : ext);
}

// A link to target in the private temporary folder; empty on failure.
std::string MakeAlias(const std::string& target)
{
    char folder[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, folder);
    std::string hostFolder;
    if (n == 0 || n >= MAX_PATH || !vel::HostPathFromCp932(folder, hostFolder))
        return std::string();
    hostFolder += "short-names";
    if (::mkdir(hostFolder.c_str(), 0700) != 0 && errno != EEXIST) {
        SetLastError(vel::ErrorFromErrno(errno));
        return std::string();
    }
    std::string alias = hostFolder + "/" + AliasName(target);
    if (HasBlank(alias)) {   // the temporary folder itself has a blank
        SetLastError(ERROR_INVALID_NAME);
        return std::string();
    }
    std::vector<char> link(PATH_MAX + 1);
    ssize_t len = ::readlink(alias.c_str(), link.data(), PATH_MAX);
    if (len > 0 && std::string(link.data(), static_cast<size_t>(len)) == target)
        return alias;
    // Made beside it and moved into place, so a reader never sees it half made.
    std::string fresh = alias + "." + std::to_string(::getpid()) + ".new";
    ::unlink(fresh.c_str());
    if (::symlink(target.c_str(), fresh.c_str()) != 0 || ::rename(fresh.c_str(), alias.c_str()) != 0) {
        SetLastError(vel::ErrorFromErrno(errno));
        ::unlink(fresh.c_str());
        return std::string();
    }
    return alias;
}

} // namespace

DWORD GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer)
{
    if (lpszLongPath == nullptr || lpszLongPath[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string host;
    if (!vel::HostPathFromCp932(lpszLongPath, host))
        return 0;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : vel::ErrorFromErrno(errno));
        return 0;
    }
    std::string result = lpszLongPath;
    if (HasBlank(result)) {
        // The link names the file as given (made absolute), so a file that
        // is itself a link keeps its own name and extension.
        std::string target = host;
        if (target[0] != '/') {
            std::vector<char> cwd(PATH_MAX + 1);
            if (::getcwd(cwd.data(), cwd.size()) == nullptr) {
                SetLastError(vel::ErrorFromErrno(errno));
                return 0;
            }
            target = std::string(cwd.data()) + "/" + target;
        }
        std::string alias = MakeAlias(target);
        if (alias.empty() || !vel::Cp932FromHostPath(alias, result))
            return 0;
    }
    if (lpszShortPath == nullptr || result.size() >= cchBuffer)
        return static_cast<DWORD>(result.size() + 1);
    std::memcpy(lpszShortPath, result.c_str(), result.size() + 1);
    return static_cast<DWORD>(result.size());
}
