/*
 * Checks blits, fills, pixel access, bitmaps, palettes and the wrapper classes by comparing
 * results with exact expected values. Two helpers supply the pixels: one lays a context over a
 * vector, the other selects a DIB section into a memory context, and both let a test read the
 * memory directly after a call. Pixels are written 0xRRGGBB while RGB() puts red in the low byte,
 * so the same colour looks different in the two notations. Handles must be deselected before they
 * are deleted, an order that the object tests check and the other tests follow.
 */
#include "platform/gdi/CDC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Pixels of a 32-bit surface, top row first, with a context over them.
struct Surface32 {
    Surface32(LONG w, LONG h, DWORD fill = 0) : width(w), height(h), px(static_cast<size_t>(w * h), fill)
    {
        // The context draws straight into the vector's memory, so px must be neither resized nor
        // reassigned while dc exists. The pitch is four bytes per pixel with no padding.
        dc = vel::CreateSurfaceDC(px.data(), w, h, w * 4, 32, 0, 0, 0);
    }
    ~Surface32() { DeleteDC(dc); }
    DWORD& at(LONG x, LONG y) { return px[static_cast<size_t>(y * width + x)]; }
    LONG width, height;
    std::vector<DWORD> px;
    HDC dc = nullptr;
};

// A memory context with a top-down DIB section of the given format.
struct DibDC {
    DibDC(LONG w, LONG h, WORD bpp, const std::vector<RGBQUAD>& colors = {})
    {
        // Room for a full table of 256 entries is reserved whatever the format, so a caller may
        // pass at most 256 colours.
        std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
        auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
        bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi->bmiHeader.biWidth = w;
        // The negative height makes the rows top-down, which is what lets row(0) be the top row.
        bi->bmiHeader.biHeight = -h;
        bi->bmiHeader.biPlanes = 1;
        bi->bmiHeader.biBitCount = bpp;
        bi->bmiHeader.biClrUsed = static_cast<DWORD>(colors.size());
        if (!colors.empty())
            std::memcpy(bi->bmiColors, colors.data(), colors.size() * sizeof(RGBQUAD));
        bitmap = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        // The bitmap that was selected before is kept, because the destructor must put it back to
        // release this one.
        old = SelectObject(dc, bitmap);
        // DIB rows are padded to whole 4-byte units. Three 8-bit pixels give (24 + 31) / 32 = 1
        // unit, so 4 bytes; ten 1-bit pixels give (10 + 31) / 32 = 1, also 4 bytes.
        stride = ((w * bpp + 31) / 32) * 4;
    }
    ~DibDC()
    {
        // The order matters: a bitmap that is still selected cannot be deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    BYTE* row(LONG y) { return bits + y * stride; }
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* bits = nullptr;
    LONG stride = 0;
    HDC dc = nullptr;
};

TEST(GdiBlit, RasterOperationsCombinePatternSourceAndDestination)
{
    // The three values have mixed bits, so that the operations give different results. SRCAND, for
    // example, gives 0x302040 and SRCINVERT gives 0xC3C69C. Where an expected value uses ~, it is
    // masked to 24 bits because the inversion would also set the unused top byte.
    const DWORD S = 0x00F0A050, D = 0x003366CC, P = 0x0000FF12; // the brush below as a pixel
    struct Case {
        DWORD rop;
        DWORD expected;
    } cases[] = {
        {SRCCOPY, S},
        {SRCAND, S & D},
        {SRCPAINT, S | D},
        {SRCINVERT, S ^ D},
        {SRCERASE, S & ~D & 0xFFFFFF},
        {NOTSRCCOPY, ~S & 0xFFFFFF},
        {NOTSRCERASE, ~(S | D) & 0xFFFFFF},
        {MERGECOPY, P & S},
        {MERGEPAINT, (~S | D) & 0xFFFFFF},
        {PATCOPY, P},
        {PATINVERT, P ^ D},
        {PATPAINT, (P | ~S | D) & 0xFFFFFF},
        {DSTINVERT, ~D & 0xFFFFFF},
        {BLACKNESS, 0},
        {WHITENESS, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        // Each operation starts from fresh pixels. Only destination pixel 1 is drawn; pixel 0
        // stands guard against writing outside the rectangle.
        Surface32 src(2, 1, S), dst(2, 1, D);
        HBRUSH brush = CreateSolidBrush(RGB(0x00, 0xFF, 0x12));
        HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
        EXPECT_TRUE(BitBlt(dst.dc, 1, 0, 1, 1, src.dc, 0, 0, c.rop));
        EXPECT_EQ(dst.at(1, 0), c.expected) << std::hex << c.rop;
        EXPECT_EQ(dst.at(0, 0), D) << "outside the rectangle";
        SelectObject(dst.dc, oldBrush);
        DeleteObject(brush);
    }
}

TEST(GdiBlit, ConvertsBetweenFormats)
{
    // 8-bit indices through the colour table onto 16-bit RGB565 and 24 bits.
    DibDC src(3, 1, 8, {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}});
    // RGBQUAD lists blue first, so indices 0, 1 and 2 are red, green and blue.
    src.row(0)[0] = 0;
    src.row(0)[1] = 1;
    src.row(0)[2] = 2;

    std::vector<WORD> px565(3, 0);
    HDC d16 = vel::CreateSurfaceDC(px565.data(), 3, 1, 6, 16, 0, 0, 0);
    ASSERT_TRUE(BitBlt(d16, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY));
    // RGB565 keeps red in the top five bits, green in the middle six and blue in the low five, so
    // a full channel fills exactly one of these fields.
    EXPECT_EQ(px565[0], 0xF800);
    EXPECT_EQ(px565[1], 0x07E0);
    EXPECT_EQ(px565[2], 0x001F);
    EXPECT_EQ(GetPixel(d16, 1, 0), RGB(0, 255, 0));

    // Three 24-bit pixels take 9 of the 12 bytes in the row. The fill value shows whether the 3
    // padding bytes are left alone.
    std::vector<BYTE> px24(12, 0xAA);
    HDC d24 = vel::CreateSurfaceDC(px24.data(), 3, 1, 12, 24, 0, 0, 0);
    ASSERT_TRUE(BitBlt(d24, 0, 0, 3, 1, d16, 0, 0, SRCCOPY));
    // Bytes are stored blue, green, red, so the red pixel reads 0, 0, 255.
    const BYTE want24[] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(std::memcmp(px24.data(), want24, sizeof want24), 0);

    // Colour to indices picks the nearest table entry.
    Surface32 colours(2, 1);
    colours.at(0, 0) = 0x00F01010; // nearly red
    colours.at(1, 0) = 0x000000E0; // nearly blue
    ASSERT_TRUE(BitBlt(src.dc, 0, 0, 2, 1, colours.dc, 0, 0, SRCCOPY));
    // Neither colour is in the table exactly. The reddish one is closest to entry 0 and the bluish
    // one to entry 2.
    EXPECT_EQ(src.row(0)[0], 0);
    EXPECT_EQ(src.row(0)[1], 2);
    DeleteDC(d16);
    DeleteDC(d24);
}

TEST(GdiBlit, SixteenBitMasksAreHonoured)
{
    std::vector<WORD> px(1, 0);
    // These masks give five bits to each channel. Full red and full blue become 0x7C00 and 0x001F,
    // together 0x7C1F; under the default RGB565 layout the result would differ.
    HDC dc = vel::CreateSurfaceDC(px.data(), 1, 1, 2, 16, 0x7C00, 0x03E0, 0x001F);
    ASSERT_NE(dc, nullptr);
    SetPixel(dc, 0, 0, RGB(255, 0, 255));
    EXPECT_EQ(px[0], 0x7C1F);
    DeleteDC(dc);
    // Overlapping masks describe no format.
    EXPECT_EQ(vel::CreateSurfaceDC(px.data(), 1, 1, 2, 16, 0xFF00, 0x0FF0, 0x000F), nullptr);
    // Four 16-bit pixels need 8 bytes per row, but the pitch given is 2.
    EXPECT_EQ(vel::CreateSurfaceDC(px.data(), 4, 1, 2, 16, 0, 0, 0), nullptr) << "pitch too small";
}

TEST(GdiBlit, StretchWithColorOnColorDeletesAndRepeats)
{
    // The value of a source pixel tells where it came from: row 0 holds 0x10 to 0x13 and row 1
    // holds 0x20 to 0x23.
    Surface32 src(4, 2);
    for (LONG y = 0; y < 2; ++y)
        for (LONG x = 0; x < 4; ++x)
            src.at(x, y) = static_cast<DWORD>(0x10 * (y + 1) + x);

    Surface32 half(2, 1);
    SetStretchBltMode(half.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(half.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 2, SRCCOPY));
    // Halving both ways keeps columns 0 and 2 of row 0 and drops the rest. An averaging stretch
    // would give values that do not occur in the source.
    EXPECT_EQ(half.px, (std::vector<DWORD>{0x10, 0x12}));

    // Source pixels 1 and 2 of row 0 are doubled in both directions, so both result rows are
    // equal.
    Surface32 twice(4, 2);
    ASSERT_TRUE(StretchBlt(twice.dc, 0, 0, 4, 2, src.dc, 1, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(twice.px, (std::vector<DWORD>{0x11, 0x11, 0x12, 0x12, 0x11, 0x11, 0x12, 0x12}));

    // A negative extent mirrors about the pixel at the origin: -4 from x 3
    // covers 0..3, from x 4 it covers 1..4 and leaves pixel 0 alone. The
    // same holds for heights and for the source's extents.
    struct {
        const char* name;
        // The destination rectangle comes first, then the source rectangle. In the "scaled" case
        // source pixels 0x10 and 0x11 are each doubled and then mirrored, which gives 0x11, 0x11,
        // 0x10, 0x10.
        int x, y, cx, cy, x1, y1, cx1, cy1;
        std::vector<DWORD> expected; // 4 x 2, 0 untouched
    } mirrors[] = {
        {"in place", 3, 0, -4, 1, 0, 0, 4, 1, {0x13, 0x12, 0x11, 0x10, 0, 0, 0, 0}},
        {"one right", 4, 0, -4, 1, 0, 0, 4, 1, {0, 0x13, 0x12, 0x11, 0, 0, 0, 0}},
        {"upside down", 0, 1, 4, -2, 0, 0, 4, 2, {0x20, 0x21, 0x22, 0x23, 0x10, 0x11, 0x12, 0x13}},
        {"source reversed", 0, 0, 4, 1, 3, 0, -4, 1, {0x13, 0x12, 0x11, 0x10, 0, 0, 0, 0}},
        {"both reversed", 3, 0, -4, 1, 3, 0, -4, 1, {0x10, 0x11, 0x12, 0x13, 0, 0, 0, 0}},
        {"scaled", 3, 0, -4, 1, 0, 0, 2, 1, {0x11, 0x11, 0x10, 0x10, 0, 0, 0, 0}},
    };
    for (const auto& m : mirrors) {
        SCOPED_TRACE(m.name);
        // A new zeroed surface for each case keeps untouched pixels recognisable, since no source
        // pixel is 0.
        Surface32 mirror(4, 2);
        ASSERT_TRUE(StretchBlt(mirror.dc, m.x, m.y, m.cx, m.cy, src.dc, m.x1, m.y1, m.cx1, m.cy1, SRCCOPY));
        EXPECT_EQ(mirror.px, m.expected);
    }

    // Stretch with a raster operation other than a copy.
    Surface32 anded(2, 1, 0x0F);
    // Row 1 shrinks to 0x20 and 0x22, and the AND with 0x0F leaves 0x00 and 0x02.
    ASSERT_TRUE(StretchBlt(anded.dc, 0, 0, 2, 1, src.dc, 0, 1, 4, 1, SRCAND));
    EXPECT_EQ(anded.px, (std::vector<DWORD>{0x20 & 0x0F, 0x22 & 0x0F}));
}

TEST(GdiBlit, ClipsToBothBitmapsAndCopiesOverlapsSafely)
{
    Surface32 src(2, 2, 0x55);
    Surface32 dst(3, 3, 0x11);
    // Half outside the destination and the source.
    ASSERT_TRUE(BitBlt(dst.dc, -1, 2, 4, 4, src.dc, -1, 0, SRCCOPY));
    // Clipping the left edge moves both rectangles together, so source column 0 still lands in
    // destination column 0. Of the four columns and rows asked for, only two source columns and
    // the destination's last row remain: indices 6 and 7.
    EXPECT_EQ(dst.px, (std::vector<DWORD>{0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x55, 0x55, 0x11}));

    // Shift one row right within the same pixels.
    Surface32 row(4, 1);
    for (LONG x = 0; x < 4; ++x)
        row.at(x, 0) = static_cast<DWORD>(x + 1);
    // Copying from left to right in place would read pixels already overwritten and give 1, 1, 1,
    // 1. The source must be read as it was before the call.
    ASSERT_TRUE(BitBlt(row.dc, 1, 0, 3, 1, row.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(row.px, (std::vector<DWORD>{1, 1, 2, 3}));
    // Here the overlap runs the other way. Working from the right would change pixel 2 before
    // pixel 1 has read it, giving 1 ^ 1 where 1 ^ 2 is expected.
    ASSERT_TRUE(BitBlt(row.dc, 0, 0, 3, 1, row.dc, 1, 0, SRCINVERT));
    EXPECT_EQ(row.px, (std::vector<DWORD>{1 ^ 1, 1 ^ 2, 2 ^ 3, 3}));

    // Extreme coordinates and extents paint only what lies inside.
    const std::vector<DWORD> before = dst.px;
    // Adding these origins and extents overflows 32 bits, so the clipping has to work in a wider
    // type. Nothing visible remains, yet the call still reports success.
    EXPECT_TRUE(BitBlt(dst.dc, INT32_MAX - 1, 0, INT32_MAX, 1, src.dc, INT32_MIN, 0, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dst.dc, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, src.dc, INT32_MAX, 0, INT32_MIN, 2,
                           SRCINVERT));
    EXPECT_EQ(dst.px, before);
    // The width and height of this rectangle, 2^32 - 1, do not fit a signed 32-bit value either,
    // but here the whole surface is covered.
    RECT huge = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_EQ(FillRect(dst.dc, &huge, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 1);
    EXPECT_EQ(dst.px, std::vector<DWORD>(9, 0xFFFFFF));

    // Bottom-up pixels: the top row is the last one in memory.
    std::vector<DWORD> up(4, 0);
    // The pointer names the top row, which is second in memory, and the pitch of -8 bytes steps
    // back to the row below it. Pixel (1, 0) is therefore element 2 + 1 = 3.
    HDC bottomUp = vel::CreateSurfaceDC(up.data() + 2, 2, 2, -8, 32, 0, 0, 0);
    SetPixel(bottomUp, 1, 0, RGB(0, 0, 9));
    EXPECT_EQ(up, (std::vector<DWORD>{0, 0, 0, 9}));
    DeleteDC(bottomUp);

    // SRCCOPY reads a source, so a null one makes the call fail.
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY)) << "a source is needed";
    // The pointer leads to a live object that is no context, so a check for null alone would not
    // be enough to reject it.
    EXPECT_FALSE(BitBlt(reinterpret_cast<HDC>(&row), 0, 0, 1, 1, src.dc, 0, 0, SRCCOPY)) << "not a context";
}

TEST(GdiBlit, PatBltFillRectAndPixels)
{
    Surface32 s(4, 2);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(s.dc, red);
    ASSERT_TRUE(PatBlt(s.dc, 1, 0, 2, 1, PATCOPY));
    EXPECT_EQ(s.px, (std::vector<DWORD>{0, 0xFF0000, 0xFF0000, 0, 0, 0, 0, 0}));
    // A negative width is a plain rectangle left of x, not a stretch's mirror.
    ASSERT_TRUE(PatBlt(s.dc, 3, 0, -2, 1, PATCOPY));
    // From x 3 with width -2 the rectangle covers columns 1 and 2, the same ones as before. A
    // mirrored stretch would have covered 2 and 3.
    EXPECT_EQ(s.px, (std::vector<DWORD>{0, 0xFF0000, 0xFF0000, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(PatBlt(s.dc, 0, 0, 4, 2, DSTINVERT));
    // Inversion turns red into cyan and black into white, while the top byte stays 0.
    EXPECT_EQ(s.at(1, 0), 0x00FFFFu);
    EXPECT_EQ(s.at(0, 1), 0xFFFFFFu);
    // PatBlt has no source, so an operation that needs one must be refused.
    EXPECT_FALSE(PatBlt(s.dc, 0, 0, 1, 1, SRCCOPY));

    // FillRect covers right and bottom exclusively, with its own brush.
    RECT rc = {0, 0, 2, 1};
    EXPECT_EQ(FillRect(s.dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    EXPECT_EQ(s.px, (std::vector<DWORD>{0, 0, 0x00FFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
    // Returning red shows that FillRect did not leave its own brush selected. Only after this call
    // is red free to be deleted.
    EXPECT_EQ(SelectObject(s.dc, old), red);
    DeleteObject(red);

    EXPECT_EQ(SetPixel(s.dc, 3, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(s.at(3, 1), 0x010203u);
    EXPECT_EQ(GetPixel(s.dc, 3, 1), RGB(1, 2, 3));
    // The surface is 4 wide, so x 4 is the first column outside.
    EXPECT_EQ(GetPixel(s.dc, 4, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(s.dc, -1, 0, 0), CLR_INVALID);
}

TEST(GdiBlit, SubBytePixelsKeepTheirNeighbours)
{
    // Index 1 is white and index 5 is red; the other entries are black.
    std::vector<RGBQUAD> table(16, RGBQUAD{0, 0, 0, 0});
    table[1] = {255, 255, 255, 0};
    table[5] = {0, 0, 255, 0};
    DibDC four(3, 1, 4, table);
    // The high half of a byte is the left pixel, so 0x15 holds indices 1 and 5, and 0x10 holds
    // index 1 followed by padding.
    four.row(0)[0] = 0x15;
    four.row(0)[1] = 0x10;
    Surface32 out(3, 1);
    ASSERT_TRUE(BitBlt(out.dc, 0, 0, 3, 1, four.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(out.px, (std::vector<DWORD>{0xFFFFFF, 0xFF0000, 0xFFFFFF}));
    SetPixel(four.dc, 1, 0, RGB(255, 255, 255));
    // Pixel 1 is the low half of the byte. Only that half changes, from 5 to 1, and the pixel
    // sharing the byte keeps its value.
    EXPECT_EQ(four.row(0)[0], 0x11);

    DibDC one(10, 1, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}});
    // The highest bit is the leftmost pixel. 0x80 sets pixel 0, and 0x40 in the second byte sets
    // pixel 8 + 1 = 9.
    one.row(0)[0] = 0x80;
    one.row(0)[1] = 0x40;
    Surface32 wide(10, 1);
    ASSERT_TRUE(BitBlt(wide.dc, 0, 0, 10, 1, one.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(wide.px, (std::vector<DWORD>{0xFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF}));
}

TEST(GdiObjects, BitmapsAndContexts)
{
    // A new memory context holds a monochrome bitmap, so a bitmap compatible
    // with it is monochrome; one compatible with a surface has its format.
    HDC mem = CreateCompatibleDC(nullptr);
    // The context reports the depth of the display, not that of the monochrome bitmap selected
    // into it.
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 32);
    HBITMAP mono = CreateCompatibleBitmap(mem, 8, 2);
    BITMAP bm{};
    ASSERT_EQ(GetObject(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(mono);

    std::vector<WORD> px(4, 0);
    HDC s16 = vel::CreateSurfaceDC(px.data(), 2, 2, 4, 16, 0, 0, 0);
    EXPECT_EQ(GetDeviceCaps(s16, BITSPIXEL), 16);
    HBITMAP like = CreateCompatibleBitmap(s16, 2, 2);
    ASSERT_EQ(GetObject(like, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 16);
    EXPECT_EQ(SelectObject(s16, like), nullptr) << "a surface context takes no bitmap";

    // The context is made from the 16-bit surface, so that a bitmap of that depth can be selected
    // into it.
    HDC mem16 = CreateCompatibleDC(s16);
    HGDIOBJ old = SelectObject(mem16, like);
    ASSERT_NE(old, nullptr);
    HDC other = CreateCompatibleDC(s16);
    EXPECT_EQ(SelectObject(other, like), nullptr) << "a bitmap lives in one context at a time";
    EXPECT_FALSE(DeleteObject(like)) << "still selected";
    // Selecting the former bitmap back releases this one, after which the same delete that failed
    // above succeeds.
    SelectObject(mem16, old);
    EXPECT_TRUE(DeleteObject(like));
    EXPECT_FALSE(DeleteObject(like)) << "already deleted";
    DeleteDC(other);
    DeleteDC(mem16);
    DeleteDC(s16);
    DeleteDC(mem);

    // Monochrome to colour: 0 bits take the text colour, 1 bits the background.
    const BYTE bits[2] = {0x40, 0};
    // Rows given to CreateBitmap are padded to 2 bytes, hence the second byte. 0x40 is 01 in its
    // top two bits, so the left pixel takes the text colour and the right one the background.
    HBITMAP m = CreateBitmap(2, 1, 1, 1, bits);
    HDC mdc = CreateCompatibleDC(nullptr);
    HGDIOBJ mold = SelectObject(mdc, m);
    Surface32 out(2, 1);
    SetTextColor(out.dc, RGB(255, 0, 0));
    SetBkColor(out.dc, RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(out.dc, 0, 0, 2, 1, mdc, 0, 0, SRCCOPY));
    EXPECT_EQ(out.px, (std::vector<DWORD>{0xFF0000, 0x0000FF}));
    SelectObject(mdc, mold);
    DeleteDC(mdc);
    DeleteObject(m);
}

TEST(GdiObjects, DibSectionHeaderIsChecked)
{
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[256];
    } info{};
    // Besides creating the section, this checks in every call that the handle and the pixel
    // pointer are either both set or both null.
    auto make = [&]() {
        void* bits = nullptr;
        HBITMAP b = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                     nullptr, 0);
        EXPECT_EQ(b == nullptr, bits == nullptr);
        return b;
    };
    // A valid header for 5 x 3 pixels at 8 bits, from which each bad case departs.
    const BITMAPINFOHEADER good = {40, 5, 3, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    struct Bad {
        const char* what;
        void (*spoil)(BITMAPINFOHEADER&);
    } bad[] = {
        {"short header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"zero height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
        {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
        {"odd bit count", [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }},
        {"run-length", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }},
        {"huge", [](BITMAPINFOHEADER& h) { h.biWidth = 0x7FFFFFFF; h.biHeight = 0x7FFFFFFF; }},
        // Rows of 4 GiB and just over, whose sizes cut to 32 bits are tiny.
        {"16-bit row of 4 GiB", [](BITMAPINFOHEADER& h) { h.biBitCount = 16; h.biWidth = 0x7FFFFFFF; h.biHeight = 1; }},
        {"24-bit row over 4 GiB", [](BITMAPINFOHEADER& h) { h.biBitCount = 24; h.biWidth = 1431655766; h.biHeight = 1; }},
        {"32-bit row of 4 GiB", [](BITMAPINFOHEADER& h) { h.biBitCount = 32; h.biWidth = 1 << 30; h.biHeight = -1; }},
    };
    for (const Bad& b : bad) {
        // Starting again from the good header keeps one case's spoiled fields out of the next, so
        // a refusal can be put down to the case named.
        info.h = good;
        b.spoil(info.h);
        // In the row cases, 2^30 pixels of 4 bytes make exactly 2^32 bytes, which is 0 in 32 bits,
        // and 1431655766 * 3 is 2^32 + 2, which is 2. A size check in 32-bit arithmetic would
        // accept them.
        EXPECT_EQ(make(), nullptr) << b.what;
    }

    // A used-colour count above 2^bits reads only 2^bits entries.
    info.h = good;
    info.h.biBitCount = 1;
    // A 1-bit format has two colours. Trusting the count would read far past the 256 entries that
    // info provides.
    info.h.biClrUsed = 100000;
    HBITMAP b = make();
    ASSERT_NE(b, nullptr);
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(b, sizeof ds, &ds), static_cast<int>(sizeof ds));
    // Five 1-bit pixels round up to one 4-byte unit, and three such rows make the 12 bytes checked
    // next.
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 4);
    EXPECT_EQ(ds.dsBmih.biSizeImage, 12u);
    EXPECT_NE(ds.dsBm.bmBits, nullptr);
    DeleteObject(b);
}

TEST(GdiObjects, PalettesAndPaletteRelativeDibs)
{
    struct {
        WORD version, count;
        // LOGPALETTE itself declares a single entry, so this lookalike gives the array room for
        // three.
        PALETTEENTRY e[3];
    } lp = {0x300, 3, {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}}};
    HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
    ASSERT_NE(pal, nullptr);
    WORD n = 0;
    // For a palette GetObject delivers only the number of entries, as a 2-byte value, and returns
    // that size.
    EXPECT_EQ(GetObject(pal, sizeof n, &n), 2);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(200, 10, 10)), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(10, 10, 200)), 2u);

    // A DIB whose colour table holds palette indices shows the palette's
    // entries as they are when it is drawn.
    HDC mem = CreateCompatibleDC(nullptr);
    HPALETTE oldPal = SelectPalette(mem, pal, FALSE);
    EXPECT_EQ(RealizePalette(mem), 3u);
    struct {
        BITMAPINFOHEADER h;
        // With DIB_PAL_COLORS the table after the header holds 16-bit palette indices in place of
        // RGBQUAD entries.
        WORD idx[256];
    } info{};
    info.h = {40, 2, -1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    for (int i = 0; i < 256; ++i)
        info.idx[i] = static_cast<WORD>(i);
    BYTE* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS,
                                   reinterpret_cast<void**>(&bits), nullptr, 0);
    ASSERT_NE(dib, nullptr);
    bits[0] = 1;
    bits[1] = 2;
    HGDIOBJ oldBm = SelectObject(mem, dib);
    Surface32 out(2, 1);
    ASSERT_TRUE(BitBlt(out.dc, 0, 0, 2, 1, mem, 0, 0, SRCCOPY));
    EXPECT_EQ(out.px, (std::vector<DWORD>{0xFF0000, 0x0000FF}));
    PALETTEENTRY green = {0, 255, 0, 0};
    // Entry 1 turns from red to green. The DIB's pixels and table are unchanged, so the new colour
    // in the next blit shows that the palette is consulted at the time of drawing.
    EXPECT_EQ(SetPaletteEntries(pal, 1, 1, &green), 1u);
    ASSERT_TRUE(BitBlt(out.dc, 0, 0, 2, 1, mem, 0, 0, SRCCOPY));
    EXPECT_EQ(out.px[0], 0x00FF00u);

    EXPECT_FALSE(DeleteObject(pal)) << "selected";
    // The palette has to leave the context before it can be deleted, just as a bitmap does.
    SelectPalette(mem, oldPal, FALSE);
    SelectObject(mem, oldBm);
    EXPECT_TRUE(DeleteObject(pal));
    // Once the palette is gone the DIB keeps the colours it was made with.
    oldBm = SelectObject(mem, dib);
    ASSERT_TRUE(BitBlt(out.dc, 0, 0, 2, 1, mem, 0, 0, SRCCOPY));
    // The result is red again, not the green set later, because the fallback colours were fixed
    // when the DIB was created.
    EXPECT_EQ(out.px, (std::vector<DWORD>{0xFF0000, 0x0000FF}));
    SelectObject(mem, oldBm);
    DeleteObject(dib);

    // The display is true colour.
    EXPECT_EQ(GetDeviceCaps(mem, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_NE(GetDeviceCaps(mem, RASTERCAPS) & RC_STRETCHBLT, 0);
    EXPECT_EQ(GetDeviceCaps(mem, SIZEPALETTE), 0);
    DeleteDC(mem);
}

TEST(GdiFramework, WrappersOwnTheirHandles)
{
    HBRUSH handle;
    {
        CBrush brush(RGB(1, 2, 3));
        handle = brush;
        LOGBRUSH lb{};
        EXPECT_EQ(brush.GetLogBrush(&lb), static_cast<int>(sizeof lb));
        EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
        // The lookup must return the very object that owns the handle, not a second wrapper around
        // it.
        EXPECT_EQ(CBrush::FromHandle(handle), &brush);
    }
    // The raw handle was copied out so that it can be examined after the wrapper's scope has
    // ended.
    EXPECT_EQ(GetObjectType(handle), 0u) << "deleted with its wrapper";

    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&mem, 4, 4));
    CDC mem32;
    ASSERT_TRUE(mem32.CreateCompatibleDC(nullptr));
    CBitmap colour;
    ASSERT_TRUE(colour.CreateBitmap(2, 1, 1, 32, nullptr));
    CBitmap* old = mem32.SelectObject(&colour);
    ASSERT_NE(old, nullptr);
    mem32.FillSolidRect(0, 0, 2, 1, RGB(9, 8, 7));
    EXPECT_EQ(mem32.GetPixel(1, 0), RGB(9, 8, 7));
    // Putting the old bitmap back returns the wrapper that was selected, and frees it to be
    // deleted when the scope ends.
    EXPECT_EQ(mem32.SelectObject(old), &colour);
    EXPECT_EQ(CDC::FromHandle(mem32.m_hDC), &mem32);
    // This comes last because old points to a wrapper the test does not own; the pointer must not
    // be used once the temporary objects are gone.
    vel::DeleteTempGdiObjects();
}

} // namespace
