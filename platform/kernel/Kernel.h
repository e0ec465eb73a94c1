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

// The private temporary folder of this user (mode 0700, under $TMPDIR or
// /tmp), ending in '/'. Returns its length, or the size needed (with the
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
BOOL CreateDirectoryA(LPCSTR lpPathName, LPVOID lpSecurityAttributes);
BOOL RemoveDirectoryA(LPCSTR lpPathName);
DWORD GetFileAttributesA(LPCSTR lpFileName);
// Only FILE_ATTRIBUTE_READONLY has an effect (the owner's write bit).
BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
// The running program's path (hModule must be null). Returns the length
// copied without the NUL; a too small buffer gets a cut, terminated copy and
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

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

namespace vel {

// Test hook of GetTickCount: while set, each call returns the current value
// and then adds step to it, and Sleep adds its time without sleeping.
void SetTickCountOverride(DWORD value, DWORD step = 0);
void ClearTickCountOverride();

// The system error number for a C library errno value.
DWORD ErrorFromErrno(int err);

// The status for exit(): a code that the host would read as 0 (a non-zero
// multiple of 256) becomes 1; others keep their low 8 bits (-7 gives 249).
int HostExitCode(int code);

} // namespace vel
