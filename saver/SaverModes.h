// The windows each start mode hands over to. The start-up code calls only
// these; their bodies belong to the saver window, the full-screen window,
// the settings dialog and the child side of the embedding protocol.
#pragma once

#include "platform/framework/CWnd.h"

#include <string>
#include <vector>

// Saver window modes.
enum { SAVER_MODE_SETTINGS = 1, SAVER_MODE_PREVIEW = 2, SAVER_MODE_CHILD = 3 };

// A new saver window object of the mode (its construction prepares the
// data); null while the program has no saver window.
CWnd* NewSaverWindow(int nMode);
// Creates its window; FALSE on failure.
BOOL CreateSaverWindow(CWnd* pWnd, DWORD dwExStyle, DWORD dwStyle, const RECT& rect, HWND hParent);

// A new full-screen window object, null while the program has none, and
// its creation (display mode, scene, timer); FALSE on failure.
CWnd* NewFullScreenWindow();
BOOL CreateFullScreenWindow(CWnd* pWnd);

// TRUE when the window's start ended because the user cancelled it (or
// closed the window while it started): a normal end.
bool SaverStartCancelled(const CWnd* pWnd);

// Runs the settings dialog modally; it is the main window while it runs.
// False when its preview could not be made or OK could not store the
// settings.
bool RunSettingsDialogModal(CWnd*& rpMainWnd);

// The child's handshake and frame loop. args are the command line's
// arguments after the program name (at least nine). Returns when the child
// is done; the caller ends the process.
void RunChildMode(const std::vector<std::string>& args);

// The child's frame loop, run at the end of its saver window's creation:
// returns when the exchange with the host ends; FALSE always.
BOOL RunChildFrameLoop(CWnd* pSaverWnd);

// Tests: appends the chosen mode's name as a line to the file that the
// environment variable VEL_SAVER_MODE_FILE names, when it is set.
void ReportStartMode(const char* pszMode);
