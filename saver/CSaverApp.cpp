/*
 * Starts the saver program, picks its mode from the command line and cleans up at the end. The
 * constructor keeps a second instance of the same program file from running and prepares the
 * temporary folder and file list; InitInstance then checks the folder and hands over to settings,
 * preview, full screen or child mode. Preview and full screen leave their window in m_pMainWnd and
 * return TRUE to enter the message loop, while the other modes return FALSE or leave the process.
 * A start that fails goes through FailStart, a cancelled one does not.
 */
#include "saver/CSaverApp.h"

#include "editor/export/COutputProgressDialog.h"
#include "engine/database/CTempFileList.h"
#include "engine/database/PathUtil.h"
#include "engine/database/TempFiles.h"
#include "platform/core/MessageBox.h"
#include "platform/kernel/Atom.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Mutex.h"
#include "platform/kernel/Process.h"
#include "platform/window/WinUser.h"
#include "saver/SaverEnd.h"
#include "saver/SaverGlobals.h"
#include "saver/SaverModes.h"

#include <cstdlib>
#include <cstring>

namespace {

const char kRegistryKey[] = "Vudare Dozav Uzevir .";

struct ProgramPath {
    char full[MAX_PATH + 1] = {};
    char drive[_MAX_DRIVE] = {};
    char dir[_MAX_DIR] = {};
    char fname[_MAX_FNAME] = {};
    char ext[_MAX_EXT] = {};

    ProgramPath()
    {
        const CString path = GetProgramPath();
        std::memcpy(full, static_cast<LPCTSTR>(path), size_t(path.GetLength()));
        _splitpath(full, drive, dir, fname, ext);
    }
};

// A window handle given in decimal on the command line, or null.
HWND WindowFromArgument(const char* text)
{
    // strtoull would accept leading blanks and a sign, so the first character must be a digit.
    if (text == nullptr || *text < '0' || *text > '9')
        return nullptr;
    char* end = nullptr;
    unsigned long long id = std::strtoull(text, &end, 10);
    // The whole text must be a number other than 0: "4096" passes, "4096x" and "0" give null.
    if (end == nullptr || *end != '\0' || id == 0)
        return nullptr;
    // An id that FromNativeWindowId knows gives that handle; any other number is itself taken as
    // the handle.
    if (HWND own = vel::FromNativeWindowId(static_cast<unsigned long>(id)))
        return own;
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(id));
}

void OpenStartupProgress(const CString& caption)
{
    DestroyStartupProgressDialog();
    g_pStartupProgressDialog = new COutputProgressDialog();
    g_pStartupProgressDialog->Create(static_cast<CWnd*>(nullptr));
    if (g_pStartupProgressDialog->GetSafeHwnd() != nullptr) {
        g_pStartupProgressDialog->SetWindowText(caption);
        g_pStartupProgressDialog->SetStatus("データ展開中");
    }
}

} // namespace

// Skips one '-' or '/', lowers the argument in place and compares only the first letter, so
// "/Settings" becomes "/settings" and matches "s". The argument must therefore be writable; an
// empty one matches nothing.
bool IsOption(char* pszArgument, const char* pszOption)
{
    if (pszArgument == nullptr || pszOption == nullptr)
        return false;
    char* p = pszArgument;
    if (*p == '-' || *p == '/')
        ++p;
    CString rest = p;
    rest.MakeLower();
    std::memcpy(p, static_cast<LPCTSTR>(rest), static_cast<size_t>(rest.GetLength()));
    return *p != '\0' && *p == pszOption[0];
}

CSaverApp::CSaverApp()
{
    ProgramPath program;
    g_ConfigName = program.fname;
    g_ConfigName += "-Config";
    // For a program file Demo.scr the name is "Demo-Config" and the section "Demo-Config\Demo".
    g_ConfigSection = g_ConfigName + "\\" + program.fname;

    // One running saver per program file: the mutex is named after the
    // program's path and held for the life of the process.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, program.full);
    // A second start leaves before it has chosen a temporary folder or made a file list.
    if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS)
        ExitProcess(0);

    // The private temporary folder, the editor's rule; when there is none,
    // InitInstance says so once a message can be shown.
    ChooseTempDir();
    COutputProgressDialog::SetProgramIds(COutputProgressDialog::SaverIds);
    g_pTempFileList = new CTempFileList();
}

CSaverApp::~CSaverApp()
{
    // The application object goes with the exit handlers, after those of
    // the window system: its windows are destroyed without their widgets.
    vel::LeaveWidgetsAtExit();
    // Raises the display count until the cursor shows again, undoing the loop in StartFullScreen:
    // from -1 the calls give 0, then 1, and the loop ends.
    while (ShowCursor(TRUE) <= 0) {
    }
    DestroyStartupProgressDialog();
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    g_hParentWnd = nullptr;
    delete g_pTempFileList;
    g_pTempFileList = nullptr;
}

// Puts the failure code in the quit message and returns FALSE, so that a caller can return the
// result directly.
BOOL CSaverApp::FailStart()
{
    PostQuitMessage(SAVER_EXIT_START_FAILED);
    return FALSE;
}

BOOL CSaverApp::InitInstance()
{
    CatchSaverEndSignals();
    // Random motion differs at every start.
    std::srand(GetTickCount());
    SetRegistryKey(kRegistryKey);

    ProgramPath program;
    CString baseName = program.fname;
    if (program.full[0] == '\0') {
        AfxMessageBox("このプログラムのパスを取得できませんでした。\nアプリケーションを終了します。", MB_OK);
        return FailStart();
    }
    if (g_TempDir.IsEmpty()) {
        CString text = "一時ファイル用のフォルダを使用できません。\n"
                       "TMPDIR、XDG_RUNTIME_DIR\nまたはキャッシュ フォルダに書き込めるようにしてください。";
        AfxMessageBox(text, MB_OK);
        return FailStart();
    }

    int argc = vel::CommandLineArgCount();
    char** argv = vel::CommandLineArgs();
    if (argc < 2 || IsOption(argv[1], "c"))
        return StartSettings(baseName);
    if (IsOption(argv[1], "p"))
        return StartPreview(baseName, argc, argv);
    if (IsOption(argv[1], "s"))
        return StartFullScreen(baseName);
    // Nine arguments are needed after the program name, the option included, so argc must be at
    // least 10.
    if (IsOption(argv[1], "in") && argc - 1 >= 9)
        return StartChild(argc, argv);
    ReportStartMode("none");
    return FailStart();
}

bool CSaverApp::RunSettingsDialog()
{
    // Read for the settings dialog's sake; no style changes anything.
    GetProfileInt(g_ConfigName, "Style", 0);
    bool bShown = RunSettingsDialogModal(m_pMainWnd);
    // Cleared so that the destructor does not delete a window whose modal run is over.
    m_pMainWnd = nullptr;
    return bShown;
}

BOOL CSaverApp::StartSettings(const CString& baseName)
{
    ReportStartMode("settings");
    CString caption;
    caption.Format("%s 設定 起動中", static_cast<LPCTSTR>(baseName));
    OpenStartupProgress(caption);
    bool bShown = RunSettingsDialog();
    DestroyStartupProgressDialog();
    // A dialog that was shown is a normal end: FALSE without the failure code keeps the program
    // out of the message loop.
    return bShown ? FALSE : FailStart();
}

BOOL CSaverApp::StartPreview(const CString& baseName, int argc, char** argv)
{
    ReportStartMode("preview");
    CString caption;
    caption.Format("%s プレビュー 起動中", static_cast<LPCTSTR>(baseName));
    OpenStartupProgress(caption);

    g_hParentWnd = argc > 2 ? WindowFromArgument(argv[2]) : nullptr;
    if (g_hParentWnd == nullptr || !IsWindow(g_hParentWnd)) {
        g_hParentWnd = nullptr;
        DestroyStartupProgressDialog();
        return FailStart();
    }

    CWnd* wnd = NewSaverWindow(SAVER_MODE_PREVIEW);
    // The parent may belong to another process and can vanish while the window object is made, so
    // it is tested again here and after creation.
    if (wnd == nullptr || !IsWindow(g_hParentWnd)) {
        delete wnd;
        DestroyStartupProgressDialog();
        return FailStart();
    }
    RECT rect = {};
    GetClientRect(g_hParentWnd, &rect);
    BOOL created = CreateSaverWindow(wnd, WS_EX_NOPARENTNOTIFY, WS_CHILD | WS_VISIBLE, rect, g_hParentWnd);
    if (created && IsWindow(g_hParentWnd)) {
        m_pMainWnd = wnd;
        if (argc - 1 >= 3 && std::strstr(argv[3], "Atom2ID") != nullptr)
            g_PreviewAtom = GlobalAddAtomA(argv[3]);
        DestroyStartupProgressDialog();
        return TRUE;
    }
    m_pMainWnd = nullptr;
    // Asked while the window object still exists; the lines below destroy the window and then the
    // object.
    bool bCancelled = SaverStartCancelled(wnd);
    if (wnd->GetSafeHwnd() != nullptr)
        wnd->DestroyWindow();
    delete wnd;
    DestroyStartupProgressDialog();
    return bCancelled ? FALSE : FailStart();
}

BOOL CSaverApp::StartFullScreen(const CString& baseName)
{
    ReportStartMode("fullscreen");
    CString caption;
    caption.Format("%s  起動中", static_cast<LPCTSTR>(baseName));
    OpenStartupProgress(caption);
    SetCursorPos(0, 0);

    BOOL created = FALSE;
    bool bCancelled = false;
    if (CWnd* wnd = NewFullScreenWindow()) {
        created = CreateFullScreenWindow(wnd);
        if (created) {
            m_pMainWnd = wnd;
        } else {
            bCancelled = SaverStartCancelled(wnd);
            delete wnd;
            m_pMainWnd = nullptr;
        }
    }
    DestroyStartupProgressDialog();

    SetCursor(nullptr);
    // Lowers the display count until it is negative; from 0 one call gives -1 and the loop ends.
    while (ShowCursor(FALSE) >= 0) {
    }
    if (created)
        return TRUE;
    // A cancelled start-up is a normal end.
    return bCancelled ? FALSE : FailStart();
}

BOOL CSaverApp::StartChild(int argc, char** argv)
{
    ReportStartMode("child");
    g_hParentWnd = WindowFromArgument(argv[2]);
    if (g_hParentWnd == nullptr || !IsWindow(g_hParentWnd)) {
        g_hParentWnd = nullptr;
        return FailStart();
    }
    // The program name is left out, so args[0] is the option itself.
    std::vector<std::string> args(argv + 1, argv + argc);
    RunChildMode(args);
    // The child leaves at once, yet not its media copies nor its names.
    ReleaseChildTempFiles();
    ExitProcess(0);
}
