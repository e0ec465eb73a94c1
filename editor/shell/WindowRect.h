// A window's screen rectangle kept in the profile: four values in section
// "Config" named "<name> left", " top", " right" and " bottom".
#pragma once

#include "platform/window/WinUser.h"

class CWnd;

// Where a window with the stored values goes. Missing values (-5000) give
// the default position and size; a rectangle that would leave less than 30
// pixels on the screen, or that is narrower or lower than 30 pixels, gives
// the default position, and its size too when that is the part too small.
// bClampOrigin makes a negative left or top 0 first.
struct WindowPlacement {
    int x, y, cx, cy;
};
WindowPlacement PlaceStoredRect(int left, int top, int right, int bottom, const WindowPlacement& defaults,
                                int screenWidth, int screenHeight, bool bClampOrigin);

// Reads the stored rectangle into the creation parameters (position and
// size). Returns 0.
int LoadWindowRect(LPCTSTR lpszName, CREATESTRUCT& cs);
// Moves the window (on top of the z-order) to its stored rectangle; without
// bApplySize it keeps its size, with bShow it is shown too. Returns 0.
int RestoreWindowRect(LPCTSTR lpszName, const CREATESTRUCT& defaults, CWnd* pWnd, bool bApplySize, bool bShow);
// Writes the window's screen rectangle. Returns 0.
int SaveWindowRect(LPCTSTR lpszName, CWnd* pWnd);
