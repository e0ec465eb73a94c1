// A small program of the tests that starts the way the editor does and uses
// the layer's desktop calls as the editor will:
//   DesktopProbe keys
//       exit code: bit 0 Shift held, bit 1 Ctrl held (as seen at start)
//   DesktopProbe instance REPORT [FILE]
//       the single-instance start: a first start shows its main window,
//       marked with the program's path, and writes what reaches it to
//       REPORT; a second start hands FILE to the first and ends with 0
//   DesktopProbe exit REPORT CODE
//       shows a window, then ends through exit() with CODE after a start-up
//       failure; the registered clean-up writes REPORT
#include "platform/core/CString.h"
#include "platform/framework/CWnd.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Mutex.h"
#include "platform/kernel/Process.h"
#include "platform/window/WinUser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What a second start sends with WM_COPYDATA: the file to open.
constexpr ULONG_PTR kOpenFileTag = 0x564C4D31;  // "VLM1"

std::string g_report;
char g_programPath[MAX_PATH];

void Report(const std::string& line)
{
    if (FILE* f = std::fopen(g_report.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

// The first instance's main window, with the handlers the editor's main
// frame has for what a second start sends.
class CProbeFrame : public CWnd {
public:
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
    {
        (void)pWnd;
        if (pCopyDataStruct->dwData != kOpenFileTag || pCopyDataStruct->cbData == 0)
            return FALSE;
        std::string path(static_cast<const char*>(pCopyDataStruct->lpData), pCopyDataStruct->cbData);
        path.resize(std::strlen(path.c_str()));
        Report("open " + path);
        return TRUE;
    }
    void OnActivate(UINT nState, CWnd*, BOOL)
    {
        if (nState != WA_INACTIVE)
            Report("active");
    }
    void OnDestroy() { PostQuitMessage(0); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeFrame, CWnd)
    ON_WM_COPYDATA()
    ON_WM_ACTIVATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

[[noreturn]] void SecondStart(const char* file)
{
    // The first instance's main window carries a property named after the
    // program's full path.
    HWND found = nullptr;
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (GetProp(h, g_programPath)) {
            found = h;
            break;
        }
    if (found) {
        if (IsIconic(found))
            ShowWindow(found, SW_RESTORE);
        SetForegroundWindow(found);
        SetForegroundWindow(GetLastActivePopup(found));
        if (file && *file) {
            COPYDATASTRUCT cds = {kOpenFileTag, static_cast<DWORD>(std::strlen(file) + 1), const_cast<char*>(file)};
            SendMessage(found, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
        }
    }
    ExitProcess(0);
}

int Instance(const char* file)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR], base[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(g_programPath, drive, dir, base, ext);
    const std::string mutexName = std::string(base) + "-EXE";
    CreateMutexA(nullptr, TRUE, mutexName.c_str());
    // A second start ends before it sets up anything of its own.
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        SecondStart(file);
    if (!vel::EnsureApplication())
        return 3;

    static CProbeFrame frame;
    if (!frame.CreateEx(0, "DesktopProbeMain", "DesktopProbe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 200,
                        nullptr, nullptr))
        return 4;
    // What a second start looks for.
    SetProp(frame.m_hWnd, g_programPath, reinterpret_cast<HANDLE>(1));
    Report("ready " + std::to_string(vel::GetNativeWindowId(frame.m_hWnd)));
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return 0;
}

CWnd g_staticWindow;  // a window object that lives as long as the program

void WriteCleanupReport() { Report("cleanup"); }

int ExitAfterFailure(int code)
{
    if (!vel::EnsureApplication())
        return 3;
    std::atexit(WriteCleanupReport);
    if (!g_staticWindow.CreateEx(0, "DesktopProbeExit", "exit", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                 nullptr, nullptr))
        return 4;
    vel::ProcessPendingEvents();
    std::exit(vel::HostExitCode(code));
}

} // namespace

int main(int argc, char** argv)
{
    GetModuleFileNameA(nullptr, g_programPath, MAX_PATH);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "keys") {
        if (!vel::EnsureApplication())
            return 3;
        int bits = 0;
        if (GetKeyState(VK_SHIFT) < 0)
            bits |= 1;
        if (GetKeyState(VK_CONTROL) < 0)
            bits |= 2;
        return bits;
    }
    if (mode == "instance" && argc >= 3) {
        g_report = argv[2];
        return Instance(argc >= 4 ? argv[3] : nullptr);
    }
    if (mode == "exit" && argc >= 4) {
        g_report = argv[2];
        return ExitAfterFailure(std::atoi(argv[3]));
    }
    return 2;
}
