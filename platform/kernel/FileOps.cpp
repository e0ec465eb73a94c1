/*
 * Carries out the system's file and folder calls on the host: deleting, moving, copying,
 * attributes, the program's own path, and splitting and joining path text. Calls that take a file
 * name first pass it through ToHost, then work on the host path and translate errno into the last
 * error. Sharing rules rest on flock: a file that someone holds locked counts as in use, which
 * HostFileInUse finds out by trying for an exclusive lock. Read-only means a regular file without
 * the owner's write bit, and the checks here enforce it themselves.
 */
#include "platform/kernel/FileHost.h"
#include "platform/kernel/Kernel.h"

#include "platform/core/Cp932.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A null or empty path is refused here, so the callers can rely on a non-empty name reaching the
// conversion.
bool ToHost(LPCSTR path, std::string& host)
{
    if (path == nullptr || *path == '\0') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return vel::HostPathFromCp932(path, host);
}

BOOL FailErrno(int err)
{
    SetLastError(vel::ErrorFromErrno(err));
    return FALSE;
}

// Works on the text alone: "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".".
std::string ParentOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Folders and devices are never read-only in this sense, and the group's and others' write bits do
// not matter.
bool IsReadOnlyFile(const struct stat& st) { return S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR); }

} // namespace

namespace vel {

DWORD HostOpenError(int err, const std::string& hostPath)
{
    if (err == ENOENT) {
        struct stat st;
        std::string parent = ParentOf(hostPath);
        // A parent that exists but is not a folder also means "path not found". The parent is
        // examined after the failure, so err must be the errno saved from the failed call.
        if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return ERROR_PATH_NOT_FOUND;
        return ERROR_FILE_NOT_FOUND;
    }
    return ErrorFromErrno(err);
}

bool HostLock(int fd, int lockOp)
{
    int r;
    do {
        // LOCK_NB makes a conflict return at once with EWOULDBLOCK; only an interruption by a
        // signal is retried. The lock belongs to the open file and ends when its last descriptor
        // is closed.
        r = ::flock(fd, lockOp | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

bool HostFileInUse(const std::string& hostPath)
{
    // O_NONBLOCK keeps the open from waiting when the path is a pipe without a writer. A file that
    // cannot be opened counts as not in use.
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    // An exclusive lock conflicts with shared and exclusive holders alike, so any holder shows up.
    // If the lock is granted, the close below gives it back; errno is read before that close can
    // change it.
    bool inUse = !HostLock(fd, LOCK_EX) && errno == EWOULDBLOCK;
    ::close(fd);
    return inUse;
}

DWORD HostAttributes(unsigned mode)
{
    DWORD attributes = 0;
    if (S_ISDIR(mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!(mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// From the current folder "/home/u", the path "a/../b.txt" becomes "/home/u/b.txt". The file need
// not exist, and out is written only on success.
bool FullPathName(LPCTSTR path, CString& out)
{
    if (path == nullptr || *path == '\0')
        return false;
    std::string text = path;
    if (text[0] != '/') {
        std::vector<char> cwd(PATH_MAX);
        if (::getcwd(cwd.data(), cwd.size()) == nullptr)
            return false;
        std::string folder;
        if (!Cp932FromHostPath(cwd.data(), folder))
            return false;
        text = folder + "/" + text;
    }
    // Resolve "." and ".." by text ('/' is never a trail byte).
    std::vector<std::string> parts;
    size_t i = 0;
    // The bound includes text.size(), so the piece after the last slash is handled too; j + 1 then
    // passes the end and stops the loop.
    while (i <= text.size()) {
        size_t j = text.find('/', i);
        if (j == std::string::npos)
            j = text.size();
        std::string part = text.substr(i, j - i);
        if (part == "..") {
            // At the root there is nothing to remove, so "/../a" gives "/a".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string result;
    for (const std::string& p : parts)
        result += "/" + p;
    // A trailing slash of the input is kept, and a path whose parts all cancel out, such as
    // "/a/..", becomes "/".
    if (result.empty() || text.back() == '/')
        result += "/";
    out = CString(result.data(), static_cast<int>(result.size()));
    return true;
}

} // namespace vel

BOOL DeleteFileA(LPCSTR lpFileName)
{
    std::string host;
    if (!ToHost(lpFileName, host))
        return FALSE;
    struct stat st;
    // lstat looks at the link itself, as unlink below does: deleting a link leaves its target
    // alone.
    if (::lstat(host.c_str(), &st) != 0) {
        SetLastError(vel::HostOpenError(errno, host));
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The host decides an unlink by the rights on the folder, not on the file, so a read-only file
    // has to be refused here.
    if (IsReadOnlyFile(st)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (S_ISREG(st.st_mode) && vel::HostFileInUse(host)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (::unlink(host.c_str()) != 0)
        return FailErrno(errno);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
    std::string from, to;
    if (!ToHost(lpExistingFileName, from) || !ToHost(lpNewFileName, to))
        return FALSE;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) {
        SetLastError(vel::HostOpenError(errno, from));
        return FALSE;
    }
    if (S_ISREG(st.st_mode) && vel::HostFileInUse(from)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    // RENAME_NOREPLACE makes the check for an existing target and the rename one step, so a target
    // that appears meanwhile is not overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        if (err == EEXIST) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // The source was found just before, so ENOENT is taken to mean that the target's folder is
        // missing.
        if (err == ENOENT) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
        return FailErrno(err);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Locks the source shared, checks the target, locks it exclusively and only then empties and fills
// it. Each early exit closes what is open by then, which also drops the locks.
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
    std::string from, to;
    if (!ToHost(lpExistingFileName, from) || !ToHost(lpNewFileName, to))
        return FALSE;
    int src = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (src < 0) {
        SetLastError(vel::HostOpenError(errno, from));
        return FALSE;
    }
    struct stat st;
    if (::fstat(src, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(src);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The source may be read while others read it, not while it is held
    // exclusively.
    if (!vel::HostLock(src, LOCK_SH)) {
        ::close(src);
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    struct stat dst;
    bool exists = ::stat(to.c_str(), &dst) == 0;
    if (exists) {
        if (bFailIfExists) {
            ::close(src);
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(dst.st_mode) || IsReadOnlyFile(dst)) {
            ::close(src);
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // Same device and inode means the same file, perhaps under another name. Going on would
        // empty the source before it was read.
        if (dst.st_dev == st.st_dev && dst.st_ino == st.st_ino) {
            ::close(src);
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    // O_TRUNC is left out on purpose of the locking order: a target in use must be refused with
    // its content intact. O_EXCL catches a file created since the stat above.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (bFailIfExists ? O_EXCL : 0), 0666);
    if (out < 0) {
        int err = errno;
        ::close(src);
        SetLastError(err == EEXIST ? ERROR_FILE_EXISTS : vel::HostOpenError(err, to));
        return FALSE;
    }
    if (!vel::HostLock(out, LOCK_EX)) {
        ::close(out);
        ::close(src);
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    bool ok = ::ftruncate(out, 0) == 0;
    int err = ok ? 0 : errno;
    std::vector<char> buffer(1 << 16);
    while (ok) {
        ssize_t n = ::read(src, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            err = errno;
            break;
        }
        if (n == 0)
            break;
        ssize_t done = 0;
        // write may take fewer bytes than offered. Of 65536 bytes, a first write of 40000 leaves
        // 25536 for the next round.
        while (done < n) {
            ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                // A write that takes nothing without reporting an error is treated as a full disk,
                // which also prevents an endless loop.
                err = w < 0 ? errno : ENOSPC;
                break;
            }
            done += w;
        }
    }
    if (ok) {
        // Times come after the last write, which would otherwise set a new modification time. The
        // mode follows, so a read-only source gives a read-only copy.
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
        ::fchmod(out, st.st_mode & 07777);
    }
    // close can report a delayed write error, so it decides success too; an earlier error is kept
    // in preference to this one.
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    ::close(src);
    // An incomplete target is removed, and err still holds the cause whatever unlink does to
    // errno.
    if (!ok) {
        ::unlink(to.c_str());
        return FailErrno(err);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPVOID)
{
    std::string host;
    if (!ToHost(lpPathName, host))
        return FALSE;
    if (::mkdir(host.c_str(), 0777) != 0) {
        int err = errno;
        // For mkdir, ENOENT means that a parent folder is missing, so there is no need to examine
        // the parent.
        SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : vel::ErrorFromErrno(err));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName)
{
    std::string host;
    if (!ToHost(lpPathName, host))
        return FALSE;
    if (::rmdir(host.c_str()) != 0) {
        int err = errno;
        // The path exists but is no folder, or a component on the way is none: both arrive as
        // ENOTDIR.
        SetLastError(err == ENOTDIR ? ERROR_DIRECTORY : vel::HostOpenError(err, host));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR lpFileName)
{
    std::string host;
    if (!ToHost(lpFileName, host))
        return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(vel::HostOpenError(errno, host));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = vel::HostAttributes(st.st_mode);
    // HostAttributes gives 0 for a plain writable file, while callers of this function expect
    // FILE_ATTRIBUTE_NORMAL.
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes)
{
    std::string host;
    if (!ToHost(lpFileName, host))
        return FALSE;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(vel::HostOpenError(errno, host));
        return FALSE;
    }
    // Attributes of a folder are accepted without any effect.
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    mode_t mode = st.st_mode & 07777;
    // Only the read-only bit is honoured. Setting it turns 0664 into 0444; clearing it gives back
    // just the owner's write bit, so 0444 becomes 0644.
    mode_t wanted = (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        ? static_cast<mode_t>(mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH))
        : static_cast<mode_t>(mode | S_IWUSR);
    if (wanted != mode && ::chmod(host.c_str(), wanted) != 0)
        return FailErrno(errno);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

int _access(const char* path, int mode)
{
    std::string host;
    if (!ToHost(path, host)) {
        // Callers of _access read errno, which ToHost does not set for an empty path.
        errno = ENOENT;
        return -1;
    }
    struct stat st;
    if (::stat(host.c_str(), &st) != 0)
        return -1;
    // Write access follows the read-only attribute, as everywhere in the
    // layer; read access is what the host grants.
    if ((mode & 2) && IsReadOnlyFile(st)) {
        errno = EACCES;
        return -1;
    }
    if ((mode & 4) && ::access(host.c_str(), R_OK) != 0)
        return -1;
    return 0;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    if (hModule != nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::vector<char> link(PATH_MAX + 1);
    // readlink adds no terminator, so n alone marks the end of the path.
    ssize_t n = ::readlink("/proc/self/exe", link.data(), PATH_MAX);
    if (n <= 0)
        return FailErrno(errno);
    const std::string host(link.data(), static_cast<size_t>(n));
    std::string name;
    if (!vel::Cp932FromHostPath(host, name) || name.size() >= MAX_PATH) {
        // A path that the system's strings cannot hold (a character outside
        // code page 932, or MAX_PATH bytes and more) is given as a link in
        // the private temporary folder, as the short form of a path is.
        // It keeps the program's own file name when that one can be held.
        std::string file = host.substr(host.rfind('/') + 1), cp932;
        // The name is replaced when it has no code-page-932 form, contains a blank or tab, or
        // exceeds 64 bytes.
        if (!vel::Cp932FromHostPath(file, cp932) || file.find_first_of(" \t") != std::string::npos || file.size() > 64)
            file = "program";
        // The hash of the full path serves as the folder, which keeps equally named programs in
        // different places apart.
        std::string alias = vel::TempFolderLink(host, vel::PathHashName(host) + "/" + file);
        if (alias.empty() || !vel::Cp932FromHostPath(alias, name))
            return 0;
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
    }
    if (lpFilename == nullptr || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Equality is too long as well, since the terminator needs a byte. With nSize 10 and a 25-byte
    // name, 9 bytes and the terminator are stored and 10 is returned.
    if (name.size() >= nSize) {
        std::memcpy(lpFilename, name.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, name.c_str(), name.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(name.size());
}

// "/a/b.tar.gz" splits into the folder "/a/", the title "b.tar" and the extension ".gz". The drive
// is always empty, and a null path is treated as an empty one.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    std::string p = path ? path : "";
    size_t slash = p.find_last_of('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string folder = p.substr(0, nameStart);
    std::string name = p.substr(nameStart);
    size_t dot = name.find_last_of('.');
    std::string title = dot == std::string::npos ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    // cap counts the terminator, so a part that is too long is cut to cap - 1 bytes. Outputs the
    // caller does not want may be null.
    auto put = [](char* out, const std::string& s, size_t cap) {
        if (out == nullptr)
            return;
        size_t n = s.size() < cap ? s.size() : cap - 1;
        std::memcpy(out, s.data(), n);
        out[n] = '\0';
    };
    put(drive, std::string(), _MAX_DRIVE);
    put(dir, folder, _MAX_DIR);
    put(fname, title, _MAX_FNAME);
    put(ext, extension, _MAX_EXT);
}

// Joins the parts and supplies a missing slash or dot: "/a", "b" and "txt" give "/a/b.txt". Any
// part may be null. The buffer must have room for _MAX_PATH bytes, to which the result is cut.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext)
{
    if (path == nullptr)
        return;
    std::string p;
    if (drive && *drive)
        p += drive;
    if (dir && *dir) {
        p += dir;
        if (p.back() != '/')
            p += '/';
    }
    if (fname)
        p += fname;
    if (ext && *ext) {
        if (*ext != '.')
            p += '.';
        p += ext;
    }
    size_t n = p.size() < _MAX_PATH ? p.size() : _MAX_PATH - 1;
    std::memcpy(path, p.data(), n);
    path[n] = '\0';
}
