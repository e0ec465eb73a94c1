// Blits of the GDI layer on screen-sized pixels: plain copies, format
// conversions, masks and the zoom of the workspace.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDC.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Owns the pixel bytes and the DC that draws into them. The destructor body deletes the DC first;
// the vector frees the bytes only after that.
struct Pixels {
    // Rows are packed without padding: 800 x 600 at 16 bits takes 960000 bytes with a pitch of
    // 1600. The width times the depth must therefore come to whole bytes.
    Pixels(int w, int h, int bits) : bytes(static_cast<size_t>(w * h * bits / 8), 0x5A)
    {
        dc = vel::CreateSurfaceDC(bytes.data(), w, h, w * bits / 8, static_cast<UINT>(bits), 0, 0, 0);
    }
    ~Pixels() { DeleteDC(dc); }
    std::vector<BYTE> bytes;
    HDC dc;
};

void Blit(benchmark::State& state, int srcBits, int dstBits, DWORD rop)
{
    Pixels src(800, 600, srcBits), dst(800, 600, dstBits);
    for (auto _ : state)
        BitBlt(dst.dc, 0, 0, 800, 600, src.dc, 0, 0, rop);
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}

void BM_CopySameFormat(benchmark::State& state) { Blit(state, 32, 32, SRCCOPY); }
void BM_Copy16To32(benchmark::State& state) { Blit(state, 16, 32, SRCCOPY); }
void BM_Copy32To16(benchmark::State& state) { Blit(state, 32, 16, SRCCOPY); }
// Both surfaces hold 0x5A throughout, and 0x5A AND 0x5A is 0x5A again, so each pass meets the same
// data.
void BM_MaskAnd(benchmark::State& state) { Blit(state, 32, 32, SRCAND); }

void BM_ZoomTwice(benchmark::State& state)
{
    Pixels src(400, 300, 32), dst(800, 600, 32);
    for (auto _ : state)
        StretchBlt(dst.dc, 0, 0, 800, 600, src.dc, 0, 0, 400, 300, SRCCOPY);
    // Counts the pixels written, 480000 a pass, not the 120000 read, to compare with the other
    // blits.
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}

void BM_FillRect(benchmark::State& state)
{
    Pixels dst(800, 600, 32);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    RECT rc = {0, 0, 800, 600};
    for (auto _ : state)
        FillRect(dst.dc, &rc, brush);
    DeleteObject(brush);
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}

} // namespace

BENCHMARK(BM_CopySameFormat);
BENCHMARK(BM_Copy16To32);
BENCHMARK(BM_Copy32To16);
BENCHMARK(BM_MaskAnd);
BENCHMARK(BM_ZoomTwice);
BENCHMARK(BM_FillRect);
