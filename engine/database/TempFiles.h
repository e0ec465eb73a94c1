// The program's temporary directory and its temp-file cleanup list.
#pragma once

#include "platform/core/CString.h"

class CTempFileList;

// The temporary directory, ending in '/'; empty until ChooseTempDir runs.
extern CString g_TempDir;
// The cleanup list of the running program, or null; owned by the
// application object.
extern CTempFileList* g_pTempFileList;

// Sets g_TempDir from the system's temporary folder unless it is set
// already, and returns it.
const CString& ChooseTempDir();

// TRUE when the path names something inside g_TempDir (no ".." step).
BOOL IsInTempDir(LPCTSTR lpszPath);
