/*
 * Keeps one project open through a working copy. OpenProject closes the old project, copies the
 * chosen file to a new temporary file, opens the tables on that, builds the background and redraws
 * the windows; a reload skips the copying. When opening a file fails, ReopenPrevious brings the
 * old project back from the paths and flags kept by OpenProject. Saving closes the tables so that
 * they write themselves out, then copies the working copy over the project file. The bits of
 * g_ProjectFlags decide whether closing asks to save.
 */
#include "editor/shell/ProjectFiles.h"

#include "editor/shell/CScreenEditDialog.h"
#include "editor/shell/CVelmoriaDoc.h"
#include "editor/shell/EditorGlobals.h"
#include "editor/shell/ReplaceFileSafely.h"
#include "editor/shell/ToolWindows.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CTempFileList.h"
#include "engine/database/CWorkspaceSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/FileUtil.h"
#include "engine/database/PathUtil.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CBKObjectData.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CWinApp.h"
#include "platform/gdi/Gdi.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/WinUser.h"

CString g_DBFileName;
CString g_DBWorkFileName;
DWORD g_ProjectFlags = 0;
CVelmoriaDoc* g_pDocument = nullptr;

namespace {

// Good for one open: OpenProject reads it and clears it at once, on a reload too.
BOOL g_bApplyDesktopMode = FALSE;
BOOL g_bStartupLoop = FALSE;

HWND MainWindow()
{
    CWnd* pMain = AfxGetMainWnd();
    return pMain ? pMain->m_hWnd : nullptr;
}

// The last project in the profile (when there is an application).
void WriteClientProject(LPCTSTR lpszPath)
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileString(g_ProfileSection, "Client Project", lpszPath);
}

// The desktop's mode in the settings row's form.
CString DesktopScreenMode()
{
    HDC dc = ::GetDC(nullptr);
    const int bits = dc ? ::GetDeviceCaps(dc, BITSPIXEL) : 0;
    if (dc)
        ::ReleaseDC(nullptr, dc);
    return CEnvironmentSet::FormatScreenMode(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), bits);
}

// Opens the four tables on the working copy; a damaged file throws.
void OpenTables(BOOL bDesktopMode)
{
    // A throw leaves the tables opened so far in their globals; both callers catch it and clean up
    // with FreeTables.
    if (!g_pObjectTableSet)
        g_pObjectTableSet = new CObjectTableSet();
    // Set again on each call, since every newly opened file has its own working copy.
    g_pObjectTableSet->m_strDatabase = g_DBWorkFileName;
    g_pObjectTableSet->Open();
    if (!g_pWorldObjectTableSet)
        g_pWorldObjectTableSet = new CWorldObjectTableSet();
    g_pWorldObjectTableSet->m_strDatabase = g_DBWorkFileName;
    g_pWorldObjectTableSet->Open();
    if (!g_pEnvironmentSet)
        g_pEnvironmentSet = new CEnvironmentSet();
    g_pEnvironmentSet->m_strDatabase = g_DBWorkFileName;
    g_pEnvironmentSet->Open();
    // Has to follow the Open above, because the mode is stored in the settings table.
    if (bDesktopMode) {
        CString mode = DesktopScreenMode();
        g_pEnvironmentSet->SetPixelFormat(mode);
    }
    if (!g_pWorkspaceSet)
        g_pWorkspaceSet = new CWorkspaceSet();
    g_pWorkspaceSet->m_strDatabase = g_DBWorkFileName;
    g_pWorkspaceSet->Open();
}

// May be called with nothing open or only some tables made. Each pointer is nulled after its
// delete, so a second call does nothing, OpenTables makes new objects and FlushProjectTables skips
// the missing ones.
void FreeTables()
{
    delete g_pBackground;
    g_pBackground = nullptr;
    if (g_pObjectTableSet)
        g_pObjectTableSet->Close();
    delete g_pObjectTableSet;
    g_pObjectTableSet = nullptr;
    if (g_pWorldObjectTableSet)
        g_pWorldObjectTableSet->Close();
    delete g_pWorldObjectTableSet;
    g_pWorldObjectTableSet = nullptr;
    if (g_pEnvironmentSet)
        g_pEnvironmentSet->Close();
    delete g_pEnvironmentSet;
    g_pEnvironmentSet = nullptr;
    if (g_pWorkspaceSet)
        g_pWorkspaceSet->Close();
    delete g_pWorkspaceSet;
    g_pWorkspaceSet = nullptr;
}

// The windows that show the project load and draw it afresh: the settings
// dialog's play time first, then the tool windows.
void RefreshProjectWindows()
{
    g_ScreenEditDialog.UpdateDuration();
    RefreshToolWindows();
    if (CWnd* pMain = AfxGetMainWnd())
        if (pMain->m_hWnd)
            ::InvalidateRect(pMain->m_hWnd, nullptr, TRUE);
}

// Reopens the project that was open before a failed open, on its own
// working copy, with the flags it had.
int ReopenPrevious(const CString& strPath, const CString& strWork, DWORD dwFlags)
{
    // The path of the project stays empty until its tables are open again, so a failure below
    // leaves no project named as open.
    g_DBWorkFileName = strWork;
    g_DBFileName.Empty();
    // No project was open before. The result is 1 here and on every other way out, because the
    // open that the user asked for has failed even when the old project returns.
    if (strPath.IsEmpty() || strWork.IsEmpty())
        return 1;
    try {
        // FALSE keeps the screen mode that the old project has in its settings row.
        OpenTables(FALSE);
        // Both callers have freed the old background by now, so this overwrites no live pointer.
        g_pBackground = new CBKObjectData(TRUE);
    } catch (CException* e) {
        // Dropped without a message: the user has already been told of the first failure.
        e->Delete();
        FreeTables();
        return 1;
    }
    g_DBFileName = strPath;
    g_ProjectFlags = dwFlags;
    RefreshProjectWindows();
    return 1;
}

} // namespace

void SetApplyDesktopModeOnNextOpen(BOOL bApply) { g_bApplyDesktopMode = bApply; }
void SetStartupLoopRunning(BOOL bRunning) { g_bStartupLoop = bRunning; }
BOOL IsStartupLoopRunning() { return g_bStartupLoop; }

void PostFileCommand(UINT nID)
{
    if (g_bStartupLoop)
        return;
    // Posted rather than sent, so the command runs from the message loop and not inside the
    // caller.
    if (HWND h = MainWindow())
        ::PostMessage(h, WM_COMMAND, nID, 0);
}

int OpenProject(LPCTSTR lpszPath, BYTE bReload)
{
    // Copies, because the globals are overwritten further down and a failed open needs the old
    // values.
    const CString strPrevious = g_DBFileName;
    const CString strPreviousWork = g_DBWorkFileName;
    const CString strPath = lpszPath ? lpszPath : "";
    const BOOL bDesktopMode = !bReload && g_bApplyDesktopMode;
    // Cleared before anything can fail, so a failed open does not hand the desktop mode to the
    // next project.
    g_bApplyDesktopMode = FALSE;

    // On a reload this frees the tables without asking, and the working copy stays for OpenTables
    // below.
    CloseProject(bReload);
    // Taken after the save question and before kProjectNew is cleared below. Flags of 3 become 2
    // when the user answers no, then 0 for the file being opened; if that open fails,
    // ReopenPrevious restores the 2.
    const DWORD dwFlagsAfterClose = g_ProjectFlags;
    if (!bReload) {
        char szName[MAX_PATH] = {};
        // With 0 as its number GetTempFileName also creates the file, so the name is already taken
        // when the copy fills it.
        if (g_TempDir.IsEmpty() || ::GetTempFileNameA(g_TempDir, "VPJ", 0, szName) == 0) {
            ::MessageBox(MainWindow(), GetLastErrorText(), nullptr, MB_OK);
            ::ExitProcess(0);
        }
        if (g_pTempFileList)
            g_pTempFileList->Add(szName);
        if (!CopyFileWritable(strPath, szName, FALSE)) {
            ::DeleteFileA(szName);
            CString text;
            text.Format("%s\nのＯＰＥＮに失敗しました。", static_cast<LPCTSTR>(strPath));
            ::MessageBox(MainWindow(), text, nullptr, MB_OK);
            return ReopenPrevious(strPrevious, strPreviousWork, dwFlagsAfterClose);
        }
        // Changed only once the copy has succeeded; OpenTables reads the path from here.
        g_DBWorkFileName = szName;
        // Another project than the one just made: its screen mode is its own.
        if (!bDesktopMode)
            g_ProjectFlags &= ~kProjectNew;
    }
    try {
        OpenTables(bDesktopMode);
        if (!bReload) {
            g_DBFileName = strPath;
            // The new-project file in the temporary folder is not remembered as the last project.
            if (strPath != g_TempDir + "NewProject.vlm")
                WriteClientProject(strPath);
        } else {
            // After an undo or redo the working copy may differ from the saved project file.
            g_ProjectFlags |= kProjectModified;
        }
        delete g_pBackground;
        // Nulled before the constructor runs: if that throws, FreeTables in the handler must not
        // delete the old object a second time.
        g_pBackground = nullptr;
        g_pBackground = new CBKObjectData(TRUE);
    } catch (CException* e) {
        WriteClientProject("");
        e->ReportError();
        e->Delete();
        FreeTables();
        // A reload has no earlier project to go back to, so none is left open.
        if (bReload) {
            g_DBFileName.Empty();
            return 1;
        }
        // The previous project comes back from its own working copy.
        return ReopenPrevious(strPrevious, strPreviousWork, dwFlagsAfterClose);
    }
    RefreshProjectWindows();
    return 0;
}

void FlushProjectTables()
{
    // Closing a table writes its pending changes, and Open then takes up the same working copy
    // again. An exception goes to the caller.
    if (g_pObjectTableSet) {
        g_pObjectTableSet->Close();
        g_pObjectTableSet->Open();
    }
    if (g_pWorldObjectTableSet) {
        g_pWorldObjectTableSet->Close();
        g_pWorldObjectTableSet->Open();
    }
    if (g_pEnvironmentSet) {
        g_pEnvironmentSet->Close();
        g_pEnvironmentSet->Open();
    }
    if (g_pWorkspaceSet) {
        g_pWorkspaceSet->Close();
        g_pWorkspaceSet->Open();
    }
}

int SaveProject()
{
    try {
        FlushProjectTables();
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }
    // A copy that fails part-way leaves the project file as it was.
    if (!g_DBFileName.IsEmpty() && !g_DBWorkFileName.IsEmpty() && ReplaceFileSafely(g_DBWorkFileName, g_DBFileName, TRUE)) {
        // kProjectNew stays set, as saving here chooses no new name.
        g_ProjectFlags &= ~kProjectModified;
        return 0;
    }
    ::MessageBox(MainWindow(), "保存に失敗しました。", nullptr, MB_OK);
    return 1;
}

int CloseProject(BYTE bReload)
{
    // Comes before the question because closing the tables completes the working copy, which is
    // what a yes then copies.
    FreeTables();
    // A reload leaves the modified bit alone and asks nothing.
    if (!bReload && (g_ProjectFlags & kProjectModified)) {
        CString text;
        text.Format("%s\n      の変更を保存しますか？", static_cast<LPCTSTR>(g_DBFileName));
        if (::MessageBox(MainWindow(), text, "警告", MB_YESNO) == IDYES) {
            // The tables are already flushed; the copy alone is left to do.
            if (g_pDocument)
                g_pDocument->DoSave(g_DBFileName, TRUE);
            else if (ReplaceFileSafely(g_DBWorkFileName, g_DBFileName, TRUE))
                g_ProjectFlags &= ~kProjectModified;
            else
                ::MessageBox(MainWindow(), "保存に失敗しました。", nullptr, MB_OK);
        } else {
            // The changes are given up, so a later close does not ask about them again.
            g_ProjectFlags &= ~kProjectModified;
        }
    }
    return 0;
}

void CloseProjectAtExit() { CloseProject(0); }
