// The saver's cost of one frame at 1920 x 1080, from the timer tick to the
// frame handed to the full-screen window: the clock step and the
// composition on the frame surface (DrawFrame), then the presentation on
// the display device's full-screen chain (PresentFrameOn: back buffer
// cleared, frame drawn on it, buffer copied to the primary, which the
// window takes; a frame that covers the screen goes straight to the
// primary, and one of the screen's size and format is the primary itself
// after its first frame, so the frames after it are composed on the
// screen). The scenes are the sample project the build makes and the 200
// placements of the scene benchmark over a black background;
// BM_SceneEvaluateAndDraw is the scene's own evaluation and drawing of the
// same frames, the baseline of BM_SaverFrameScene.
//
// Fonts and the full-screen window need the window system: run it under a
// display (xvfb-run) or with QT_QPA_PLATFORM=offscreen. Without one the
// frames are still composed and presented to a chain that no window shows.
#include "BenchScene.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/ProgramList.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CDisplayDevice.h"
#include "engine/media/CDrawSurface.h"
#include "platform/window/WinUser.h"
#include "saver/DrawFrame.h"
#include "saver/FrameClock.h"
#include "saver/PresentFrame.h"
#include "saver/SaverScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

const DWORD kScreenWidth = 1920, kScreenHeight = 1080;

// A private folder as the current one (the display error log is written
// there), removed at the end.
class ScratchFolder {
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/vel-saver-bench-XXXXXX";
        if (char* dir = mkdtemp(pattern))
            m_dir = dir;
        std::error_code ec;
        m_old = std::filesystem::current_path(ec);
        if (!m_dir.empty())
            std::filesystem::current_path(m_dir, ec);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::current_path(m_old, ec);
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ec);
    }
    const std::string& Path() const { return m_dir; }

private:
    std::string m_dir;
    std::filesystem::path m_old;
};

// The display in full-screen mode with a back buffer, as the saver runs.
bool EnterFullScreen()
{
    vel::EnsureApplication();
    DDTestSetDesktopDepth(32);
    if (!g_pDisplayDevice)
        g_pDisplayDevice = new CDisplayDevice;
    g_nLastFitWidth = g_nLastFitHeight = 1048576;
    return g_pDisplayDevice->SetFullScreen(kScreenWidth, kScreenHeight, 32, nullptr, 1) == 0;
}

void LeaveFullScreen()
{
    if (g_pDisplayDevice)
        g_pDisplayDevice->RestoreWindowed();
    delete g_pDisplayDevice;
    g_pDisplayDevice = nullptr;
    DDTestReset();
}

// Full-screen mode, or the benchmark skipped with the display as it was.
bool EnterFullScreenOrSkip(benchmark::State& state)
{
    if (EnterFullScreen())
        return true;
    LeaveFullScreen();
    state.SkipWithError("no full-screen mode of 1920 x 1080");
    return false;
}

// The saver's clock steps one frame per tick, so that every run walks the
// same frames whatever the speed of the machine.
void StartClock(int nFrameCount)
{
    g_bFrameByFrame = 1;
    g_nFrameCount = nFrameCount;
    g_nStartFrame = 1;
    g_nCurrentFrame = 1;
    g_dwLastTick = 0;
    g_dFrameCarry = 0.0;
}

// One tick of the saver's frame timer.
void Tick()
{
    DrawFrame(1, 1);
    PresentFrameOn(g_pDisplayDevice, g_pFrameSurface, 1.0);
}

void BM_SaverFrameSample(benchmark::State& state)
{
    ScratchFolder folder;
    const std::string copy = folder.Path() + "/Sample.vlm";
    std::error_code ec;
    if (folder.Path().empty() || !std::filesystem::copy_file(VEL_SAMPLE_PROJECT, copy, ec)) {
        state.SkipWithError("the sample project " VEL_SAMPLE_PROJECT " cannot be copied");
        return;
    }
    if (!EnterFullScreenOrSkip(state))
        return;
    COutputProgressDialog* pProgress = nullptr;
    if (LoadScene(copy.c_str(), pProgress) != 0) {
        LeaveFullScreen();
        state.SkipWithError("the sample project does not load");
        return;
    }
    StartClock(g_nFrameCount);
    state.counters["frame_width"] = double(g_nProjectWidth);
    state.counters["frame_height"] = double(g_nProjectHeight);
    state.counters["placements"] = double(g_ProgramList.GetSize());
    for (auto _ : state)
        Tick();

    DeleteScene();
    delete g_pBackground;
    g_pBackground = nullptr;
    delete g_pFrameSurface;
    g_pFrameSurface = nullptr;
    LeaveFullScreen();
}
BENCHMARK(BM_SaverFrameSample)->Unit(benchmark::kMillisecond);

// Argument 1: the pictures fade; 0: they are all opaque.
void BM_SaverFrameScene(benchmark::State& state)
{
    ScratchFolder folder;
    if (!EnterFullScreenOrSkip(state))
        return;
    {
        benchscene::Scene scene(state.range(0) != 0);
        g_nProjectWidth = benchscene::W;
        g_nProjectHeight = benchscene::H;
        g_nProjectBits = 32;
        g_pFrameSurface = scene.target.get();
        CByteArray black;
        for (int i = 0; i < 4; ++i)
            black.Add(0);
        g_pBackground = new CBKObjectData(CBKObjectData::kKindColour, black);
        g_ProgramList.Copy(scene.list);
        StartClock(399);
        for (auto _ : state)
            Tick();

        g_ProgramList.RemoveAll();
        delete g_pBackground;
        g_pBackground = nullptr;
        g_pFrameSurface = nullptr;
    }
    LeaveFullScreen();
}
BENCHMARK(BM_SaverFrameScene)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The baseline of BM_SaverFrameScene in the same run: the scene's own
// evaluation and drawing of the same frames (as in scene_bench), on the same
// display set-up, without the saver's clock, background and presentation.
void BM_SceneEvaluateAndDraw(benchmark::State& state)
{
    ScratchFolder folder;
    if (!EnterFullScreenOrSkip(state))
        return;
    {
        benchscene::Scene scene(state.range(0) != 0);
        INT frame = 1;
        for (auto _ : state) {
            scene.target->Fill(0);
            benchscene::Evaluate(scene, frame);
            DrawAllPrograms(scene.target.get(), scene.list, benchscene::W / 2, benchscene::H / 2, 1.0, nullptr,
                            nullptr);
            frame = frame % 399 + 1;
        }
    }
    LeaveFullScreen();
}
BENCHMARK(BM_SceneEvaluateAndDraw)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
