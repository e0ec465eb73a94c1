/*
 * Answers questions about a file named in code page 932 by converting the name and calling stat on
 * the host path, and can also grant execute permission. The identity and stamp queries go through
 * StatName, which follows symbolic links and turns a stat failure into the last error, so they
 * only test their arguments and copy fields out. Nothing is cached: each call reports the file as
 * it is at that moment.
 */
#include "platform/kernel/FileHost.h"
#include "platform/kernel/Kernel.h"

#include "platform/core/Cp932.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace vel {

namespace {

// The status of the file a name of the system names; false with the last
// error set when the name has no host form or the file cannot be reached.
bool StatName(LPCSTR lpFileName, struct stat& st)
{
    std::string host;
    if (!HostPathFromCp932(lpFileName, host))
        return false;
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(HostOpenError(errno, host));
        return false;
    }
    return true;
}

} // namespace

BOOL GetFileIdentity(LPCSTR lpFileName, ULONGLONG* pVolume, ULONGLONG* pIndex)
{
    if (lpFileName == nullptr || *lpFileName == '\0') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct stat st;
    if (!StatName(lpFileName, st))
        return FALSE;
    // Either output may be null. Device and inode number identify a file only as a pair, and two
    // hard links to one file give the same pair.
    if (pVolume)
        *pVolume = static_cast<ULONGLONG>(st.st_dev);
    if (pIndex)
        *pIndex = static_cast<ULONGLONG>(st.st_ino);
    return TRUE;
}

BOOL GetFileStamp(LPCSTR lpFileName, FileStamp* pStamp)
{
    if (lpFileName == nullptr || *lpFileName == '\0' || pStamp == nullptr) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct stat st;
    if (!StatName(lpFileName, st))
        return FALSE;
    pStamp->volume = static_cast<ULONGLONG>(st.st_dev);
    pStamp->index = static_cast<ULONGLONG>(st.st_ino);
    pStamp->size = static_cast<ULONGLONG>(st.st_size);
    // Both parts become one count of nanoseconds: 2 s and 5 ns give 2000000005.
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
    // A link to a regular file counts as one, since stat follows it; folders and devices do not.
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
    // Execute permission is added just where read permission exists: 0640 becomes 0750, and 0600
    // becomes 0700.
    const mode_t exec = ((st.st_mode & S_IRUSR) ? S_IXUSR : 0) | ((st.st_mode & S_IRGRP) ? S_IXGRP : 0) |
                        ((st.st_mode & S_IROTH) ? S_IXOTH : 0);
    if (::chmod(host.c_str(), (st.st_mode & 07777) | exec) != 0) {
        SetLastError(HostOpenError(errno, host));
        return FALSE;
    }
    return TRUE;
}

} // namespace vel
