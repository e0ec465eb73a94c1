// The record-file engine over tables of growing size. A full walk reads the
// table's list of IDs once and then each record, so its cost per record
// stays the same as the table grows; BM_WalkPerRecord shows the cost per
// record of a 100-record and a 10,000-record walk side by side.
#include "engine/database/CTableSet.h"
#include "engine/database/TempFiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

class BenchTable : public CTableSet {
public:
    int Open(const std::string& path)
    {
        static const UINT types[] = {fieldLong, fieldText, fieldBinary};
        void* const fields[] = {&m_lID, &m_strName, &m_Blob};
        return BindFields(path.c_str(), "[table]", 3, types, fields);
    }
    LONG m_lID = 0;
    CString m_strName;
    CByteArray m_Blob;
};

std::string U32(uint32_t v)
{
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// A file of one table with n records of IDs 0..n-1 in file order, each with
// a short name and a 16-byte blob, followed by a second table.
std::string MakeFile(const std::filesystem::path& dir, int n)
{
    std::string area = U32(0x12357788);
    for (int i = 0; i < n; ++i) {
        std::string name = "material " + std::to_string(i);
        std::string body = U32(uint32_t(i)) + U32(uint32_t(name.size() + 1)) + name + '\0' + U32(16) + std::string(16, 'b');
        area += U32(uint32_t(body.size() + 4)) + body;
    }
    std::string other = U32(0x12357788) + U32(20) + U32(0) + U32(2) + "x" + '\0' + U32(0) + U32(0);
    auto entry = [](const std::string& name, size_t bytes, uint32_t count) {
        std::string e = name;
        e.resize(48, '\0');
        return e + U32(uint32_t(bytes)) + U32(count);
    };
    std::string file = U32(0x11117777) + U32(2) + entry("[table]", area.size(), uint32_t(n)) +
                       entry("[other]", other.size(), 1) + area + other;
    std::string path = (dir / ("table" + std::to_string(n) + ".lll")).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
    return path;
}

struct BenchFolder {
    BenchFolder()
    {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("recordfile-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        g_TempDir = (dir.string() + "/").c_str();
    }
    ~BenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};

BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

void BM_FullWalk(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    BenchTable t;
    t.Open(MakeFile(Folder().dir, n));
    for (auto _ : state) {
        int rows = 0;
        for (t.MoveFirst(); !t.IsEOF(); t.MoveNext())
            ++rows;
        if (rows != n)
            state.SkipWithError("walk missed records");
        benchmark::DoNotOptimize(rows);
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FullWalk)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Seconds of one full walk over the table.
double WalkSeconds(BenchTable& t, int n, benchmark::State& state)
{
    auto start = std::chrono::steady_clock::now();
    int rows = 0;
    for (t.MoveFirst(); !t.IsEOF(); t.MoveNext())
        ++rows;
    auto end = std::chrono::steady_clock::now();
    if (rows != n)
        state.SkipWithError("walk missed records");
    return std::chrono::duration<double>(end - start).count();
}

// The cost per record of a walk over 100 records and over 10,000, measured
// in turn in every iteration, and their ratio (goal: at most 1.5).
void BM_WalkPerRecord(benchmark::State& state)
{
    BenchTable small, large;
    small.Open(MakeFile(Folder().dir, 100));
    large.Open(MakeFile(Folder().dir, 10000));
    double smallSeconds = 0, largeSeconds = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            smallSeconds += WalkSeconds(small, 100, state);
        largeSeconds += WalkSeconds(large, 10000, state);
    }
    const double walks = double(state.iterations());
    const double smallPerRecord = smallSeconds / (walks * 100 * 100);
    const double largePerRecord = largeSeconds / (walks * 10000);
    state.counters["ns_per_record_100"] = smallPerRecord * 1e9;
    state.counters["ns_per_record_10000"] = largePerRecord * 1e9;
    state.counters["ratio"] = largePerRecord / smallPerRecord;
}
BENCHMARK(BM_WalkPerRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rewrites the middle record with a name of another length, so that the
// rest of the file moves.
void BM_UpdateMiddle(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    BenchTable t;
    t.Open(MakeFile(Folder().dir, n));
    bool longer = false;
    for (auto _ : state) {
        t.SeekID(n / 2);
        t.Edit();
        longer = !longer;
        t.m_strName = longer ? "a longer name than before" : "short";
        t.Update();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_UpdateMiddle)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

} // namespace
