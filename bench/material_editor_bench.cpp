// The continuous-picture editor opened on a set of 300 pictures of 640x480
// and closed with OK (which scans the set), beside one scan of the same set
// with CContinuousPicture::LoadFolder. Peak memory of each is reported
// beside the size of the decoded set. Run under a display (Xvfb).
#include "editor/editors/CObjectGraphicsEditDialog.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CDisplayDevice.h"
#include "platform/window/WinUser.h"
#include "resources/editor/resource.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The first call makes the pictures and later calls return the same pattern. If making them
// throws, the static stays uninitialised and the next call tries again.
const std::string& PicturePattern()
{
    static const std::string pattern = [] {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/velbench-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
        // terminating zero.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data()))
            throw std::runtime_error("no temporary folder");
        std::string dir = buf.data();
        // The frames become pic001.png to pic300.png; three digits keep the order by name equal to
        // the order of the frames.
        std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i testsrc2=size=640x480:rate=25 "
                          "-frames:v 300 '" + dir + "/pic%03d.png'";
        if (std::system(cmd.c_str()) != 0)
            throw std::runtime_error("the pictures were not made");
        // atexit takes a plain function, so the lambda cannot capture the folder and reads this
        // static instead. It is constructed before the handler is registered, so it is still alive
        // when the handler runs.
        static const std::string made = dir;
        std::atexit([] { std::filesystem::remove_all(made); });
        return dir + "/*.png";
    }();
    return pattern;
}

// Peak resident memory since the last reset, in bytes. The memory that the
// previous round freed is handed back first, so that it does not count.
void ResetPeakMemory()
{
    malloc_trim(0);
    // Writing 5 sets the kernel's peak figure (VmHWM) back to the current resident size. The
    // temporary stream is flushed and closed at the end of the statement.
    std::ofstream("/proc/self/clear_refs") << "5";
}
// Reads the VmHWM line, which is in kB: "VmHWM: 2048 kB" gives 2097152. atof skips the blanks
// after the six-character label and stops at the unit. Without such a line the result is 0.
double PeakMemory()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) * 1024.0;
    return 0;
}
double ResidentMemory()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) * 1024.0;
    return 0;
}

// Adds up width x height x depth, so row padding and object overhead are left out. A 640 x 480
// picture at 24 bits counts as 921600 bytes.
double DecodedBytes(CContinuousPicture& set)
{
    double bytes = 0;
    for (INT i = 0; i < INT(set.GetSize()); ++i) {
        CDrawSurface* f = set.GetFrame(i);
        bytes += double(f->GetWidth()) * f->GetHeight() * f->GetBitCount() / 8;
    }
    return bytes;
}

// Makes the pictures here so that running ffmpeg does not fall into the first timed round. On
// false the run is already marked as skipped and the caller must just return.
bool Prepare(benchmark::State& state)
{
    if (!vel::EnsureApplication()) {
        state.SkipWithError("no display");
        return false;
    }
    if (!g_pDisplayDevice)
        g_pDisplayDevice = new CDisplayDevice;
    PicturePattern();
    return true;
}

// The figures are those of the last round, as each round overwrites them. Subtracting the base
// leaves out what the process held before the load; an empty set gives a ratio of 0.
void Report(benchmark::State& state, double base, double peak, double set)
{
    state.counters["peak_MB"] = (peak - base) / 1048576.0;
    state.counters["set_MB"] = set / 1048576.0;
    state.counters["peak_per_set"] = set > 0 ? (peak - base) / set : 0;
}

void BM_LoadFolder(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    double peak = 0, base = 0, set = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeakMemory();
        base = ResidentMemory();
        state.ResumeTiming();
        // Lives for one round only, so freeing the set is part of the measured time.
        CContinuousPicture pictures;
        pictures.m_SubFolders = 0;
        pictures.LoadFolder(nullptr, PicturePattern().c_str(), 0, 1, 1000, 0);
        state.PauseTiming();
        // The peak is read before DecodedBytes walks the frames, so nothing that walk allocates
        // can raise it.
        peak = PeakMemory();
        set = DecodedBytes(pictures);
        state.ResumeTiming();
    }
    Report(state, base, peak, set);
}

void BM_GraphicsEditorOpenAndOK(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    double peak = 0, base = 0, set = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeakMemory();
        base = ResidentMemory();
        state.ResumeTiming();
        // Declared before the dialog, which is given its address, and so destroyed after it.
        CObjectData material;
        material.m_nKindCode = CObjectData::kindContinuous;
        material.m_pGraphicMove = new CGraphicMove;
        material.m_pSourcePath = new CString(PicturePattern().c_str());
        material.m_bSubFolders = 0;
        CObjectGraphicsEditDialog dlg(&material, "bench", nullptr);
        dlg.Create(IDD_OBJECT_GRAPHICS_EDIT);
        dlg.OnOK();
        state.PauseTiming();
        peak = PeakMemory();
        // The dialog may hold no pictures; the set then counts as 0 and Report gives a ratio of 0.
        // This is read before DestroyWindow.
        set = dlg.m_pPictures ? DecodedBytes(*dlg.m_pPictures) : 0;
        state.ResumeTiming();
        dlg.DestroyWindow();
    }
    Report(state, base, peak, set);
}

}  // namespace

BENCHMARK(BM_LoadFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// Goal: within 1.5 times BM_LoadFolder, peak memory at most twice the set.
BENCHMARK(BM_GraphicsEditorOpenAndOK)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
