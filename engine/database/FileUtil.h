// File helpers: copies, temporary names and whole-file reads.
#pragma once

#include "platform/core/Arrays.h"
#include "platform/core/CFile.h"
#include "platform/core/CString.h"
#include "platform/core/Types.h"

class CMemBlock;

// Makes the file writable (clears its attributes); a missing file is left
// alone. A failure while setting throws CFileException*.
void ClearReadOnly(LPCTSTR lpszPath);

// CopyFileA, then ClearReadOnly on the copy it wrote. Returns CopyFileA's
// result.
BOOL CopyFileWritable(LPCTSTR lpszSource, LPCTSTR lpszDest, BOOL bFailIfExists);

// Copies nLength bytes from the source's position to the destination's in
// pieces of 1 MiB. Returns 1; a source that ends early throws a
// CFileException* (endOfFile), as do read and write failures.
DWORD CopyFileData(CFile* pSource, CFile* pDest, DWORD nLength);

// Creates an empty file with a unique name (prefix "GTM") in g_TempDir.
// strName gets its path, or is emptied when no file could be made; the
// result is GetTempFileNameA's (0 on failure).
UINT MakeTempFileName(CString& strName);

// Reads the whole file. 0 on success; 1 when it cannot be opened or read
// (the error is shown to the user; on an open failure out is unchanged).
DWORD ReadWholeFile(LPCTSTR lpszPath, CByteArray& out);
DWORD ReadWholeFileToBlock(LPCTSTR lpszPath, CMemBlock& out);
