// Scrolling a window's contents: the pixels of its back image move by
// (dx, dy) and the strip they leave is invalidated; children move with them
// when no rectangle is given.
#pragma once

#include "platform/window/WinUser.h"

BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect);
