// Helpers shared by the layer's file code (CFile, CFileFind and the kernel's
// file functions). Not for the system's own code.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

#include <string>

namespace vel {

// The system error of a failed open of hostPath: ENOENT is "file not found"
// when the folder exists and "path not found" when it does not.
DWORD HostOpenError(int err, const std::string& hostPath);

// Takes a non-blocking flock (lockOp LOCK_EX or LOCK_SH); false with errno
// set when it is refused or fails.
bool HostLock(int fd, int lockOp);

// True when the file is open through CFile anywhere (its lock cannot be
// taken exclusively).
bool HostFileInUse(const std::string& hostPath);

// FILE_ATTRIBUTE_* bits of a host file mode (FILE_ATTRIBUTE_NORMAL is not
// reported: a plain writable file has the attributes 0).
DWORD HostAttributes(unsigned mode);

// The absolute form of a code-page-932 path (relative paths are taken from
// the current folder); '.' and '..' components are resolved by text.
bool FullPathName(LPCTSTR path, CString& out);

// 16 hex digits of a hash of the path's bytes.
std::string PathHashName(const std::string& path);

// A link named name (a file name, or one folder and a file name) to the
// host path target in the "short-names" folder of the private temporary
// folder, made or renewed as needed; its host path, or empty on failure
// (the last error says why). The same target and name give the same link.
std::string TempFolderLink(const std::string& target, const std::string& name);

} // namespace vel
