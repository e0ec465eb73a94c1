// What a user sees of one saver frame: a 640 x 480 frame presented on the
// full-screen chain of a 640 x 480 mode, then the full-screen window's paint
// (the frame stretched to the real screen, into memory shared with the X
// server where it offers that) and the window system's copy of the picture,
// beside one memcpy of the screen's bytes and beside the window system's
// copy of the stretched picture alone. The frame is of the
// mode's size and format, so after the first present it is the primary
// itself and what remains is the paint.
//
// It needs the window system: run it under
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/present_bench
// (the goals are stated for a 1280 x 1024 screen).
#include "engine/media/CDisplayDevice.h"
#include "engine/media/CDrawSurface.h"
#include "platform/display/DisplayTestHooks.h"
#include "platform/window/WinUser.h"
#include "saver/PresentFrame.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

const DWORD kModeWidth = 640, kModeHeight = 480;

int ScreenBytes()
{
    vel::EnsureApplication();
    return ::GetSystemMetrics(SM_CXSCREEN) * ::GetSystemMetrics(SM_CYSCREEN) * 4;
}

void BM_MemcpyScreen(benchmark::State& state)
{
    const size_t n = size_t(ScreenBytes());
    std::vector<BYTE> a(n, 1), b(n);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_MemcpyScreen);

// Shows the frame on the full-screen window of a 640 x 480 mode, then runs
// the loop: present(state) once per iteration.
template <typename Present>
void OnFullScreen(benchmark::State& state, Present present)
{
    if (!vel::EnsureApplication()) {
        state.SkipWithError("no window system");
        return;
    }
    DDTestSetDesktopDepth(32);
    g_pDisplayDevice = new CDisplayDevice;
    g_nLastFitWidth = g_nLastFitHeight = 1048576;
    if (g_pDisplayDevice->SetFullScreen(kModeWidth, kModeHeight, 32, nullptr, 1) != 0) {
        state.SkipWithError("no full-screen mode of 640 x 480");
    } else {
        std::unique_ptr<CDrawSurface> frame(new CDrawSurface(kModeWidth, kModeHeight, 32));
        BYTE* bits = static_cast<BYTE*>(frame->Lock());
        for (DWORD y = 0; y < kModeHeight; ++y)
            for (DWORD x = 0; x < kModeWidth; ++x) {
                const DWORD v = 0x00305070 ^ (x * 5 + y * 11);
                std::memcpy(bits + LONG(y) * frame->m_pLockDesc->lPitch + LONG(x) * 4, &v, 4);
            }
        frame->Unlock(bits);
        // The window shows once the window system has mapped it.
        for (int i = 0; i < 50; ++i)
            vel::ProcessPendingEvents();
        PresentFrameOn(g_pDisplayDevice, frame.get(), 1.0);
        if (!DDTestPaintFullScreenNow()) {
            state.SkipWithError("the full-screen window is not shown");
        } else {
            if (present(frame.get())) {
                for (auto _ : state)
                    present(frame.get());
            } else {
                state.SkipWithError("the frames do not go through memory shared with the window system");
            }
            // 1 when the frames went through memory shared with the server.
            state.counters["shared_memory"] = DDTestFullScreenPresentsShared() ? 1 : 0;
            state.counters["screen_width"] = double(::GetSystemMetrics(SM_CXSCREEN));
            state.counters["screen_height"] = double(::GetSystemMetrics(SM_CYSCREEN));
            state.SetBytesProcessed(int64_t(state.iterations()) * ScreenBytes());
        }
        frame.reset();
        g_pDisplayDevice->RestoreWindowed();
    }
    delete g_pDisplayDevice;
    g_pDisplayDevice = nullptr;
    DDTestReset();
}

void BM_PresentFrameOnScreen(benchmark::State& state)
{
    OnFullScreen(state, [](CDrawSurface* frame) {
        PresentFrameOn(g_pDisplayDevice, frame, 1.0);
        return DDTestPaintFullScreenNow();
    });
}
BENCHMARK(BM_PresentFrameOnScreen)->UseRealTime();

// The window system's share of the above alone: the picture already
// stretched into the shared image copied onto the screen again, the floor
// under what the program's own side can reach.
void BM_WindowSystemCopyOfScreen(benchmark::State& state)
{
    OnFullScreen(state, [](CDrawSurface*) { return DDTestRecopyFullScreenNow(); });
}
BENCHMARK(BM_WindowSystemCopyOfScreen)->UseRealTime();

} // namespace
