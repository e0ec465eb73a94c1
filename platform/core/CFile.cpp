/*
 * Implements file access over a POSIX descriptor, reporting failures as Windows error codes. The
 * descriptor m_fd is the shared state: negative means closed, and Open sets it only after every
 * check, the lock and any truncation have succeeded. Reading, writing and seeking record a failure
 * with SetLastError and then throw through ThrowLastError, whereas Open returns FALSE and fills an
 * optional exception object. The static functions work on names and need no open file.
 */
#include "platform/core/CFile.h"

#include "platform/core/Cp932.h"
#include "platform/kernel/FileHost.h"
#include "platform/kernel/Kernel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The system error for an errno of an operation on an open descriptor.
DWORD ErrorOnOpenFile(int err)
{
    // A read on a write-only file (or the other way round) is an access
    // refusal, not a bad handle.
    return err == EBADF ? ERROR_ACCESS_DENIED : vel::ErrorFromErrno(err);
}

// The last error is set even when pError is null, so a caller that passes no exception object can
// still ask for the cause.
void FillError(CFileException* pError, DWORD error, LPCTSTR name)
{
    SetLastError(error);
    if (pError) {
        pError->m_cause = CFileException::OsErrorToException(static_cast<LONG>(error));
        pError->m_lOsError = static_cast<LONG>(error);
        pError->m_strFileName = name;
    }
}

} // namespace

CFile::CFile() = default;

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    // The details are gathered in a local object and copied to a heap one, since these exceptions
    // are thrown by pointer and the catcher deletes them. Open leaves no descriptor behind on
    // failure, which matters because the destructor does not run when a constructor throws.
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    // Abort is used because Close can throw, which a destructor must not do.
    if (m_fd >= 0)
        Abort();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // Reopening drops the previous descriptor first, ignoring any error from closing it.
    if (m_fd >= 0)
        Abort();
    m_strFileName = lpszFileName;
    std::string host;
    if (lpszFileName == nullptr || *lpszFileName == '\0') {
        FillError(pError, ERROR_PATH_NOT_FOUND, lpszFileName);
        return FALSE;
    }
    if (!vel::HostPathFromCp932(lpszFileName, host)) {
        FillError(pError, GetLastError(), lpszFileName);
        return FALSE;
    }

    UINT access = nOpenFlags & 3;
    int flags = O_CLOEXEC;
    // An access value that is neither modeWrite nor modeRead, including 3, opens for both.
    flags |= access == modeWrite ? O_WRONLY : (access == modeRead ? O_RDONLY : O_RDWR);
    // O_TRUNC is deliberately absent: the file is emptied further down, after the lock is held, so
    // an open refused by the lock leaves another user's data intact.
    if (nOpenFlags & modeCreate)
        flags |= O_CREAT;
    bool writing = access != modeRead;

    // A read-only file refuses every write open, whoever asks.
    struct stat st;
    if (writing && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        FillError(pError, ERROR_ACCESS_DENIED, lpszFileName);
        return FALSE;
    }

    int fd;
    do {
        fd = ::open(host.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        FillError(pError, vel::HostOpenError(errno, host), lpszFileName);
        return FALSE;
    }
    // POSIX lets a directory be opened for reading, so it has to be refused here explicitly.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        FillError(pError, ERROR_ACCESS_DENIED, lpszFileName);
        return FALSE;
    }
    UINT share = nOpenFlags & 0x70;
    // Compat and exclusive opens take an exclusive lock; every other share mode takes a shared
    // one, so such opens can coexist.
    int lockOp = (share == shareCompat || share == shareExclusive) ? LOCK_EX : LOCK_SH;
    if (!vel::HostLock(fd, lockOp)) {
        // errno is saved first because close may overwrite it.
        int err = errno;
        ::close(fd);
        FillError(pError, err == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : vel::ErrorFromErrno(err), lpszFileName);
        return FALSE;
    }
    // A file that is empty already is not cut again: some file systems take
    // a cut to nothing as a file being replaced and write it out to the disk
    // as soon as it is closed, which a new file need not wait for.
    if ((nOpenFlags & modeCreate) && !(nOpenFlags & modeNoTruncate) && (::fstat(fd, &st) != 0 || st.st_size != 0) &&
        ::ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        FillError(pError, vel::ErrorFromErrno(err), lpszFileName);
        return FALSE;
    }
    m_fd = fd;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Callers must set the last error beforehand. They also rely on this not returning, as they carry
// on with the descriptor or result right after the call.
void CFile::ThrowLastError() const
{
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

// Loops over short reads, so a result below nCount means the end of the file was reached. An error
// part-way throws, and the count read so far is lost to the caller.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        ThrowLastError();
    }
    if (nCount == 0)
        return 0;
    char* p = static_cast<char*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        ssize_t n = ::read(m_fd, p + done, nCount - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastError(ErrorOnOpenFile(errno));
            ThrowLastError();
        }
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        ThrowLastError();
    }
    const char* p = static_cast<const char*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        ssize_t n = ::write(m_fd, p + done, nCount - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastError(ErrorOnOpenFile(errno));
            ThrowLastError();
        }
        // No progress on a non-empty request is reported as a full disk; continuing would loop
        // forever.
        if (n == 0) {
            SetLastError(ERROR_DISK_FULL);
            ThrowLastError();
        }
        done += static_cast<UINT>(n);
    }
}

// Turns every request into an absolute offset before moving: end with -10 in a 100-byte file goes
// to 90. Positions past the end are allowed and do not change the length.
ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        ThrowLastError();
    }
    int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        ThrowLastError();
    }
    off_t base = 0;
    if (whence == SEEK_CUR)
        base = ::lseek(m_fd, 0, SEEK_CUR);
    else if (whence == SEEK_END)
        base = static_cast<off_t>(GetLength());
    if (base < 0) {
        SetLastError(ErrorOnOpenFile(errno));
        ThrowLastError();
    }
    // Checked before the move so the caller gets the specific error and the position stays put:
    // from 5, an offset of -8 would give -3.
    if (lOff < 0 && base + lOff < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        ThrowLastError();
    }
    off_t pos = ::lseek(m_fd, base + static_cast<off_t>(lOff), SEEK_SET);
    if (pos < 0) {
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorOnOpenFile(errno));
        ThrowLastError();
    }
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetPosition() const
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        ThrowLastError();
    }
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0) {
        SetLastError(ErrorOnOpenFile(errno));
        ThrowLastError();
    }
    return static_cast<ULONGLONG>(pos);
}

// Asks fstat instead of seeking to the end, so the current position is untouched and Seek can call
// it freely.
ULONGLONG CFile::GetLength() const
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        ThrowLastError();
    }
    struct stat st;
    if (::fstat(m_fd, &st) != 0) {
        SetLastError(ErrorOnOpenFile(errno));
        ThrowLastError();
    }
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        ThrowLastError();
    }
    int r;
    do {
        r = ::ftruncate(m_fd, static_cast<off_t>(dwNewLen));
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        // A descriptor open for reading only refuses the change.
        SetLastError(errno == EINVAL || errno == EBADF ? ERROR_ACCESS_DENIED : ErrorOnOpenFile(errno));
        ThrowLastError();
    }
    // As on the original platform, the position is left at the new end.
    ::lseek(m_fd, static_cast<off_t>(dwNewLen), SEEK_SET);
}

void CFile::Flush()
{
    if (m_fd < 0)
        return;
    // EINVAL and EROFS mean the descriptor cannot be synchronised, as with a pipe, so they are not
    // treated as failures. A closed file is ignored too, unlike in Read and Write.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        SetLastError(ErrorOnOpenFile(errno));
        ThrowLastError();
    }
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    int fd = m_fd;
    // Cleared before closing, so that if this throws the object already counts as closed and the
    // destructor does not close a number that may have been reused.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        SetLastError(ErrorOnOpenFile(errno));
        ThrowLastError();
    }
}

void CFile::Abort()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

CString CFile::GetFileName() const
{
    int slash = m_strFileName.ReverseFind('/');
    return slash < 0 ? m_strFileName : m_strFileName.Mid(slash + 1);
}

// Cuts at the last dot only: "dir/a.b.txt" gives "a.b", and a name starting with its only dot
// gives an empty title.
CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    if (m_fd < 0)
        return FALSE;
    // The query goes by name, so it describes what is at that path now, not necessarily the open
    // descriptor.
    return GetStatus(m_strFileName, rStatus);
}

BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    std::string host;
    // Emptied first, so a failed call leaves no stale name behind.
    rStatus.m_szFullName[0] = '\0';
    if (lpszFileName == nullptr || !vel::HostPathFromCp932(lpszFileName, host))
        return FALSE;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(vel::HostOpenError(errno, host));
        return FALSE;
    }
    rStatus.m_ctime = CTime(static_cast<int64_t>(st.st_ctime));
    rStatus.m_mtime = CTime(static_cast<int64_t>(st.st_mtime));
    rStatus.m_atime = CTime(static_cast<int64_t>(st.st_atime));
    rStatus.m_size = static_cast<ULONGLONG>(st.st_size);
    rStatus.m_attribute = static_cast<BYTE>(vel::HostAttributes(st.st_mode));
    CString full;
    // The length must stay below MAX_PATH because the copy includes the terminating zero. On this
    // failure the times, size and attributes are already filled in.
    if (!vel::FullPathName(lpszFileName, full) || full.GetLength() >= MAX_PATH)
        return FALSE;
    std::memcpy(rStatus.m_szFullName, full.GetString(), static_cast<size_t>(full.GetLength()) + 1);
    return TRUE;
}

void CFile::SetStatus(LPCTSTR lpszFileName, const CFileStatus& status)
{
    std::string host;
    if (lpszFileName == nullptr || !vel::HostPathFromCp932(lpszFileName, host))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
    struct stat st;
    if (::stat(host.c_str(), &st) != 0)
        CFileException::ThrowOsError(static_cast<LONG>(vel::HostOpenError(errno, host)), lpszFileName);

    // A time of zero means leave it unchanged: UTIME_OMIT makes utimensat skip that entry. Entry 0
    // is the access time and entry 1 the modification time.
    if (status.m_mtime.GetTime() != 0 || status.m_atime.GetTime() != 0) {
        struct timespec times[2];
        times[0].tv_sec = static_cast<time_t>(status.m_atime.GetTime());
        times[0].tv_nsec = status.m_atime.GetTime() != 0 ? 0 : UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(status.m_mtime.GetTime());
        times[1].tv_nsec = status.m_mtime.GetTime() != 0 ? 0 : UTIME_OMIT;
        if (::utimensat(AT_FDCWD, host.c_str(), times, 0) != 0)
            CFileException::ThrowOsError(static_cast<LONG>(vel::ErrorFromErrno(errno)), lpszFileName);
    }
    DWORD attributes = status.m_attribute;
    // Zero attributes are passed as FILE_ATTRIBUTE_NORMAL, the Windows value for a file with no
    // others set.
    if (!SetFileAttributesA(lpszFileName, attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    // The exception carries the old name, even when the new one caused the failure.
    if (!MoveFileA(lpszOldName, lpszNewName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszOldName);
}

void CFile::Remove(LPCTSTR lpszFileName)
{
    if (!DeleteFileA(lpszFileName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}
