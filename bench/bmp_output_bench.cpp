// The continuous BMP output of 100 frames of the sample project (640 x 480,
// 16 bits) through the editor's command, beside composing the same 100
// frames in the editor:
// - BM_FrameSteps: the timeline stepped a frame at a time with its redraw,
//   the view repainting each frame on the window (how the editor composes
//   a frame for a person to see);
// - BM_ComposeFrames: the current frame set and the view's drawing called
//   directly on the whole canvas (the output's own composing, without the
//   pictures taken out, the files and the progress window).
// Goal: the output within 1.3x of composing the same frames.
//
// Run it under a display (xvfb-run): the editor's windows are real.
#include "editor/editors/CFrameView.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/shell/CMainFrame.h"
#include "editor/shell/CVelmoriaApp.h"
#include "editor/shell/CVelmoriaView.h"
#include "editor/shell/EditorGlobals.h"
#include "editor/shell/ProjectFiles.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CWorkSurface.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CDialog.h"
#include "platform/registry/Registry.h"
#include "platform/window/WinUser.h"
#include "resources/editor/resource.h"
#include "tests/support/ViewComposition.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <memory>
#include <string>

namespace {

const int kFrames = 100;

struct Editor {
    std::string folder;
    std::unique_ptr<CVelmoriaApp> app;
    bool ready = false;

    Editor()
    {
        // No sound is played, and no sound device is waited for.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!vel::EnsureApplication())
            return;
        folder = (std::filesystem::temp_directory_path() / ("bmp_output_bench_" + std::to_string(::getpid()))).string() + "/";
        std::filesystem::create_directories(folder + "profile");
        std::filesystem::create_directories(folder + "temp");
        std::filesystem::create_directories(folder + "out");
        std::filesystem::copy_file(VEL_SAMPLE_PROJECT, folder + "Sample.vlm");
        vel_registry_test::SetFolder((folder + "profile").c_str());
        vel::SetMessageBoxSink([](const vel::MessageBoxCall& call) { return vel::DefaultMessageBoxAnswer(call.type); });
        g_TempDir = (folder + "temp/").c_str();
        app = std::make_unique<CVelmoriaApp>();
        app->SetRegistryKey("Velmoria");
        app->WriteProfileInt(g_ProfileSection, "SaverFurstStartUp", 0);
        app->WriteProfileString(g_ProfileSection, "Client Project", (folder + "Sample.vlm").c_str());
        ready = app->InitInstance() && g_pMainFrame && g_pView && g_pFrameView;
        vel::ProcessPendingEvents();
    }
    ~Editor()
    {
        if (g_pMainFrame && g_pMainFrame->m_hWnd) {
            g_ProjectFlags &= ~kProjectModified;
            ::SendMessage(g_pMainFrame->m_hWnd, WM_CLOSE, 0, 0);
        }
        app.reset();
        vel_registry_test::SetFolder(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Editor& TheEditor()
{
    static Editor editor;
    return editor;
}

void BM_ComposeFrames(benchmark::State& state)
{
    Editor& editor = TheEditor();
    if (!editor.ready) {
        state.SkipWithError("no editor");
        return;
    }
    g_bBmpOutputRunning = 1;
    for (auto _ : state) {
        for (int k = 0; k < kFrames; ++k) {
            g_pFrameView->SetCurrentFrame(k + 1, 0, 0);
            DrawViewCanvas();
        }
    }
    g_bBmpOutputRunning = 0;
    g_pFrameView->SetCurrentFrame(1, 0, 0);
}
BENCHMARK(BM_ComposeFrames)->Unit(benchmark::kMillisecond);

void BM_FrameSteps(benchmark::State& state)
{
    Editor& editor = TheEditor();
    if (!editor.ready) {
        state.SkipWithError("no editor");
        return;
    }
    for (auto _ : state)
        for (int k = 0; k < kFrames; ++k)
            g_pFrameView->SetCurrentFrame(k + 1, 1, 0);
    g_pFrameView->SetCurrentFrame(1, 1, 0);
}
BENCHMARK(BM_FrameSteps)->Unit(benchmark::kMillisecond);

void BM_ContinuousBmpOutput(benchmark::State& state)
{
    Editor& editor = TheEditor();
    if (!editor.ready) {
        state.SkipWithError("no editor");
        return;
    }
    const std::string path = editor.folder + "out/frame.bmp";
    vel::SetModalDialogHook([&](UINT id, CDialog* d) {
        if (id == IDD_OUTPUT_BMP) {
            ::SetDlgItemText(d->m_hWnd, IDC_BMP_PATH, path.c_str());
            ::SetDlgItemText(d->m_hWnd, IDC_BMP_START, "0");
            ::SetDlgItemText(d->m_hWnd, IDC_BMP_END, std::to_string(state.range(0) - 1).c_str());
        }
        d->SendMessage(WM_COMMAND, id == IDD_OUTPUT_BMP ? IDOK : IDCANCEL, 0);
    });
    for (auto _ : state) {
        // Into an empty folder each time, as a person starts a new sequence.
        state.PauseTiming();
        std::error_code ec;
        std::filesystem::remove_all(editor.folder + "out", ec);
        std::filesystem::create_directories(editor.folder + "out");
        state.ResumeTiming();
        ::SendMessage(g_pMainFrame->m_hWnd, WM_COMMAND, ID_FILE_EXPORT_BMP, 0);
    }
    vel::SetModalDialogHook(nullptr);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(editor.folder + "out"))
        files += e.path().extension() == ".bmp" ? 1 : 0;
    state.counters["files"] = double(files);
}
BENCHMARK(BM_ContinuousBmpOutput)->Arg(1)->Arg(kFrames)->Unit(benchmark::kMillisecond);

} // namespace
