// The chunked packer and unpacker beside plain zlib on the same 64 MiB of
// mixed data: picture rows, silence and noise. The packer works on files (in
// the system's temporary folder), zlib on memory; compare bytes_per_second. Each packer benchmark
// reports "ratio", the packed size over the raw size; the zlib ones report
// their own.
#include "engine/database/PackFile.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

const size_t kSize = 64u << 20;

// A third each: 24-bit picture rows (smooth gradients with a little grain),
// silent sound (zeros with rare clicks), and noise (already compressed media).
std::vector<uint8_t> MixedData()
{
    std::vector<uint8_t> v(kSize);
    std::mt19937 rng(7);
    const size_t third = kSize / 3;
    const size_t width = 1024 * 3;
    for (size_t i = 0; i < third; ++i) {
        size_t x = (i % width) / 3, y = i / width, c = i % 3;
        v[i] = static_cast<uint8_t>((x * (c + 1) + y * 2) / 5 + (rng() & 3));
    }
    for (size_t i = third; i < 2 * third; ++i) v[i] = (i % 4093 == 0) ? static_cast<uint8_t>(rng()) : 0;
    for (size_t i = 2 * third; i < kSize; ++i) v[i] = static_cast<uint8_t>(rng());
    return v;
}

const std::vector<uint8_t>& Data()
{
    static const std::vector<uint8_t> data = MixedData();
    return data;
}

struct Files {
    Files()
    {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("vel-pack-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        raw = (dir / "raw.bin").string();
        packed = (dir / "packed.bin").string();
        out = (dir / "out.bin").string();
        std::ofstream f(raw, std::ios::binary);
        f.write(reinterpret_cast<const char*>(Data().data()), static_cast<std::streamsize>(Data().size()));
    }
    ~Files()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    std::string raw, packed, out;
};

Files& TheFiles()
{
    static Files files;
    return files;
}

// The output of the last round is removed outside the timing: freeing its
// pages is not part of the work measured.
void RemoveUntimed(benchmark::State& state, const std::string& path)
{
    state.PauseTiming();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    state.ResumeTiming();
}

void BM_PackFile(benchmark::State& state)
{
    Files& f = TheFiles();
    for (auto _ : state) {
        RemoveUntimed(state, f.packed);
        if (PackFile(f.raw.c_str(), f.packed.c_str(), PACK_DEFAULT_CHUNK, nullptr, 0, 100) != PACK_OK)
            state.SkipWithError("PackFile failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
    state.counters["ratio"] = static_cast<double>(std::filesystem::file_size(f.packed)) / kSize;
}

void BM_Compress2(benchmark::State& state)
{
    const std::vector<uint8_t>& data = Data();
    std::vector<uint8_t> out(compressBound(kSize));
    uLongf len = 0;
    for (auto _ : state) {
        len = out.size();
        if (compress2(out.data(), &len, data.data(), kSize, 4) != Z_OK) state.SkipWithError("compress2 failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
    state.counters["ratio"] = static_cast<double>(len) / kSize;
}

void BM_UnpackFile(benchmark::State& state)
{
    Files& f = TheFiles();
    if (PackFile(f.raw.c_str(), f.packed.c_str(), PACK_DEFAULT_CHUNK, nullptr, 0, 100) != PACK_OK) {
        state.SkipWithError("PackFile failed");
        return;
    }
    for (auto _ : state) {
        RemoveUntimed(state, f.out);
        if (UnpackFile(f.packed.c_str(), f.out.c_str(), nullptr, 0, 100) != PACK_OK)
            state.SkipWithError("UnpackFile failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
    state.counters["ratio"] = static_cast<double>(std::filesystem::file_size(f.packed)) / kSize;
}

void BM_Uncompress(benchmark::State& state)
{
    const std::vector<uint8_t>& data = Data();
    std::vector<uint8_t> packed(compressBound(kSize));
    uLongf len = packed.size();
    compress2(packed.data(), &len, data.data(), kSize, 4);
    std::vector<uint8_t> out(kSize);
    for (auto _ : state) {
        uLongf n = kSize;
        if (uncompress(out.data(), &n, packed.data(), len) != Z_OK || n != kSize)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
    state.counters["ratio"] = static_cast<double>(len) / kSize;
}

} // namespace

BENCHMARK(BM_PackFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Compress2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Uncompress)->Unit(benchmark::kMillisecond)->UseRealTime();
