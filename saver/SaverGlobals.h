// Process-wide state of the saver shared by its start-up, its windows and
// its dialogs. g_TempDir and g_pTempFileList live with the cleanup list.
#pragma once

#include "platform/core/CString.h"
#include "platform/kernel/Atom.h"
#include "platform/window/WinUser.h"

class COutputProgressDialog;

// Base name + "-Config": section of "Style" and "GraphicFilesSubFolder".
extern CString g_ConfigName;
// g_ConfigName + "\" + base name: section of "StopKeyCheck".
extern CString g_ConfigSection;
// The start-up progress window while it exists, else null.
extern COutputProgressDialog* g_pStartupProgressDialog;
// Parent window in preview and child mode, else null.
extern HWND g_hParentWnd;
// The atom added for the host of a preview, else 0.
extern ATOM g_PreviewAtom;

// Destroys and deletes the start-up progress window if it exists.
void DestroyStartupProgressDialog();
