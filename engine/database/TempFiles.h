// The program's temporary directory and its temp-file cleanup list.
#pragma once

#include "platform/core/CString.h"

class CTempFileList;

// The temporary directory, ending in '/'; empty until ChooseTempDir runs.
extern CString g_TempDir;
// The cleanup list of the running program, or null; owned by the
// application object.
extern CTempFileList* g_pTempFileList;

// Sets g_TempDir from the user's private temporary folder (GetTempPathA)
// unless it is set already, and returns it. Every program chooses its
// folder through this one rule at start; when no private folder can be
// used, g_TempDir stays empty (the last error says why) and the program
// must not write temporary files anywhere else.
const CString& ChooseTempDir();

// TRUE when the path names something inside g_TempDir (no ".." step).
BOOL IsInTempDir(LPCTSTR lpszPath);
