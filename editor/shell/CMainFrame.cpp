/*
 * Runs the editor's main window, from the display check at creation to the save question at
 * closing. Creation builds the tool windows, opens a start project and restores window places
 * before it adds the bars, and it fails if no project gets opened. After that the menu handlers
 * mostly pass the work on to the dialog or view that owns it. The bit masks g_ViewDialogID,
 * g_SViewMarkID and g_AppFlag are read from the profile at creation, and the view toggles here
 * write their mask back at once.
 */
#include "editor/shell/CMainFrame.h"

#include "editor/editors/CFrameEditerDialog.h"
#include "editor/editors/CFrameView.h"
#include "editor/editors/CMaintainObjectsDialog.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/export/OutputContinuousBmp.h"
#include "editor/export/OutputScreenSaver.h"
#include "editor/shell/CInformationDialog.h"
#include "editor/shell/COptionsDialog.h"
#include "editor/shell/CScreenEditDialog.h"
#include "editor/shell/CSplashWindow.h"
#include "editor/shell/CVelmoriaDoc.h"
#include "editor/shell/CVelmoriaView.h"
#include "editor/shell/EditorGlobals.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/ShortcutWriter.h"
#include "editor/shell/ToolWindows.h"
#include "editor/shell/UndoStore.h"
#include "editor/shell/WindowRect.h"
#include "engine/database/CMemBlock.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CProgramData.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/database/PathUtil.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CSoundDevices.h"
#include "platform/core/CFileFind.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/AfxRes.h"
#include "platform/framework/CCommandLineInfo.h"
#include "platform/framework/CWaitCursor.h"
#include "platform/framework/CWinApp.h"
#include "platform/gdi/Gdi.h"
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"
#include "platform/shell/ShellFolders.h"
#include "platform/window/WinUser.h"
#include "resources/editor/resource.h"

#include <algorithm>
#include <cstring>
#include <vector>

CMainFrame* g_pMainFrame = nullptr;
BOOL CMainFrame::s_bIgnoreCommandLineFile = FALSE;
int g_nEditorScreenWidth = 0;
int g_nEditorScreenHeight = 0;

namespace {

const char* const kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmoria\\";
const char* const kProductName = "Velmoria Ver2.1";

CWinApp* App() { return AfxGetApp(); }

void WriteViewDialogID() { App()->WriteProfileInt(g_ProfileSection, "g_ViewDialogID", static_cast<int>(g_ViewDialogID)); }

// The stored start project: "./Sample.vlm" and other relative names are
// taken from the program's folder.
CString AbsoluteProjectPath(const CString& strPath)
{
    // An empty path comes back empty, which FileExists then turns down. If the program's folder is
    // /opt/app, "./Sample.vlm" becomes "/opt/app/Sample.vlm", while "/data/a.vlm" stays as it is.
    if (strPath.IsEmpty() || strPath[0] == '/')
        return strPath;
    char folder[MAX_PATH] = {};
    if (!GetPathFolder(folder, sizeof folder, GetProgramPath()))
        return strPath;
    CString rest = strPath;
    if (rest.Left(2) == "./")
        rest = rest.Mid(2);
    return CString(folder) + "/" + rest;
}

bool FileExists(const CString& strPath)
{
    // An empty path counts as missing and never reaches FindFile.
    CFileFind find;
    return !strPath.IsEmpty() && find.FindFile(strPath);
}

} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_COPYDATA()
    ON_MESSAGE(kOpenPendingMessage, OnOpenPending)
    ON_COMMAND(ID_VIEW_INFORMATION, OnViewInformation)
    ON_UPDATE_COMMAND_UI(ID_VIEW_INFORMATION, OnUpdateViewInformation)
    ON_COMMAND(ID_VIEW_MOTION_PATH, OnViewMotionPath)
    ON_UPDATE_COMMAND_UI(ID_VIEW_MOTION_PATH, OnUpdateViewMotionPath)
    ON_COMMAND(ID_VIEW_KEY_MARKS, OnViewKeyMarks)
    ON_UPDATE_COMMAND_UI(ID_VIEW_KEY_MARKS, OnUpdateViewKeyMarks)
    ON_COMMAND(ID_VIEW_OPTIONS, OnViewOptions)
    ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
    ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
    ON_UPDATE_COMMAND_UI(ID_HELP_FINDER, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_HELP, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_HELP, OnUpdateDisabled)
    ON_COMMAND(ID_VIEW_MATERIALS_DIALOG, OnViewMaterialsDialog)
    ON_UPDATE_COMMAND_UI(ID_VIEW_MATERIALS_DIALOG, OnUpdateViewMaterialsDialog)
    ON_COMMAND(ID_VIEW_FRAME_EDITOR, OnViewFrameEditor)
    ON_UPDATE_COMMAND_UI(ID_VIEW_FRAME_EDITOR, OnUpdateViewFrameEditor)
    ON_COMMAND(ID_PLAY_SETTINGS, OnPlaySettings)
    ON_COMMAND(ID_FRAME_FORWARD, OnFrameForward)
    ON_COMMAND(ID_FRAME_BACK, OnFrameBack)
    ON_COMMAND(ID_KEY_EDIT, OnKeyEdit)
    ON_COMMAND(ID_KEY_DELETE, OnKeyDelete)
    ON_COMMAND(ID_KEY_PREVIOUS, OnKeyPrevious)
    ON_COMMAND(ID_KEY_NEXT, OnKeyNext)
    ON_COMMAND(ID_MATERIAL_DELETE, OnMaterialDelete)
    ON_COMMAND(ID_MATERIAL_EDIT, OnMaterialEdit)
    ON_COMMAND(ID_MATERIAL_EXTERNAL_EDIT, OnMaterialExternalEdit)
    ON_COMMAND(ID_KEY_COPY, OnKeyCopy)
    ON_COMMAND(ID_KEY_CUT, OnKeyCut)
    ON_COMMAND(ID_KEY_PASTE, OnKeyPaste)
    ON_UPDATE_COMMAND_UI(ID_KEY_COPY, OnUpdateSingleSelection)
    ON_UPDATE_COMMAND_UI(ID_KEY_CUT, OnUpdateSingleSelection)
    ON_UPDATE_COMMAND_UI(ID_KEY_PASTE, OnUpdateSingleSelection)
    ON_UPDATE_COMMAND_UI(ID_KEY_PREVIOUS, OnUpdateSingleSelection)
    ON_UPDATE_COMMAND_UI(ID_KEY_NEXT, OnUpdateSingleSelection)
    ON_UPDATE_COMMAND_UI(ID_KEY_EDIT, OnUpdateSingleSelection)
    ON_UPDATE_COMMAND_UI(ID_MATERIAL_DELETE, OnUpdateSingleSelection)
    ON_UPDATE_COMMAND_UI(ID_MATERIAL_EDIT, OnUpdateSingleSelection)
    ON_UPDATE_COMMAND_UI(ID_MATERIAL_EXTERNAL_EDIT, OnUpdateSingleSelection)
    ON_UPDATE_COMMAND_UI(ID_KEY_DELETE, OnUpdateKeyDelete)
    ON_COMMAND(ID_VIEW_CREATE_DIALOG, OnViewCreateDialog)
    ON_UPDATE_COMMAND_UI(ID_VIEW_CREATE_DIALOG, OnUpdateViewCreateDialog)
    ON_COMMAND(ID_PROJECT_SETTINGS, OnProjectSettings)
    ON_COMMAND(ID_FILE_EXPORT_SAVER, OnFileExportSaver)
    ON_COMMAND(ID_FILE_EXPORT_PLAYER, OnFileExportPlayer)
    ON_COMMAND(ID_FILE_EXPORT_BMP, OnFileExportBmp)
    ON_COMMAND(ID_MATERIAL_RELOAD, OnMaterialReload)
    ON_UPDATE_COMMAND_UI(ID_MATERIAL_RELOAD, OnUpdateSingleSelection)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() { g_pMainFrame = this; }

CMainFrame::~CMainFrame()
{
    // The tool windows go first, while g_pMainFrame still points here. The pointer is cleared only
    // if it is still this frame's, so that a frame registered later keeps its entry.
    DestroyToolWindows();
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The keys are read first, ahead of the splash and any dialog, and used further down: Ctrl
    // reopens the last project even when the option is off, and Shift prevents reopening and wins
    // over Ctrl.
    const bool bShift = ::GetKeyState(VK_SHIFT) < 0;
    const bool bCtrl = ::GetKeyState(VK_CONTROL) < 0;
    // Every return below has to call EndWaitCursor first, the failing ones included, or the wait
    // cursor count stays raised.
    App()->BeginWaitCursor();
    CSplashWindow::ShowSplashScreen(this);

    HDC dc = ::GetDC(nullptr);
    const int caps = ::GetDeviceCaps(dc, RASTERCAPS);
    // All three abilities are required: plain blits, device-independent bitmaps and stretched
    // blits. If one is missing, the quit message ends the program and -1 makes the window's
    // creation fail.
    if (!(caps & RC_BITBLT) || !(caps & RC_DI_BITMAP) || !(caps & RC_STRETCHBLT)) {
        ::ReleaseDC(nullptr, dc);
        ::MessageBox(nullptr, "現在の Winodws のバージョンまたはディスプレイカードでは、動作しません。", nullptr, MB_OK);
        ::PostQuitMessage(16);
        App()->EndWaitCursor();
        return -1;
    }
    g_nEditorScreenWidth = ::GetDeviceCaps(dc, HORZRES);
    g_nEditorScreenHeight = ::GetDeviceCaps(dc, VERTRES);
    ::ReleaseDC(nullptr, dc);

    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) {
        App()->EndWaitCursor();
        return -1;
    }
    CREATESTRUCT cs = {};
    cs.x = 0;
    cs.y = 0;
    // The whole screen but for the desktop's own title bar and panel, so
    // that the status bar stays on the screen.
    cs.cx = g_nEditorScreenWidth;
    // The 64 pixels come off only on screens higher than 200: a height of 1080 gives 1016, and a
    // height of 200 stays 200.
    cs.cy = g_nEditorScreenHeight > 200 ? g_nEditorScreenHeight - 64 : g_nEditorScreenHeight;
    LoadWindowRect("MainFrame", cs);
    ::SetWindowPos(m_hWnd, HWND_TOP, cs.x, cs.y, cs.cx, cs.cy, SWP_NOACTIVATE);
    // Set before creation has finished, because the rest of this function already shows message
    // boxes and sends commands that may ask the application for its main window.
    App()->m_pMainWnd = this;

    // The main window as the second start finds it.
    ::SetProp(m_hWnd, GetProgramPath(), reinterpret_cast<HANDLE>(1));

    // Must come before RunFirstStart, which works out the frame editor's first position from the
    // size that window was created with.
    CreateToolWindows(this);

    // Bit 0 of the flags means that the last project is reopened at the start; the default of 1
    // has it on.
    g_AppFlag = App()->GetProfileInt(g_ProfileSection, "App Flag", 1);
    // The default of -1 can only mean that nothing was stored yet. The 0 written further down ends
    // that state, so the first-start steps run once per profile.
    const int nFirstStart = static_cast<int>(App()->GetProfileInt(g_ProfileSection, "SaverFurstStartUp", -1));
    // The default of 3 sets both bits: 1 for the motion path and 2 for the key marks.
    g_SViewMarkID = App()->GetProfileInt(g_ProfileSection, "g_SViewMarkID", 3);

    CString strStart;
    // When neither branch applies, strStart stays empty, and OpenStartProject then goes straight
    // to its dialogs if no project is open.
    if (nFirstStart == -1) {
        strStart = "./Sample.vlm";
        RunFirstStart();
    } else if (((g_AppFlag & 1) || bCtrl) && !bShift) {
        strStart = App()->GetProfileString(g_ProfileSection, "Client Project", "");
    }
    WriteUninstallEntry();
    // Stored before the project is opened, so a user who quits from the start dialogs still counts
    // as having started once.
    App()->WriteProfileInt(g_ProfileSection, "SaverFurstStartUp", 0);

    CCommandLineInfo cmdInfo;
    App()->ParseCommandLine(cmdInfo);
    // A file on the command line skips the start project, unless s_bIgnoreCommandLineFile says
    // that the file is to be disregarded. In the other cases a start without an open project ends
    // the creation here.
    if ((cmdInfo.m_nShellCommand != CCommandLineInfo::FileOpen || s_bIgnoreCommandLineFile) &&
        !OpenStartProject(strStart)) {
        App()->EndWaitCursor();
        return -1;
    }

    RestoreWindowRect("MainFrame", cs, this, true, false);
    if (g_pView)
        g_pView->CenterView();
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);

    // The default of 7 sets the three lowest bits. The value 4 stands for the information window
    // and the value 2 for the frame editor.
    g_ViewDialogID = App()->GetProfileInt(g_ProfileSection, "g_ViewDialogID", 7);
    if (g_InformationDialog.m_hWnd) {
        // The rectangle is restored before Activate, which refreshes at once. In the other case
        // the live refresh is switched off as well as the window hidden, since a live window shows
        // itself again when a placement is selected.
        if (g_ViewDialogID & 4) {
            RestoreWindowRect("g_EditViewInfomationDialog", g_InformationDialog.m_DefaultRect, &g_InformationDialog, false,
                              true);
            g_InformationDialog.Activate(TRUE);
        } else {
            g_InformationDialog.ShowWindow(SW_HIDE);
            g_InformationDialog.Activate(FALSE);
        }
    }
    ActivateFrame();

    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                      ID_INDICATOR_SCRL};
    // The order of the tests matters: the buttons are loaded only into a tool bar that exists, and
    // the indicators are set only on a created status bar. The first failure ends the creation.
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                                   CBRS_SIZE_DYNAMIC) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME) || !m_wndStatusBar.Create(this) ||
        !m_wndStatusBar.SetIndicators(indicators, sizeof indicators / sizeof indicators[0])) {
        App()->EndWaitCursor();
        return -1;
    }
    // Docking needs the consent of both sides, the bar and the frame, before DockControlBar can
    // place the bar.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    RecalcLayout();
    // The bars took their room from the view: centred again on its final
    // size.
    if (g_pView)
        g_pView->CenterView();
    // The framework would otherwise grey every menu item that has no command handler. With this
    // off, an item is greyed only where an update handler does it.
    m_bAutoMenuEnable = FALSE;
    App()->EndWaitCursor();

    {
        // The object lives only for this block and serves to count the mixers. Finding none brings
        // up a message but does not stop the start.
        CSoundDevices sound;
        if (sound.m_MixerCount == 0)
            ::MessageBox(m_hWnd, "このコンピュータでは音声を扱うことは、できません。", nullptr, MB_OK);
    }
    if (nFirstStart == -1)
        ::MessageBox(m_hWnd, "DownLoadありがとう御座います。\nはじめは フレーム エディタ の再生ボタンを押してください。",
                     nullptr, MB_OK);
    return 0;
}

BOOL CMainFrame::OpenStartProject(const CString& strStartProject)
{
    // A successful OpenDocumentFile is not enough: g_DBFileName must be set too, since it is what
    // marks a project as open here and in the loop below.
    const CString strPath = AbsoluteProjectPath(strStartProject);
    if (FileExists(strPath) && App()->OpenDocumentFile(strPath) && !g_DBFileName.IsEmpty())
        return TRUE;
    // Failures inside the loop post no commands of their own; a quit (the
    // dialogs cannot be shown, or the program is ending) ends the loop.
    SetStartupLoopRunning(TRUE);
    // SendMessage returns only after the open command has been handled, so g_DBFileName can be
    // tested right behind it. Each round offers the open dialog first and then a new project.
    while (g_DBFileName.IsEmpty() && !vel::IsQuitPosted()) {
        ::SendMessage(m_hWnd, WM_COMMAND, ID_FILE_OPEN, 0);
        // Tested again between the two offers, so that no new project is started once one is open
        // or a quit is posted.
        if (!g_DBFileName.IsEmpty() || vel::IsQuitPosted())
            break;
        // Before a document exists, only the application can start a new project.
        if (g_pDocument)
            g_pDocument->OnFileNew();
        else
            App()->OnFileNew();
    }
    SetStartupLoopRunning(FALSE);
    // The answer follows the project and not the quit: if a project was opened and a quit was
    // posted as well, the result is still TRUE.
    return !g_DBFileName.IsEmpty();
}

// Offers a shortcut in each of two shell folders and stores a first position for the frame editor
// in the profile. It relies on the tool windows having been created.
void CMainFrame::RunFirstStart()
{
    char tempPath[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, tempPath);
    const CString program = GetProgramPath();
    static const struct {
        const char* folder;
        const char* question;
    } shortcuts[] = {{"Desktop", "ﾃﾞｽｸﾄｯﾌﾟにｼｮｰﾄｶｯﾄを作成しますか？"},
                     {"Programs", "ﾌﾟﾛｸﾞﾗﾑにｼｮｰﾄｶｯﾄを作成しますか？"}};
    for (const auto& s : shortcuts) {
        HKEY key = nullptr;
        char folder[MAX_PATH] = {};
        // Set anew for each folder, because RegQueryValueEx replaces the size with the length it
        // returned.
        DWORD size = sizeof folder, type = 0;
        // The value is queried only if the key opened, and key stays null otherwise, which is why
        // it is tested before closing.
        const bool found = ::RegOpenKeyEx(HKEY_CURRENT_USER, vel::kShellFoldersKey, 0, KEY_READ, &key) == ERROR_SUCCESS &&
                           ::RegQueryValueEx(key, s.folder, nullptr, &type, reinterpret_cast<LPBYTE>(folder), &size) ==
                               ERROR_SUCCESS;
        if (key)
            ::RegCloseKey(key);
        // A folder that is not registered, or is registered as empty, is passed over without
        // asking the user.
        if (!found || !folder[0])
            continue;
        if (::MessageBox(m_hWnd, s.question, nullptr, MB_YESNO) == IDYES)
            CreateShortcut(program, CString(folder) + "/" + kProductName + ".lnk", "", "", tempPath, program, 0);
    }
    // The frame editor starts in the screen's bottom-right corner.
    if ((g_pFrameEditerDialog && g_pFrameEditerDialog->m_hWnd)) {
        // The window keeps its created size and a margin of 10 pixels. On a 1920 by 1080 screen an
        // editor of 600 by 300 gets left 1310, top 770, right 1910 and bottom 1070.
        const CREATESTRUCT& created = g_pFrameEditerDialog->m_CreateParams;
        const int cx = ::GetSystemMetrics(SM_CXSCREEN);
        const int cy = ::GetSystemMetrics(SM_CYSCREEN);
        const char* const name = "Frame Editer Dialog";
        const struct {
            const char* suffix;
            int value;
        } sides[] = {{" left", cx - created.cx - 10},
                     {" top", cy - created.cy - 10},
                     {" right", cx - 10},
                     {" bottom", cy - 10}};
        // The entry name is the window's name plus the suffix, such as "Frame Editer Dialog left",
        // so the leading space in each suffix is part of the key.
        for (const auto& side : sides)
            App()->WriteProfileInt(g_ProfileSection, CString(name) + side.suffix, side.value);
    }
}

// Runs at every start and rewrites the same two values. If the key under HKEY_LOCAL_MACHINE cannot
// be opened for writing, it gives up silently and the start goes on. The lengths include the
// closing zero, as REG_SZ values require.
void CMainFrame::WriteUninstallEntry()
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (::RegCreateKeyEx(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
        ERROR_SUCCESS)
        return;
    ::RegSetValueEx(key, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(kProductName),
                    static_cast<DWORD>(std::strlen(kProductName) + 1));
    char folder[MAX_PATH] = {};
    GetPathFolder(folder, sizeof folder, GetProgramPath());
    CString command;
    // With the program in /opt/app this gives "/opt/app/Remove.exe /3".
    command.Format("%s/%s /%d", folder, "Remove.exe", 3);
    ::RegSetValueEx(key, "UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<LPCTSTR>(command)),
                    static_cast<DWORD>(command.GetLength() + 1));
    ::RegCloseKey(key);
}

void CMainFrame::OnClose()
{
    // Two refused or failed saves keep the window and the working copy.
    for (int attempt = 0; (g_ProjectFlags & kProjectModified) && attempt < 2; ++attempt) {
        CString text;
        text.Format("%s\n      の変更を保存しますか？", static_cast<LPCTSTR>(g_DBFileName));
        if (::MessageBox(m_hWnd, text, "警告", MB_YESNO) != IDYES) {
            // Declining the save drops the modified flag, because the test below the loop would
            // otherwise keep the window open.
            g_ProjectFlags &= ~kProjectModified;
            break;
        }
        ::SendMessage(m_hWnd, WM_COMMAND, ID_FILE_SAVE, 0);
    }
    if (g_ProjectFlags & kProjectModified)
        return;
    // The project is closed while the window still exists; the base class handler then destroys
    // the window.
    CloseProject(0);
    CFrameWnd::OnClose();
}

void CMainFrame::OnDestroy()
{
    // The rectangle has to be read while there is still a window, and Windows expects a window's
    // properties to be removed before it is gone.
    SaveWindowRect("MainFrame", this);
    ::RemoveProp(m_hWnd, GetProgramPath());
    CFrameWnd::OnDestroy();
}

BOOL CMainFrame::OnCopyData(CWnd* /*pWnd*/, COPYDATASTRUCT* pCopyDataStruct)
{
    // Only messages with the program's own tag are taken, and the size is limited to 4 * MAX_PATH
    // bytes, which is 1040 for the usual MAX_PATH of 260.
    if (!pCopyDataStruct || pCopyDataStruct->dwData != kOpenFileTag || pCopyDataStruct->cbData == 0 ||
        pCopyDataStruct->cbData > 4 * MAX_PATH)
        return FALSE;
    const char* data = static_cast<const char*>(pCopyDataStruct->lpData);
    // The text is copied because the sender's buffer is valid only during this message. strnlen
    // stops at the given size, so a closing zero is not required.
    CString path(data, static_cast<int>(strnlen(data, pCopyDataStruct->cbData)));
    // Opened from the message loop, once the sender has its answer.
    m_strPendingOpen = path;
    ::PostMessage(m_hWnd, kOpenPendingMessage, 0, 0);
    return TRUE;
}

LRESULT CMainFrame::OnOpenPending(WPARAM, LPARAM)
{
    // Taken and emptied before the opening starts, so a request that arrives meanwhile is not
    // wiped out. If two requests came in before the first post was handled, the later path is
    // opened and the second post finds nothing to do.
    const CString path = m_strPendingOpen;
    m_strPendingOpen.Empty();
    if (!path.IsEmpty())
        App()->OpenDocumentFile(path);
    return 0;
}

void CMainFrame::OnViewInformation()
{
    if (!g_InformationDialog.m_hWnd)
        return;
    // Value 4 of g_ViewDialogID is the switch. Turning it off takes 7 to 3 and leaves the other
    // windows' bits alone.
    if (!(g_ViewDialogID & 4)) {
        g_ViewDialogID |= 4;
        RestoreWindowRect("g_EditViewInfomationDialog", g_InformationDialog.m_DefaultRect, &g_InformationDialog, false,
                          true);
        g_InformationDialog.Activate(TRUE);
    } else {
        g_ViewDialogID &= ~4u;
        // The rectangle is stored before hiding, so that the next switch-on can restore it.
        SaveWindowRect("g_EditViewInfomationDialog", &g_InformationDialog);
        ::SetWindowPos(g_InformationDialog.m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        g_InformationDialog.Activate(FALSE);
    }
    WriteViewDialogID();
}

void CMainFrame::OnUpdateViewInformation(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_InformationDialog.m_hWnd != nullptr);
    // The mark follows the bit and not the window's visibility, because the information window
    // hides itself while there is no placement to show although it is still switched on.
    pCmdUI->SetCheck((g_ViewDialogID & 4) ? 1 : 0);
}

void CMainFrame::OnViewMotionPath()
{
    // Flips bit 0 only: from the default 3 the mask goes to 2, which leaves the key marks showing.
    // The new mask is stored at once and the view repainted.
    g_SViewMarkID ^= 1;
    App()->WriteProfileInt(g_ProfileSection, "g_SViewMarkID", static_cast<int>(g_SViewMarkID));
    if (g_pView)
        g_pView->Invalidate();
}

void CMainFrame::OnUpdateViewMotionPath(CCmdUI* pCmdUI) { pCmdUI->SetCheck((g_SViewMarkID & 1) ? 1 : 0); }

void CMainFrame::OnViewKeyMarks()
{
    // Flips bit 1 only, so 3 goes to 1 and the motion path is unaffected.
    g_SViewMarkID ^= 2;
    App()->WriteProfileInt(g_ProfileSection, "g_SViewMarkID", static_cast<int>(g_SViewMarkID));
    if (g_pView)
        g_pView->Invalidate();
}

void CMainFrame::OnUpdateViewKeyMarks(CCmdUI* pCmdUI) { pCmdUI->SetCheck((g_SViewMarkID & 2) ? 1 : 0); }

void CMainFrame::OnViewOptions()
{
    COptionsDialog dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnProjectSettings()
{
    // The dialog is a single global object, so it must not be run again while its window is open.
    if (!g_ScreenEditDialog.m_hWnd)
        g_ScreenEditDialog.DoModal();
}

void CMainFrame::OnEditUndo() { UndoLastChange(); }
void CMainFrame::OnUpdateEditUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(CanUndo()); }
void CMainFrame::OnEditRedo() { RedoLastChange(); }
void CMainFrame::OnUpdateEditRedo(CCmdUI* pCmdUI) { pCmdUI->Enable(CanRedo()); }
void CMainFrame::OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

// The saver and the player share one export routine and differ only in its argument, 0 or 1.
void CMainFrame::OnFileExportSaver() { OutputScreenSaver(0); }
void CMainFrame::OnFileExportPlayer() { OutputScreenSaver(1); }
void CMainFrame::OnFileExportBmp() { OutputContinuousBmp(); }

void CMainFrame::OnViewMaterialsDialog() { ToggleMaterialsDialog(); }

void CMainFrame::OnUpdateViewMaterialsDialog(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_pMaintainObjectsDialog && g_pMaintainObjectsDialog->m_hWnd);
    pCmdUI->SetCheck(IsMaterialsDialogVisible() ? 1 : 0);
}

void CMainFrame::OnViewFrameEditor() { ToggleFrameEditor(); }

void CMainFrame::OnUpdateViewFrameEditor(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_pFrameEditerDialog && g_pFrameEditerDialog->m_hWnd);
    // The mark shows the frame editor's bit in g_ViewDialogID, whereas the materials and create
    // dialogs are asked whether they are visible.
    pCmdUI->SetCheck((g_ViewDialogID & 2) ? 1 : 0);
}

void CMainFrame::OnViewCreateDialog() { ToggleCreateDialog(); }

void CMainFrame::OnUpdateViewCreateDialog(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_pCreateDialog != nullptr);
    pCmdUI->SetCheck(IsCreateDialogVisible() ? 1 : 0);
}

void CMainFrame::OnPlaySettings()
{
    if ((g_pFrameEditerDialog && g_pFrameEditerDialog->m_hWnd))
        g_pFrameEditerDialog->OnPlaySettings();
}

namespace {

// The frame editor's step button is marked pressed while its handler runs,
// as a press of the button itself does.
template <typename Step> void PressFrameEditorButton(int nButton, Step step)
{
    // The check also covers the step functions passed in, which use g_pFrameEditerDialog without
    // testing it.
    if (!g_pFrameEditerDialog || !g_pFrameEditerDialog->m_hWnd)
        return;
    CRepeatBitmapButton& button = g_pFrameEditerDialog->m_Buttons[nButton];
    // The earlier state is put back instead of FALSE, so a button that was already pressed stays
    // marked that way. The dialog must outlive the step, since the reference is used again
    // afterwards.
    const BOOL bWasPressed = button.m_bPressed;
    button.m_bPressed = TRUE;
    step();
    button.m_bPressed = bWasPressed;
}

} // namespace

void CMainFrame::OnFrameForward()
{
    // Button 1 is the forward step and button 2, used below, the backward step.
    PressFrameEditorButton(1, [] { g_pFrameEditerDialog->OnFrameForward(); });
}

void CMainFrame::OnFrameBack()
{
    PressFrameEditorButton(2, [] { g_pFrameEditerDialog->OnFrameBack(); });
}

void CMainFrame::OnFrameViewCommand(UINT nID)
{
    // The frame view hands commands it does not take to the frame editor,
    // whose buttons send them here again: one pass only.
    static bool s_bForwarding = false;
    if (s_bForwarding || !g_pFrameView || !g_pFrameView->m_hWnd)
        return;
    s_bForwarding = true;
    // Sent and not posted, so the flag stays set for the whole nested handling. Without the flag a
    // command that the frame view does not take would circle between the windows without end.
    g_pFrameView->SendMessage(WM_COMMAND, nID, 0);
    s_bForwarding = false;
}

void CMainFrame::OnUpdateSingleSelection(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_pSelection && g_pSelection->GetCount() == 1);
}

// Works in two passes: first the materials read their files again, each at most once, then every
// placement using one of them is attached to it anew.
void CMainFrame::OnMaterialReload()
{
    if (!g_pSelection)
        return;
    CWaitCursor wait;
    std::vector<CObjectData*> reloaded;
    try {
        for (DWORD i = 0; i < g_pSelection->GetCount(); ++i) {
            // The selection holds indexes into g_ProgramList; those outside the list are skipped.
            const INT index = static_cast<INT>(g_pSelection->GetDword(static_cast<INT>(i)));
            if (index < 0 || index >= g_ProgramList.GetSize())
                continue;
            CObjectData* pObject = static_cast<CProgramData*>(g_ProgramList[index])->m_pObject;
            // Only a material that still has its row.
            if (!pObject || !g_pObjectTableSet || !g_pObjectTableSet->FindText(1, pObject->m_strName))
                continue;
            if (!pObject->m_pSourcePath || pObject->m_pSourcePath->IsEmpty())
                continue;
            // A copy, because the loop also reloads pObject itself and the comparison must not
            // depend on what that does to its members.
            const CString path = *pObject->m_pSourcePath;
            // Every material made from the same file takes the new contents.
            for (INT_PTR k = 0; k < g_ObjectList.GetSize(); ++k) {
                auto* pSame = static_cast<CObjectData*>(g_ObjectList[k]);
                // With two selected placements of the same material, the second finds the material
                // in the list and does not read the file again.
                if (!pSame->m_pSourcePath || *pSame->m_pSourcePath != path ||
                    std::find(reloaded.begin(), reloaded.end(), pSame) != reloaded.end())
                    continue;
                pSame->ReloadMedia();
                // Recorded only after the reload succeeded, so a material whose reload threw is
                // not attached again below.
                reloaded.push_back(pSame);
                if (g_pMaintainObjectsDialog)
                    g_pMaintainObjectsDialog->m_List.UpdateMaterialImage(pSame);
            }
        }
    } catch (CException* e) {
        // An exception ends the whole first pass. The materials reloaded until then are still
        // attached to their placements below.
        e->ReportError();
        e->Delete();
    }
    // No placement keeps the media that were replaced.
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
        auto* pProgram = static_cast<CProgramData*>(g_ProgramList[i]);
        if (std::find(reloaded.begin(), reloaded.end(), pProgram->m_pObject) != reloaded.end())
            pProgram->AttachObject(pProgram->m_pObject);
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (g_pFrameView && g_pFrameView->m_hWnd) {
        g_pFrameView->InvalidateRows();
        g_pFrameView->UpdateLayout(0, 1);
    }
}

void CMainFrame::OnUpdateKeyDelete(CCmdUI* pCmdUI)
{
    // The tests run from left to right, so the key is looked up only with a live frame view and
    // something selected. Unlike the single-selection commands, this one also allows several
    // selected placements.
    pCmdUI->Enable(g_pFrameView && g_pFrameView->m_hWnd && g_pSelection && g_pSelection->GetCount() > 0 &&
                   g_pFrameView->IsKeyAtCurrentFrame());
}
