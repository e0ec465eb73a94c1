// Drawing that the editor does per row of its timeline on every frame step:
// a line of Japanese text and a 32 x 32 masked icon, each beside the plain
// blit of the same pixels (the goal: within three times the blit).
#include "platform/gdi/GdiText.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/window/CommCtrl.h"
#include "platform/window/WinUser.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// 40 characters of code page 932, as a timeline row's name.
const char kLine[] = "素材名前表示背景画像動画音声文字時計連続画像効果移動回転拡大縮小透明No.012";

struct Target {
    Target() : pixels(size_t(800) * 600, 0xFFFFFFu), sourcePixels(size_t(800) * 600, 0x102030u)
    {
        dc = vel::CreateSurfaceDC(pixels.data(), 800, 600, 800 * 4, 32, 0, 0, 0);
        source = vel::CreateSurfaceDC(sourcePixels.data(), 800, 600, 800 * 4, 32, 0, 0, 0);
    }
    ~Target()
    {
        DeleteDC(dc);
        DeleteDC(source);
    }
    std::vector<DWORD> pixels;
    std::vector<DWORD> sourcePixels; // a picture of its own, as a back buffer
    HDC dc = nullptr;
    HDC source = nullptr;
};

HFONT RowFont()
{
    LOGFONT lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    return CreateFontIndirect(&lf);
}

// The row's font selected into a context while the object lives.
class RowFontIn {
public:
    explicit RowFontIn(HDC dc) : m_dc(dc), m_font(RowFont()) { SelectObject(m_dc, m_font); }
    ~RowFontIn()
    {
        SelectObject(m_dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(m_font);
    }
    RowFontIn(const RowFontIn&) = delete;
    RowFontIn& operator=(const RowFontIn&) = delete;

private:
    HDC m_dc;
    HFONT m_font;
};

// The host's display, or the benchmark skipped.
bool HaveDisplay(benchmark::State& state)
{
    if (vel::EnsureApplication())
        return true;
    state.SkipWithError("no display");
    return false;
}

SIZE LineSize(HDC dc)
{
    SIZE size = {0, 0};
    GetTextExtentPoint32(dc, kLine, static_cast<int>(std::strlen(kLine)), &size);
    return size;
}

void BM_DrawTextRow(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    Target t;
    RowFontIn font(t.dc);
    SetBkMode(t.dc, TRANSPARENT);
    const SIZE size = LineSize(t.dc);
    RECT row = {40, 10, 40 + size.cx, 10 + 33};
    for (auto _ : state)
        DrawText(t.dc, kLine, -1, &row, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    state.counters["pixels"] = double(size.cx) * size.cy;
}

// The blit of the text's cell.
void BM_BlitTextCell(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    Target t;
    RowFontIn font(t.dc);
    const SIZE size = LineSize(t.dc);
    for (auto _ : state)
        BitBlt(t.dc, 40, 10, size.cx, size.cy, t.source, 40, 10, SRCCOPY);
    state.counters["pixels"] = double(size.cx) * size.cy;
}

void BM_ImageListDrawIcon(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    Target t;
    // A 32 x 32 picture with a transparent black border, as a thumbnail.
    std::vector<DWORD> picture(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            picture[size_t(y * 32 + x)] = (x < 4 || y < 4 || x >= 28 || y >= 28) ? 0 : DWORD(x * 8) << 16 | DWORD(y * 8);
    HBITMAP bitmap = CreateBitmap(32, 32, 1, 32, picture.data());
    HIMAGELIST list = ImageList_Create(32, 32, ILC_COLORDDB | ILC_MASK, 10, 10);
    ImageList_AddMasked(list, bitmap, RGB(0, 0, 0));
    for (auto _ : state)
        ImageList_Draw(list, 0, t.dc, 100, 100, ILD_TRANSPARENT);
    ImageList_Destroy(list);
    DeleteObject(bitmap);
}

void BM_BlitIconPixels(benchmark::State& state)
{
    Target t;
    for (auto _ : state)
        BitBlt(t.dc, 100, 100, 32, 32, t.source, 100, 100, SRCCOPY);
}

} // namespace

BENCHMARK(BM_DrawTextRow);
BENCHMARK(BM_BlitTextCell);
BENCHMARK(BM_ImageListDrawIcon);
BENCHMARK(BM_BlitIconPixels);
