/*
 * Takes the editor from process start to exit code. With bStartProcess the constructor chooses the
 * temporary folder, gives way to an instance already running and registers the closing of the
 * project at exit. InitInstance then brings up the display device, OLE, the document template and
 * the start project, and Run pumps the messages. A failed step records its status through
 * FailStart, and ExitInstance prefers that status to the framework's code. The destructor cleans
 * up only for an object that did the process start.
 */
#include "editor/shell/CVelmoriaApp.h"

#include "editor/shell/CMainFrame.h"
#include "editor/shell/CSplashWindow.h"
#include "editor/shell/CVelmoriaAboutDialog.h"
#include "editor/shell/CVelmoriaDoc.h"
#include "editor/shell/CVelmoriaView.h"
#include "editor/shell/EditorGlobals.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/ToolWindows.h"
#include "editor/shell/UndoStore.h"
#include "engine/database/BrowseFile.h"
#include "engine/database/CTempFileList.h"
#include "engine/database/PathUtil.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CDisplayDevice.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/AfxRes.h"
#include "platform/framework/AfxShell.h"
#include "platform/framework/CCommandLineInfo.h"
#include "platform/framework/CDocTemplate.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Mutex.h"
#include "platform/kernel/Process.h"
#include "platform/shell/ShellFileTypes.h"
#include "platform/window/WinUser.h"
#include "resources/editor/resource.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

// The fields are found by their position between the newlines, so an empty field still needs its
// newline.
const char* const g_EditorDocString = "Velmoria\n\nVelmoria\nVelmoria ファイル (*.vlm)\n.vlm\nVelmoria\nVelmoria";

namespace {

HACCEL g_hMainAccel = nullptr;
// Kept apart from the handle so that a failed load is not tried again for each message.
bool g_bAccelTried = false;

void OutOfMemoryHandler()
{
    const int answer = ::MessageBox(nullptr, "メモリが限界になりましたアプリケーションを終了します。\nデータを保存しますか？",
                                    nullptr, MB_OKCANCEL);
    if (answer == IDOK)
        SaveProject();
    // A new handler that returns makes operator new try the allocation again, so this one ends the
    // process. exit still runs the CloseProjectAtExit that the constructor registered.
    std::exit(0);
}

// A file of the command line as the first instance can open it.
CString AbsolutePath(LPCTSTR lpszFile)
{
    if (!lpszFile || !*lpszFile)
        return CString();
    char resolved[PATH_MAX];
    // realpath resolves against this process's current folder, which the first instance need not
    // share. A path that cannot be resolved, such as that of a file that does not exist, is passed
    // on as typed.
    if (lpszFile[0] != '/' && ::realpath(lpszFile, resolved))
        return CString(resolved);
    return CString(lpszFile);
}

} // namespace

void EnsureSingleEditor(LPCTSTR lpszFile)
{
    const CString program = GetProgramPath();
    // The mutex handle is not kept: the system closes it when the process ends, so the mutex lasts
    // as long as the first instance.
    CString mutexName = GetProgramBaseName() + "-EXE";
    ::CreateMutexA(nullptr, TRUE, mutexName);
    if (::GetLastError() != ERROR_ALREADY_EXISTS)
        return;
    HWND found = nullptr;
    // Walks the top-level windows for one that carries a property named after this program's full
    // path.
    for (HWND h = ::GetWindow(::GetDesktopWindow(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (::GetProp(h, program)) {
            found = h;
            break;
        }
    if (found) {
        if (::IsIconic(found))
            ::ShowWindow(found, SW_RESTORE);
        ::SetForegroundWindow(found);
        ::SetForegroundWindow(::GetLastActivePopup(found));
        const CString path = AbsolutePath(lpszFile);
        if (!path.IsEmpty()) {
            // The length counts the terminating null, so a whole C string is sent. SendMessage
            // returns only after the window has handled the message, so path outlives the use of
            // its buffer.
            COPYDATASTRUCT cds = {CMainFrame::kOpenFileTag, static_cast<DWORD>(path.GetLength() + 1),
                                  const_cast<char*>(static_cast<LPCTSTR>(path))};
            ::SendMessage(found, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
        }
    }
    ::ExitProcess(0);
}

BEGIN_MESSAGE_MAP(CVelmoriaApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
END_MESSAGE_MAP()

CVelmoriaApp::CVelmoriaApp(BOOL bStartProcess) : CWinApp("Velmoria")
{
    if (!bStartProcess)
        return;
    // Tells the destructor that the process-wide cleanup is its job.
    m_bProcessStarted = TRUE;
    // The temporary folder: the engine's one rule for every program.
    ChooseTempDir();
    const int argc = vel::CommandLineArgCount();
    char** argv = vel::CommandLineArgs();
    LPCTSTR file = nullptr;
    // Takes the first argument that is not an option. A leading slash is ambiguous: "/home/a.vlm"
    // has a second slash and counts as a path, "/x" has none and is skipped.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-' && argv[i][0] != '/') {
            file = argv[i];
            break;
        } else if (argv[i][0] == '/' && std::strchr(argv[i] + 1, '/')) {
            file = argv[i];  // an absolute path, not an option
            break;
        }
    // Does not return in a second instance, so only the first one gets the cleanup list and the
    // exit handler below.
    EnsureSingleEditor(file);
    if (!g_TempDir.IsEmpty())
        g_pTempFileList = new CTempFileList();
    // The destructor calls the same function, so it can run twice in one process.
    std::atexit(CloseProjectAtExit);
}

CVelmoriaApp::~CVelmoriaApp()
{
    if (!m_bProcessStarted)
        return;
    // The save question comes before any working copy is deleted.
    CloseProjectAtExit();
    DeleteUndoFiles();
    delete g_pDisplayDevice;
    g_pDisplayDevice = nullptr;
    delete g_pTempFileList;
    g_pTempFileList = nullptr;
}

BOOL CVelmoriaApp::FailStart(int nStatus)
{
    // Statuses in use: 1 no project open, 2 no display mode, 3 no temporary folder, 4 OLE failed.
    // Returning FALSE lets InitInstance leave in one statement.
    m_nStartFailure = nStatus;
    return FALSE;
}

BOOL CVelmoriaApp::InitInstance()
{
    {
        // The command line is parsed once ahead of the real pass below, so that the splash flag is
        // set before the main frame is created.
        CCommandLineInfo splashInfo;
        ParseCommandLine(splashInfo);
        CSplashWindow::EnableSplashScreen(splashInfo.m_bShowSplash);
    }
    std::srand(::GetTickCount());
    if (g_TempDir.IsEmpty()) {
        ::MessageBox(nullptr, "一時ファイルのフォルダを用意できませんでした。\nアプリケーションを終了します。", nullptr,
                     MB_OK);
        return FailStart(3);
    }
    if (!g_pDisplayDevice) {
        g_pDisplayDevice = new CDisplayDevice();
        // A device without display modes is deleted again, so the pointer stays set only for one
        // that has them.
        if (g_pDisplayDevice->m_ModeCount <= 0) {
            ::MessageBox(nullptr,
                         "画面の情報が取得できませんでした。\nリソース不足の可能性があります。\nアプリケーションを終了します。",
                         nullptr, MB_OK);
            delete g_pDisplayDevice;
            g_pDisplayDevice = nullptr;
            return FailStart(2);
        }
    }
    AfxEnableControlContainer();
    if (!AfxOleInit()) {
        ::MessageBox(nullptr,
                     "OLE システムの初期化に失敗したました。\n不正なバージョンの OLE システム DLL "
                     "がインストールされている可能性があります。",
                     nullptr, MB_OK);
        return FailStart(4);
    }
    Enable3dControlsStatic();
    // Has to precede LoadStdProfileSettings, which reads the recent file list (up to 7 entries)
    // from the place this key selects.
    SetRegistryKey("Velmoria");
    LoadStdProfileSettings(7);
    // The template has to exist before ProcessShellCommand, which creates the document, frame and
    // view through it.
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CVelmoriaDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CVelmoriaView)));
    EnableShellOpen();
    vel::AddShellDocumentString(g_EditorDocString);
    RegisterShellFileTypes(TRUE);

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen)
        cmdInfo.m_strFileName = AbsolutePath(cmdInfo.m_strFileName);
    // A failed open of the command line's file posts no open command: the
    // start offers the dialogs itself.
    SetStartupLoopRunning(TRUE);
    BOOL bDone = ProcessShellCommand(cmdInfo);
    SetStartupLoopRunning(FALSE);
    // The project name is checked besides bDone, because the start counts only with a project
    // open. Once a quit is posted no further dialogs are offered.
    if ((!bDone || g_DBFileName.IsEmpty()) && cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen &&
        !vel::IsQuitPosted()) {
        // A file of the command line that does not open: the open and new
        // dialogs, as at any start.
        CMainFrame::s_bIgnoreCommandLineFile = TRUE;
        // A frame left from the failed open is used again; without one, a default command line
        // runs the whole start anew.
        if (CMainFrame* pFrame = dynamic_cast<CMainFrame*>(m_pMainWnd))
            bDone = pFrame->OpenStartProject(CString());
        else {
            CCommandLineInfo plain;
            bDone = ProcessShellCommand(plain);
        }
        CMainFrame::s_bIgnoreCommandLineFile = FALSE;
    }
    if (!bDone || !m_pMainWnd || g_DBFileName.IsEmpty())
        return FailStart(1);
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();

    // The material creation window comes back unless its own command
    // closed it last.
    if ((g_ViewDialogID & 1) && GetProfileInt(g_ProfileSection, "CreateDialog View", 1) != 0)
        m_pMainWnd->SendMessage(WM_COMMAND, ID_VIEW_CREATE_DIALOG, 0);
    // Bits 2 and 4 are cleared before their commands are sent, so the handlers run with the bit
    // off; bit 1 above is left as it was.
    if (g_ViewDialogID & 2) {
        g_ViewDialogID &= ~2u;
        m_pMainWnd->SendMessage(WM_COMMAND, ID_VIEW_FRAME_EDITOR, 0);
    }
    if (g_ViewDialogID & 4) {
        g_ViewDialogID &= ~4u;
        m_pMainWnd->SendMessage(WM_COMMAND, ID_VIEW_INFORMATION, 0);
    }
    CSplashWindow::HideSplashScreen();
    return TRUE;
}

int CVelmoriaApp::ExitInstance()
{
    const int code = CWinApp::ExitInstance();
    return m_nStartFailure ? m_nStartFailure : code;
}

int CVelmoriaApp::Run()
{
    // Installed only here, so a failed allocation during InitInstance does not reach the handler's
    // save question.
    std::set_new_handler(OutOfMemoryHandler);
    try {
        CWinApp::Run();
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }
    ExitInstance();
    return 0;
}

BOOL CVelmoriaApp::PreTranslateMessage(MSG* pMsg)
{
    if (!g_bAccelTried) {
        g_bAccelTried = true;
        g_hMainAccel = ::LoadAccelerators(GetProgramResourceModule(), MAKEINTRESOURCE(IDR_MAINFRAME));
    }
    // The main frame's accelerators come first; a message they translate never reaches the
    // framework's handling.
    if (g_hMainAccel && m_pMainWnd && m_pMainWnd->m_hWnd &&
        ::TranslateAccelerator(m_pMainWnd->m_hWnd, g_hMainAccel, pMsg))
        return TRUE;
    return CWinApp::PreTranslateMessage(pMsg);
}

void CVelmoriaApp::OnFileOpen()
{
    CString proposed = g_DBFileName;
    CString startFolder;
    const CString last = GetProfileString(g_ProfileSection, "Client Project", "");
    if (!last.IsEmpty()) {
        char folder[MAX_PATH] = {}, ext[16] = {};
        GetPathFolder(folder, sizeof folder, last);
        GetPathExtension(ext, sizeof ext, last);
        proposed = CString(folder) + "/*" + ext;
        startFolder = folder;
    }
    if (BrowseForFile(m_pMainWnd, g_ProfileSection, "Client Project", proposed, "Velmoria Project(*.vlm)|*.vlm||",
                      startFolder, "Velmoria プロジェクトを開く") == 1)
        OpenDocumentFile(proposed);
}

void CVelmoriaApp::OnAppAbout()
{
    CVelmoriaAboutDialog about(m_pMainWnd);
    about.DoModal();
}
