/*
 * Runs one dialog routine for both opening and saving. A folder passed in path replaces the one
 * from the profile, and the folder part of lpszDefaultPath takes over when the result is empty or
 * not found on disk. Only an accepted dialog changes path, the parent's controls and the profile.
 */
#include "engine/database/BrowseFile.h"

#include "platform/framework/CFileDialog.h"
#include "platform/framework/CWinApp.h"
#include "platform/kernel/Kernel.h"

namespace {

// OFN_HIDEREADONLY with the flag that hides the network button.
const DWORD kBrowseFlags = 0x20004;

bool EndsInSeparator(const CString& s) { return !s.IsEmpty() && s[s.GetLength() - 1] == '/'; }

int Browse(BOOL bOpen, CWnd* pParent, LPCTSTR lpszSection, LPCTSTR lpszEntry, CString& path, LPCTSTR lpszFilter,
           LPCTSTR lpszDefaultPath, LPCTSTR lpszTitle)
{
    CWinApp* app = AfxGetApp();
    CString folder = app ? app->GetProfileString(lpszSection, lpszEntry, "") : CString();

    CString initialFile;
    if (!path.IsEmpty()) {
        if (EndsInSeparator(path))
            folder = path;
        else
            initialFile = path;
    }

    if (!folder.IsEmpty()) {
        CString pattern = folder;
        if (!EndsInSeparator(pattern))
            pattern += '/';
        pattern += "*.*";
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFileA(pattern, &data);
        if (h == INVALID_HANDLE_VALUE)
            folder.Empty();
        else
            FindClose(h);
    }
    if (folder.IsEmpty()) {
        char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
        _splitpath(lpszDefaultPath ? lpszDefaultPath : "", drive, dir, nullptr, nullptr);
        folder = CString(drive) + dir;
    }

    CFileDialog dlg(bOpen, nullptr, initialFile.IsEmpty() ? nullptr : static_cast<LPCTSTR>(initialFile), kBrowseFlags,
                    lpszFilter, pParent);
    // A preset file name brings its own path, so the folder is set only without one. The dialog
    // structure holds a pointer into folder, which must stay unchanged until DoModal returns.
    if (initialFile.IsEmpty())
        dlg.m_ofn.lpstrInitialDir = folder;
    if (lpszTitle)
        dlg.m_ofn.lpstrTitle = lpszTitle;
    if (dlg.DoModal() != IDOK)
        return 0;

    CString chosen = dlg.GetPathName();
    // The whole path is in place before the parent reads its members back,
    // so that a control bound to path never loses the folder.
    path = chosen;
    if (pParent && pParent->GetSafeHwnd())
        pParent->UpdateData(FALSE);
    // "C:/Work/a.dat" has its last separator at index 7, so the first 8 characters, "C:/Work/",
    // are remembered.
    int slash = chosen.ReverseFind('/');
    CString chosenFolder = slash >= 0 ? chosen.Left(slash + 1) : CString();
    if (app)
        app->WriteProfileString(lpszSection, lpszEntry, chosenFolder);
    return 1;
}

} // namespace

int BrowseForFile(CWnd* pParent, LPCTSTR lpszSection, LPCTSTR lpszEntry, CString& path, LPCTSTR lpszFilter,
                  LPCTSTR lpszDefaultPath, LPCTSTR lpszTitle)
{
    return Browse(TRUE, pParent, lpszSection, lpszEntry, path, lpszFilter, lpszDefaultPath, lpszTitle);
}

int BrowseForSaveFile(CWnd* pParent, LPCTSTR lpszSection, LPCTSTR lpszEntry, CString& path, LPCTSTR lpszFilter,
                      LPCTSTR lpszDefaultPath)
{
    return Browse(FALSE, pParent, lpszSection, lpszEntry, path, lpszFilter, lpszDefaultPath, nullptr);
}
