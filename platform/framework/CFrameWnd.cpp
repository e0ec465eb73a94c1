#include "platform/framework/CFrameWnd.h"

#include "platform/framework/CWinApp.h"

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

LPCTSTR CFrameWnd::FrameClassName()
{
    return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
        cs.lpszClass = FrameClassName();
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return CWnd::PreCreateWindow(cs);
}

void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnNcDestroy()
{
    // The program's main window gone: the program ends normally.
    if (AfxGetMainWnd() == this)
        ::PostQuitMessage(0);
    CWnd::OnNcDestroy();
}
