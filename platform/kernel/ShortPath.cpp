#include "platform/kernel/Kernel.h"

#include "platform/core/Cp932.h"
#include "platform/kernel/FileHost.h"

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
    std::string file = target.substr(target.rfind('/') + 1);
    size_t dot = file.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
    return vel::PathHashName(target) + (HasBlank(ext) ? std::string() : ext);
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
        std::string alias = vel::TempFolderLink(target, AliasName(target));
        if (alias.empty() || !vel::Cp932FromHostPath(alias, result))
            return 0;
    }
    if (lpszShortPath == nullptr || result.size() >= cchBuffer)
        return static_cast<DWORD>(result.size() + 1);
    std::memcpy(lpszShortPath, result.c_str(), result.size() + 1);
    return static_cast<DWORD>(result.size());
}
