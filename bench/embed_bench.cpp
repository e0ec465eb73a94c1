// One frame exchanged with a child saver at 1920 x 1080 x 32: the host's
// draw of an other-saver background against a second process that follows
// the child's side of the turn-taking and writes a whole frame each time.
// This program is its own child: started with /in it acts the child. Beside
// it, the two block copies of a frame that any exchange makes, as its
// baseline (the goal: the exchange within three times their time).
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CDisplayDevice.h"
#include "engine/media/ChildSaverLink.h"
#include "platform/framework/CWnd.h"
#include "platform/kernel/Atom.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Mutex.h"
#include "platform/kernel/Process.h"
#include "platform/window/WinUser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The child's side: handshake, then one frame per turn, in the saver's order.
[[noreturn]] void ActAsChild(char** argv)
{
    HANDLE ack = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, argv[3]);
    HANDLE standby = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, argv[4]);
    if (ack == nullptr || standby == nullptr)
        ExitProcess(1);
    ATOM atom = GlobalAddAtomA(argv[5]);
    DWORD r = WaitForSingleObject(ack, 10000);
    GlobalDeleteAtom(atom);
    if (r != WAIT_OBJECT_0)
        ExitProcess(2);
    HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, TRUE, argv[6]);
    if (mapping == nullptr)
        ExitProcess(3);
    size_t bytes = size_t(std::atol(argv[7])) * size_t(std::atol(argv[8])) * size_t(std::atol(argv[9]) / 8);
    std::vector<unsigned char> frame(bytes, 0x5A);
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
    ReleaseMutex(ack);
    if (WaitForSingleObject(standby, 10000) != WAIT_OBJECT_0)
        ExitProcess(4);
    for (unsigned n = 1;; ++n) {
        int timeouts = 0;
        while ((r = WaitForSingleObject(ack, 100)) == WAIT_TIMEOUT)
            if (++timeouts == kEmbedChildSlices)
                ExitProcess(0);
        if (r != WAIT_OBJECT_0)
            ExitProcess(0);
        ReleaseMutex(standby);
        frame[0] = static_cast<unsigned char>(n);
        if (view != nullptr)
            std::memcpy(view, frame.data(), bytes);
        ReleaseMutex(ack);
        if (WaitForSingleObject(standby, 10000) != WAIT_OBJECT_0)
            ExitProcess(0);
    }
}

// Runs before the benchmark library's main when the program is the child.
const bool g_child = [] {
    if (vel::CommandLineArgCount() >= 10 && std::strcmp(vel::CommandLineArgs()[1], "/in") == 0)
        ActAsChild(vel::CommandLineArgs());
    return false;
}();

void BM_ChildFrameExchange(benchmark::State& state)
{
    std::string ns = "embedbench" + std::to_string(::getpid());
    ::setenv("VEL_KERNEL_NAMESPACE", ns.c_str(), 1);
    if (!vel::EnsureApplication()) {
        state.SkipWithError("no display");
        return;
    }
    g_pDisplayDevice = new CDisplayDevice;
    g_nProjectWidth = 1920;
    g_nProjectHeight = 1080;
    g_nProjectBits = 32;
    CWnd host;
    host.CreateEx(0, "EmbedBenchHost", "host", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr);

    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    CByteArray row;
    row.Add(0);
    for (const char* p = self; *p != '\0'; ++p)
        row.Add(BYTE(*p));
    for (int i = 0; i < 6; ++i)
        row.Add(0);
    // The child has no window to close: the stop ends it soon.
    EmbedTimeouts limits;
    limits.stopLimit = 200;
    SetEmbedTimeouts(limits);
    {
        CBKObjectData bk(CBKObjectData::kKindSaver, row);
        if (!StartChildSaverLink(bk, &host, "EmbedBench")) {
            state.SkipWithError("the child did not start");
        } else {
            LONG frame = 1;
            for (auto _ : state) {
                bk.Draw(frame++, nullptr, 0, 0, 1.0);
                if (!bk.m_bRunning) {
                    state.SkipWithError("the connection ended");
                    break;
                }
            }
            state.SetBytesProcessed(int64_t(state.iterations()) * 1920 * 1080 * 4);
        }
        StopChildSaverLink(bk, &host);
    }
    host.DestroyWindow();
    delete g_pDisplayDevice;
    g_pDisplayDevice = nullptr;
}
BENCHMARK(BM_ChildFrameExchange)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline of the exchange: the two block copies of a whole frame that
// it cannot do without (the child's into the mapping, the host's out of it),
// between buffers that are already in memory.
void BM_TwoFrameCopies(benchmark::State& state)
{
    const size_t bytes = size_t(1920) * 1080 * 4;
    std::vector<unsigned char> frame(bytes, 0x5A), shared(bytes, 0), surface(bytes, 0);
    unsigned n = 0;
    for (auto _ : state) {
        frame[0] = static_cast<unsigned char>(++n);
        std::memcpy(shared.data(), frame.data(), bytes);
        benchmark::ClobberMemory();
        std::memcpy(surface.data(), shared.data(), bytes);
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_TwoFrameCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
