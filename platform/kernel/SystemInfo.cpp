/*
 * Answers two Windows system queries for programs on this host.
 */
#include "platform/kernel/Kernel.h"

#include "platform/core/Cp932.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    if (info == nullptr || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The version is a constant 5.1, build 2600, whatever the host runs.
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    return TRUE;
}

UINT GetDriveTypeA(LPCSTR lpRootPathName)
{
    // A null or empty root means the host's "/". A path that names an existing directory counts as
    // a fixed drive, even if it is no mount point.
    std::string host = "/";
    if (lpRootPathName != nullptr && *lpRootPathName != '\0' && !vel::HostPathFromCp932(lpRootPathName, host))
        return DRIVE_NO_ROOT_DIR;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return DRIVE_NO_ROOT_DIR;
    return DRIVE_FIXED;
}
