/*
 * Draws small pictures from one surface onto another with ClipBlt and CDrawSurface::Render, then
 * reads the target back and compares it pixel by pixel. Clipping, colour key and blending run at
 * 16, 24 and 32 bits; the remaining tests use 32-bit surfaces, where exact values can be stated.
 * Render keeps its intermediate pictures in global work surfaces that outlive a call, so some
 * tests draw twice to see what the second call finds there. DDTestFail makes a chosen drawing call
 * fail, and it is armed just before the call under test.
 */
#include "support/DisplayFixture.h"
#include "platform/display/Blitter.h"
#include "support/SurfacePng.h"

#include <string>
#include <vector>

namespace {

using Grid = std::vector<std::string>;

// Pixels are the letters' codes, raw in the surface's format; '.' is the
// untouched target.
void Paint(CDrawSurface& s, const Grid& g)
{
    BYTE* bits = static_cast<BYTE*>(s.Lock());
    // A failed assertion leaves Paint but not the test that called it.
    ASSERT_NE(bits, nullptr);
    const int bytes = int(s.GetBitCount() / 8);
    for (size_t y = 0; y < g.size(); ++y)
        for (size_t x = 0; x < g[y].size(); ++x) {
            DWORD v = BYTE(g[y][x]);
            // The row distance comes from the lock description, as rows may be padded, so Lock has
            // to come first. The low bytes of v lie first in memory, so copying 2, 3 or 4 bytes
            // stores the letter at each depth.
            std::memcpy(bits + LONG(y) * s.m_pLockDesc->lPitch + LONG(x) * bytes, &v, size_t(bytes));
        }
    s.Unlock(bits);
}

Grid Read(CDrawSurface& s)
{
    Grid g;
    const BYTE* bits = static_cast<const BYTE*>(s.Lock());
    const int bytes = int(s.GetBitCount() / 8);
    for (DWORD y = 0; y < s.GetHeight(); ++y) {
        std::string row;
        for (DWORD x = 0; x < s.GetWidth(); ++x) {
            // Must start at zero: at 16 and 24 bits the copy fills just the low bytes.
            DWORD v = 0;
            std::memcpy(&v, bits + LONG(y) * s.m_pLockDesc->lPitch + LONG(x) * bytes, size_t(bytes));
            // The whole pixel value is tested, not its low byte, so a letter with stray bits in
            // the higher bytes shows as '?' and fails the comparison.
            row += (v >= 0x20 && v < 0x7F) ? char(v) : '?';
        }
        g.push_back(row);
    }
    s.Unlock(nullptr);
    return g;
}

Grid Blank(int w, int h, char c = '.') { return Grid(size_t(h), std::string(size_t(w), c)); }

class RenderDepthTest : public DisplayFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // The depth is set before the device is made again, so that surfaces created with depth 0
        // take it over. ClipBltTable asserts that they do.
        DDTestSetDesktopDepth(DWORD(GetParam()));
        RecreateDevice();
    }
};

struct ClipCase {
    const char* name;
    // Both rectangles are x, y, width, height. A negative size mirrors, and x or y is then the far
    // edge: {5, 0, -4, 2} covers columns 1 to 4.
    DRAWRECT dest;
    // May reach outside the source. The target pixels that would show the missing part stay
    // untouched: from x = -1 with width 4, the first of the four target columns keeps its dot.
    DRAWRECT src;
    // Scaling takes the source pixel under the centre of each target pixel. In "scaled down", 4 x
    // 2 becomes 2 x 1, so the target's centres fall on columns 1 and 3 of row 1, which gives "fh".
    Grid expected; // the 6 x 3 target afterwards
};

// Source 4 x 2: "abcd" over "efgh".
const ClipCase kClipCases[] = {
    {"inside", {1, 0, 4, 2}, {0, 0, 4, 2}, {".abcd.", ".efgh.", "......"}},
    {"off left", {-2, 0, 4, 2}, {0, 0, 4, 2}, {"cd....", "gh....", "......"}},
    {"off right", {4, 0, 4, 2}, {0, 0, 4, 2}, {"....ab", "....ef", "......"}},
    {"off top", {0, -1, 4, 2}, {0, 0, 4, 2}, {"efgh..", "......", "......"}},
    {"off bottom", {0, 2, 4, 2}, {0, 0, 4, 2}, {"......", "......", "abcd.."}},
    {"scaled up", {0, 0, 4, 2}, {1, 0, 2, 1}, {"bbcc..", "bbcc..", "......"}},
    {"scaled down", {0, 0, 2, 1}, {0, 0, 4, 2}, {"fh....", "......", "......"}},
    {"scaled and off left", {-2, 0, 8, 2}, {0, 0, 4, 1}, {"bbccdd", "bbccdd", "......"}},
    {"mirrored x", {5, 0, -4, 2}, {0, 0, 4, 2}, {".dcba.", ".hgfe.", "......"}},
    {"mirrored x off left", {2, 0, -4, 2}, {0, 0, 4, 2}, {"ba....", "fe....", "......"}},
    {"mirrored x off right", {7, 0, -4, 2}, {0, 0, 4, 2}, {"...dcb", "...hgf", "......"}},
    {"mirrored y", {0, 2, 4, -2}, {0, 0, 4, 2}, {"efgh..", "abcd..", "......"}},
    {"mirrored y off top", {0, 1, 4, -2}, {0, 0, 4, 2}, {"abcd..", "......", "......"}},
    {"mirrored y off bottom", {0, 4, 4, -2}, {0, 0, 4, 2}, {"......", "......", "efgh.."}},
    {"mirrored both", {4, 2, -4, -2}, {0, 0, 4, 2}, {"hgfe..", "dcba..", "......"}},
    {"scaled mirrored off left", {4, 0, -8, 1}, {0, 0, 4, 1}, {"bbaa..", "......", "......"}},
    {"source off its left", {0, 0, 4, 2}, {-1, 0, 4, 2}, {".abc..", ".efg..", "......"}},
    {"mirrored source off its left", {4, 0, -4, 1}, {-1, 0, 4, 1}, {"cba...", "......", "......"}},
    {"source off its right", {0, 0, 4, 1}, {2, 0, 4, 1}, {"cd....", "......", "......"}},
    {"wholly right", {6, 0, 4, 2}, {0, 0, 4, 2}, Blank(6, 3)},
    {"wholly left", {-5, 0, 4, 2}, {0, 0, 4, 2}, Blank(6, 3)},
    {"touching left", {-4, 0, 4, 2}, {0, 0, 4, 2}, Blank(6, 3)},
    {"wholly below", {0, 3, 4, 2}, {0, 0, 4, 2}, Blank(6, 3)},
    {"wholly above", {0, -2, 4, 2}, {0, 0, 4, 2}, Blank(6, 3)},
    {"no destination width", {0, 0, 0, 2}, {0, 0, 4, 2}, Blank(6, 3)},
    {"no source width", {0, 0, 4, 2}, {0, 0, 0, 2}, Blank(6, 3)},
    {"scaled to nothing", {0, 0, 4, 2}, {10, 0, 4, 2}, Blank(6, 3)},
};

// Clipping one rectangle must move the other by the matching amount, from the opposite side when
// mirrored. With {2, 0, -4, 2} the picture covers columns -2 to 1 as "dcba", so losing two columns
// on the left drops "dc", the end of the source row.
TEST_P(RenderDepthTest, ClipBltTable)
{
    CDrawSurface src(4, 2, 0), target(6, 3, 0);
    ASSERT_EQ(src.GetBitCount(), DWORD(GetParam()));
    Paint(src, {"abcd", "efgh"});
    for (const ClipCase& c : kClipCases) {
        SCOPED_TRACE(c.name);
        // Each expected grid assumes a target of dots, so it is painted afresh for each case.
        Paint(target, Blank(6, 3));
        // The table is constant and the call takes the rectangles by address, so it gets copies.
        DRAWRECT d = c.dest, s = c.src;
        // The result is 0 also for the cases that leave nothing to draw.
        EXPECT_EQ(ClipBlt(target.m_pDDSurface, &target.m_Desc, &d, src.m_pDDSurface, &src.m_Desc, &s, FALSE, 0), 0);
        EXPECT_EQ(Read(target), c.expected);
    }
}

TEST_P(RenderDepthTest, KeyedPixelsLeaveTheTarget)
{
    CDrawSurface src(4, 2, 0), target(6, 3, 0);
    Paint(src, {"abcd", "ebbh"});
    Paint(target, Blank(6, 3));
    DRAWRECT d{1, 0, 4, 2}, s{0, 0, 4, 2};
    // The key is a raw pixel value in the source's own format, here the letter's code.
    EXPECT_EQ(src.Render(&target, &d, &s, TRUE, 'b', 0, 1.0f, 0, 0), 0);
    EXPECT_EQ(Read(target), (Grid{".a.cd.", ".e..h.", "......"}));
    // Scaled and mirrored keyed copies take the same key.
    Paint(target, Blank(6, 3));
    // Source "ab", mirrored and three times as wide, is "bbbaaa"; the three key pixels keep the
    // target's dots.
    d = {6, 0, -6, 2};
    s = {0, 0, 2, 1};
    EXPECT_EQ(src.Render(&target, &d, &s, TRUE, 'b', 0, 1.0f, 0, 0), 0);
    EXPECT_EQ(Read(target), (Grid{"...aaa", "...aaa", "......"}));
}

TEST_P(RenderDepthTest, HalfOpacityOfWhiteIsMidGrey)
{
    CDrawSurface src(2, 2, 0), target(4, 2, 0);
    ASSERT_EQ(target.GetBitCount(), DWORD(GetParam()));
    // All bits set is white at each depth, but 16 bits have no room for the longer value.
    src.Fill(GetParam() == 16 ? 0xFFFF : 0xFFFFFF);
    target.Fill(0);
    DRAWRECT d{1, 0, 2, 2}, s{0, 0, 2, 2};
    ASSERT_EQ(src.Render(&target, &d, &s, FALSE, 0, 0, 0.5f, 0, 0), 0);
    for (int x = 0; x < 4; ++x) {
        const DWORD rgb = BlitPixelToRgb(GetParam(), GetPixel(target, x, 1));
        // The picture covers columns 1 and 2; its neighbours must stay black.
        if (x == 0 || x == 3) {
            EXPECT_EQ(rgb, 0u) << x;
            continue;
        }
        // A five-bit channel cannot hold 128. The nearest step, 16 of 31, widens to about 132,
        // hence the tolerance of 4.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((rgb >> shift) & 0xFF), 128, 4) << x << " " << shift;
    }
}

// A keyed translucent draw of a whole picture equals the keyed copy of the
// picture over the target, drawn translucent over the target: the target
// stays under the key, elsewhere the two are blended.
TEST_P(RenderDepthTest, KeyedTranslucentDrawEqualsKeyedCopyThenBlend)
{
    // At 24 bits a row of 37 pixels is 111 bytes, not a multiple of four, so pitch and row length
    // differ. The target is four columns and two rows larger, which leaves a border around the
    // picture that must not change.
    const LONG w = 37, h = 3, tw = 41;
    CDrawSurface src(w, h, 0), target(tw, h + 2, 0), expected(tw, h + 2, 0), operand(w, h, 0);
    // Fits into 16 bits, so the same key works at all three depths, and its two bytes differ.
    const DWORD key = 0x0102;
    const int bytes = GetParam() / 8;
    // A simple generator: the same seed and size give the same pixels. Target and expected are
    // both filled from seed 8 and therefore start out equal.
    auto fill = [&](CDrawSurface& s, unsigned seed, bool keyed) {
        BYTE* bits = static_cast<BYTE*>(s.Lock());
        for (DWORD y = 0; y < s.GetHeight(); ++y)
            for (DWORD x = 0; x < s.GetWidth(); ++x) {
                seed = seed * 1103515245u + 12345u;
                // About a third of the pixels are key, and the last column always is, so that each
                // row ends on a skipped pixel.
                DWORD v = keyed && ((seed >> 9) % 3 == 0 || x == s.GetWidth() - 1) ? key : seed >> 4;
                std::memcpy(bits + LONG(y) * s.m_pLockDesc->lPitch + LONG(x) * bytes, &v, size_t(bytes));
            }
        s.Unlock(bits);
    };
    fill(src, 3, true);
    fill(target, 8, false);
    fill(expected, 8, false);

    DRAWRECT od{0, 0, w, h}, ts{2, 1, w, h}, os{0, 0, w, h}, ss{0, 0, w, h};
    // Step one of the reference: the operand receives the part of the target that the picture will
    // cover.
    ASSERT_EQ(ClipBlt(operand.m_pDDSurface, &operand.m_Desc, &od, expected.m_pDDSurface, &expected.m_Desc, &ts,
                      FALSE, 0), 0);
    od = {0, 0, w, h};
    // Step two: the picture goes over it with the key, so the operand shows the target wherever
    // the source has the key.
    ASSERT_EQ(ClipBlt(operand.m_pDDSurface, &operand.m_Desc, &od, src.m_pDDSurface, &src.m_Desc, &ss, TRUE, key), 0);
    DRAWRECT d{2, 1, w, h};
    // Step three blends without a key. Where the operand equals the target, 0.4 and 0.6 of the
    // same value add up to that value, so key pixels come out unchanged.
    ASSERT_EQ(operand.Render(&expected, &d, &os, FALSE, 0, 0, 0.4f, 0, 0), 0);

    d = {2, 1, w, h};
    ss = {0, 0, w, h};
    // The single call under test, with the same place, key and opacity.
    ASSERT_EQ(src.Render(&target, &d, &ss, TRUE, key, 0, 0.4f, 0, 0), 0);
    // The whole target is compared, border included, and without tolerance.
    for (LONG y = 0; y < h + 2; ++y)
        for (LONG x = 0; x < tw; ++x)
            ASSERT_EQ(GetPixel(target, x, y), GetPixel(expected, x, y)) << x << ", " << y;
}

// Each TEST_P above runs once per depth.
INSTANTIATE_TEST_SUITE_P(Depths, RenderDepthTest, ::testing::Values(16, 24, 32));

class RenderTest : public DisplayFixture {};

TEST_F(RenderTest, NothingToDraw)
{
    // empty has no picture at all. The target is not filled here, so the test counts on a new
    // surface reading as 0.
    CDrawSurface src(4, 4, 32), target(8, 8, 32), empty;
    FillRaw(src, 0xFFFFFF);
    // Zero opacity, zero width and zero height each count as success with nothing drawn.
    struct {
        DRAWRECT dest;
        float opacity;
    } cases[] = {{{0, 0, 4, 4}, 0.0f}, {{0, 0, 0, 4}, 0.5f}, {{0, 0, 4, 0}, 1.0f}};
    DRAWRECT s{0, 0, 4, 4};
    for (auto& c : cases) {
        EXPECT_EQ(src.Render(&target, &c.dest, &s, FALSE, 0, 0, c.opacity, 0, 0), 0);
        EXPECT_EQ(GetPixel(target, 1, 1), 0u);
    }
    DRAWRECT d{0, 0, 4, 4};
    EXPECT_EQ(empty.Render(&target, &d, &s, FALSE, 0, 0, 1.0f, 0, 0), 0); // a failed load
}

TEST_F(RenderTest, HalfOpacityOfWhiteOverBlackIsMidGrey)
{
    CDrawSurface src(4, 4, 32), target(8, 8, 32);
    FillRaw(src, 0xFFFFFF);
    target.Fill(0);
    DRAWRECT d{2, 2, 4, 4}, s{0, 0, 4, 4};
    ASSERT_EQ(src.Render(&target, &d, &s, FALSE, 0, 0, 0.5f, 0, 0), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            // Half of 255 is 127.5 and must round up to 128, which is 0x80. The mask drops the
            // unused top byte of a 32-bit pixel.
            ASSERT_EQ(GetPixel(target, x, y) & 0xFFFFFF, inside ? 0x808080u : 0u) << x << "," << y;
        }
}

TEST_F(RenderTest, KeyedBlendLeavesKeyPixels)
{
    CDrawSurface src(4, 1, 32), target(6, 1, 32);
    SetPixel(src, 0, 0, 0xFFFFFF);
    SetPixel(src, 1, 0, 0x00FF00); // the key
    SetPixel(src, 2, 0, 0xFFFFFF);
    SetPixel(src, 3, 0, 0x00FF00);
    FillRaw(target, 0x202020);
    DRAWRECT d{1, 0, 4, 1}, s{0, 0, 4, 1};
    ASSERT_EQ(src.Render(&target, &d, &s, TRUE, 0x00FF00, 0, 0.5f, 0, 0), 0);
    // 0x20 and 0xFF average to 143.5, rounded to 0x90. Source pixels 1 and 3 hold the key and land
    // on columns 2 and 4, as the picture starts at column 1. Columns 0 and 5 lie outside it.
    const DWORD expected[] = {0x202020, 0x909090, 0x202020, 0x909090, 0x202020, 0x202020};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(GetPixel(target, x, 0) & 0xFFFFFF, expected[x]) << x;
}

TEST_F(RenderTest, MirroredBlendPartlyOutside)
{
    CDrawSurface src(4, 1, 32), target(4, 1, 32);
    const DWORD px[] = {0x000010, 0x000020, 0x000030, 0x000040};
    for (int x = 0; x < 4; ++x)
        SetPixel(src, x, 0, px[x]);
    target.Fill(0);
    // Mirrored into -2..2: the target shows source pixels 1 and 0, halved.
    DRAWRECT d{2, 0, -4, 1}, s{0, 0, 4, 1};
    ASSERT_EQ(src.Render(&target, &d, &s, FALSE, 0, 0, 0.5f, 0, 0), 0);
    // Column 0 shows source pixel 1, 0x20 halved, and column 1 shows source pixel 0, 0x10 halved.
    // Column 2 is the exclusive right edge.
    EXPECT_EQ(GetPixel(target, 0, 0), 0x000010u);
    EXPECT_EQ(GetPixel(target, 1, 0), 0x000008u);
    EXPECT_EQ(GetPixel(target, 2, 0), 0u);
}

TEST_F(RenderTest, LargeScaledBlendIsClippedFirst)
{
    // Unclipped, the work surfaces would be 40000 pixels a side.
    CDrawSurface src(2, 2, 32), target(8, 8, 32);
    FillRaw(src, 0xFFFFFF);
    target.Fill(0);
    DRAWRECT d{-20000, -20000, 40000, 40000}, s{0, 0, 2, 2};
    ASSERT_EQ(src.Render(&target, &d, &s, FALSE, 0, 0, 0.5f, 0, 0), 0);
    EXPECT_EQ(GetPixel(target, 0, 0), 0x808080u);
    EXPECT_EQ(GetPixel(target, 7, 7), 0x808080u);
    // The work surface may be no larger than the visible 8 x 8 part, whatever size was asked for.
    EXPECT_LE(g_BlendBackground.m_Desc.dwWidth, 8u);
    EXPECT_LE(g_BlendBackground.m_Desc.dwHeight, 8u);
    // The same with the effect, which blends into the result surface first.
    target.Fill(0);
    ASSERT_EQ(src.Render(&target, &d, &s, FALSE, 0, 0, 0.5f, 1, 100), 0);
    EXPECT_EQ(GetPixel(target, 0, 0), 0x808080u);
    EXPECT_LE(g_BlendResult.m_Desc.dwWidth, 8u);
    EXPECT_LE(g_BlendResult.m_Desc.dwHeight, 8u);
}

// A work surface is kept as long as the new picture fits into it, and is replaced otherwise. The
// tests compare pointers, because an equal size alone would not prove that the surface is the same
// one.
TEST_F(RenderTest, WorkSurfacesAreReusedAndGrow)
{
    CDrawSurface big(6, 6, 32), small(2, 2, 32), target(16, 16, 32);
    DRAWRECT s6{0, 0, 6, 6}, d6{0, 0, 6, 6}, s2{0, 0, 2, 2}, d2{0, 0, 2, 2}, d10{0, 0, 10, 3};
    // Keyed and with the effect, a blend uses both blend work surfaces.
    ASSERT_EQ(big.Render(&target, &d6, &s6, TRUE, 1, 0, 0.5f, 1, 100), 0);
    IDirectDrawSurface* result = g_BlendResult.m_pDD;
    IDirectDrawSurface* background = g_BlendBackground.m_pDD;
    ASSERT_NE(result, nullptr);
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(small.Render(&target, &d2, &s2, TRUE, 1, 0, 0.5f, 1, 100), 0);
    EXPECT_EQ(g_BlendResult.m_pDD, result);
    EXPECT_EQ(g_BlendBackground.m_pDD, background);
    // Still 6 wide after a 2 x 2 draw: a work surface does not shrink to fit a smaller picture.
    EXPECT_EQ(g_BlendResult.m_Desc.dwWidth, 6u);
    // Wider than the work surface: replaced by one of exactly that size.
    ASSERT_EQ(small.Render(&target, &d10, &s2, TRUE, 1, 0, 0.5f, 1, 100), 0);
    // 10 is wider than 6, so the surface is replaced. It takes the new size in both directions,
    // and its height falls from 6 to 3.
    EXPECT_EQ(g_BlendResult.m_Desc.dwWidth, 10u);
    EXPECT_EQ(g_BlendResult.m_Desc.dwHeight, 3u);
    EXPECT_EQ(g_BlendBackground.m_Desc.dwWidth, 10u);
    // The mirror work surface follows the same rule.
    DRAWRECT m6{6, 0, -6, 6}, m2{2, 0, -2, 2};
    // The mirrored draws are blended too, but without key or effect.
    ASSERT_EQ(big.Render(&target, &m6, &s6, FALSE, 0, 0, 0.5f, 0, 0), 0);
    IDirectDrawSurface* mirror = g_MirrorWork.m_pDD;
    ASSERT_EQ(small.Render(&target, &m2, &s2, FALSE, 0, 0, 0.5f, 0, 0), 0);
    EXPECT_EQ(g_MirrorWork.m_pDD, mirror);
}

TEST_F(RenderTest, BlindsColumns)
{
    CDrawSurface pic(200, 4, 32), target(200, 4, 32);
    FillRaw(pic, 0xFFFFFF);
    DRAWRECT d{0, 0, 200, 4}, s{0, 0, 200, 4};
    target.Fill(0);
    // The last two arguments are the effect's flags and its progress in thousandths. Flag 1 cuts
    // the picture into columns, and 250 hides a quarter of each: 50 * 750 / 1000 = 37.5, cut down
    // to 37.
    ASSERT_EQ(pic.Render(&target, &d, &s, FALSE, 0, 0, 1.0f, 1, 250), 0);
    // Four columns of 50 of which the left 37 are drawn.
    for (int x = 0; x < 200; ++x)
        ASSERT_EQ(GetPixel(target, x, 3) != 0, x % 50 < 37) << x;

    target.Fill(0);
    ASSERT_EQ(pic.Render(&target, &d, &s, FALSE, 0, 0, 1.0f, 1, 1000), 0);
    // At 1000 no part of the picture is left.
    EXPECT_EQ(GetPixel(target, 0, 0), 0u);
}

TEST_F(RenderTest, BlindsRowsAndGrid)
{
    CDrawSurface pic(100, 100, 32), target(100, 100, 32);
    FillRaw(pic, 0xFFFFFF);
    DRAWRECT d{0, 0, 100, 100}, s{0, 0, 100, 100};
    target.Fill(0);
    // Flag 2 cuts into rows instead; at 500 half of the 50 lines of each remain.
    ASSERT_EQ(pic.Render(&target, &d, &s, FALSE, 0, 0, 1.0f, 2, 500), 0);
    // Two rows of 50 that keep their top 25 lines, full width.
    for (int y = 0; y < 100; ++y)
        ASSERT_EQ(GetPixel(target, 99, y) != 0, y % 50 < 25) << y;
    target.Fill(0);
    // Flag 3 sets both bits, so a pixel is drawn if it lies in the kept part of its column and of
    // its row. (25, 10) fails on the column and (10, 25) on the row, while (74, 74) is at 24
    // within its cell in both directions.
    ASSERT_EQ(pic.Render(&target, &d, &s, FALSE, 0, 0, 1.0f, 3, 500), 0);
    EXPECT_NE(GetPixel(target, 24, 24), 0u);
    EXPECT_EQ(GetPixel(target, 25, 10), 0u);
    EXPECT_EQ(GetPixel(target, 10, 25), 0u);
    EXPECT_NE(GetPixel(target, 74, 74), 0u);
}

TEST_F(RenderTest, BlindsSmallPicturesAndBadFlags)
{
    CDrawSurface pic(50, 50, 32), target(50, 50, 32);
    FillRaw(pic, 0xFFFFFF);
    DRAWRECT d{0, 0, 50, 50}, s{0, 0, 50, 50};
    target.Fill(0);
    // 50 pixels wide: drawn whole below 1000, nothing at 1000.
    ASSERT_EQ(pic.Render(&target, &d, &s, FALSE, 0, 0, 1.0f, 1, 999), 0);
    EXPECT_NE(GetPixel(target, 49, 49), 0u);
    target.Fill(0);
    EXPECT_EQ(pic.Render(&target, &d, &s, FALSE, 0, 0, 1.0f, 2, 1000), 0);
    EXPECT_EQ(GetPixel(target, 0, 0), 0u);
    // Flags without bit 0 or 1 reach the effect and draw nothing.
    EXPECT_EQ(pic.Render(&target, &d, &s, FALSE, 0, 0, 1.0f, 4, 300), 1);
    EXPECT_EQ(GetPixel(target, 0, 0), 0u);
}

TEST_F(RenderTest, MirroredBlindsMeasureThePictureNotTheWorkSurface)
{
    CDrawSurface wide(300, 4, 32), pic(140, 4, 32), plain(140, 4, 32), mirrored(140, 4, 32);
    // An all-white picture looks the same mirrored, so the effect's stripes are the one thing that
    // can differ between the two targets.
    FillRaw(pic, 0xFFFFFF);
    DRAWRECT s300{0, 0, 300, 4}, m300{300, 0, -300, 4};
    // Leaves a 300-wide mirror work surface behind.
    ASSERT_EQ(wide.Render(&plain, &m300, &s300, FALSE, 0, 0, 1.0f, 1, 10), 0);
    ASSERT_GE(g_MirrorWork.m_Desc.dwWidth, 300u);
    DRAWRECT s{0, 0, 140, 4}, d{0, 0, 140, 4}, m{140, 0, -140, 4};
    // plain was the target of the first draw and has to be cleared as well.
    plain.Fill(0);
    mirrored.Fill(0);
    ASSERT_EQ(pic.Render(&plain, &d, &s, FALSE, 0, 0, 1.0f, 1, 250), 0);
    // The mirrored picture passes through the 300-wide surface. If the effect took its measure
    // from there, the columns would be laid out for 300 pixels instead of 140.
    ASSERT_EQ(pic.Render(&mirrored, &m, &s, FALSE, 0, 0, 1.0f, 1, 250), 0);
    for (int x = 0; x < 140; ++x)
        ASSERT_EQ(GetPixel(mirrored, x, 0), GetPixel(plain, x, 0)) << x;
}

TEST_F(RenderTest, FailedBlitFallsBackToDeviceContextsWithoutKey)
{
    CDrawSurface src(4, 2, 32), target(6, 3, 32);
    Paint(src, {"abcd", "efgh"});
    struct {
        DRAWRECT dest;
        Grid expected;
    } cases[] = {
        // The whole rectangles, unclipped, and the key ('b') not applied.
        {{-2, 0, 4, 2}, {"cd....", "gh....", "......"}},
        {{0, 0, 0, 2}, {"......", "......", "......"}},
    };
    for (auto& c : cases) {
        Paint(target, Blank(6, 3));
        // Armed again for each pass, directly before the call that is to fail.
        DDTestFail(DDTEST_BLT, DDERR_SURFACELOST);
        DRAWRECT d = c.dest, s{0, 0, 4, 2};
        // Without surface descriptions ClipBlt has no sizes to clip against, so the full
        // rectangles reach the device contexts, which cut off what lies outside.
        DDSURFACEDESC* none = nullptr;
        EXPECT_EQ(ClipBlt(target.m_pDDSurface, none, &d, src.m_pDDSurface, none, &s, TRUE, 'b'), 0);
        EXPECT_EQ(Read(target), c.expected);
    }
    // Mirrored, the stretch covers the very pixels the blit would, also
    // where the picture reaches outside the target or the source.
    for (const ClipCase& c : kClipCases) {
        // Picks the cases by name: a mirrored case added to the table takes part here only if its
        // name contains "mirrored".
        if (std::string(c.name).find("mirrored") == std::string::npos)
            continue;
        SCOPED_TRACE(c.name);
        Paint(target, Blank(6, 3));
        DDTestFail(DDTEST_BLT, DDERR_SURFACELOST);
        DRAWRECT d = c.dest, s = c.src;
        // With descriptions given and the blit failing, the fallback must match the grids that
        // ClipBltTable expects of the blit itself.
        EXPECT_EQ(ClipBlt(target.m_pDDSurface, &target.m_Desc, &d, src.m_pDDSurface, &src.m_Desc, &s, FALSE, 0), 0);
        EXPECT_EQ(Read(target), c.expected);
    }
    // Without device contexts the fallback reports which one is missing.
    DDTestFail(DDTEST_BLT, DDERR_SURFACELOST);
    DDTestFail(DDTEST_GETDC, DDERR_CANTCREATEDC);
    DRAWRECT d{0, 0, 6, 3}, s{0, 0, 4, 2};
    // 49 when the first request for a device context fails. Below, the extra argument 1 lets one
    // request through, and the failure of the second gives 50.
    EXPECT_EQ(src.Render(&target, &d, &s, FALSE, 0, 0, 1.0f, 0, 0), 49);
    DDTestFail(DDTEST_BLT, DDERR_SURFACELOST);
    DDTestFail(DDTEST_GETDC, DDERR_CANTCREATEDC, 1);
    EXPECT_EQ(src.Render(&target, &d, &s, FALSE, 0, 0, 1.0f, 0, 0), 50);
}

TEST_F(RenderTest, WorkSurfaceFailures)
{
    // A keyed blend needs work surfaces, which is how Render gets to the calls made to fail here.
    CDrawSurface src(4, 4, 32), target(8, 8, 32);
    DRAWRECT d{0, 0, 4, 4}, s{0, 0, 4, 4};
    DDTestFail(DDTEST_FACTORY_CREATE, E_OUTOFMEMORY);
    EXPECT_EQ(src.Render(&target, &d, &s, TRUE, 0, 0, 0.5f, 0, 0), 11);
    // A failed creation is also recorded in the source surface's status.
    EXPECT_EQ(src.m_Status, 11);
    DDTestFail(DDTEST_FACTORY_BITBLT, E_FAIL);
    // This time the work surface can be made and the copy fails; its error code is returned as it
    // is.
    EXPECT_EQ(src.Render(&target, &d, &s, TRUE, 0, 0, 0.5f, 0, 0), E_FAIL);
}

TEST_F(RenderTest, ComposedFrameCanBeWrittenAsPng)
{
    CDrawSurface pic(64, 48, 32), frame(160, 120, 32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            SetPixel(pic, x, y, DWORD((x * 4) << 16 | (y * 5) << 8 | 0x40));
    frame.Fill(0x102030);
    // a is a plain copy. b is mirrored and twice as wide, covering columns 22 to 149. c is
    // enlarged by one and a half and overlaps both. All three lie inside the frame.
    DRAWRECT s{0, 0, 64, 48}, a{8, 8, 64, 48}, b{150, 60, -128, 48}, c{40, 40, 96, 72};
    // The order matters: c is translucent and blends with what a and b have left in the frame.
    pic.Render(&frame, &a, &s, FALSE, 0, 0, 1.0f, 0, 0);
    pic.Render(&frame, &b, &s, FALSE, 0, 0, 1.0f, 1, 400);
    pic.Render(&frame, &c, &s, FALSE, 0, 0, 0.5f, 0, 0);
    const std::string path = m_dir + "/frame.png";
    ASSERT_TRUE(WriteSurfacePng(frame.m_pDDSurface, path));
    // Read back through the picture loader: the same pixels.
    CDrawSurface back(path.c_str(), 32);
    ASSERT_EQ(back.m_Status, 0);
    ASSERT_EQ(back.GetWidth(), 160u);
    // A sample of the pixels is enough: steps of 7 and 5 reach all three pictures and the
    // background. The mask leaves out the top byte, which carries no colour.
    for (int y = 0; y < 120; y += 7)
        for (int x = 0; x < 160; x += 5)
            ASSERT_EQ(GetPixel(back, x, y) & 0xFFFFFF, GetPixel(frame, x, y) & 0xFFFFFF) << x << "," << y;
}

} // namespace
