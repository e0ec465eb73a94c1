// The continuous BMP output: a range of the project's frames written as
// numbered bitmap files ("sky000.bmp", "sky001.bmp", ...), each composed as
// the workspace view composes it at zoom 1, without guide lines and marks.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

#include <functional>

class CDIBitmap;
class COutputProgressDialog;

// The menu command: the settings dialog, then the run under the progress
// window with the main windows disabled; the view, the background, the
// marks and the current frame are as before when it ends.
void OutputContinuousBmp();

// The name of frame k's file for the path the user chose: its folder and
// base name, k with at least three digits and ".bmp".
CString ContinuousBmpName(LPCTSTR lpszPath, int nFrame);

// Writes the bitmap as a bitmap file (file header, info header, the rows as
// the bitmap holds them). FALSE after a file error, which was told with its
// own message; a file cut short by a failed write is deleted.
BOOL WriteBmpFile(LPCTSTR lpszPath, const CDIBitmap& bitmap);

// Tests: called after each frame's file with the 0-based frame and the
// progress window.
void SetBmpOutputFrameHookForTest(std::function<void(int nFrame, COutputProgressDialog* pProgress)> hook);
