// Kernel services: last error, tick count, sleep, temporary files, file
// operations by name, the module path, path splitting, the C runtime's
// random generator and the process exit code. Paths are code-page-932
// strings; '/' separates and there are no drives.
#pragma once

#include "platform/core/Types.h"

// Error numbers of GetLastError.
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_CURRENT_DIRECTORY 16L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_DISK_FULL 112L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_NO_UNICODE_TRANSLATION 1113L

// File attributes.
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

// Path buffer sizes of _splitpath.
#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// Milliseconds since an arbitrary start, wrapping at 2^32.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD dwMilliseconds);

// The private temporary folder of this user (mode 0700), ending in '/':
// "velmoria-<uid>" under $TMPDIR (or /tmp when it is not set); when that
// cannot be used (not made, not ours, not writable), the same under
// $XDG_RUNTIME_DIR, then in the user's cache folder ($XDG_CACHE_HOME or
// ~/.cache) as "velmoria-tmp". Returns its length, or the size needed (with the
// NUL) when the buffer is too small, or 0 on failure.
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
// lpPathName + first three bytes of the prefix + hex number + ".tmp" into
// lpTempFileName (MAX_PATH bytes). uUnique 0: a free number is chosen and the
// file is created, empty and exclusively; otherwise only the name is made.
// Returns the number used, 0 on failure.
UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);

// Copies contents, read-only attribute and modification time.
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
// Refuses a read-only file (5) and a file that is open (32).
BOOL DeleteFileA(LPCSTR lpFileName);
// Never replaces an existing file (183); refuses an open file (32).
BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
// MOVEFILE_REPLACE_EXISTING replaces an existing file in one step, so that a
// reader of the new name sees either the old file or the whole new one;
// without it, as MoveFileA.
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
BOOL CreateDirectoryA(LPCSTR lpPathName, LPVOID lpSecurityAttributes);
BOOL RemoveDirectoryA(LPCSTR lpPathName);
DWORD GetFileAttributesA(LPCSTR lpFileName);
// Attributes, size and times at full precision (100-nanosecond units; the
// creation time is the last write time). Only GetFileExInfoStandard.
enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0, GetFileExMaxInfoLevel = 1 };
struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
BOOL GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation);
// Only FILE_ATTRIBUTE_READONLY has an effect (the owner's write bit).
BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
// The running program's path (hModule must be null). A path that code page
// 932 cannot hold, or of MAX_PATH bytes and more, is given as a link to the
// program in the private temporary folder (see GetShortPathNameA), named
// after the program's file when that can be held. Returns the length copied
// without the NUL; a too small buffer gets a cut, terminated copy and
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

// The short form of an existing path: one without blanks or tabs, so that
// it can stand unquoted on a command line. A path without them is its own
// short form; for any other the short form is a link to the file in the
// private temporary folder, the same for the same file. Returns the length
// copied without the NUL, or the size needed (with the NUL) when the buffer
// is too small, or 0 on failure (ERROR_FILE_NOT_FOUND for a missing file).
DWORD GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer);

// 0 when the file exists (mode 0) or grants the access (2 write, 4 read,
// 6 both), else -1.
int _access(const char* path, int mode);
// drive is always empty; dir keeps its trailing '/'; ext keeps its dot.
// Any output may be null.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);

// rand and srand (declared by <cstdlib>) are the layer's own: RAND_MAX is
// 32767 (see Types.h) and the sequence is that of the original platform's
// run-time library, per thread, starting from seed 1.

// The version of the system: Windows NT (platform id 2), 5.1.
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;   // the caller sets sizeof(OSVERSIONINFOA)
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA OSVERSIONINFO;
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;
BOOL GetVersionExA(OSVERSIONINFOA* lpVersionInformation);
inline BOOL GetVersionEx(OSVERSIONINFOA* lpVersionInformation) { return GetVersionExA(lpVersionInformation); }

// Drive kinds. There are no drives: any existing folder lies on a fixed
// disk, a missing one has no root.
#define DRIVE_UNKNOWN 0u
#define DRIVE_NO_ROOT_DIR 1u
#define DRIVE_REMOVABLE 2u
#define DRIVE_FIXED 3u
#define DRIVE_REMOTE 4u
#define DRIVE_CDROM 5u
#define DRIVE_RAMDISK 6u
UINT GetDriveTypeA(LPCSTR lpRootPathName);

// The space of the file system that holds the folder (null or empty: the
// current folder): the free clusters are those this user may still write.
// The bytes are sectors per cluster x bytes per sector x clusters.
BOOL GetDiskFreeSpaceA(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                       LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters);
inline BOOL GetDiskFreeSpace(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                             LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters)
{
    return GetDiskFreeSpaceA(lpRootPathName, lpSectorsPerCluster, lpBytesPerSector, lpNumberOfFreeClusters,
                             lpTotalNumberOfClusters);
}

// System message texts (Japanese). Supported: FORMAT_MESSAGE_FROM_SYSTEM and
// FORMAT_MESSAGE_FROM_STRING, with or without FORMAT_MESSAGE_ALLOCATE_BUFFER
// (then lpBuffer is really an LPSTR* and the text is freed with LocalFree);
// inserts are never expanded. The text ends in "\r\n" as on the original
// platform. 0 when there is no text for the number (ERROR_MR_MID_NOT_FOUND).
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#ifndef MAKELANGID
#define MAKELANGID(p, s) ((static_cast<WORD>(s) << 10) | static_cast<WORD>(p))
#endif
#define ERROR_MR_MID_NOT_FOUND 317L
typedef HANDLE HLOCAL;
DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                     DWORD nSize, void* Arguments);
HLOCAL LocalFree(HLOCAL hMem);

// Folder search of the system's shape, over CFileFind: the same matching
// and order; "." and ".." are listed.
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;
HANDLE FindFirstFileA(LPCSTR lpFileName, WIN32_FIND_DATAA* lpFindFileData);
BOOL FindNextFileA(HANDLE hFindFile, WIN32_FIND_DATAA* lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

namespace vel {

// Test hook of GetTickCount: while set, each call returns the current value
// and then adds step to it, and Sleep adds its time without sleeping.
void SetTickCountOverride(DWORD value, DWORD step = 0);
void ClearTickCountOverride();

// Sets a file's last write time (and so its creation time) by name at full
// precision; the access time stays.
BOOL SetFileWriteTime(LPCSTR lpFileName, const FILETIME& ftLastWriteTime);

// Test hook of GetDiskFreeSpaceA: every existing folder reports these bytes
// (rounded down to whole clusters) until the hook is cleared.
void SetDiskFreeSpaceForTest(ULONGLONG freeBytes, ULONGLONG totalBytes);
void ClearDiskFreeSpaceForTest();

// The system error number for a C library errno value.
DWORD ErrorFromErrno(int err);

// The identity of an existing file or folder, links followed: two paths name
// the same object exactly when both values agree (a folder scan uses it to
// notice a folder that contains itself). FALSE, with the last error set,
// when the path names nothing.
BOOL GetFileIdentity(LPCSTR lpFileName, ULONGLONG* pVolume, ULONGLONG* pIndex);
// TRUE when the path, links followed, is a plain file (no folder, device,
// pipe or socket).
BOOL IsRegularFile(LPCSTR lpFileName);
// Lets whoever may read the file run it too (a program written by copying).
BOOL SetExecutable(LPCSTR lpFileName);

// What tells one state of a file's contents from another: its identity, its
// length and the times of its last write and status change in nanoseconds.
// Two stamps of a path differ when the file was written or replaced in
// between, unless a write kept the length and fell within the same tick of
// the file system's clock as the one before.
struct FileStamp {
    ULONGLONG volume = 0, index = 0, size = 0;
    LONGLONG writeTime = 0, changeTime = 0;
    bool operator==(const FileStamp& o) const
    {
        return volume == o.volume && index == o.index && size == o.size && writeTime == o.writeTime &&
               changeTime == o.changeTime;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
// FALSE, with the last error set, when the path names nothing.
BOOL GetFileStamp(LPCSTR lpFileName, FileStamp* pStamp);

// The status for exit(): a code that the host would read as 0 (a non-zero
// multiple of 256) becomes 1; others keep their low 8 bits (-7 gives 249).
int HostExitCode(int code);

} // namespace vel
