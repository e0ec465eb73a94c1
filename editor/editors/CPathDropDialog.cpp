/*
 * Routes dropped files and browse requests into the derived material editor. PreTranslateMessage
 * catches drops on the dialog or its path field and passes them to OnDropFiles, which calls
 * HandleDrop. BrowsePath runs the file dialog and calls back into the editor once the fields show
 * the choice.
 */
#include "editor/editors/CPathDropDialog.h"

#include "editor/editors/MaterialEditorHooks.h"
#include "engine/database/BrowseFile.h"
#include "platform/core/Exceptions.h"
#include "platform/window/ShellDrop.h"

namespace {
// One browse dialog at a time across the material editors.
BOOL s_bBrowsing = FALSE;
} // namespace

BEGIN_MESSAGE_MAP(CPathDropDialog, CBaseDialog)
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

CPathDropDialog::CPathDropDialog(UINT nIDTemplate, CWnd* pParent) : CBaseDialog(nIDTemplate, pParent) {}

void CPathDropDialog::OnDropFiles(HDROP hDropInfo)
{
    HandleDrop(hDropInfo);
    ::DragFinish(hDropInfo);
}

BOOL CPathDropDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A 107 without a handle in lParam is left to the base class as an ordinary command.
    if (LOWORD(wParam) == 107 && lParam != 0) {
        HandleDrop(reinterpret_cast<HDROP>(lParam));
        return TRUE;
    }
    return CBaseDialog::OnCommand(wParam, lParam);
}

BOOL CPathDropDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_DROPFILES && (pMsg->hwnd == m_hWnd || pMsg->hwnd == m_PathEdit.m_hWnd)) {
        OnDropFiles(reinterpret_cast<HDROP>(pMsg->wParam));
        return TRUE;
    }
    return CBaseDialog::PreTranslateMessage(pMsg);
}

void CPathDropDialog::BrowsePath(LPCTSTR lpszEntry, LPCTSTR lpszFilter, CString& strPath,
                                 const std::function<void()>& chosen)
{
    if (s_bBrowsing)
        return;
    s_bBrowsing = TRUE;
    try {
        // Saves what is typed in the fields, which UpdateData(FALSE) would otherwise overwrite
        // after a choice.
        UpdateData(TRUE);
        if (BrowseForFile(this, "Config", lpszEntry, strPath, lpszFilter, GetEditorProjectFileName(), nullptr)) {
            UpdateData(FALSE);
            if (chosen)
                chosen();
        }
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }
    // Reached after a CException too, as the handler does not return; a flag left set would block
    // later browsing.
    s_bBrowsing = FALSE;
}
