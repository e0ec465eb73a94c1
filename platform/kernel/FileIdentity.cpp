#include "platform/kernel/FileHost.h"
#include "platform/kernel/Kernel.h"

#include "platform/core/Cp932.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace vel {

BOOL GetFileIdentity(LPCSTR lpFileName, ULONGLONG* pVolume, ULONGLONG* pIndex)
{
    std::string host;
    if (lpFileName == nullptr || *lpFileName == '\0') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (!HostPathFromCp932(lpFileName, host))
        return FALSE;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(HostOpenError(errno, host));
        return FALSE;
    }
    if (pVolume)
        *pVolume = static_cast<ULONGLONG>(st.st_dev);
    if (pIndex)
        *pIndex = static_cast<ULONGLONG>(st.st_ino);
    return TRUE;
}

BOOL GetFileStamp(LPCSTR lpFileName, FileStamp* pStamp)
{
    std::string host;
    if (lpFileName == nullptr || *lpFileName == '\0' || pStamp == nullptr) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (!HostPathFromCp932(lpFileName, host))
        return FALSE;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(HostOpenError(errno, host));
        return FALSE;
    }
    pStamp->volume = static_cast<ULONGLONG>(st.st_dev);
    pStamp->index = static_cast<ULONGLONG>(st.st_ino);
    pStamp->size = static_cast<ULONGLONG>(st.st_size);
    pStamp->writeTime = LONGLONG(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    pStamp->changeTime = LONGLONG(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return TRUE;
}

BOOL IsRegularFile(LPCSTR lpFileName)
{
    std::string host;
    if (lpFileName == nullptr || *lpFileName == '\0' || !HostPathFromCp932(lpFileName, host))
        return FALSE;
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? TRUE : FALSE;
}

BOOL SetExecutable(LPCSTR lpFileName)
{
    std::string host;
    if (lpFileName == nullptr || *lpFileName == '\0' || !HostPathFromCp932(lpFileName, host))
        return FALSE;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(HostOpenError(errno, host));
        return FALSE;
    }
    const mode_t exec = ((st.st_mode & S_IRUSR) ? S_IXUSR : 0) | ((st.st_mode & S_IRGRP) ? S_IXGRP : 0) |
                        ((st.st_mode & S_IROTH) ? S_IXOTH : 0);
    if (::chmod(host.c_str(), (st.st_mode & 07777) | exec) != 0) {
        SetLastError(HostOpenError(errno, host));
        return FALSE;
    }
    return TRUE;
}

} // namespace vel
