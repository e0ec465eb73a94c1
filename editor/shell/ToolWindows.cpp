#include "editor/shell/ToolWindows.h"

#include "editor/shell/CInformationDialog.h"
#include "editor/shell/WindowRect.h"
#include "platform/framework/CWinApp.h"
#include "resources/editor/resource.h"

CInformationDialog g_InformationDialog;

BOOL CreateToolWindows(CWnd* pFrame)
{
    // The material-creation window, the materials dialog and the frame
    // editor join here as they come.
    if (!g_InformationDialog.m_hWnd) {
        if (!g_InformationDialog.Create(IDD_INFORMATION, pFrame))
            return FALSE;
        // Until a place is stored: the screen's top-right corner, below the
        // main window's bars.
        RECT r;
        ::GetWindowRect(g_InformationDialog.m_hWnd, &r);
        CREATESTRUCT& cs = g_InformationDialog.m_DefaultRect;
        cs.cx = r.right - r.left;
        cs.cy = r.bottom - r.top;
        cs.x = ::GetSystemMetrics(SM_CXSCREEN) - cs.cx - 10;
        cs.y = 80;
    }
    return TRUE;
}

void DestroyToolWindows()
{
    if (g_InformationDialog.m_hWnd) {
        SaveWindowRect("g_EditViewInfomationDialog", &g_InformationDialog);
        g_InformationDialog.DestroyWindow();
    }
}

void EnableMainWindows(bool bEnable)
{
    if (CWnd* pMain = AfxGetMainWnd())
        if (pMain->m_hWnd)
            ::EnableWindow(pMain->m_hWnd, bEnable ? TRUE : FALSE);
}
