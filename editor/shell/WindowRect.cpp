/*
 * Stores window rectangles in the application profile as four edges in screen coordinates, one
 * entry per edge, and reads them back. Both readers pass the stored edges through PlaceStoredRect,
 * which falls back to the caller's defaults when they are missing or unusable. LoadWindowRect
 * fills a CREATESTRUCT, while RestoreWindowRect moves an existing window.
 */
#include "editor/shell/WindowRect.h"

#include "platform/framework/CWinApp.h"

namespace {
// Marks an edge with no entry; a real edge at exactly this value would count as missing too.
const int kMissing = -5000;
const int kMinimum = 30;
LPCTSTR const kSection = "Config";
LPCTSTR const kParts[4] = {" left", " top", " right", " bottom"};

void ReadStored(LPCTSTR lpszName, int values[4])
{
    CWinApp* app = AfxGetApp();
    for (int i = 0; i < 4; ++i) {
        values[i] = kMissing;
        if (!app)
            continue;
        CString entry;
        entry.Format("%s%s", lpszName, kParts[i]);
        values[i] = static_cast<int>(app->GetProfileInt(kSection, entry, kMissing));
    }
}
} // namespace

WindowPlacement PlaceStoredRect(int left, int top, int right, int bottom, const WindowPlacement& defaults,
                                int screenWidth, int screenHeight, bool bClampOrigin)
{
    // Clamping moves only the origin: left -20 with right 380 gives width 380, not 400. With
    // nothing stored, right and bottom still hold kMissing, so the defaults are used below.
    if (bClampOrigin) {
        if (left < 0)
            left = 0;
        if (top < 0)
            top = 0;
    }
    if (left == kMissing || top == kMissing || right == kMissing || bottom == kMissing)
        return defaults;

    WindowPlacement p = {left, top, right - left, bottom - top};
    // On a screen 1920 wide, left 1890 is kept and 1891 falls back to the default position.
    bool offScreen = screenWidth < left + kMinimum || screenHeight < top + kMinimum;
    bool tooSmall = p.cx < kMinimum || p.cy < kMinimum;
    if (offScreen || tooSmall) {
        p.x = defaults.x;
        p.y = defaults.y;
    }
    // A size that leaves nothing to grab would keep the window out of reach.
    if (tooSmall) {
        p.cx = defaults.cx;
        p.cy = defaults.cy;
    }
    return p;
}

int LoadWindowRect(LPCTSTR lpszName, CREATESTRUCT& cs)
{
    int v[4];
    ReadStored(lpszName, v);
    WindowPlacement p = PlaceStoredRect(v[0], v[1], v[2], v[3], {cs.x, cs.y, cs.cx, cs.cy},
                                        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), true);
    cs.x = p.x;
    cs.y = p.y;
    cs.cx = p.cx;
    cs.cy = p.cy;
    return 0;
}

int RestoreWindowRect(LPCTSTR lpszName, const CREATESTRUCT& defaults, CWnd* pWnd, bool bApplySize, bool bShow)
{
    int v[4];
    ReadStored(lpszName, v);
    WindowPlacement p = PlaceStoredRect(v[0], v[1], v[2], v[3], {defaults.x, defaults.y, defaults.cx, defaults.cy},
                                        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), false);
    // Without SWP_NOSIZE the stored or default size is applied as well.
    UINT flags = 0;
    if (!bApplySize)
        flags |= SWP_NOSIZE;
    if (bShow)
        flags |= SWP_SHOWWINDOW;
    if (pWnd && pWnd->GetSafeHwnd())
        ::SetWindowPos(pWnd->GetSafeHwnd(), HWND_TOP, p.x, p.y, p.cx, p.cy, flags);
    return 0;
}

int SaveWindowRect(LPCTSTR lpszName, CWnd* pWnd)
{
    CWinApp* app = AfxGetApp();
    if (!app || !pWnd || !pWnd->GetSafeHwnd())
        return 0;
    RECT rc;
    pWnd->GetWindowRect(&rc);
    // Same order as kParts, which ReadStored relies on.
    const int values[4] = {rc.left, rc.top, rc.right, rc.bottom};
    for (int i = 0; i < 4; ++i) {
        CString entry;
        entry.Format("%s%s", lpszName, kParts[i]);
        app->WriteProfileInt(kSection, entry, values[i]);
    }
    return 0;
}
