/*
 * Defines the saver's shared state and tears down its start-up dialog.
 */
#include "saver/SaverGlobals.h"

#include "editor/export/COutputProgressDialog.h"

CString g_ConfigName;
CString g_ConfigSection;
COutputProgressDialog* g_pStartupProgressDialog = nullptr;
HWND g_hParentWnd = nullptr;
ATOM g_PreviewAtom = 0;

void DestroyStartupProgressDialog()
{
    COutputProgressDialog* dialog = g_pStartupProgressDialog;
    // Cleared first, so the global never names a dying dialog and a repeated call does nothing.
    g_pStartupProgressDialog = nullptr;
    if (dialog == nullptr)
        return;
    if (dialog->GetSafeHwnd() != nullptr)
        dialog->DestroyWindow();
    delete dialog;
}
