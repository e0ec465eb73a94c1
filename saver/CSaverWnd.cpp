/*
 * Carries one saver window through its run. The constructor resets the run's globals and prepares
 * the data, Create makes the window, the frame surface, the full-screen display and the scene in
 * that order, and a one-shot timer then drives the frames: OnTimer composes one, shows it as the
 * mode requires and arms the next tick. The steps share g_bRunning; once it is cleared, Create
 * gives up and a later tick ends the process. The destructor frees the global scene, surface and
 * device, so two saver windows must not be alive at once.
 */
#include "saver/CSaverWnd.h"

#include "editor/export/COutputProgressDialog.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"
#include "engine/database/PathUtil.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CDisplayDevice.h"
#include "engine/media/CDrawSurface.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"
#include "platform/framework/CPaintDC.h"
#include "platform/framework/CWinApp.h"
#include "platform/kernel/Atom.h"
#include "platform/kernel/Kernel.h"
#include "resources/saver/resource.h"
#include "saver/DrawFrame.h"
#include "saver/ExitRules.h"
#include "saver/FrameClock.h"
#include "saver/PresentFrame.h"
#include "saver/SaverGlobals.h"
#include "saver/SaverModes.h"
#include "saver/SaverScene.h"

#include <cstdlib>

int g_bRunning = 1;

namespace {

const char kExtracting[] = "データ展開中";

} // namespace

BEGIN_MESSAGE_MAP(CSaverWnd, CFrameWnd)
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_POWERBROADCAST, OnPowerBroadcast)
END_MESSAGE_MAP()

CSaverWnd::CSaverWnd(int nMode) : CSaverWnd(nMode, GetProgramPath()) {}

CSaverWnd::CSaverWnd(int nMode, LPCTSTR lpszProgram) : m_nMode(nMode), m_strProgram(lpszProgram)
{
    g_bRunning = 1;
    g_nCurrentFrame = 0;
    // A new run: its clock starts at its first frame.
    g_dwLastTick = 0;
    g_dFrameCarry = 0;
    g_nLastFitWidth = g_nLastFitHeight = 1048576;
    delete g_pFrameSurface;
    g_pFrameSurface = nullptr;

    // A device that already exists is used again; the destructor deletes it in either case.
    if (g_pDisplayDevice == nullptr)
        g_pDisplayDevice = new CDisplayDevice();
    PrepareSaverData(m_strProgram, g_ConfigSection, g_pStartupProgressDialog);
}

CSaverWnd::~CSaverWnd()
{
    // The flag and the timer go first, so that no tick draws with objects that are being freed
    // below.
    g_bRunning = 0;
    if (m_hWnd != nullptr)
        KillTimer(SAVER_FRAME_TIMER);

    // In the preview and child modes the host window still needs the child
    // saver stopped through it.
    if (g_pBackground != nullptr && g_hParentWnd != nullptr) {
        // StopChildSaver is given this window, so it runs while the window still exists. The
        // pointer is cleared afterwards, which turns the second delete below into a no-op.
        g_pBackground->StopChildSaver(this);
        delete g_pBackground;
        g_pBackground = nullptr;
    }

    try {
        DeleteScene();
        delete g_pFrameSurface;
        g_pFrameSurface = nullptr;
        delete g_pBackground;
        g_pBackground = nullptr;
        delete g_pDisplayDevice;
        g_pDisplayDevice = nullptr;
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }

    // The window goes after the display device, which was given its handle for full screen.
    if (m_hWnd != nullptr)
        DestroyWindow();

    RestampSaverCache(m_strProgram);
}

void CSaverWnd::PostNcDestroy() {}

BOOL CSaverWnd::PreTranslateMessage(MSG* pMsg)
{
    // A running saver never starts another one.
    if (pMsg->message == WM_SYSCOMMAND && pMsg->wParam == SC_SCREENSAVE)
        return TRUE;
    return CFrameWnd::PreTranslateMessage(pMsg);
}

BOOL CSaverWnd::Create(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, HWND hParent, UINT nID, void* pContext)
{
    // The result is set ahead of the early returns it describes: up to the creation of the window,
    // giving up means a cancelled start.
    m_nCreateResult = SAVER_CREATE_CANCELLED;
    if (COutputProgressDialog* pProgress = g_pStartupProgressDialog) {
        if (pProgress->CheckCancel())
            return FALSE;
        pProgress->SetStatus(kExtracting);
        pProgress->SetPos(18);
    }
    if (!g_bRunning)
        return FALSE;

    // From here on an early return counts as a failure, unless the outcome of LoadScene says
    // otherwise.
    m_nCreateResult = SAVER_CREATE_FAILED;
    LPCTSTR lpszClass = nullptr;
    // Only full screen registers a class, to get its own cursor; the other modes pass no class
    // name.
    if (m_nMode == 0) {
        HCURSOR hBlank = ::LoadCursor(GetProgramResourceModule(), MAKEINTRESOURCE(IDC_SAVER_BLANK));
        lpszClass = AfxRegisterWndClass(0, hBlank, nullptr, nullptr);
    }
    const int nWidth = int(rect.right - rect.left);
    const int nHeight = int(rect.bottom - rect.top);
    if (!CreateEx(dwExStyle, lpszClass, "", dwStyle, int(rect.left), int(rect.top), nWidth, nHeight, hParent,
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), pContext))
        return FALSE;

    delete g_pFrameSurface;
    g_pFrameSurface = new CDrawSurface();
    // The surface has the size of the screen globals, not of the window; the preview modes stretch
    // it to their client area in OnTimer.
    g_pFrameSurface->CreateBlank(DWORD(g_nScreenWidth), DWORD(g_nScreenHeight), DWORD(g_nScreenBits));
    {
        CClientDC dc(this);
        // Keeps the window black while the scene loads.
        dc.PatBlt(0, 0, nWidth, nHeight, BLACKNESS);
    }

    if (m_nMode == 0) {
        g_pDisplayDevice->SetFullScreen(DWORD(g_nScreenWidth), DWORD(g_nScreenHeight), DWORD(g_nScreenBits), m_hWnd,
                                        1);
        // Without a primary there is nowhere to show a frame; a missing back
        // buffer only means the frames go straight to the primary.
        if (g_pDisplayDevice->m_pPrimary == nullptr) {
            g_bRunning = 0;
            return FALSE;
        }
    }

    // Creating the window may have moved the activation, so it is handed back to the progress
    // dialog for the time of the load.
    if (g_pStartupProgressDialog != nullptr && g_pStartupProgressDialog->GetSafeHwnd() != nullptr)
        ::SetActiveWindow(g_pStartupProgressDialog->GetSafeHwnd());

    const int nLoaded = LoadScene(g_DataPath, g_pStartupProgressDialog);
    if (nLoaded != 0 || !g_bRunning) {
        // Result 19 counts as a cancel, and so does a scene that loaded fully while a close
        // cleared g_bRunning. Any other nonzero result stays a failure.
        if (nLoaded == 19 || (nLoaded == 0 && !g_bRunning))
            m_nCreateResult = SAVER_CREATE_CANCELLED;
        g_bRunning = 0;
        return FALSE;
    }

    const SIZE project = {g_nProjectWidth, g_nProjectHeight};
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
        CProgramData* pProgram = static_cast<CProgramData*>(g_ProgramList[i]);
        pProgram->EnableRandomMotion(TRUE);
        pProgram->StepRandomMotion(g_nFrameCount, &project);
    }
    if (g_pBackground != nullptr)
        g_pBackground->StartChildSaver(this);

    // Set before the child's loop, because RunChildFrameLoop returns FALSE even after a good run.
    // For a child, this field and not the return value tells success from failure.
    m_nCreateResult = SAVER_CREATED;
    if (m_nMode == SAVER_MODE_CHILD)
        return RunChildFrameLoop(this);

    if (g_pFrameSurface != nullptr)
        StartTimer();
    return TRUE;
}

void CSaverWnd::StartTimer() { SetTimer(SAVER_FRAME_TIMER, FrameTimerInterval(g_dFrameTime)); }

void CSaverWnd::OnTimer(UINT_PTR nIDEvent)
{
    // One shot: the next tick is armed after the frame, so slow frames never
    // pile ticks up.
    Default();
    KillTimer(SAVER_FRAME_TIMER);
    if (!g_bRunning)
        std::exit(0);
    if (nIDEvent != SAVER_FRAME_TIMER)
        return;

    DrawFrame(1, 1);
    // Comes before the client rectangle is read, so that this very frame is already stretched to
    // the new size.
    if (m_nMode == SAVER_MODE_PREVIEW)
        FollowParentSize();
    if (m_nMode == SAVER_MODE_SETTINGS || m_nMode == SAVER_MODE_PREVIEW) {
        CRect client;
        GetClientRect(&client);
        CClientDC dc(this);
        if (dc.GetSafeHdc() != nullptr)
            StretchFrameToWindow(g_pFrameSurface, &dc, client);
        StartTimer();
    } else if (m_nMode == 0) {
        PresentFrameOn(g_pDisplayDevice, g_pFrameSurface, 1.0);
        StartTimer();
    }
}

void CSaverWnd::FollowParentSize()
{
    // The host of a preview may be resized at any time; the preview keeps
    // covering its client area.
    RECT host = {};
    // GetClientRect fails once the host's window is gone; the preview then keeps its size.
    if (g_hParentWnd == nullptr || !::GetClientRect(g_hParentWnd, &host))
        return;
    CRect own;
    GetWindowRect(&own);
    const int nWidth = int(host.right - host.left);
    const int nHeight = int(host.bottom - host.top);
    // An empty client area, as a minimised host has, is ignored. Otherwise a host that grows from
    // 152 x 112 to 304 x 224 resizes the preview at the next tick, and an unchanged size costs no
    // call.
    if (nWidth > 0 && nHeight > 0 && (own.Width() != nWidth || own.Height() != nHeight))
        SetWindowPos(nullptr, 0, 0, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSaverWnd::OnPaint()
{
    // Frames are drawn by the timer only.
    CPaintDC dc(this);
}

void CSaverWnd::OnSize(UINT nType, int cx, int cy) { CFrameWnd::OnSize(nType, cx, cy); }

void CSaverWnd::OnClose()
{
    g_bRunning = 0;
    // A close can arrive while Create is still loading; the loader was given this dialog and can
    // see the request through it.
    if (g_pStartupProgressDialog != nullptr)
        g_pStartupProgressDialog->m_bCancel = 1;
    KillTimer(SAVER_FRAME_TIMER);
    // A global atom outlives the process that added it, so it has to be deleted by hand. Clearing
    // the variable keeps a second close from deleting it again.
    if (m_nMode == SAVER_MODE_PREVIEW && g_PreviewAtom != 0) {
        GlobalDeleteAtom(g_PreviewAtom);
        g_PreviewAtom = 0;
    }
    CFrameWnd::OnClose();
}

LRESULT CSaverWnd::OnPowerBroadcast(WPARAM wParam, LPARAM)
{
    if (ClosesOnPowerEvent(wParam)) {
        // The close may go to another window, the main one, so this window's timer is stopped
        // here.
        KillTimer(SAVER_FRAME_TIMER);
        CWnd* pMain = AfxGetMainWnd();
        (pMain != nullptr ? pMain : this)->SendMessage(WM_CLOSE);
    }
    return TRUE;
}
