/*
 * Starts the program, runs its message loop and ends it. A CWinApp registers itself in g_app on
 * construction, so it must exist before vel::AfxWinMain, which sets up the host, calls
 * InitInstance and then Run. Run offers each message to the windows and the application through
 * RunPreTranslate before it is dispatched, and calls OnIdle when the queue is empty. ExitInstance
 * supplies the exit code, also when InitInstance fails.
 */
#include "platform/framework/CWinApp.h"

#include "platform/core/MessageBox.h"
#include "platform/framework/AfxRes.h"
#include "platform/framework/CDocTemplate.h"
#include "platform/framework/CRecentFileList.h"
#include "platform/kernel/Kernel.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {
CWinApp* g_app = nullptr;

bool FrameworkPreTranslate(MSG* msg) { return vel::RunPreTranslate(msg) != FALSE; }
} // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
    ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    g_app = this;
    if (lpszAppName) {
        m_appName = lpszAppName;
    } else {
        // No name given and no title string: the program's base name, so
        // that the profile and the message boxes carry it.
        char full[MAX_PATH + 1] = {};
        DWORD n = GetModuleFileNameA(nullptr, full, MAX_PATH);
        // A path that fills the buffer counts as cut off and gives an empty name; m_pszAppName
        // then stays null.
        full[n < MAX_PATH ? n : 0] = '\0';
        char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {}, fname[_MAX_FNAME] = {}, ext[_MAX_EXT] = {};
        _splitpath(full, drive, dir, fname, ext);
        m_appName = fname;
    }
    if (!m_appName.IsEmpty())
        m_pszAppName = m_appName;
    vel::SetPreTranslateHook(&FrameworkPreTranslate);
}

CWinApp::~CWinApp()
{
    // The templates close their documents (and these their frames).
    m_templates.clear();
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    // Another CWinApp made later may have taken the place, and its entry must stay.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance()
{
    SaveStdProfileSettings();
    return vel::GetQuitCode();
}

BOOL CWinApp::PreTranslateMessage(MSG*) { return FALSE; }

int CWinApp::Run()
{
    // The idle passes run once the queue is empty and the host's events are
    // handled, until they have nothing left to do; then the loop waits.
    bool idle = true;
    LONG idleCount = 0;
    for (;;) {
        MSG msg;
        if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                break;
            if (!vel::RunPreTranslate(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
            // Done here because the dispatch has returned, so no handler of this message still
            // uses the objects.
            vel::FreeDestroyedWindows();
            if (IsIdleMessage(&msg)) {
                idle = true;
                idleCount = 0;
            }
            continue;
        }
        if (idle) {
            // Passes count 0, 1, 2 until OnIdle returns FALSE. The continue goes back to
            // PeekMessage, so a new message is taken between two passes.
            if (!OnIdle(idleCount++))
                idle = false;
            continue;
        }
        ::WaitMessage();
        // Host events (input, paint) were handled: the state may have moved.
        idle = true;
        idleCount = 0;
    }
    return ExitInstance();
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_registryKey = lpszRegistryKey ? lpszRegistryKey : "";
    // The pointer refers to the buffer of m_registryKey, so it must be set again after each
    // assignment.
    m_pszRegistryKey = m_registryKey;
    // The profile is named after the application.
    m_profileName = m_pszAppName ? m_pszAppName : "";
    m_pszProfileName = m_profileName;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

CWinApp* AfxGetApp() { return g_app; }
HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : nullptr; }
HINSTANCE AfxGetResourceHandle() { return GetProgramResourceModule(); }

BOOL vel::RunPreTranslate(MSG* pMsg)
{
    // The innermost window is asked first. The walk ends at the first window without WS_CHILD, as
    // GetParent would return the owner of a popup, which is not asked here.
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        if (CWnd* w = CWnd::FromHandlePermanent(h))
            if (w->PreTranslateMessage(pMsg))
                return TRUE;
        if (!(::GetWindowLong(h, GWL_STYLE) & WS_CHILD))
            break;
    }
    return (g_app && g_app->PreTranslateMessage(pMsg)) ? TRUE : FALSE;
}

int vel::AfxWinMain(int argc, char** argv)
{
    // Static because QApplication keeps a reference to argc for its whole life.
    static int s_argc;
    s_argc = argc;
    CWinApp* app = AfxGetApp();
    // Set before the host is started, so that the box for a failed start carries it too.
    if (app && app->m_pszAppName)
        vel::SetMessageBoxCaption(app->m_pszAppName);
    if (!vel::EnsureApplication(&s_argc, argv)) {
        // No window can say it: the box goes to standard error.
        const char* display = std::getenv("DISPLAY");
        CString text;
        text.Format("画面 (X ディスプレイ \"%s\") に接続できません。\nアプリケーションを終了します。",
                    display != nullptr ? display : "");
        AfxMessageBox(text, MB_OK);
        return 1;
    }
    vel::InstallInteractiveMessageBoxes();
    if (!app)
        return 1;
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // The returned pointers stay valid: entries are not removed, and unique_ptr keeps each string
    // in place when the vector grows.
    static std::vector<std::unique_ptr<std::string>> s_names;
    char name[96];
    // All four arguments go into the name in hex: style 8 with cursor 0x10003 and no brush or icon
    // gives Afx:8:10003:0:0.
    std::snprintf(name, sizeof name, "Afx:%x:%lx:%lx:%lx", nClassStyle,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hCursor)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hbrBackground)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hIcon)));
    for (const auto& n : s_names)
        if (*n == name)
            return n->c_str();
    s_names.push_back(std::make_unique<std::string>(name));
    WNDCLASS wc = {};
    wc.style = nClassStyle;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = s_names.back()->c_str();
    ::RegisterClass(&wc);
    return s_names.back()->c_str();
}
