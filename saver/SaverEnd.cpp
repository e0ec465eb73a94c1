/*
 * Turns an outside request to end into an ordinary close: it clears g_bRunning, marks an existing
 * start-up dialog as cancelled and posts WM_CLOSE.
 */
#include "saver/SaverEnd.h"

#include "editor/export/COutputProgressDialog.h"
#include "engine/database/CTempFileList.h"
#include "engine/database/TempFiles.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/EndSignals.h"
#include "platform/window/WinUser.h"
#include "saver/CSaverWnd.h"
#include "saver/SaverGlobals.h"

void CatchSaverEndSignals() { vel::CatchEndSignals(&EndSaverOnRequest); }

void EndSaverOnRequest()
{
    g_bRunning = 0;
    if (g_pStartupProgressDialog != nullptr)
        g_pStartupProgressDialog->m_bCancel = 1;
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != nullptr && pMain->GetSafeHwnd() != nullptr) {
        // Posted rather than sent, so the request returns before the window handles the close.
        pMain->PostMessage(WM_CLOSE);
        return;
    }
    // No main window: a child saver, which looks for a close in its
    // thread's queue between frames.
    ::PostMessage(nullptr, WM_CLOSE, 0, 0);
}

void ReleaseChildTempFiles()
{
    CTempFileList* pList = g_pTempFileList;
    // Cleared before the delete, so the global never points at a half-destroyed list.
    g_pTempFileList = nullptr;
    delete pList;
}
