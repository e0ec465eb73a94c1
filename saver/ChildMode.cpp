#include "saver/ChildMode.h"

#include "engine/media/CDrawSurface.h"
#include "engine/media/ChildSaverLink.h"
#include "platform/kernel/Atom.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Mutex.h"
#include "platform/window/WinUser.h"
#include "saver/DrawFrame.h"
#include "saver/SaverGlobals.h"
#include "saver/SaverModes.h"
#include "saver/SaverScene.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

HANDLE g_hAckMutex = nullptr;
HANDLE g_hStandbyMutex = nullptr;

namespace {

// What the frame loop needs from the command line.
struct ChildArguments {
    std::string mapping;
    long width = 0;
    long height = 0;
    long bits = 0;
};
ChildArguments g_ChildArgs;

CWnd* NewChildWindow() { return NewSaverWindow(SAVER_MODE_CHILD); }

BOOL CreateChildWindow(CWnd* pWnd, const RECT& rect, HWND hParent)
{
    return CreateSaverWindow(pWnd, 0, WS_CHILD, rect, hParent);
}

void DrawOneFrame() { DrawFrame(1, 1); }

ChildModeParts& Parts()
{
    static ChildModeParts parts = DefaultChildModeParts();
    return parts;
}

// A decimal number, or 0 when the text is none.
long Decimal(const std::string& text)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0' ? v : 0;
}

void CloseHostMutexes()
{
    if (g_hAckMutex != nullptr)
        CloseHandle(g_hAckMutex);
    if (g_hStandbyMutex != nullptr)
        CloseHandle(g_hStandbyMutex);
    g_hAckMutex = nullptr;
    g_hStandbyMutex = nullptr;
}

// The view of the mapping, kept for the whole frame loop (mapping a frame's
// worth of memory anew for every frame costs more than the copy itself).
class FrameView {
public:
    explicit FrameView(HANDLE hMapping) : m_hMapping(hMapping) {}
    ~FrameView()
    {
        if (m_pView != nullptr)
            UnmapViewOfFile(m_pView);
    }
    FrameView(const FrameView&) = delete;
    FrameView& operator=(const FrameView&) = delete;

    // Copies the transfer surface into the mapping, never more than it
    // holds; a view that cannot be made, or a surface that does not lock,
    // skips this frame.
    void Write(CDrawSurface& transfer)
    {
        if (m_pView == nullptr) {
            m_pView = static_cast<BYTE*>(MapViewOfFile(m_hMapping, FILE_MAP_WRITE, 0, 0, 0));
            MEMORY_BASIC_INFORMATION info;
            m_nSize = m_pView != nullptr && VirtualQuery(m_pView, &info, sizeof(info)) != 0 ? info.RegionSize : 0;
            if (m_pView == nullptr)
                return;
        }
        void* pBits = transfer.Lock();
        if (pBits != nullptr && transfer.m_pLockDesc != nullptr) {
            size_t bytes = size_t(transfer.m_pLockDesc->lPitch) * transfer.m_pLockDesc->dwHeight;
            std::memcpy(m_pView, pBits, std::min(bytes, m_nSize));
        }
        if (pBits != nullptr)
            transfer.Unlock(pBits);
    }

private:
    HANDLE m_hMapping;
    BYTE* m_pView = nullptr;
    size_t m_nSize = 0;
};

enum WaitOutcome { kGotAck, kEnd };

// Waits for A in slices: the 51st consecutive time-out, a close request,
// a host that has gone (its window, or an abandoned mutex) end the loop.
WaitOutcome WaitForAck(CWnd* pSaverWnd)
{
    const EmbedTimeouts& t = CurrentEmbedTimeouts();
    int nTimeouts = 0;
    for (;;) {
        DWORD r = WaitForSingleObject(g_hAckMutex, t.childSlice);
        if (r == WAIT_TIMEOUT) {
            if (nTimeouts == kEmbedChildSlices - 1)
                return kEnd;
            ++nTimeouts;
        } else if (r != WAIT_OBJECT_0) {
            return kEnd;   // abandoned by a host that died, or no mutex at all
        }
        MSG msg;
        if (PeekMessage(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
            if (pSaverWnd != nullptr && pSaverWnd->GetSafeHwnd() != nullptr) {
                pSaverWnd->PostMessage(WM_CLOSE, msg.wParam, msg.lParam);
                pSaverWnd->DestroyWindow();
            }
            return kEnd;
        }
        if (r == WAIT_OBJECT_0)
            return kGotAck;
        if (!IsWindow(g_hParentWnd))
            return kEnd;
    }
}

// Hands A back, then one frame per turn until the host or the loop's rules
// end it.
void ExchangeFrames(CWnd* pSaverWnd, HANDLE hMapping, CDrawSurface& transfer)
{
    const EmbedTimeouts& t = CurrentEmbedTimeouts();
    FrameView view(hMapping);
    ReleaseMutex(g_hAckMutex);
    if (WaitForSingleObject(g_hStandbyMutex, t.childWait) != WAIT_OBJECT_0)
        return;
    while (WaitForAck(pSaverWnd) == kGotAck) {
        ReleaseMutex(g_hStandbyMutex);
        Parts().pfnDrawFrame();
        if (g_pFrameSurface != nullptr) {
            // The whole frame surface, whatever its size, scaled to the host's.
            DRAWRECT source = {0, 0, LONG(g_pFrameSurface->GetWidth()), LONG(g_pFrameSurface->GetHeight())};
            DRAWRECT dest = {0, 0, LONG(transfer.GetWidth()), LONG(transfer.GetHeight())};
            g_pFrameSurface->Render(&transfer, &dest, &source, FALSE, 0, 0, 1.0f, 0, 0);
        }
        view.Write(transfer);
        ReleaseMutex(g_hAckMutex);
        if (WaitForSingleObject(g_hStandbyMutex, t.childWait) != WAIT_OBJECT_0)
            return;
    }
}

} // namespace

ChildModeParts DefaultChildModeParts() { return ChildModeParts{NewChildWindow, CreateChildWindow, DrawOneFrame}; }

void SetChildModeParts(const ChildModeParts& parts) { Parts() = parts; }

void RunChildMode(const std::vector<std::string>& args)
{
    if (args.size() < 9)
        return;
    const EmbedTimeouts& t = CurrentEmbedTimeouts();
    g_ChildArgs.mapping = args[5];
    g_ChildArgs.width = Decimal(args[6]);
    g_ChildArgs.height = Decimal(args[7]);
    g_ChildArgs.bits = Decimal(args[8]);

    CWnd* pWnd = Parts().pfnNewWindow();
    if (pWnd == nullptr)
        return;
    RECT rect = {};
    GetClientRect(g_hParentWnd, &rect);

    g_hAckMutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, args[2].c_str());
    g_hStandbyMutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, args[3].c_str());
    if (g_hAckMutex == nullptr || g_hStandbyMutex == nullptr) {
        CloseHostMutexes();
        return;
    }
    ATOM atom = GlobalAddAtomA(args[4].c_str());
    if (atom == 0) {
        CloseHostMutexes();
        return;
    }
    DWORD r = WaitForSingleObject(g_hAckMutex, t.childWait);
    GlobalDeleteAtom(atom);
    // Only a real hand-over counts: an abandoned A means the host is gone.
    if (r == WAIT_OBJECT_0)
        Parts().pfnCreateWindow(pWnd, rect, g_hParentWnd);
    CloseHostMutexes();
}

BOOL RunChildFrameLoop(CWnd* pSaverWnd)
{
    HANDLE hMapping = OpenFileMappingA(FILE_MAP_WRITE, TRUE, g_ChildArgs.mapping.c_str());
    if (hMapping == nullptr)
        return FALSE;
    if (g_ChildArgs.width <= 0 || g_ChildArgs.height <= 0 || g_ChildArgs.width > 32768 ||
        g_ChildArgs.height > 32768) {
        CloseHandle(hMapping);
        return FALSE;
    }
    // The host reads the mapping as pixels of its own surface's depth, which
    // may differ from this process's display (a full-screen host of 16 bits).
    CDrawSurface transfer;
    transfer.CreateBlankOfDepth(DWORD(g_ChildArgs.width), DWORD(g_ChildArgs.height), DWORD(g_ChildArgs.bits));
    if (transfer.m_pDDSurface == nullptr) {
        CloseHandle(hMapping);
        return FALSE;
    }

    ExchangeFrames(pSaverWnd, hMapping, transfer);
    CloseHandle(hMapping);
    return FALSE;
}
