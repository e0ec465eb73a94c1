// The cross-process objects on the path of every embedded frame: a frame
// written into a named mapping and read back through views made for each
// frame, a mutex taken and given back, and the atom look-up of the start.
#include "platform/kernel/Atom.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Mutex.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void UseOwnNameSpace()
{
    std::string ns = "bench" + std::to_string(::getpid());
    ::setenv("VEL_KERNEL_NAMESPACE", ns.c_str(), 1);
}

// One frame exchange's copies: the writer maps, copies and unmaps, then the
// reader does the same.
void BM_FrameThroughMapping(benchmark::State& state)
{
    UseOwnNameSpace();
    const size_t bytes = static_cast<size_t>(state.range(0) * state.range(1) * state.range(2) / 8);
    HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0,
                                  static_cast<DWORD>(bytes), "BenchMapFile");
    std::vector<char> frame(bytes, 0x5A), target(bytes);
    for (auto _ : state) {
        void* w = MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0);
        std::memcpy(w, frame.data(), bytes);
        UnmapViewOfFile(w);
        const void* r = MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0);
        std::memcpy(target.data(), r, bytes);
        UnmapViewOfFile(r);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes * 2));
    CloseHandle(m);
}
BENCHMARK(BM_FrameThroughMapping)->Args({640, 480, 16})->Args({800, 600, 32})->Args({1920, 1080, 32});

void BM_MutexTakeAndRelease(benchmark::State& state)
{
    UseOwnNameSpace();
    HANDLE h = CreateMutexA(nullptr, FALSE, "BenchMNAck");
    for (auto _ : state) {
        WaitForSingleObject(h, 3000);
        ReleaseMutex(h);
    }
    CloseHandle(h);
}
BENCHMARK(BM_MutexTakeAndRelease);

void BM_FindAtom(benchmark::State& state)
{
    UseOwnNameSpace();
    ATOM a = GlobalAddAtomA("BenchAtom");
    for (auto _ : state)
        benchmark::DoNotOptimize(GlobalFindAtomA("BenchAtom"));
    GlobalDeleteAtom(a);
}
BENCHMARK(BM_FindAtom);

} // namespace
