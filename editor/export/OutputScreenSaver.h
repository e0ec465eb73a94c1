// The export commands of the main frame: a screen saver (mode 0, ".scr")
// or a player file (mode 1, ".orv") of the open project. The save dialog and
// the play settings dialog come first; then, with the main windows
// disabled, the export runs under the output progress window, and its end
// is told in a message box.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

#include <functional>

class COutputProgressDialog;

// The progress window of the running export, or null.
extern COutputProgressDialog* g_pOutputProgressDialog;

void OutputScreenSaver(int nMode);

// The saver program that every screen saver is copied from: "Saver.dat" in
// the running program's folder. Empty when that folder cannot be taken.
CString SaverTemplatePath();
// Tests: the template to use instead (empty: the one beside the program).
void SetSaverTemplatePathForTest(LPCTSTR lpszPath);

// Tests: called at each report of the export, before it asks for cancel,
// with the progress window.
void SetExportReportHookForTest(std::function<void(COutputProgressDialog* pProgress)> hook);

// The output path remembered from the last confirmed save dialog (empty
// until then; the first export starts from the project file).
CString& RememberedOutputPath();
