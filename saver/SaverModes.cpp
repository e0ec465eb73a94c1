#include "saver/SaverModes.h"

#include "saver/CSaverSettingsDialog.h"

#include <cstdio>
#include <cstdlib>

// TODO(saver window): CSaverWnd in the given mode.
CWnd* NewSaverWindow(int) { return nullptr; }

// TODO(saver window): CSaverWnd::Create.
BOOL CreateSaverWindow(CWnd*, DWORD, DWORD, const RECT&, HWND) { return FALSE; }

// TODO(full-screen window): CFullScreenWnd.
CWnd* NewFullScreenWindow() { return nullptr; }

// TODO(full-screen window): CFullScreenWnd::CreateFullScreen.
BOOL CreateFullScreenWindow(CWnd*) { return FALSE; }

void RunSettingsDialogModal(CWnd*& rpMainWnd)
{
    CSaverSettingsDialog dlg;
    rpMainWnd = &dlg;
    dlg.DoModal();
    rpMainWnd = nullptr;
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
