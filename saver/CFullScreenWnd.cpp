/*
 * Runs the saver's full-screen window and notices when it has to end. Input and activation
 * messages are put to the exit rules, and a handler that gets a yes only clears g_bRunning; none
 * of them destroys the window itself. The message then goes on to CSaverWnd, except for an ignored
 * system command, the cursor and a deactivation of the frame.
 */
#include "saver/CFullScreenWnd.h"

#include "engine/database/PathUtil.h"
#include "saver/DrawFrame.h"
#include "saver/SaverScene.h"

BEGIN_MESSAGE_MAP(CFullScreenWnd, CSaverWnd)
    ON_WM_SYSCOMMAND()
    ON_WM_DESTROY()
    ON_WM_SETCURSOR()
    ON_WM_NCACTIVATE()
    ON_WM_ACTIVATE()
    ON_WM_ACTIVATEAPP()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_WM_SYSKEYDOWN()
END_MESSAGE_MAP()

CFullScreenWnd::CFullScreenWnd() : CFullScreenWnd(GetProgramPath()) {}

// g_StopKeyCheck is read after the CSaverWnd constructor has finished, as a base is built before
// the members.
CFullScreenWnd::CFullScreenWnd(LPCTSTR lpszProgram) : CSaverWnd(0, lpszProgram), m_ExitRules(g_StopKeyCheck)
{
    g_nMouseMoves = 0;
    g_ContentKind = 1;
}

CFullScreenWnd::~CFullScreenWnd() = default;

BOOL CFullScreenWnd::CreateFullScreen()
{
    const RECT screen = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    BOOL bCreated = Create(0, WS_POPUP, screen, nullptr, 0, nullptr);
    if (bCreated) {
        // The window is created without WS_VISIBLE; the style bit is added only once Create has
        // succeeded.
        ModifyStyle(0, WS_VISIBLE);
        // The saver takes the keyboard at once, so that the first key ends
        // it: without a window manager nothing else activates a new window.
        ::SetForegroundWindow(m_hWnd);
    }
    return bCreated;
}

void CFullScreenWnd::OnSysCommand(UINT nID, LPARAM lParam)
{
    if (IgnoresSysCommand(nID))
        return;
    CSaverWnd::OnSysCommand(nID, lParam);
}

void CFullScreenWnd::OnDestroy() { CSaverWnd::OnDestroy(); }

BOOL CFullScreenWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    ::SetCursor(nullptr);
    // TRUE ends the handling of the message, so no class cursor is put back over the hidden one.
    return TRUE;
}

BOOL CFullScreenWnd::OnNcActivate(BOOL bActive)
{
    // FALSE refuses the change to an inactive frame; the base class sees activations only.
    if (!bActive)
        return FALSE;
    return CSaverWnd::OnNcActivate(bActive);
}

void CFullScreenWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    if (EndsOnActivate(nState))
        g_bRunning = 0;
    CSaverWnd::OnActivate(nState, pWndOther, bMinimized);
}

void CFullScreenWnd::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
    if (EndsOnActivateApp(bActive))
        g_bRunning = 0;
    CSaverWnd::OnActivateApp(bActive, dwThreadID);
}

void CFullScreenWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_ExitRules.EndsOnMouseMove(point.x, point.y))
        g_bRunning = 0;
    CSaverWnd::OnMouseMove(nFlags, point);
}

void CFullScreenWnd::OnButton()
{
    if (m_ExitRules.EndsOnButton())
        g_bRunning = 0;
}

void CFullScreenWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    OnButton();
    CSaverWnd::OnLButtonDown(nFlags, point);
}

void CFullScreenWnd::OnMButtonDown(UINT nFlags, CPoint point)
{
    OnButton();
    CSaverWnd::OnMButtonDown(nFlags, point);
}

void CFullScreenWnd::OnRButtonDown(UINT nFlags, CPoint point)
{
    OnButton();
    CSaverWnd::OnRButtonDown(nFlags, point);
}

// Serves both ordinary and system keys, so Alt combinations and F10 meet the same rule.
void CFullScreenWnd::OnKey(UINT nChar, UINT nFlags)
{
    if (m_ExitRules.EndsOnKey(nChar, nFlags))
        g_bRunning = 0;
}

void CFullScreenWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    OnKey(nChar, nFlags);
    CSaverWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CFullScreenWnd::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    OnKey(nChar, nFlags);
    CSaverWnd::OnSysKeyDown(nChar, nRepCnt, nFlags);
}
