/*
 * Keeps short, blank-free aliases for files. One function hashes a path into a fixed-length name;
 * the other keeps a symbolic link of a given name in a private folder under the temporary
 * directory. A link that already points at the wanted target is reused, and another is replaced.
 * Failure gives an empty string.
 */
#include "platform/kernel/FileHost.h"

#include "platform/core/Cp932.h"
#include "platform/kernel/Kernel.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vel {

std::string PathHashName(const std::string& path)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : path) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    return name;
}

std::string TempFolderLink(const std::string& target, const std::string& name)
{
    char folder[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, folder);
    std::string hostFolder;
    if (n == 0 || n >= MAX_PATH || !HostPathFromCp932(folder, hostFolder))
        return std::string();
    hostFolder += "short-names";
    if (::mkdir(hostFolder.c_str(), 0700) != 0 && errno != EEXIST) {
        SetLastError(ErrorFromErrno(errno));
        return std::string();
    }
    std::string alias = hostFolder + "/" + name;
    size_t slash = alias.rfind('/');
    // A name may hold one subfolder: "ab/x" makes "short-names/ab" first. Without a slash in the
    // name, the last one sits at hostFolder.size() and nothing is made.
    if (slash > hostFolder.size() && ::mkdir(alias.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) {
        SetLastError(ErrorFromErrno(errno));
        return std::string();
    }
    if (alias.find_first_of(" \t") != std::string::npos) {   // the temporary folder itself has a blank
        SetLastError(ERROR_INVALID_NAME);
        return std::string();
    }
    std::vector<char> link(PATH_MAX + 1);
    // readlink adds no terminator, so the length is needed; a missing alias gives -1 and the link
    // is made below.
    ssize_t len = ::readlink(alias.c_str(), link.data(), PATH_MAX);
    if (len > 0 && std::string(link.data(), static_cast<size_t>(len)) == target)
        return alias;
    // Made beside it and moved into place, so a reader never sees it half made.
    std::string fresh = alias + "." + std::to_string(::getpid()) + ".new";
    ::unlink(fresh.c_str());
    if (::symlink(target.c_str(), fresh.c_str()) != 0 || ::rename(fresh.c_str(), alias.c_str()) != 0) {
        // Recorded before unlink can change errno.
        SetLastError(ErrorFromErrno(errno));
        ::unlink(fresh.c_str());
        return std::string();
    }
    return alias;
}

} // namespace vel
