// Files dropped on a window: WM_DROPFILES carries an HDROP with the paths
// (code page 932) and the drop point.
#pragma once

#include "platform/window/WinUser.h"

#include <string>
#include <vector>

// iFile 0xFFFFFFFF: the number of files. lpszFile null: the length of one
// path without its terminating zero.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch);
BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt);
void DragFinish(HDROP hDrop);
void DragAcceptFiles(HWND hWnd, BOOL fAccept);

namespace vel {
// Tests: the user drops these files on hWnd at a client point (through the
// host's drop events, so only windows that accept files get them).
void DropFilesForTest(HWND hWnd, const std::vector<std::string>& cp932Paths, POINT pt);
} // namespace vel
