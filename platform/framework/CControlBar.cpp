/*
 * Ties a bar window to its parent frame: creation registers the bar and lays the frame out, idle
 * messages reach the bar's OnUpdateCmdUI, and destruction removes it again. The dock site is null
 * when the parent is not a CFrameWnd, and idle updates then do nothing. Window or object may go
 * first; whichever does clears the pointer, so the frame is told once.
 */
#include "platform/framework/CControlBar.h"

#include "platform/framework/CWinApp.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUIMessage)
END_MESSAGE_MAP()

CControlBar::~CControlBar()
{
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;
}

BOOL CControlBar::CreateBar(LPCTSTR lpszClassName, DWORD dwStyle, CWnd* pParentWnd, UINT nID)
{
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    if (!pParentWnd || !pParentWnd->m_hWnd)
        return FALSE;
    // dwStyle mixes bar and window bits; the bar half is kept here and masked out of windowStyle
    // below. No alignment means top.
    m_dwStyle = dwStyle & CBRS_ALL;
    if (!(m_dwStyle & (CBRS_ALIGN_ANY)))
        m_dwStyle |= CBRS_ALIGN_TOP;
    DWORD windowStyle = (dwStyle & ~static_cast<DWORD>(CBRS_ALL)) | WS_CHILD | WS_CLIPSIBLINGS;
    if (!CWnd::CreateEx(0, lpszClassName ? lpszClassName : AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)),
                        nullptr, windowStyle, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    m_pDockSite = frame;
    if (frame) {
        frame->AddControlBar(this);
        frame->RecalcLayout();
    }
    return TRUE;
}

void CControlBar::OnDestroy()
{
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;
    Default();
}

LRESULT CControlBar::OnIdleUpdateCmdUIMessage(WPARAM wParam, LPARAM)
{
    if (m_pDockSite && IsWindowVisible())
        OnUpdateCmdUI(m_pDockSite, static_cast<BOOL>(wParam));
    return 0;
}
