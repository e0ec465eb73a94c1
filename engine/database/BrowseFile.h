// File dialogs that start in a folder remembered in the user profile under
// (section, entry) and remember the folder of the file chosen.
#pragma once

#include "platform/core/CString.h"

class CWnd;

// An open dialog. path may hold a starting file name, or a folder (ending in
// a separator) to start in. On a choice, path is the chosen full path, the
// profile keeps its folder with the trailing separator, and the parent's
// controls are refreshed from its members; returns 1. Otherwise 0.
int BrowseForFile(CWnd* pParent, LPCTSTR lpszSection, LPCTSTR lpszEntry, CString& path, LPCTSTR lpszFilter,
                  LPCTSTR lpszDefaultPath, LPCTSTR lpszTitle);
// The same with a save dialog under the dialog's own title.
int BrowseForSaveFile(CWnd* pParent, LPCTSTR lpszSection, LPCTSTR lpszEntry, CString& path, LPCTSTR lpszFilter,
                      LPCTSTR lpszDefaultPath);
