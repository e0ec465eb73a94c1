// Private temporary copies of movie and sound media: unique names in
// g_TempDir, entered in the temp-file cleanup list the moment they exist, and
// removed again when a copy fails or the medium is closed.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

// Makes (and so reserves) an empty file with a unique name that starts with
// the prefix in g_TempDir and lists it for cleanup. FALSE when no name could
// be made; name is then empty.
BOOL MakeMediaTempName(LPCTSTR lpszPrefix, CString& name);

// Lists a path for cleanup (nothing without a cleanup list).
void ListMediaTempFile(LPCTSTR lpszPath);

// Copies the source to the destination and makes the copy writable. On any
// failure the destination is removed and FALSE returned.
BOOL CopyMediaToTemp(LPCTSTR lpszSource, LPCTSTR lpszDest);

// Writes the bytes as the whole destination file. On any failure the
// destination is removed and FALSE returned.
BOOL WriteMediaToTemp(LPCTSTR lpszDest, const void* pBytes, DWORD nLength);

// TRUE when a copy or write above failed for want of disk space since the
// last call; the call clears it.
BOOL TakeMediaTempDiskFull();

// Deletes a temporary file when it exists (read-only or not).
void RemoveMediaTempFile(LPCTSTR lpszPath);

// Deletes a medium's temporary copy (then frees and clears the path) and the
// reserved file its name was made from (then empties the name); either may
// be absent.
void RemoveMediaTempCopy(CString*& pTempPath, CString& reservedName);
