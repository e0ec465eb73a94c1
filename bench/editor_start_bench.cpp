// The editor's project reloads and its start-up.
//
// BM_UndoReload is an undo of a 200-placement project (the snapshot copied
// back over the working copy and the project reopened from it), beside
// BM_OpenProjectReload, the project's own reload from its working copy.
// Goal: the undo within 1.2x of the reload.
//
// BM_EditorStartToPaint starts the editor program on the sample project and
// stops when its main window shows the painted canvas; BM_SaverStartToFrame
// starts the sample screen saver and stops at its first frame on the screen.
// Goal: the editor within 2x of the saver.
//
// Run it under a display (xvfb-run): the windows and the screen are read
// from the X server.
#include "tests/support/EnvVariable.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/UndoStore.h"
#include "editor/shell/CUndoProjectHost.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CDisplayDevice.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Handles.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Process.h"
#include "platform/window/WinUser.h"
#include "tools/x11/XServer.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

struct ReloadHost : CUndoProjectHost {
    CString GetWorkFileName() override { return g_DBWorkFileName; }
    void FlushProject() override { FlushProjectTables(); }
    void CloseTables() override { CloseProject(1); }
    bool ReloadProject() override { return OpenProject(g_DBFileName, 1) == 0; }
    void RefreshInformation() override {}
};

// A folder of this run's own; removed at the end.
struct BenchDir {
    std::string path;
    BenchDir()
    {
        path = std::string(ChooseTempDir()) + "editor_start_bench_" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(path);
    }
    ~BenchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

BenchDir& Folder()
{
    static BenchDir dir;
    return dir;
}

// The sample project with 200 more placements, open.
bool OpenBigProject()
{
    if (g_pWorldObjectTableSet)
        return true;
    vel::EnsureApplication();
    if (!g_pDisplayDevice)
        g_pDisplayDevice = new CDisplayDevice();
    g_TempDir = Folder().path.c_str();
    const std::string project = Folder().path + "Big.vlm";
    std::filesystem::copy_file(VEL_SAMPLE_PROJECT, project, std::filesystem::copy_options::overwrite_existing);
    if (OpenProject(project.c_str(), 0) != 0 || !g_pWorldObjectTableSet)
        return false;
    CWorldObjectTableSet* t = g_pWorldObjectTableSet;
    t->MoveFirst();
    if (t->IsEOF())
        return false;
    const CString event = t->m_strEventName, object = t->m_strObjectName, position = t->m_strPosition,
                  program1 = t->m_strProgram1;
    CByteArray program2;
    program2.Copy(t->m_Program2);
    for (int i = 0; i < 200; ++i)
        if (t->InsertFront(event, object, position, program1, program2) != 0)
            return false;
    FlushProjectTables();
    return g_pWorldObjectTableSet->GetRecordCount() >= 200;
}

void BM_OpenProjectReload(benchmark::State& state)
{
    if (!OpenBigProject()) {
        state.SkipWithError("no project");
        return;
    }
    for (auto _ : state)
        if (OpenProject(g_DBFileName, 1) != 0)
            state.SkipWithError("reload failed");
}
BENCHMARK(BM_OpenProjectReload)->Unit(benchmark::kMillisecond);

void BM_UndoReload(benchmark::State& state)
{
    if (!OpenBigProject()) {
        state.SkipWithError("no project");
        return;
    }
    static ReloadHost host;
    SetUndoProjectHost(&host);
    for (auto _ : state) {
        state.PauseTiming();
        ResetUndoStore();
        SaveUndoSnapshot("bench", "1", "2");
        state.ResumeTiming();
        if (!UndoLastChange())
            state.SkipWithError("undo failed");
    }
    ResetUndoStore();
    SetUndoProjectHost(nullptr);
}
BENCHMARK(BM_UndoReload)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- start-up

bool Launch(const std::vector<std::string>& line, PROCESS_INFORMATION& pi)
{
    std::string text = vel::JoinCommandLine(line);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    return CreateProcessA(nullptr, &text[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != FALSE;
}

void Reap(PROCESS_INFORMATION& pi)
{
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

// Runs program (with args) until done(pid) says its first picture is on the
// screen, then ends it through end(pid).
template <typename Done, typename End>
void MeasureStart(benchmark::State& state, const std::vector<std::string>& line, Done done, End end)
{
    XServer x;
    if (!x.IsOpen()) {
        state.SkipWithError("no display");
        return;
    }
    const std::string home = Folder().path + "home/";
    std::filesystem::create_directories(home + "tmp");
    EnvVariable vars[] = {{"HOME", home},
                       {"XDG_CONFIG_HOME", home + ".config"},
                       {"XDG_DATA_HOME", home + ".local/share"},
                       {"XDG_CACHE_HOME", home + ".cache"},
                       {"TMPDIR", home + "tmp"},
                       {"VEL_TEST_MODAL_ANSWER", "7"},
                       {"SDL_AUDIODRIVER", "dummy"}};
    (void)vars;
    for (auto _ : state) {
        PROCESS_INFORMATION pi = {};
        const auto start = std::chrono::steady_clock::now();
        if (!Launch(line, pi)) {
            state.SkipWithError("cannot start");
            return;
        }
        bool seen = false;
        while (!seen && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
            seen = done(x, pi.dwProcessId);
            if (!seen)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        end(x, pi.dwProcessId);
        Reap(pi);
        if (!seen) {
            state.SkipWithError("no picture");
            return;
        }
    }
}

uint32_t EditorWindow(XServer& x, uint32_t pid)
{
    for (uint32_t w : x.WindowsOfProcess(pid))
        if (x.Title(w) == "Sample - Velmoria" && x.IsViewable(w))
            return w;
    return 0;
}

void BM_EditorStartToPaint(benchmark::State& state)
{
    const std::string program = std::string(VEL_BUILD_DIR) + "/Velmoria";
    MeasureStart(
        state, {program, std::string(VEL_BUILD_DIR) + "/Sample.vlm"},
        [](XServer& x, uint32_t pid) {
            if (!EditorWindow(x, pid))
                return false;
            // The canvas's grey below the project's screen.
            std::vector<uint32_t> p = x.Grab(x.Root(), {400, 900, 1, 1});
            return !p.empty() && (p[0] & 0xFFFFFF) == 0x808080u;
        },
        [](XServer& x, uint32_t pid) {
            if (uint32_t w = EditorWindow(x, pid))
                x.RequestClose(w);
        });
}
BENCHMARK(BM_EditorStartToPaint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_SaverStartToFrame(benchmark::State& state)
{
    MeasureStart(
        state, {std::string(VEL_BUILD_DIR) + "/Sample.scr", "/s"},
        [](XServer& x, uint32_t pid) {
            for (uint32_t w : x.WindowsOfProcess(pid))
                if (x.IsViewable(w)) {
                    // A frame: something on the full screen that is not black.
                    std::vector<uint32_t> p = x.GrabScreen();
                    for (size_t i = 0; i < p.size(); i += 97)
                        if (p[i] & 0xFFFFFF)
                            return true;
                }
            return false;
        },
        [](XServer& x, uint32_t) {
            // The saver ends on a key.
            x.PressKey(0xff1b);
            x.Sync();
        });
}
BENCHMARK(BM_SaverStartToFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
