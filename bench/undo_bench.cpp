// An undo snapshot against a plain copy of the same working copy: the
// snapshot adds the free-space check, the copy under a temporary name and
// its rename, and the slot bookkeeping. Goal: within 2x of the plain copy.
#include "editor/shell/CUndoProjectHost.h"
#include "editor/shell/UndoStore.h"
#include "engine/database/TempFiles.h"
#include "platform/kernel/Kernel.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>
#include <string>

namespace {

// The project's tables are already flushed: only the copy is measured.
struct FlushedProject : CUndoProjectHost {
    CString work;
    CString GetWorkFileName() override { return work; }
    void FlushProject() override {}
    void CloseTables() override {}
    bool ReloadProject() override { return true; }
    void RefreshInformation() override {}
};

// A folder of this run's own in the temporary folder, for the snapshots
// too; removed when the program ends.
struct BenchDir {
    CString path;
    BenchDir()
    {
        path.Format("%sundo_bench_%u/", static_cast<LPCTSTR>(ChooseTempDir()), static_cast<unsigned>(::getpid()));
        ::CreateDirectoryA(path, nullptr);
        g_TempDir = path;
    }
    ~BenchDir() { ::RemoveDirectoryA(path); }
};

const CString& BenchFolder()
{
    static BenchDir dir;
    return dir.path;
}

std::string MakeWorkingCopy(size_t bytes)
{
    const std::string path = std::string(BenchFolder()) + "undo_bench_work.tmp";
    std::string data(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<char>(i * 2654435761u >> 13);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    return path;
}

void BM_PlainCopy(benchmark::State& state)
{
    const std::string work = MakeWorkingCopy(static_cast<size_t>(state.range(0)));
    const std::string dest = std::string(g_TempDir) + "undo_bench_copy.tmp";
    for (auto _ : state) {
        state.PauseTiming();
        ::DeleteFileA(dest.c_str());
        state.ResumeTiming();
        if (!::CopyFileA(work.c_str(), dest.c_str(), FALSE))
            state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    ::DeleteFileA(dest.c_str());
    ::DeleteFileA(work.c_str());
}
BENCHMARK(BM_PlainCopy)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_SaveUndoSnapshot(benchmark::State& state)
{
    FlushedProject project;
    project.work = MakeWorkingCopy(static_cast<size_t>(state.range(0))).c_str();
    SetUndoProjectHost(&project);
    ResetUndoStore();
    for (auto _ : state) {
        state.PauseTiming();
        ResetUndoStore();  // a new file every time, as the plain copy writes
        state.ResumeTiming();
        if (!SaveUndoSnapshot("bench", "1", "2"))
            state.SkipWithError("snapshot failed");
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    ResetUndoStore();
    SetUndoProjectHost(nullptr);
    ::DeleteFileA(project.work);
}
BENCHMARK(BM_SaveUndoSnapshot)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

} // namespace
