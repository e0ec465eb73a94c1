// The open project: the user's ".vlm" file, its working copy in the
// temporary folder, the four tables open on the copy and the background.
// The editor never edits the project file itself; saving puts a copy of the
// working copy in its place.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

class CVelmoriaDoc;

// The user's project file; empty while none is open.
extern CString g_DBFileName;
// The working copy ("VPJ" temporary file in g_TempDir).
extern CString g_DBWorkFileName;
// Bit 0: changes not saved yet; bit 1: a new project not saved under a
// chosen name yet.
extern DWORD g_ProjectFlags;
// The document, null before it is made and after it is deleted.
extern CVelmoriaDoc* g_pDocument;

enum : DWORD { kProjectModified = 0x1, kProjectNew = 0x2 };

// Opens the project file (reload 0) or reopens the tables on the working
// copy (reload 1, after an undo or redo). 0 done, 1 failed: a failed open
// keeps the project that was open before (or none).
int OpenProject(LPCTSTR lpszPath, BYTE bReload);
// Writes the pending changes to the working copy and puts a copy of it in
// place of g_DBFileName. 0 done, 1 failed (said; the modified bit stays).
int SaveProject();
// Writes every pending change of the open tables to the working copy.
void FlushProjectTables();
// Frees the background and the tables; with reload 0 it first asks whether
// to save a modified project. Returns 0.
int CloseProject(BYTE bReload);
// The process end's close: the save question, then the tables freed.
void CloseProjectAtExit();

// The next OpenProject of a file is the new-project open: the project takes
// the desktop's screen mode.
void SetApplyDesktopModeOnNextOpen(BOOL bApply);
// While the main frame's start-up loop runs, failures of the open and new
// commands do not post those commands again (the loop offers them itself).
void SetStartupLoopRunning(BOOL bRunning);
BOOL IsStartupLoopRunning();
// Posts the command to the main window unless the start-up loop runs.
void PostFileCommand(UINT nID);
