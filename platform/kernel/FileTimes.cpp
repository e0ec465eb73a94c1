// Whole-file facts by name at the system's full precision: size and times
// in 100-nanosecond units, time setting and replacing renames.
#include "platform/kernel/Kernel.h"

#include "platform/core/Cp932.h"
#include "platform/kernel/FileHost.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 100-nanosecond units between 1601-01-01 and 1970-01-01.
const ULONGLONG kUnixEpoch = 116444736000000000ULL;

// Half a microsecond after the first second of 1970 gives 116444736000000000 + 10000000 + 5.
// Anything below 100 ns is dropped. Times before 1970 have negative seconds, and the unsigned sum
// wraps round to the right value.
FILETIME FromTimespec(const struct timespec& t)
{
    ULONGLONG v = kUnixEpoch + static_cast<ULONGLONG>(t.tv_sec) * 10000000ULL + static_cast<ULONGLONG>(t.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

struct timespec ToTimespec(const FILETIME& f)
{
    ULONGLONG v = (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
    // Times before 1970 are raised to 1970, because the unsigned difference would otherwise wrap
    // to a huge value.
    v = v > kUnixEpoch ? v - kUnixEpoch : 0;
    struct timespec t;
    t.tv_sec = static_cast<time_t>(v / 10000000ULL);
    // The remainder is below 10000000 units, so the nanoseconds stay below 1000000000, as the host
    // requires.
    t.tv_nsec = static_cast<long>((v % 10000000ULL) * 100);
    return t;
}

// Unlike ToHost in the other file functions, an empty name gives ERROR_INVALID_PARAMETER here.
bool ToHostPath(LPCSTR path, std::string& host)
{
    if (path == nullptr || *path == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return vel::HostPathFromCp932(path, host);
}

} // namespace

BOOL GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation)
{
    // Only the standard level is supported; the caller's buffer must then hold a
    // WIN32_FILE_ATTRIBUTE_DATA.
    if (fInfoLevelId != GetFileExInfoStandard || lpFileInformation == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string host;
    if (!ToHostPath(lpFileName, host))
        return FALSE;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(vel::HostOpenError(errno, host));
        return FALSE;
    }
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
    DWORD attributes = vel::HostAttributes(st.st_mode);
    data->dwFileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    data->ftLastWriteTime = FromTimespec(st.st_mtim);
    data->ftLastAccessTime = FromTimespec(st.st_atim);
    // There is no creation time: the last write stands for it.
    data->ftCreationTime = data->ftLastWriteTime;
    // The host reports a size for folders too, which is hidden here as 0. A file of 5368709120
    // bytes is stored as high 1 and low 1073741824.
    const ULONGLONG size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
    // Without the replace flag an existing target must survive, which MoveFileA ensures.
    if ((dwFlags & MOVEFILE_REPLACE_EXISTING) == 0)
        return MoveFileA(lpExistingFileName, lpNewFileName);
    std::string from, to;
    if (!ToHostPath(lpExistingFileName, from) || !ToHostPath(lpNewFileName, to))
        return FALSE;
    // rename swaps the new file in as one step, so a reader of the target name finds either the
    // old file or the new one.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : vel::ErrorFromErrno(errno));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

namespace vel {

BOOL SetFileWriteTime(LPCSTR lpFileName, const FILETIME& ftLastWriteTime)
{
    std::string host;
    if (!ToHostPath(lpFileName, host))
        return FALSE;
    struct timespec times[2];
    times[0].tv_sec = 0;
    // With UTIME_OMIT the seconds of that entry are ignored.
    times[0].tv_nsec = UTIME_OMIT;   // the access time stays
    times[1] = ToTimespec(ftLastWriteTime);
    // The flag 0 follows symbolic links, so the time of the target file changes, not that of the
    // link.
    if (::utimensat(AT_FDCWD, host.c_str(), times, 0) != 0) {
        SetLastError(vel::HostOpenError(errno, host));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

} // namespace vel
