#include "saver/SaverModes.h"

#include "saver/CFullScreenWnd.h"
#include "saver/CSaverSettingsDialog.h"
#include "saver/CSaverWnd.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

CWnd* NewSaverWindow(int nMode) { return new CSaverWnd(nMode); }

BOOL CreateSaverWindow(CWnd* pWnd, DWORD dwExStyle, DWORD dwStyle, const RECT& rect, HWND hParent)
{
    CSaverWnd* pSaver = dynamic_cast<CSaverWnd*>(pWnd);
    return pSaver != nullptr && pSaver->Create(dwExStyle, dwStyle, rect, hParent, 0, nullptr);
}

CWnd* NewFullScreenWindow() { return new CFullScreenWnd(); }

BOOL CreateFullScreenWindow(CWnd* pWnd)
{
    CFullScreenWnd* pFull = dynamic_cast<CFullScreenWnd*>(pWnd);
    return pFull != nullptr && pFull->CreateFullScreen();
}

bool SaverStartCancelled(const CWnd* pWnd)
{
    const CSaverWnd* pSaver = dynamic_cast<const CSaverWnd*>(pWnd);
    return pSaver != nullptr && pSaver->m_nCreateResult == SAVER_CREATE_CANCELLED;
}

bool RunSettingsDialogModal(CWnd*& rpMainWnd)
{
    // On the heap: a program that ends from inside the dialog (the host
    // library leaves with exit when the display's connection breaks) deletes
    // its main window at the end.
    std::unique_ptr<CSaverSettingsDialog> dlg(new CSaverSettingsDialog);
    rpMainWnd = dlg.get();
    dlg->DoModal();
    rpMainWnd = nullptr;
    // A preview that could not be made ends the dialog at once; unless the
    // user cancelled its start-up, that is a failed start.
    if (dlg->m_bStoreFailed)
        return false;
    const CSaverWnd* pPreview = dynamic_cast<const CSaverWnd*>(dlg->m_pPreview);
    return pPreview == nullptr || pPreview->m_nCreateResult != SAVER_CREATE_FAILED;
}

void ReportStartMode(const char* pszMode)
{
    const char* path = std::getenv("VEL_SAVER_MODE_FILE");
    if (path == nullptr || *path == '\0')
        return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", pszMode);
        std::fclose(f);
    }
}
