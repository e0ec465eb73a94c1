// The export's writers beside their baselines, in the same run:
//   - the title replacement beside one plain read of the saver program;
//   - a saver file written from a database holding 64 MiB of media beside
//     packing that database and copying the program once, with the peak
//     memory of the write as a multiple of the largest media file.
#include "editor/export/ResourceWriters.h"
#include "editor/export/SaverFileWriter.h"
#include "engine/database/PackFile.h"
#include "tests/support/RecordFileBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace recordfile;

namespace {

const size_t kMediaFiles = 4;
const size_t kMediaSize = 16u << 20; // 4 x 16 MiB

struct Workspace {
    Workspace()
    {
        char name[] = "/tmp/velexportbenchXXXXXX";
        folder = std::string(mkdtemp(name)) + "/";
        program = folder + "Saver.dat";
        fs::copy_file(VEL_SAVER_PROGRAM, program);
        // Media that compress a little, as pictures and sounds do.
        std::mt19937 random(7);
        std::vector<std::string> rows;
        for (size_t i = 0; i < kMediaFiles; ++i) {
            std::string medium(kMediaSize, '\0');
            for (size_t j = 0; j < medium.size(); ++j)
                medium[j] = char((random() & 0x3F) + (j & 0x40));
            rows.push_back(Record({L(int(i)), T("m" + std::to_string(i)), B(medium), T("wav"), T("")}));
        }
        std::ofstream(folder + "export.lll", std::ios::binary)
            << File({{"[環境変数]", {Record({L(1), L(40), T("640x480x16"), T("20"), L(0), T(""), T(""), T("")})}},
                     {"[オブジェクト　テーブル]", rows}});
        database = folder + "export.lll";
    }
    ~Workspace() { fs::remove_all(folder); }
    std::string folder, program, database;
};

Workspace& Files()
{
    static Workspace w;
    return w;
}

long StatusKiB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string want = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.compare(0, want.size(), want) == 0)
            return std::atol(line.c_str() + want.size());
    return 0;
}

void BM_ReadProgramOnce(benchmark::State& state)
{
    // The same fresh copy as the title's, so that both read it alike.
    const std::string program = Files().folder + "Read.scr";
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(Files().program, program, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        std::ifstream in(program, std::ios::binary | std::ios::ate);
        std::string bytes(size_t(in.tellg()), '\0');
        in.seekg(0).read(&bytes[0], std::streamsize(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(program)));
}
BENCHMARK(BM_ReadProgramOnce)->Unit(benchmark::kMillisecond);

void BM_TitleReplacement(benchmark::State& state)
{
    const std::string copy = Files().folder + "Title.scr";
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(Files().program, copy, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        if (WritePlaceholderText(copy.c_str(), "Title") != REPLACE_OK)
            state.SkipWithError("title not written");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(copy)));
}
BENCHMARK(BM_TitleReplacement)->Unit(benchmark::kMillisecond);

void BM_PackAndCopyProgram(benchmark::State& state)
{
    const std::string packed = Files().folder + "baseline.pack", copy = Files().folder + "baseline.scr";
    for (auto _ : state) {
        if (PackFile(Files().database.c_str(), packed.c_str(), 0x100000, nullptr, 0, 0) != PACK_OK)
            state.SkipWithError("pack failed");
        fs::copy_file(Files().program, copy, fs::copy_options::overwrite_existing);
    }
    fs::remove(packed);
    fs::remove(copy);
}
BENCHMARK(BM_PackAndCopyProgram)->Unit(benchmark::kMillisecond);

void FillJob(CSaverFileJob& job)
{
    job.m_strTemplate = Files().program.c_str();
    job.m_strDatabase = Files().database.c_str();
    job.m_strOutput = (Files().folder + "Out.scr").c_str();
    job.m_strTempDir = Files().folder.c_str();
}

// The memory one write takes above what the process held before it, in a
// child of its own so that nothing of the benchmark's own run counts: a
// forked child's peak starts at its size at the fork.
double PeakOfOneWrite()
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        CSaverFileJob job;
        FillJob(job);
        const long before = StatusKiB("VmRSS");
        const int result = WriteSaverFile(job);
        const long grown = result == SAVERFILE_OK ? StatusKiB("VmHWM") - before : -1;
        if (write(pipeEnds[1], &grown, sizeof grown) != ssize_t(sizeof grown))
            _exit(1);
        _exit(0);
    }
    close(pipeEnds[1]);
    long grown = -1;
    if (read(pipeEnds[0], &grown, sizeof grown) != ssize_t(sizeof grown))
        grown = -1;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return grown < 0 ? -1 : double(grown) * 1024.0;
}

void BM_WriteSaverFile(benchmark::State& state)
{
    CSaverFileJob job;
    FillJob(job);
    for (auto _ : state) {
        if (WriteSaverFile(job) != SAVERFILE_OK)
            state.SkipWithError("write failed");
    }
    state.counters["peak_over_largest_medium"] = PeakOfOneWrite() / double(kMediaSize);
    fs::remove(Files().folder + "Out.scr");
}
BENCHMARK(BM_WriteSaverFile)->Unit(benchmark::kMillisecond);

} // namespace
