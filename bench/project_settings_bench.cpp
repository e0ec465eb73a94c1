// The project settings dialog's frame-count cut over a project of 1000
// placements, each with ten key statements, against the least the record
// file needs for it on the same table: one walk that reads every script and
// 1000 updates that write the cut scripts back (each after a seek to its
// row). Both start from the same file in every iteration. Goal: the cut
// within 2x of that ("ratio").
#include "editor/shell/CScreenEditDialog.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CDisplayDevice.h"
#include "platform/core/MessageBox.h"
#include "platform/display/DisplayTestHooks.h"
#include "platform/window/WinUser.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Half of the 1001 frames in the settings row. The script keys stand at frames 0 to 900, so the
// new count falls in the middle of them and the cut has real work in each placement.
const int kPlacements = 1000;
const LONG kNewCount = 501;

// Appends the value low byte first, whatever the byte order of the machine: 0x12357788 becomes 88
// 77 35 12.
void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += char(v >> (8 * i));
}
// The stored length counts the closing zero byte. "20" is written as length 3 and three bytes, and
// an empty text as length 1 and a single zero.
void PutText(std::string& s, const std::string& text)
{
    Put32(s, uint32_t(text.size() + 1));
    s += text;
    s += '\0';
}
// Each record's length counts its own four bytes too, so a body of 20 bytes is preceded by 24.
std::string Area(const std::vector<std::string>& records)
{
    std::string area;
    Put32(area, 0x12357788);
    for (const std::string& body : records) {
        Put32(area, uint32_t(body.size() + 4));
        area += body;
    }
    return area;
}

// Ten statements for frames 0, 100 and so on to 900, each ended by CR LF. The x position is a
// quarter of the frame, so frame 300 gives move(75,-12).
std::string Script()
{
    std::string script;
    for (int frame = 0; frame < 1000; frame += 100)
        script += "key(" + std::to_string(frame) + ",show,move(" + std::to_string(frame / 4) +
                  ",-12),scale(1.000,1.000),alpha(255))\r\n";
    return script;
}

// The settings row (1001 frames) and the placements, as one project file.
std::string ProjectBytes(const std::string& mode)
{
    std::string settings;
    Put32(settings, 0);
    Put32(settings, 1001);
    PutText(settings, mode);
    PutText(settings, "20");
    Put32(settings, 0);
    PutText(settings, "author");
    PutText(settings, "information");
    PutText(settings, "");
    std::vector<std::string> placements;
    // Every placement carries the same script, so a single cut script serves as the expected
    // result and as the baseline's text for all rows.
    const std::string script = Script();
    for (int i = 0; i < kPlacements; ++i) {
        std::string body;
        // The IDs are the row indexes 0 to 999. WalkAndUpdates and the check in the benchmark seek
        // by them, so they must stay without gaps.
        Put32(body, uint32_t(i));
        PutText(body, "placement " + std::to_string(i));
        PutText(body, "material " + std::to_string(i % 7));
        PutText(body, CWorldObjectTableSet::kPositionText);
        PutText(body, script);
        Put32(body, 0);
        placements.push_back(body);
    }
    // The areas are built ahead of the header, because each table's entry there holds the finished
    // size of its area.
    const std::string areas[2] = {Area({settings}), Area(placements)};
    const char* names[2] = {CEnvironmentSet::kTableName, CWorldObjectTableSet::kTableName};
    const uint32_t counts[2] = {1, uint32_t(kPlacements)};
    std::string file;
    Put32(file, 0x11117777);
    Put32(file, 2);
    for (int t = 0; t < 2; ++t) {
        std::string name = names[t];
        // Table names take a fixed field of 48 bytes, filled up with zeros.
        name.resize(48, '\0');
        file += name;
        Put32(file, uint32_t(areas[t].size()));
        Put32(file, counts[t]);
    }
    return file + areas[0] + areas[1];
}

struct Bench {
    Bench()
    {
        // The process ID keeps runs at the same time in separate folders. The closing slash is
        // needed because file names are appended directly.
        folder = std::string(ChooseTempDir()) + "settings_bench_" + std::to_string(::getpid()) + "/";
        ::CreateDirectoryA(folder.c_str(), nullptr);
        g_TempDir = folder.c_str();
        DDTestSetDesktopDepth(32);
        g_pDisplayDevice = new CDisplayDevice;
        pristine = folder + "pristine.vlm";
        work = folder + "work.vlm";
        // The mode text of the display's first mode.
        CEnvironmentSet probe;
        probe.m_strDatabase = (folder + "probe.vlm").c_str();
        probe.Open();
        // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
        // closed before Reopen copies it.
        std::ofstream(pristine, std::ios::binary | std::ios::trunc) << ProjectBytes(std::string(probe.m_DisplayModes[0]));
        // The reduction's question is answered yes.
        vel::SetMessageBoxSink([](const vel::MessageBoxCall&) { return IDOK; });
    }
    ~Bench()
    {
        CloseTables();
        vel::SetMessageBoxSink(vel::MessageBoxSink());
        delete g_pDisplayDevice;
        g_pDisplayDevice = nullptr;
        std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    }
    // A fresh working copy of the project with its tables open.
    void Reopen()
    {
        // The old tables are closed before their file is truncated and written anew.
        CloseTables();
        std::ifstream in(pristine, std::ios::binary);
        std::ofstream(work, std::ios::binary | std::ios::trunc) << in.rdbuf();
        env = std::make_unique<CEnvironmentSet>();
        env->m_strDatabase = work.c_str();
        g_pEnvironmentSet = env.get();
        env->Open();
        world = std::make_unique<CWorldObjectTableSet>(work.c_str());
        world->Open();
        // StoreMaxFrame is passed only the count, so the open tables are made known through the
        // globals.
        g_pWorldObjectTableSet = world.get();
    }
    void CloseTables()
    {
        // The globals are cleared before the sets they point to are destroyed. On the first Reopen
        // the pointers are still empty and the resets do nothing.
        g_pEnvironmentSet = nullptr;
        g_pWorldObjectTableSet = nullptr;
        env.reset();
        world.reset();
    }
    std::string folder, pristine, work;
    std::unique_ptr<CEnvironmentSet> env;
    std::unique_ptr<CWorldObjectTableSet> world;
};

// The bench is set up on the first call and kept for later ones. Without a window system the
// result is null, and stays null, since the static is initialised once.
Bench* TheBench()
{
    static Bench* bench = vel::EnsureApplication() ? new Bench : nullptr;
    return bench;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One walk reading the scripts, then the cut scripts written row by row.
double WalkAndUpdates(Bench& b, const CString& kept, benchmark::State& state)
{
    CWorldObjectTableSet& world = *b.world;
    const auto start = std::chrono::steady_clock::now();
    // The scripts are copied out, so the walk has to fetch each text, and their number shows
    // afterwards whether a row was missed.
    std::vector<CString> scripts;
    scripts.reserve(kPlacements);
    for (world.MoveFirst(); !world.IsEOF(); world.MoveNext())
        scripts.push_back(world.m_strProgram1);
    for (LONG id = 0; id < kPlacements; ++id) {
        world.SeekID(id);
        world.Edit();
        world.m_strProgram1 = kept;
        world.Update();
    }
    // The time is taken before the row check, which is no part of the baseline.
    const double seconds = Seconds(start);
    if (scripts.size() != size_t(kPlacements))
        state.SkipWithError("walk missed rows");
    return seconds;
}

void BM_FrameCountCutAgainstWalkAndUpdates(benchmark::State& state)
{
    Bench* b = TheBench();
    if (!b) {
        state.SkipWithError("no display");
        return;
    }
    // The expected script comes from the dialog's own cutting function, so the check below tests
    // that StoreMaxFrame wrote that result back, not that the cut itself is right.
    const CString kept = CScreenEditDialog::CutKeyScript(Script().c_str(), kNewCount);
    double cutSeconds = 0, baseSeconds = 0;
    for (auto _ : state) {
        // Copying and opening the project stays out of the benchmark's own timing.
        state.PauseTiming();
        b->Reopen();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!g_ScreenEditDialog.StoreMaxFrame(kNewCount))
            state.SkipWithError("count not stored");
        cutSeconds += Seconds(start);

        state.PauseTiming();
        // One row from the middle, ID 500, stands for all of them in this check.
        b->world->SeekID(kPlacements / 2);
        if (b->world->m_strProgram1 != kept)
            state.SkipWithError("cut gave other scripts");
        // The cut has changed the working file, so the baseline gets a fresh copy with the full
        // scripts.
        b->Reopen();
        // This runs while the benchmark's timer is paused, so the baseline shows up only in the
        // counters and not in the reported time.
        baseSeconds += WalkAndUpdates(*b, kept, state);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["cut_ms"] = cutSeconds / n * 1e3;
    state.counters["walk_and_updates_ms"] = baseSeconds / n * 1e3;
    // Both sums cover the same iterations, so the ratio needs no division by their number.
    state.counters["ratio"] = cutSeconds / baseSeconds;
}
BENCHMARK(BM_FrameCountCutAgainstWalkAndUpdates)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
