// The saver's start-up data: the project database unpacked from the data
// block at the end of the program file into a cache in the temporary folder,
// its settings row, and the scene (materials, background, placements) built
// from it.
//
// The cache is named after the program's base name and a hash of its full
// path, so two savers of the same name in different folders never share or
// rewrite one cache. It is reused while its modification time equals the
// program file's to the full precision of the file system and its stamp
// file (".dds" beside it) holds the program's size and time; a cache is only
// ever put in place whole, by a rename, before its stamp is written.
#pragma once

#include "platform/core/Arrays.h"
#include "platform/core/CString.h"
#include "platform/core/Types.h"

class CDrawSurface;
class COutputProgressDialog;

// Path of the unpacked project database.
extern CString g_DataPath;
// The display mode chosen for this machine.
extern int g_nScreenWidth;
extern int g_nScreenHeight;
extern int g_nScreenBits;
// Non-zero when the project itself demands that only Esc or Alt+F4 end the
// saver.
extern BYTE g_ExitKeyForced;
// 1: only Esc or Alt+F4 end the full-screen saver.
extern BYTE g_StopKeyCheck;
// The surface every frame is composed on.
extern CDrawSurface* g_pFrameSurface;
// The settings row's author and application texts.
extern CString g_strAuthor;
extern CString g_strAppInfo;
// The frame the clock wraps to, and the current frame (0 until the scene is
// loaded).
extern int g_nStartFrame;
extern int g_nCurrentFrame;

// The cache files of a program: base + "-" + 8 hex digits of its full path
// + ".ddh" (database) and + ".dlh" (payload copy), in g_TempDir.
void GetSaverCachePaths(LPCTSTR lpszProgram, CString& strDatabase, CString& strPayload);

// What tells one state of a program file from another: its size and its
// modification time in 100-nanosecond units.
struct CSaverStamp {
    ULONGLONG m_nSize = 0;
    ULONGLONG m_nWriteTime = 0;
};
// FALSE when the file cannot be looked up.
BOOL GetSaverStamp(LPCTSTR lpszPath, CSaverStamp& rStamp);

// Gives the program's cache database the program's modification time
// again, so that the next start reuses it.
void RestampSaverCache(LPCTSTR lpszProgram);

// TRUE when the database exists, its modification time is the program's and
// its stamp file names the program's size and time.
BOOL IsSaverCacheValid(LPCTSTR lpszDatabase, const CSaverStamp& program);

// Copies the program's payload out, unpacks it under a temporary name (the
// progress moves from 5 to 10), stamps it with the program's time and moves
// it to lpszDatabase, then writes the stamp file. 0 done, 100 cancelled. A
// missing or damaged block, or a failed unpack, ends in ReportBrokenProgram,
// an unreadable program in ReportUnreadableProgram, a full disk or a
// temporary file that cannot be made in ReportTempFileFailure (a file error
// of the unpacker, already reported by it, ends with exit code 2 too);
// nothing half-written is left behind.
int ExtractAppendedData(LPCTSTR lpszProgram, LPCTSTR lpszPayload, LPCTSTR lpszDatabase, const CSaverStamp& program,
                        COutputProgressDialog* pProgress);

// "<program path> のプログラムは壊れています。", then exit code -7.
[[noreturn]] void ReportBrokenProgram(LPCTSTR lpszProgram);
// The same message alone.
void ShowBrokenProgram(LPCTSTR lpszProgram);
// "<program path> のプログラムを読み込めません。" with the system's reason,
// then exit code -7.
[[noreturn]] void ReportUnreadableProgram(LPCTSTR lpszProgram, DWORD dwError);
// The temporary folder's disk is full, or the temporary file cannot be
// made (with the system's reason); then exit code 2.
[[noreturn]] void ReportTempFileFailure(LPCTSTR lpszPath, DWORD dwError);
// The same message alone.
void ShowTempFileFailure(LPCTSTR lpszPath, DWORD dwError);

// The window's preparation: extracts the database unless the cache is
// valid, opens the settings row (the project globals and this machine's
// display mode), reads the exit-key option (the profile's "StopKeyCheck" of
// lpszConfigSection unless the project forces it) and sets g_DataPath.
// A missing program file or a cancel ends the process with exit code 0.
void PrepareSaverData(LPCTSTR lpszProgram, LPCTSTR lpszConfigSection, COutputProgressDialog* pProgress);

// Loads the scene from the database (or from the cache of a saver or player
// file given instead): 0 loaded, 19 cancelled (the progress window is then
// destroyed, rpProgress cleared and every table closed), 20 no frame surface
// or no display mode, 21 no project in the database or no room for a medium
// in the temporary folder (the user has been told). A material that cannot be loaded in this run is
// skipped and kept in the database, and so are its placements; a placement
// whose material has no row is removed from the database.
int LoadScene(LPCTSTR lpszDatabase, COutputProgressDialog*& rpProgress);

// Sets every placement back to frame 0 with its random motion stepped
// afresh.
void RewindScene();
