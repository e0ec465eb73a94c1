// Lines, shapes, raster operations, brushes, clipping, saved states and
// origins, checked pixel by pixel on small surfaces.
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiDraw.h"
#include "support/PixelSurface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Raw pixel values with red in the high byte, unlike COLORREF, which has red in the low byte. That
// is why RGB(255, 0, 0) in a call is checked against kRed, 0xFF0000.
const DWORD kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF;

// The run lengths of colour `ink` along row y from x0 to x1 (exclusive):
// "18+6-" means 18 pixels of ink then 6 of something else.
std::string Runs(const PixelSurface& s, LONG y, LONG x0, LONG x1, DWORD ink)
{
    // The inner loop tests again the pixel that set `on`, so each run is at least one pixel long
    // and the outer loop moves forward. An empty range gives an empty string.
    std::string out;
    LONG x = x0;
    while (x < x1) {
        bool on = s.at(x, y) == ink;
        LONG n = 0;
        while (x < x1 && (s.at(x, y) == ink) == on) {
            ++x;
            ++n;
        }
        out += std::to_string(n) + (on ? "+" : "-");
    }
    return out;
}

TEST(GdiDraw, LinesFollowThePenStyleAndStopBeforeTheirEnd)
{
    // Each row of runs adds up to 50: the 48 pixels of the line and the 2 beyond its end. A style
    // that ends in a gap merges with those 2, so the dashes read 18 + 6 + 18 and then 6 + 2 = 8.
    const struct {
        int style;
        const char* runs;
    } cases[] = {
        {PS_SOLID, "48+2-"},
        {PS_DASH, "18+6-18+8-"},
        {PS_DOT, "3+3-3+3-3+3-3+3-3+3-3+3-3+3-3+5-"},
        {PS_DASHDOT, "9+6-3+6-9+6-3+8-"},
        {PS_DASHDOTDOT, "9+3-3+3-3+3-9+3-3+3-3+5-"},
        {PS_NULL, "50-"},
    };
    for (const auto& c : cases) {
        PixelSurface s(50, 3);
        HPEN pen = CreatePen(c.style, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(s.dc, pen);
        // In transparent mode the gaps stay as they were. The next test covers the opaque mode.
        SetBkMode(s.dc, TRANSPARENT);
        MoveToEx(s.dc, 0, 1, nullptr);
        ASSERT_TRUE(LineTo(s.dc, 48, 1));
        EXPECT_EQ(Runs(s, 1, 0, 50, kBlack), c.runs) << "style " << c.style;
        POINT at = {};
        GetCurrentPositionEx(s.dc, &at);
        // The position moves to the end point although that pixel is not drawn, so a following
        // LineTo would start there and draw it.
        EXPECT_EQ(at.x, 48);
        // The old pen goes back first, because a pen still selected into a context must not be
        // deleted.
        SelectObject(s.dc, old);
        DeleteObject(pen);
    }
}

TEST(GdiDraw, StyledGapsTakeTheBackgroundInOpaqueMode)
{
    // With dots and gaps of 3, the 12 pixels hold ink at 0-2 and 6-8 and background at 3-5 and
    // 9-11. The two Runs calls look at the same row once for each colour, so together they show
    // that no third colour appears.
    PixelSurface s(30, 1);
    CDC dc;
    dc.Attach(s.dc);
    CPen pen(PS_DOT, 1, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    dc.SetBkColor(RGB(255, 0, 0));
    dc.SetBkMode(OPAQUE);
    dc.MoveTo(0, 0);
    dc.LineTo(12, 0);
    EXPECT_EQ(Runs(s, 0, 0, 12, kBlack), "3+3-3+3-");
    EXPECT_EQ(Runs(s, 0, 0, 12, kRed), "3-3+3-3+");
    // The end point is left out in opaque mode too: the background fill stops with the line.
    EXPECT_EQ(s.at(12, 0), kWhite);
    dc.SelectObject(old);
    // The surface owns this context and the wrapper only borrows it. Detach takes the handle out
    // before the wrapper's destructor runs, which would otherwise delete it.
    dc.Detach();
}

TEST(GdiDraw, WidePenCoversItsWidthAroundTheLine)
{
    // Five pixels centred on y = 10 are rows 8 to 12, so the exclusive bottom of the ink is 13 and
    // row 13 is still white.
    PixelSurface s(30, 20);
    HPEN pen = CreatePen(PS_SOLID, 5, RGB(0, 0, 255));
    SelectObject(s.dc, pen);
    MoveToEx(s.dc, 5, 10, nullptr);
    LineTo(s.dc, 25, 10);
    RECT ink = s.Ink();
    EXPECT_EQ(ink.top, 8);
    EXPECT_EQ(ink.bottom, 13);
    EXPECT_EQ(s.at(15, 8), kBlue);
    EXPECT_EQ(s.at(15, 12), kBlue);
    EXPECT_EQ(s.at(15, 13), kWhite);
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST(GdiDraw, XorDrawingTwiceLeavesThePictureAsItWas)
{
    // Each of these modes undoes itself for a fixed pen. For XOR, 0x37 ^ 0x55 = 0x62 and 0x62 ^
    // 0x55 = 0x37; R2_NOT inverts twice; R2_NOTXORPEN is the inverted XOR, whose two inversions
    // cancel as well.
    for (UINT bpp : {16u, 24u, 32u}) {
        for (int rop : {R2_XORPEN, R2_NOT, R2_NOTXORPEN}) {
            // Rows are padded to a multiple of 4 bytes. At a width of 40 the pitches are 80, 120
            // and 160, so no padding bytes are added here.
            const LONG w = 40, h = 30, pitch = ((w * LONG(bpp) / 8) + 3) / 4 * 4;
            std::vector<BYTE> pixels(size_t(pitch) * size_t(h));
            for (size_t i = 0; i < pixels.size(); ++i)  // every pixel differs from its neighbours
                pixels[i] = (bpp == 32 && i % 4 == 3) ? 0 : BYTE(i * 37 + (i >> 5) * 11);
            const std::vector<BYTE> before = pixels;
            // The context draws straight into `pixels`, which lets the test compare the vector
            // before and after without copying anything back. The vector therefore has to outlive
            // the context.
            HDC surface = vel::CreateSurfaceDC(pixels.data(), w, h, pitch, bpp, 0, 0, 0);
            ASSERT_NE(surface, nullptr);
            CDC dc;
            // There is no Detach in this test, so the wrapper keeps the context and ends it with
            // the loop pass. The pen is declared later and destroyed earlier, which is why it must
            // be selected out before the pass ends.
            dc.Attach(surface);
            CPen pen(PS_SOLID, 1, RGB(0x55, 0xAA, 0x0F));
            CPen* oldPen = dc.SelectObject(&pen);
            // With the null brush, Rectangle and Ellipse draw their outlines alone and leave their
            // interiors as they are.
            CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
            dc.SetROP2(rop);
            const POINT zig[] = {{2, 2}, {30, 5}, {10, 25}, {35, 28}, {2, 2}};
            RECT focus = {4, 4, 20, 14};
            // The shapes cross each other on purpose. XOR and inversion can be applied in any
            // order, so a pixel hit by several shapes in the first pass gets the same set of
            // changes in the second and returns to its start.
            auto draw = [&]() {
                dc.MoveTo(0, 0);
                dc.LineTo(39, 29);
                dc.MoveTo(39, 0);
                dc.LineTo(0, 29);
                dc.Polyline(zig, 5);
                dc.Rectangle(3, 3, 37, 27);
                dc.Ellipse(5, 6, 33, 24);
                dc.DrawFocusRect(&focus);
                dc.InvertRect(&focus);
            };
            // Of all the shapes, only the polyline touches (30, 5): the ellipse starts at row 6,
            // and the falling and rising lines pass this column far from row 5 or just below it. A
            // change here thus counts the polyline's hits alone.
            const COLORREF corner = dc.GetPixel(30, 5);
            draw();
            // Without this check, calls that draw nothing would pass the comparison after the
            // second pass.
            EXPECT_NE(pixels, before) << bpp << " bits, rop " << rop;
            // Each segment of the polyline ends before its end point: the
            // shared corner (30, 5) is drawn once, not undone by the next one.
            EXPECT_NE(dc.GetPixel(30, 5), corner) << bpp << " bits, rop " << rop;
            draw();
            EXPECT_EQ(pixels, before) << bpp << " bits, rop " << rop;
            dc.SelectObject(oldPen);
            dc.SelectObject(oldBrush);
        }
    }
}

TEST(GdiDraw, RectangleAndEllipseFillInsideTheirBorder)
{
    // A new context draws with a black pen one pixel wide, so only the brush has to be selected to
    // get a black border around a red inside.
    PixelSurface s(20, 20);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(s.dc, red);
    ASSERT_TRUE(Rectangle(s.dc, 2, 3, 10, 9));
    EXPECT_EQ(s.Ink().left, 2);
    EXPECT_EQ(s.Ink().top, 3);
    EXPECT_EQ(s.Ink().right, 10);  // right and bottom exclusive
    EXPECT_EQ(s.Ink().bottom, 9);
    EXPECT_EQ(s.at(2, 3), kBlack);
    EXPECT_EQ(s.at(9, 8), kBlack);
    EXPECT_EQ(s.at(3, 4), kRed);
    // The box covers 8 x 6 pixels, and the border takes one on each side, which leaves 6 x 4.
    EXPECT_EQ(s.Count(kRed), 6 * 4);

    // The null pen: the brush alone, one pixel short on the right and bottom.
    PixelSurface n(20, 20);
    SelectObject(n.dc, red);
    SelectObject(n.dc, GetStockObject(NULL_PEN));
    Rectangle(n.dc, 2, 3, 10, 9);
    // Without a border the brush covers x 2 to 8 and y 3 to 7, which is 7 x 5 pixels.
    EXPECT_EQ(n.Count(kRed), 7 * 5);
    EXPECT_EQ(n.Count(kBlack), 0);

    // An odd size gives the ellipse a middle pixel at 10 and makes 20 - x the exact mirror of x,
    // so symmetry can be checked pixel against pixel.
    PixelSurface e(21, 21);
    SelectObject(e.dc, red);
    Ellipse(e.dc, 0, 0, 21, 21);
    EXPECT_EQ(e.at(10, 10), kRed);
    EXPECT_EQ(e.at(10, 0), kBlack);
    EXPECT_EQ(e.at(0, 10), kBlack);
    EXPECT_EQ(e.at(20, 10), kBlack);
    EXPECT_EQ(e.at(10, 20), kBlack);
    EXPECT_EQ(e.at(0, 0), kWhite);
    EXPECT_EQ(e.at(20, 20), kWhite);
    // Symmetric about both axes.
    for (LONG y = 0; y < 21; ++y)
        for (LONG x = 0; x < 21; ++x) {
            ASSERT_EQ(e.at(x, y), e.at(20 - x, y)) << x << "," << y;
            ASSERT_EQ(e.at(x, y), e.at(x, 20 - y)) << x << "," << y;
        }
    // One brush is selected into three contexts, and each has to let go of it before it is
    // deleted.
    SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(n.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(e.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiDraw, ShapesOfAnEmptyOrReversedBoxAndOfNoContext)
{
    using Shape = BOOL (*)(HDC, int, int, int, int);
    // Both functions have the same signature, so one table runs the same edge cases through each.
    const struct { const char* what; Shape draw; } shapes[] = {{"rectangle", Rectangle}, {"ellipse", Ellipse}};
    for (const auto& sh : shapes) {
        EXPECT_FALSE(sh.draw(nullptr, 0, 0, 5, 5)) << sh.what;
        PixelSurface s(12, 12);
        // A box without width or height counts as success, not as an error. Only the missing
        // context above makes the call fail.
        EXPECT_TRUE(sh.draw(s.dc, 4, 4, 4, 9)) << sh.what;
        EXPECT_TRUE(sh.draw(s.dc, 4, 4, 9, 4)) << sh.what;
        EXPECT_EQ(s.Count(kWhite), 12 * 12) << sh.what << ": an empty box draws nothing";
        PixelSurface forward(12, 12), reversed(12, 12);
        sh.draw(forward.dc, 2, 3, 10, 9);
        sh.draw(reversed.dc, 10, 9, 2, 3);
        EXPECT_EQ(forward.px, reversed.px) << sh.what;
        // Two blank surfaces would also compare equal, so this makes sure that the shape was
        // really drawn.
        EXPECT_GT(forward.Count(kBlack), 0) << sh.what;
    }
}

TEST(GdiDraw, PatternBrushRepeatsItsBitmapFromTheBrushOrigin)
{
    // 3 x 2: red, blue, black / white, red, blue.
    const DWORD bits[6] = {0xFF0000, 0x0000FF, 0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF};
    HBITMAP bitmap = CreateBitmap(3, 2, 1, 32, bits);
    ASSERT_NE(bitmap, nullptr);
    HBRUSH brush = CreatePatternBrush(bitmap);
    ASSERT_NE(brush, nullptr);
    ASSERT_TRUE(DeleteObject(bitmap));  // the brush keeps a copy
    // Gives the pattern pixel for a surface position with the origin at (0, 0). For (4, 1) the
    // index is 1 * 3 + 1 = 4, which is red.
    auto expected = [&](LONG x, LONG y) { return bits[(y % 2) * 3 + (x % 3)] & 0xFFFFFF; };

    PixelSurface s(9, 4);
    RECT all = {0, 0, 9, 4};
    FillRect(s.dc, &all, brush);
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 9; ++x)
            ASSERT_EQ(s.at(x, y), expected(x, y)) << x << "," << y;
    // The pattern stays fixed to the pixels, not to the filled rectangle...
    PixelSurface t(9, 4);
    RECT part = {1, 1, 9, 4};
    FillRect(t.dc, &part, brush);
    EXPECT_EQ(t.at(1, 1), expected(1, 1));
    // ... unless the brush origin moves.
    SetBrushOrgEx(t.dc, 1, 0, nullptr);
    FillRect(t.dc, &part, brush);
    // With the origin at x = 1, surface column 1 takes pattern column 0. In row 1 that is index 3,
    // white, where the same pixel was red before.
    EXPECT_EQ(t.at(1, 1), expected(0, 1));
    // Rectangle and PatBlt use it too.
    SelectObject(t.dc, brush);
    SelectObject(t.dc, GetStockObject(NULL_PEN));
    SetBrushOrgEx(t.dc, 0, 0, nullptr);
    // The null pen leaves the last column and row out, so a box of 10 x 5 is needed to cover the 9
    // x 4 surface.
    Rectangle(t.dc, 0, 0, 10, 5);
    for (LONG x = 0; x < 9; ++x)
        ASSERT_EQ(t.at(x, 2), expected(x, 2)) << x;
    // A frame of bands painted with the selected brush, as selection marks are.
    PixelSurface f(9, 4);
    SelectObject(f.dc, brush);
    // The top band covers rows 0 and 1, the left band columns 0 and 1 of the rows below. (4, 3)
    // lies in neither and has to stay white, while both bands continue one common pattern.
    PatBlt(f.dc, 0, 0, 9, 2, PATCOPY);
    PatBlt(f.dc, 0, 2, 2, 2, PATCOPY);
    EXPECT_EQ(f.at(4, 1), expected(4, 1));
    EXPECT_EQ(f.at(1, 3), expected(1, 3));
    EXPECT_EQ(f.at(4, 3), kWhite);
    SelectObject(f.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(t.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

TEST(GdiDraw, MonochromePatternTakesTheTextAndBackgroundColours)
{
    // 8 x 1 bits 10100000 (rows padded to 16 bits).
    const BYTE bits[2] = {0xA0, 0x00};
    HBITMAP mono = CreateBitmap(8, 1, 1, 1, bits);
    // The brush is made before either colour is set, so its bits can only get their colours from
    // the context at the time of the fill.
    HBRUSH brush = CreatePatternBrush(mono);
    DeleteObject(mono);
    PixelSurface s(8, 1);
    SetTextColor(s.dc, RGB(255, 0, 0));
    SetBkColor(s.dc, RGB(0, 0, 255));
    RECT all = {0, 0, 8, 1};
    FillRect(s.dc, &all, brush);
    EXPECT_EQ(s.at(0, 0), kBlue);  // 1 bits: background colour
    EXPECT_EQ(s.at(1, 0), kRed);   // 0 bits: text colour
    EXPECT_EQ(s.at(2, 0), kBlue);
    EXPECT_EQ(s.at(3, 0), kRed);
    DeleteObject(brush);
}

TEST(GdiDraw, HatchBrushKeepsOrPaintsItsBackgroundByTheMode)
{
    HBRUSH cross = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
    ASSERT_NE(cross, nullptr);
    for (int mode : {OPAQUE, TRANSPARENT}) {
        // A black start differs from both the red lines and the blue background colour, so a
        // background that was kept can be told from one that was painted.
        PixelSurface s(16, 16, kBlack);
        SetBkMode(s.dc, mode);
        SetBkColor(s.dc, RGB(0, 0, 255));
        RECT all = {0, 0, 16, 16};
        FillRect(s.dc, &all, cross);
        EXPECT_EQ(s.at(7, 3), kRed);
        EXPECT_EQ(s.at(3, 7), kRed);
        EXPECT_EQ(s.at(3, 3), mode == OPAQUE ? kBlue : kBlack);
        // The lines repeat every 8 pixels: two rows and two columns of 16 make 64 pixels, less the
        // 4 crossings counted twice, which gives 60.
        EXPECT_EQ(s.Count(kRed), 4 * 15);
    }
    // An unknown hatch style gives a null handle and no brush.
    EXPECT_EQ(CreateHatchBrush(99, 0), nullptr);
    DeleteObject(cross);
}

// Every kind of drawing call, drawn over the whole surface.
void DrawEverything(HDC dc)
{
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The callers use surfaces of 40 x 40, so this and the other large shapes run past all four
    // edges and have to be cut by the clip and by the surface itself.
    RECT all = {-5, -5, 45, 45};
    FillRect(dc, &all, red);
    SelectObject(dc, red);
    Rectangle(dc, -2, -2, 42, 42);
    Ellipse(dc, -10, -10, 50, 50);
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, wide);
    MoveToEx(dc, -5, 20, nullptr);
    LineTo(dc, 45, 20);
    MoveToEx(dc, 20, -5, nullptr);
    LineTo(dc, 20, 45);
    SelectObject(dc, oldPen);
    DeleteObject(wide);
    PatBlt(dc, -5, -5, 50, 50, DSTINVERT);
    RECT focus = {-1, -1, 41, 41};
    DrawFocusRect(dc, &focus);
    for (int x = -5; x < 45; ++x)
        SetPixel(dc, x, 19, RGB(0, 255, 0));
    HDC src = CreateCompatibleDC(dc);
    // The bitmap is made to match `dc`, not `src`: a new memory context holds a monochrome bitmap,
    // and a bitmap made to match that would be monochrome too.
    HBITMAP bm = CreateCompatibleBitmap(dc, 60, 60);
    HGDIOBJ oldBm = SelectObject(src, bm);
    PatBlt(src, 0, 0, 60, 60, BLACKNESS);
    // This strip lies in rows 30 to 32 and the next one in columns 30 to 32. For a clip that ends
    // at x = 30 and y = 25 both are wholly outside, so they test that the copying calls respect
    // the clip too.
    StretchBlt(dc, -5, 30, 50, 3, src, 0, 0, 60, 60, SRCCOPY);
    BitBlt(dc, 30, -5, 3, 50, src, 0, 0, SRCCOPY);
    // The bitmap is taken out of the memory context before it is deleted, and the context goes
    // last.
    SelectObject(src, oldBm);
    DeleteObject(bm);
    DeleteDC(src);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiDraw, NothingIsDrawnOutsideTheClipAtAnyEdge)
{
    // The four distances to the surface's edges are not all alike, so a mix-up of sides or axes
    // would show in the checks below.
    const RECT clip = {10, 12, 30, 25};
    PixelSurface s(40, 40);
    EXPECT_EQ(IntersectClipRect(s.dc, clip.left, clip.top, clip.right, clip.bottom), SIMPLEREGION);
    DrawEverything(s.dc);
    EXPECT_EQ(GetPixel(s.dc, 5, 5), CLR_INVALID);  // outside the clip
    SelectClipRgn(s.dc, nullptr);
    for (LONG y = 0; y < 40; ++y)
        for (LONG x = 0; x < 40; ++x) {
            bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            if (!inside) {
                ASSERT_EQ(s.at(x, y), kWhite) << x << "," << y;
            }
        }
    // Drawing reached every edge of the clip from the inside.
    EXPECT_EQ(s.Ink().left, clip.left);
    EXPECT_EQ(s.Ink().top, clip.top);
    EXPECT_EQ(s.Ink().right, clip.right);
    EXPECT_EQ(s.Ink().bottom, clip.bottom);

    // An excluded hole stays untouched; the clip is then two or more rectangles.
    PixelSurface h(40, 40);
    EXPECT_EQ(ExcludeClipRect(h.dc, 15, 15, 25, 25), COMPLEXREGION);
    DrawEverything(h.dc);
    for (LONG y = 15; y < 25; ++y)
        for (LONG x = 15; x < 25; ++x)
            ASSERT_EQ(h.at(x, y), kWhite) << x << "," << y;
    // (14, 14) and (25, 25) touch the hole diagonally from outside. The hole's right and bottom
    // are exclusive, so (25, 25) is no longer part of it.
    EXPECT_NE(h.at(14, 14), kWhite);
    EXPECT_NE(h.at(25, 25), kWhite);
}

TEST(GdiDraw, ClipRegionsAndTheirKinds)
{
    PixelSurface s(40, 40);
    CDC dc;
    dc.Attach(s.dc);
    RECT box = {};
    // A context without a clip of its own reports the whole surface as one rectangle.
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box.right, 40);
    CRgn a, b;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(b.CreateRectRgn(20, 20, 30, 30));
    // The region is both a source and the target of the call, so the result must not depend on the
    // target being separate.
    EXPECT_EQ(a.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(dc.SelectClipRgn(&a), COMPLEXREGION);
    // The context has its own copy: changing the region afterwards does nothing.
    a.SetRectRgn(0, 0, 40, 40);
    EXPECT_EQ(dc.GetClipBox(&box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 30);
    EXPECT_TRUE(dc.PtVisible(25, 25));
    // (15, 15) lies inside the bounding box, 0 to 30, but in neither square. This shows that the
    // test goes by the region and not by its box.
    EXPECT_FALSE(dc.PtVisible(15, 15));
    // Narrowed to one rectangle, it is simple again; a clip outside the
    // pixels is empty.
    EXPECT_EQ(dc.IntersectClipRect(0, 0, 12, 12), SIMPLEREGION);
    EXPECT_EQ(dc.IntersectClipRect(50, 50, 60, 60), NULLREGION);
    // A null region removes the clip, even an empty one, and the whole surface can be drawn on
    // again.
    EXPECT_EQ(dc.SelectClipRgn(nullptr), SIMPLEREGION);
    EXPECT_EQ(dc.ExcludeClipRect(0, 0, 40, 10), SIMPLEREGION);  // what is left is a rectangle
    dc.Detach();
}

TEST(GdiDraw, RegionArithmetic)
{
    // CombineRgn writes into an existing region, so `out` is created empty first and then reused
    // for each mode.
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), out = CreateRectRgn(0, 0, 0, 0);
    // Where it can, the outside point lies within the result's box, so that the shape itself is
    // tested. For RGN_OR, (12, 2) is inside 0 to 15 but in neither square; for RGN_XOR, (7, 7) is
    // in the overlap that cancels out.
    const struct {
        int mode;
        int kind;
        RECT box;
        POINT in, out;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {7, 7}, {2, 2}},
        {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {12, 2}},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {2, 2}, {7, 7}},
        {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {7, 7}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {9, 9}, {10, 10}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.kind) << c.mode;
        RECT box = {};
        GetRgnBox(out, &box);
        EXPECT_EQ(box.left, c.box.left) << c.mode;
        EXPECT_EQ(box.top, c.box.top) << c.mode;
        EXPECT_EQ(box.right, c.box.right) << c.mode;
        EXPECT_EQ(box.bottom, c.box.bottom) << c.mode;
        EXPECT_TRUE(PtInRegion(out, c.in.x, c.in.y)) << c.mode;
        EXPECT_FALSE(PtInRegion(out, c.out.x, c.out.y)) << c.mode;
    }
    // Two halves make the whole again.
    HRGN left = CreateRectRgn(0, 0, 5, 10), right = CreateRectRgn(5, 0, 10, 10);
    // The halves share the edge x = 5, so the result must be joined into a single rectangle, not
    // kept as two that touch.
    EXPECT_EQ(CombineRgn(out, left, right, RGN_OR), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(out, a));
    EXPECT_EQ(OffsetRgn(out, 3, 4), SIMPLEREGION);
    // Moved by (3, 4), the square spans x 3 to 12 and y 4 to 13, so (12, 13) is its last pixel.
    EXPECT_TRUE(PtInRegion(out, 12, 13));
    // A mode that combines two regions fails when the second one is missing.
    EXPECT_EQ(CombineRgn(out, a, nullptr, RGN_AND), RGN_ERROR);
    for (HRGN r : {a, b, out, left, right})
        DeleteObject(r);
}

TEST(GdiDraw, SavedStatesComeBackWithTheirObjectsAndClip)
{
    PixelSurface s(20, 20);
    CDC dc;
    dc.Attach(s.dc);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0)), blue(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* original = dc.SelectObject(&red);
    dc.SetROP2(R2_XORPEN);
    // SaveDC returns the depth of the stack of saved states, counted from 1. RestoreDC takes that
    // number to come back to this very state.
    const int first = dc.SaveDC();
    EXPECT_EQ(first, 1);
    // Pen, raster operation, origin and clip all change after the save, so that the checks after
    // RestoreDC can tell a restored value from one that never moved.
    dc.SelectObject(&blue);
    dc.SetROP2(R2_COPYPEN);
    dc.SetViewportOrg(5, 5);
    dc.IntersectClipRect(0, 0, 2, 2);
    EXPECT_EQ(dc.SaveDC(), 2);
    dc.SetBkColor(RGB(1, 2, 3));
    // The pen held by a saved state cannot be deleted from under it.
    EXPECT_FALSE(DeleteObject(red));
    EXPECT_TRUE(dc.RestoreDC(first));  // drops the later state too
    EXPECT_FALSE(dc.RestoreDC(2));
    EXPECT_EQ(dc.GetROP2(), R2_XORPEN);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), static_cast<HGDIOBJ>(red));
    EXPECT_EQ(dc.GetViewportOrg().x, 0);
    RECT box = {};
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box.right, 20);
    // A negative number counts back from the newest state. The stack is empty by now, so -1 fails,
    // and 0 does not name a state.
    EXPECT_FALSE(dc.RestoreDC(-1));
    EXPECT_FALSE(dc.RestoreDC(0));
    // The restore put the red pen back into the context, so it has to come out before the CPen
    // objects end with the scope.
    dc.SelectObject(original);
    dc.Detach();
}

TEST(GdiDraw, ScrollOriginsMoveLogicalCoordinates)
{
    PixelSurface s(20, 20);
    CDC dc;
    dc.Attach(s.dc);
    // A scrolled view: logical (100, 50) shows at the client's top-left.
    dc.SetMapMode(MM_TEXT);
    // A device position is the logical one minus the window origin plus the viewport origin, so x
    // = 100 becomes 100 - 0 - 100 = 0.
    dc.SetViewportOrg(-100, -50);
    dc.FillSolidRect(100, 50, 2, 3, RGB(255, 0, 0));
    EXPECT_EQ(s.at(0, 0), kRed);
    EXPECT_EQ(s.at(1, 2), kRed);
    EXPECT_EQ(s.Count(kRed), 6);
    dc.SetPixel(105, 55, RGB(0, 0, 255));
    EXPECT_EQ(s.at(5, 5), kBlue);
    EXPECT_EQ(dc.GetPixel(105, 55), RGB(0, 0, 255));
    dc.MoveTo(100, 60);
    dc.LineTo(110, 60);
    // Logical x 100 to 109 shows at 0 to 9, and the end point at 110 is left out, so 9 is the
    // line's last pixel.
    EXPECT_EQ(s.at(9, 10), kBlack);
    // The window origin works the other way; both add up.
    dc.SetWindowOrg(-10, 0);
    POINT p = {90, 50};
    dc.LPtoDP(&p);
    // x is 90 + 10 - 100 = 0: the negative window origin adds 10 and the viewport origin takes 100
    // away.
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    dc.DPtoLP(&p);
    EXPECT_EQ(p.x, 90);
    // Clip rectangles are logical, the clip box comes back logical.
    EXPECT_EQ(dc.IntersectClipRect(90, 50, 95, 55), SIMPLEREGION);
    RECT box = {};
    dc.GetClipBox(&box);
    EXPECT_EQ(box.left, 90);
    EXPECT_EQ(box.right, 95);
    dc.FillSolidRect(80, 40, 40, 40, RGB(0, 255, 0));
    // The fill is far larger than the clip, so what shows is the clip itself, 5 x 5 pixels.
    EXPECT_EQ(s.Count(0x00FF00), 25);
    EXPECT_EQ(dc.SetMapMode(8), 0);  // only MM_TEXT
    dc.Detach();
}

TEST(GdiDraw, FarCoordinatesCostOnlyThePixelsThatShow)
{
    // Shapes far larger than the pixels are drawn by what shows of them.
    const int far = 1 << 27;
    PixelSurface s(20, 20);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(s.dc, red);
    EXPECT_TRUE(Rectangle(s.dc, -far, -far, far, far));
    // The black border lies far outside the surface, so all 20 x 20 pixels belong to the red
    // inside.
    EXPECT_EQ(s.Count(kRed), 400);
    EXPECT_TRUE(Ellipse(s.dc, -far, -far, far, far));
    SelectObject(s.dc, GetStockObject(NULL_PEN));
    EXPECT_TRUE(Rectangle(s.dc, -far, -far, far, far));
    RECT huge = {-far, -far, far, far};
    EXPECT_TRUE(DrawFocusRect(s.dc, &huge));
    EXPECT_TRUE(InvertRect(s.dc, &huge));
    // The inverse of red is 0x00FFFF. The focus rectangle just before changes nothing, since its
    // border is out of sight.
    EXPECT_EQ(s.Count(0x00FFFF), 400);
    // With no text, ETO_OPAQUE just fills the rectangle with the background colour, which is white
    // by default.
    EXPECT_TRUE(ExtTextOut(s.dc, 0, 0, ETO_OPAQUE, &huge, nullptr, 0, nullptr));
    EXPECT_EQ(s.Count(kWhite), 400);
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    MoveToEx(s.dc, -far, 5, nullptr);
    EXPECT_TRUE(LineTo(s.dc, -far + 10, 5));  // nowhere near
    EXPECT_EQ(s.Count(kBlack), 0);
    SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiDraw, TemporaryWrappersHaveTheClassAskedFor)
{
    // A handle first met as a plain object, then asked for as a brush.
    PixelSurface s(2, 2);
    CDC dc;
    dc.Attach(s.dc);
    dc.SelectStockObject(NULL_BRUSH);
    CGdiObject* plain = dc.SelectStockObject(WHITE_BRUSH);  // the null brush, as a plain object
    ASSERT_NE(plain, nullptr);
    CBrush* brush = CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    ASSERT_NE(brush, nullptr);
    // The cast to the base class makes dynamic_cast look at the object's real type. A plain
    // wrapper merely cast to CBrush would fail here.
    EXPECT_NE(dynamic_cast<CBrush*>(static_cast<CGdiObject*>(brush)), nullptr);
    EXPECT_EQ(brush->m_hObject, GetStockObject(NULL_BRUSH));
    EXPECT_EQ(plain->m_hObject, GetStockObject(NULL_BRUSH));  // the earlier wrapper still holds it
    // Temporary wrappers do not outlive this call, so neither `plain` nor `brush` may be used
    // after it.
    vel::DeleteTempGdiObjects();
    dc.Detach();
}

} // namespace
