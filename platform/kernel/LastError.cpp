/*
 * Keeps the last error number, one per thread so that threads do not overwrite each other's, and
 * translates host values: errno numbers into system error numbers, and exit codes into the 8 bits
 * a host status holds. ErrorFromErrno only returns its result; storing it is up to the caller.
 */
#include "platform/kernel/Kernel.h"

#include <cerrno>

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

namespace vel {

DWORD ErrorFromErrno(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    // A non-blocking flock reports a lock held elsewhere this way.
    case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ELOOP: return ERROR_BAD_PATHNAME;
    case ENOSYS: return ERROR_CALL_NOT_IMPLEMENTED;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    case EIO: return ERROR_INVALID_FUNCTION;
    // An unlisted errno still gives a non-zero number, so a failure cannot read as ERROR_SUCCESS.
    default: return ERROR_INVALID_FUNCTION;
    }
}

int HostExitCode(int code)
{
    int low = code & 0xFF;
    // 512 has a low byte of 0 and becomes 1, 259 gives 3, and only 0 itself gives 0.
    return (code != 0 && low == 0) ? 1 : low;
}

} // namespace vel
