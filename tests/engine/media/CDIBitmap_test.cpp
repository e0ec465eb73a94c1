/*
 * Builds small BMP and GIF files in memory, reads a JPEG from the test data, and loads them
 * through CDIBitmap to check status, stored fields and drawn pixels. The usual path is that a
 * builder gives the bytes, Load passes them to LoadMemory, a draw call copies the picture to a
 * Target, and the test compares 0x00RRGGBB values. The kind is 0 after a BMP, 2 after a GIF and -1
 * after a refused file, which also leaves no bits. The masked GIF and the JPEG tests rely on the
 * global display device and therefore run on a fixture.
 */
#include "engine/media/CDIBitmap.h"
#include "engine/media/PictureFiles.h"

#include "platform/core/CFile.h"
#include "platform/gdi/SurfaceDC.h"

#include "support/DisplayFixture.h"
#include "support/PictureBuilders.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using picture::BmpSpec;
using picture::Bytes;
using picture::MakeBmp;
using picture::Rgb;

namespace {

// A 32-bit surface to draw on, wrapped as a CDC.
struct Target {
    // The default fill 0x123456 is a colour that no test picture contains, so a pixel that still
    // has it was not drawn.
    Target(LONG w, LONG h, DWORD fill = 0x00123456) : width(w), px(static_cast<size_t>(w * h), fill)
    {
        // The surface draws straight into px, so px must not be resized afterwards. A row takes w
        // * 4 bytes without padding, which is what lets at and row index by y * width + x.
        dc.Attach(vel::CreateSurfaceDC(px.data(), w, h, w * 4, 32, 0, 0, 0));
    }
    // Row 0 is the top of the picture. Coordinates are not range-checked, so x and y must lie
    // inside the target.
    DWORD at(LONG x, LONG y) const { return px[static_cast<size_t>(y * width + x)]; }
    std::vector<DWORD> row(LONG y) const
    {
        return std::vector<DWORD>(px.begin() + y * width, px.begin() + (y + 1) * width);
    }
    LONG width;
    std::vector<DWORD> px;
    // Declared after px so that it is destroyed first, while the pixels it draws on still exist.
    CDC dc;
};

// Loads from a heap copy of exactly the file's size, so that a read past
// the end is caught.
LONG Load(CDIBitmap& bm, const Bytes& file, BOOL transparent = FALSE)
{
    std::vector<BYTE> exact(file.begin(), file.end());
    // data() of an empty vector may or may not be null, so the empty file is passed as an explicit
    // null with size 0.
    return bm.LoadMemory(nullptr, exact.empty() ? nullptr : exact.data(), static_cast<DWORD>(exact.size()),
                         transparent);
}

// As a colour table this gives index 0 red, 1 green, 2 blue and 3 white, so a stored index 2 is
// expected as 0x0000FF.
const std::vector<Rgb> kRGBW = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

TEST(DIBitmapBmp, ReadsEveryBitCount)
{
    // Bottom-up rows: the first stored row is the bottom one.
    struct Case {
        const char* what;
        // The initializers give width, height, bit count, compression, used colour count, header
        // size, colour table and pixel bytes, in that order.
        BmpSpec spec;
        // Rows are padded to whole 4-byte units. 33 pixels of 1 bit need 33 bits, rounded up to
        // 64, so 8 bytes; 2 pixels of 24 bits need 6 bytes, also rounded up to 8.
        LONG stride;
        // Expected leading pixels as 0x00RRGGBB. Stored 24-bit pixels run blue, green, red, so the
        // bytes 1, 2, 3 become 0x030201. The 16-bit bytes 0x00, 0x7C form 0x7C00, a full 5-bit
        // red, which must widen to 0xFF0000.
        std::vector<DWORD> top, bottom;
    } cases[] = {
        {"1 bit, 33 wide", {33, 2, 1, 0, 0, 40, {{0, 0, 0}, {255, 255, 255}},
                            {0x80, 0, 0, 0, 0x80, 0, 0, 0, /* top */ 0x40, 0, 0, 0, 0x00, 0, 0, 0}},
         8, {0, 0xFFFFFF, 0}, {0xFFFFFF, 0, 0}},
        {"4 bit, 9 wide", {9, 2, 4, 0, 4, 40, kRGBW, {0x01, 0x23, 0, 0, 0, 0, 0, 0, 0x32, 0x10, 0, 0, 0, 0, 0, 0}},
         8, {0xFFFFFF, 0x0000FF, 0x00FF00}, {0xFF0000, 0x00FF00, 0x0000FF}},
        {"8 bit", {3, 2, 8, 0, 4, 40, kRGBW, {3, 2, 1, 0, 0, 1, 2, 0}}, 4, {0xFF0000, 0x00FF00, 0x0000FF},
         {0xFFFFFF, 0x0000FF, 0x00FF00}},
        {"16 bit", {2, 2, 16, 0, 0, 40, {}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}}, 4,
         {0x0000FF, 0xFFFFFF}, {0xFF0000, 0x00FF00}},
        {"24 bit", {2, 2, 24, 0, 0, 40, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}}, 8,
         {0x090807, 0x0C0B0A}, {0x030201, 0x060504}},
        {"32 bit", {1, 2, 32, 0, 0, 40, {}, {1, 2, 3, 0, 4, 5, 6, 0}}, 4, {0x060504}, {0x030201}},
    };
    for (const Case& c : cases) {
        CDIBitmap bm;
        ASSERT_EQ(Load(bm, MakeBmp(c.spec)), DIB_OK) << c.what;
        EXPECT_EQ(bm.GetKind(), 0) << c.what;
        EXPECT_EQ(bm.GetStride(), static_cast<DWORD>(c.stride)) << c.what;
        Target t(c.spec.width, 2);
        bm.DrawAt(&t.dc, POINT{0, 0}, FALSE);
        // The loop compares as many columns as the case lists, which can be fewer than the picture
        // is wide.
        for (size_t x = 0; x < c.top.size(); ++x) {
            EXPECT_EQ(t.at(static_cast<LONG>(x), 0), c.top[x]) << c.what << " top " << x;
            EXPECT_EQ(t.at(static_cast<LONG>(x), 1), c.bottom[x]) << c.what << " bottom " << x;
        }
    }
}

TEST(DIBitmapBmp, HeaderSizeAndPixelOffsetAreHonoured)
{
    // A 124-byte header puts the table after it; the pixels lie behind a gap.
    BmpSpec spec{2, 1, 8, 0, 2, 124, {{10, 20, 30}, {40, 50, 60}}, {1, 0, 0, 0}};
    // The table starts at 14 + 124 = 138 and takes 8 bytes; with the gap the pixels begin at 152.
    // A loader that assumed a 40-byte header, or pixels right behind the table, would draw other
    // colours. The pixel bytes 1, 0 pick entry 1 first, so 40, 50, 60 gives 0x28323C.
    spec.gap = 6;
    CDIBitmap bm;
    ASSERT_EQ(Load(bm, MakeBmp(spec)), DIB_OK);
    Target t(2, 1);
    bm.DrawAt(&t.dc, POINT{0, 0}, FALSE);
    EXPECT_EQ(t.row(0), (std::vector<DWORD>{0x28323C, 0x0A141E}));
}

TEST(DIBitmapBmp, DamagedOrCraftedFilesAreRefused)
{
    // The undamaged file has 14 bytes of file header, 40 of info header, 8 of table and 8 of
    // pixels, 70 in all. The table covers offsets 54 to 61 and the pixels start at 62, so a pixel
    // offset of 56 falls inside the table.
    BmpSpec good{2, 2, 8, 0, 2, 40, {{1, 1, 1}, {2, 2, 2}}, {0, 1, 0, 0, 1, 0, 0, 0}};
    Bytes file = MakeBmp(good);
    // Returns a copy of the good file with a few bytes overwritten from offset at, so one case
    // cannot affect the next. Fields are little-endian: {0, 0, 1, 0} is 65536, far past the 70
    // bytes. Offset 10 is the pixel offset, 14 the header size, 22 the height, 28 the bit count
    // and 30 the compression. The bytes must fit in the file, because the writes are not checked.
    auto spoil = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = file;
        size_t i = at;
        for (uint8_t v : bytes)
            b[i++] = v;
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        // Compressed pictures have a status of their own, while structural damage is reported as
        // DIB_NO_MEMORY.
        LONG status;
    } cases[] = {
        {"pixels cut short", Bytes(file.begin(), file.end() - 1), DIB_NO_MEMORY},
        {"header only", Bytes(file.begin(), file.begin() + 54), DIB_NO_MEMORY},
        {"file header only", Bytes(file.begin(), file.begin() + 14), DIB_NO_MEMORY},
        {"five bytes", Bytes(file.begin(), file.begin() + 5), DIB_NO_MEMORY},
        {"one byte", {'B'}, DIB_NO_MEMORY},
        {"empty", {}, DIB_NO_MEMORY},
        {"header size 12", spoil(14, {12, 0, 0, 0}), DIB_NO_MEMORY},
        {"header size past the end", spoil(14, {0, 0, 1, 0}), DIB_NO_MEMORY},
        {"pixel offset past the end", spoil(10, {0, 0, 1, 0}), DIB_NO_MEMORY},
        {"pixel offset inside the table", spoil(10, {56, 0, 0, 0}), DIB_NO_MEMORY},
        {"huge height", spoil(22, {0xFF, 0xFF, 0xFF, 0x7F}), DIB_NO_MEMORY},
        {"bit count 7", spoil(28, {7, 0}), DIB_NO_MEMORY},
        {"run-length", spoil(30, {1, 0, 0, 0}), DIB_COMPRESSED},
        {"bit fields", MakeBmp({1, 1, 16, 3, 0, 40, {}, {0, 0, 0, 0}}), DIB_COMPRESSED},
    };
    for (const Case& c : cases) {
        CDIBitmap bm;
        EXPECT_EQ(Load(bm, c.bytes), c.status) << c.what;
        // The object must remember the same status that the load returned.
        EXPECT_EQ(bm.GetStatus(), c.status) << c.what;
        EXPECT_EQ(bm.GetBits(), nullptr) << c.what;
        EXPECT_EQ(bm.GetKind(), -1) << c.what;
    }
}

TEST(DIBitmapBmp, RowsOf4GiBOrMoreAreRefused)
{
    // Each row is 4 GiB or just over: a stride cut to 32 bits would be a few
    // bytes, and the mask step and the draw would read past them.
    struct Case {
        uint16_t bits;
        int32_t width;
    } cases[] = {{16, 0x7FFFFFFF}, {24, 1431655766}, {24, 1431655765}, {32, 1 << 30}};
    for (const Case& c : cases) {
        // StrideOf has to compute in 64 bits. 1431655766 pixels of 24 bits take 4294967298 bytes,
        // padded to 4294967300, which would be 4 if cut to 32 bits; the other three widths come to
        // exactly 2^32, which would be cut to 0.
        EXPECT_GE(CDIBitmap::StrideOf(c.width, c.bits), 0x100000000ull) << c.bits;
        // Eight pixel bytes would satisfy a stride cut down to 0 or 4, so the refusal has to come
        // from the full stride. Loading with transparency on would otherwise take the picture into
        // the mask step.
        BmpSpec spec{c.width, 1, c.bits, 0, 0, 40, {}, Bytes(8, 0)};
        CDIBitmap bm;
        EXPECT_EQ(Load(bm, MakeBmp(spec), TRUE), DIB_NO_MEMORY) << c.bits << " " << c.width;
        EXPECT_EQ(bm.GetBits(), nullptr);
        CDIBitmap blank;
        // Create gets the size from its caller and not from a file header, so the same limit is
        // tested on that way in as well.
        EXPECT_EQ(blank.Create(nullptr, c.width, 1, c.bits, TRUE), DIB_NO_MEMORY) << c.bits << " " << c.width;
        EXPECT_EQ(blank.GetBits(), nullptr);
    }
}

TEST(DIBitmapBmp, ColourCountIsCappedAndUnusedIndicesAreBlack)
{
    // biClrUsed far beyond 2^bits, with only the 2 entries the file holds
    // before the pixels: the 1-bit table is read as 2 entries.
    Bytes big = MakeBmp({2, 1, 1, 0, 0x40000000u, 40, {{255, 0, 0}, {0, 0, 255}}, {0x40, 0, 0, 0}});
    CDIBitmap bm;
    ASSERT_EQ(Load(bm, big), DIB_OK);
    // The stored header must carry the capped count, because later users of the info block size
    // the table by it.
    EXPECT_EQ(bm.GetInfo()->bmiHeader.biClrUsed, 2u);
    Target t(2, 1);
    bm.DrawAt(&t.dc, POINT{0, 0}, FALSE);
    // The pixel byte 0x40 is binary 01000000: the first pixel is index 0, red, and the second
    // index 1, blue.
    EXPECT_EQ(t.row(0), (std::vector<DWORD>{0xFF0000, 0x0000FF}));

    // Two used colours, pixels that name entries 2 and 200.
    CDIBitmap few;
    ASSERT_EQ(Load(few, MakeBmp({3, 1, 8, 0, 2, 40, {{255, 255, 255}, {0, 255, 0}}, {1, 2, 200, 0}})), DIB_OK);
    // The fill is neither black nor a table colour, so the zeros expected for indices 2 and 200
    // prove that black was really drawn there.
    Target u(3, 1, 0x777777);
    few.DrawAt(&u.dc, POINT{0, 0}, FALSE);
    EXPECT_EQ(u.row(0), (std::vector<DWORD>{0x00FF00, 0, 0}));
    PALETTEENTRY entries[256];
    // The return value is the number of used colours, here 2, even though 8-bit pixels could name
    // 256.
    EXPECT_EQ(few.GetPaletteEntries(entries), 2);
    EXPECT_EQ(entries[1].peGreen, 255);
}

TEST(DIBitmapBmp, BlankBitmapAndFiles)
{
    CDIBitmap blank;
    // Five 8-bit pixels pad to a stride of 8, so three rows make the 24 bytes checked below. The
    // fill value 0x14 must cover the padding too.
    ASSERT_EQ(blank.Create(nullptr, 5, 3, 8, FALSE), DIB_OK);
    EXPECT_EQ(blank.GetStride(), 8u);
    for (DWORD i = 0; i < 8 * 3; ++i)
        ASSERT_EQ(blank.GetBits()[i], 0x14) << i;
    PALETTEENTRY entries[256];
    ASSERT_EQ(blank.GetPaletteEntries(entries), 256);
    EXPECT_EQ(entries[255].peRed, 0x14);
    EXPECT_EQ(entries[0].peBlue, 0x14);
    EXPECT_EQ(blank.GetInfo()->bmiHeader.biXPelsPerMeter, 11808);
    EXPECT_TRUE(blank.FillBlack());
    EXPECT_EQ(blank.GetBits()[0], 0);

    CDIBitmap screen;
    ASSERT_EQ(screen.Create(nullptr, 2, 2, 0, FALSE), DIB_OK);
    EXPECT_EQ(screen.GetInfo()->bmiHeader.biBitCount, 32) << "the screen's depth";

    TempFolder folder;
    std::string path = folder / "a.bmp";
    Bytes file = MakeBmp({1, 1, 24, 0, 0, 40, {}, {1, 2, 3, 0}});
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadFile opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    CDIBitmap fromFile;
    EXPECT_EQ(fromFile.LoadFile(nullptr, path.c_str(), FALSE), DIB_OK);
    {
        // Someone else reading the picture at the same moment (another
        // editor or a saver) does not keep it from loading.
        CFile reader(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
        EXPECT_EQ(fromFile.LoadFile(nullptr, path.c_str(), FALSE), DIB_OK);
        CFile secondReader(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    }
    EXPECT_EQ(fromFile.LoadFile(nullptr, (folder / "missing.bmp").c_str(), FALSE), DIB_CANNOT_OPEN);
    EXPECT_EQ(fromFile.GetBits(), nullptr) << "the old picture is freed";
}

TEST(DIBitmapMask, BlackIsTransparent)
{
    // 24 bits: the black pixel lets the target show through.
    Bytes withBlack = MakeBmp({3, 1, 24, 0, 0, 40, {}, {0, 0, 0, 9, 9, 9, 0, 0, 255, 0, 0, 0}});
    CDIBitmap bm;
    ASSERT_EQ(Load(bm, withBlack, TRUE), DIB_OK);
    ASSERT_TRUE(bm.HasMask());
    EXPECT_EQ(bm.m_bTransparent, 1);
    Target t(3, 1);
    bm.DrawAt(&t.dc, POINT{0, 0}, TRUE);
    EXPECT_EQ(t.row(0), (std::vector<DWORD>{0x123456, 0x090909, 0xFF0000}));
    Target opaque(3, 1);
    // The flag passed to the draw decides whether the mask is used. The same bitmap drawn with
    // FALSE shows its black pixel, so building the mask has not changed the picture.
    bm.DrawAt(&opaque.dc, POINT{0, 0}, FALSE);
    EXPECT_EQ(opaque.row(0), (std::vector<DWORD>{0, 0x090909, 0xFF0000}));

    // Stretched through the mask.
    Target wide(6, 1);
    // Three source pixels fill six target pixels, two apiece. Mask and picture have to stretch
    // alike, or the transparent pair would not line up with the black pixel.
    RECT dst = {0, 0, 6, 1}, src = {0, 0, 3, 1};
    bm.Draw(&wide.dc, &dst, &src, TRUE, 0, 0);
    EXPECT_EQ(wide.row(0), (std::vector<DWORD>{0x123456, 0x123456, 0x090909, 0x090909, 0xFF0000, 0xFF0000}));

    // Indexed: a black table entry is transparent.
    CDIBitmap idx;
    ASSERT_EQ(Load(idx, MakeBmp({2, 1, 8, 0, 2, 40, {{0, 0, 0}, {1, 2, 3}}, {1, 0, 0, 0}}), TRUE), DIB_OK);
    Target v(2, 1);
    idx.DrawAt(&v.dc, POINT{0, 0}, TRUE);
    // The stored indices are 1, 0: entry 1 draws 0x010203, and the black entry 0 leaves the fill.
    EXPECT_EQ(v.row(0), (std::vector<DWORD>{0x010203, 0x123456}));

    // Without a black pixel no mask is kept, and drawing is opaque.
    CDIBitmap none;
    ASSERT_EQ(Load(none, MakeBmp({1, 1, 24, 0, 0, 40, {}, {5, 5, 5, 0}}), TRUE), DIB_OK);
    EXPECT_FALSE(none.HasMask());
    // Transparency was asked for at load time, but the flag drops back to 0 when there is nothing
    // to mask. The later draw with TRUE must then still copy the pixel.
    EXPECT_EQ(none.m_bTransparent, 0);
    Target w(1, 1);
    none.DrawAt(&w.dc, POINT{0, 0}, TRUE);
    EXPECT_EQ(w.at(0, 0), 0x050505u);
}

TEST(DIBitmapGif, KeepsEveryImage)
{
    const std::vector<Rgb> table = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // The images build on one another. The first makes both pixels red, the second turns the right
    // one green, and the third turns the left one blue, giving blue and green.
    Bytes gif = picture::GifBuilder(2, 1, table)
                    .Image(0, 0, 2, 1, {1, 1})
                    .Image(1, 0, 1, 1, {2})
                    .Image(0, 0, 1, 1, {3})
                    .Done();
    CDIBitmap bm;
    ASSERT_EQ(Load(bm, gif), DIB_OK);
    EXPECT_EQ(bm.GetKind(), 2);
    EXPECT_EQ(bm.GetImageCount(), 3);
    // One record holds the info block and one full frame: two 8-bit pixels padded to a 4-byte row.
    EXPECT_EQ(bm.m_ImageSize, kDibInfoSize + 4) << "the record size of one image";
    Target t(2, 1);
    RECT src = {0, 0, 2, 1};
    struct Step {
        int index;
        std::vector<DWORD> shown;
    } steps[] = {{0, {0xFF0000, 0xFF0000}}, {4, {0xFF0000, 0x00FF00}}, {2, {0x0000FF, 0x00FF00}},
                 {-3, {0xFF0000, 0xFF0000}}};
    for (const Step& s : steps) {
        bm.DrawRect(&t.dc, POINT{0, 0}, &src, FALSE, 0, s.index);
        EXPECT_EQ(t.row(0), s.shown) << s.index;
    }
    // A picture parsed over the GIF replaces it whole.
    CDIBitmap over;
    ASSERT_EQ(Load(over, gif), DIB_OK);
    Bytes bmp = MakeBmp({1, 1, 24, 0, 0, 40, {}, {7, 8, 9, 0}});
    // Parse is called on an object that already holds a picture, with no reset in between. The
    // image count must go from 3 to 0 for the BMP and return to 3 for the GIF.
    ASSERT_EQ(over.Parse(nullptr, bmp.data(), static_cast<DWORD>(bmp.size()), FALSE), DIB_OK);
    EXPECT_EQ(over.GetKind(), 0);
    EXPECT_EQ(over.GetImageCount(), 0);
    ASSERT_EQ(over.Parse(nullptr, gif.data(), static_cast<DWORD>(gif.size()), FALSE), DIB_OK);
    EXPECT_EQ(over.GetImageCount(), 3);
    EXPECT_EQ(over.GetKind(), 2);

    // Drawing the image already shown copies nothing into the bitmap.
    bm.DrawRect(&t.dc, POINT{0, 0}, &src, FALSE, 0, 1);
    EXPECT_EQ(bm.GetCurrentImage(), 1);
    // Index 3 is blue, while image 1 has red here. If the second draw copied image 1 in again, the
    // pixel would turn red and the check would fail.
    bm.GetBits()[0] = 3;
    bm.DrawRect(&t.dc, POINT{0, 0}, &src, FALSE, 0, 1);
    EXPECT_EQ(t.at(0, 0), 0x0000FFu);
}

TEST(DIBitmapGif, ImageMemoryIsCheckedBeforeItIsTaken)
{
    const std::vector<Rgb> table = {{0, 0, 0}, {255, 255, 255}};
    Bytes tiny = picture::LiteralCodes(2, {1});
    // First images with enough data to be plausible at their size.
    Bytes hugeData = picture::LiteralCodes(2, Bytes(800000, 1));
    Bytes bigData = picture::LiteralCodes(2, Bytes(3000, 1));
    // One huge first image: its record alone is too large.
    Bytes huge = picture::GifBuilder(1, 1, table).Descriptor(0, 0, 0xFFFF, 0xFFFF).Raw(hugeData).Done();
    // 300 images of 4000 x 4000 pixels: count x record passes 2^32.
    picture::GifBuilder many(1, 1, table);
    // The first image sets the record size, so the other 299 can be tiny. 300 records of 16000000
    // bytes make 4800000000, which 32-bit arithmetic would wrap to about 505 million, too small
    // for the frames.
    many.Descriptor(0, 0, 4000, 4000).Raw(bigData);
    for (int i = 1; i < 300; ++i)
        many.Descriptor(0, 0, 1, 1).Raw(tiny);
    for (const Bytes& gif : {huge, many.Done()}) {
        CDIBitmap bm;
        EXPECT_EQ(Load(bm, gif), DIB_NO_GIF_MEMORY);
        EXPECT_EQ(bm.GetKind(), -1);
    }
    // A few bytes of data cannot fill 18000 x 14000 pixels: refused before
    // any memory is taken.
    CDIBitmap bomb;
    // 18000 x 14000 is 252000000 pixels, far below 2^32, so overflow is not what rules it out. The
    // status differs from DIB_NO_GIF_MEMORY above, which shows that the refusal came from the
    // earlier check on the data.
    EXPECT_EQ(Load(bomb, picture::GifBuilder(1, 1, table).Descriptor(0, 0, 18000, 14000).Raw(tiny).Done()),
              DIB_NO_MEMORY);
    CDIBitmap none;
    EXPECT_EQ(Load(none, picture::GifBuilder(1, 1, table).Done()), DIB_NO_MEMORY) << "no image";
}

class DIBitmapGifDisplay : public DisplayFixture {};

TEST_F(DIBitmapGifDisplay, BlackIsTransparentThroughWorkSurfaces)
{
    Bytes gif = picture::GifBuilder(3, 1, {{0, 0, 0}, {255, 0, 0}}).Image(0, 0, 3, 1, {0, 1, 0}).Done();
    {
        // Finds out whether a display surface can give a device context, which the masked draw
        // needs. The probe is released before the skip, so neither outcome leaks it.
        IDirectDrawSurface* probe = nullptr;
        ASSERT_EQ(g_pDisplayDevice->CreateOffscreenSurface(&probe, 1, 1), 0);
        HDC dc = nullptr;
        HRESULT hr = probe->GetDC(&dc);
        if (SUCCEEDED(hr))
            probe->ReleaseDC(dc);
        probe->Release();
        if (FAILED(hr))
            GTEST_SKIP() << "display surfaces give no device context yet";
    }
    CDIBitmap bm;
    ASSERT_EQ(Load(bm, gif, TRUE), DIB_OK);
    // Drawn at x = 1 on a 4-pixel target: pixel 0 lies outside the picture, 1 and 3 are under
    // black pixels and keep the fill, and 2 becomes red.
    Target t(4, 1);
    RECT src = {0, 0, 3, 1};
    bm.DrawRect(&t.dc, POINT{1, 0}, &src, TRUE, 0, 0);
    EXPECT_EQ(t.row(0), (std::vector<DWORD>{0x123456, 0x123456, 0xFF0000, 0x123456}));
    EXPECT_EQ(bm.m_pWorkSurface, nullptr) << "held only during the draw";

    // Without a display the picture is copied opaquely.
    CDisplayDevice* device = g_pDisplayDevice;
    g_pDisplayDevice = nullptr;
    Target u(3, 1);
    bm.DrawRect(&u.dc, POINT{0, 0}, &src, TRUE, 0, 0);
    g_pDisplayDevice = device;
    EXPECT_EQ(u.row(0), (std::vector<DWORD>{0, 0xFF0000, 0}));
}

class DIBitmapJpegDisplay : public DisplayFixture {};

TEST_F(DIBitmapJpegDisplay, JpegGoesThroughTheSurfaceLoader)
{
    std::ifstream in(VEL_TEST_DATA_DIR "/display/blue8x8.jpg", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const Bytes jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops here if the data file is missing or empty; the damaged copy below takes its first 40
    // bytes.
    ASSERT_GT(jpeg.size(), 10u);

    CDIBitmap bm;
    ASSERT_EQ(Load(bm, jpeg), DIB_OK);
    EXPECT_EQ(bm.GetWidth(), 8);
    EXPECT_EQ(bm.GetHeight(), 8);
    Target t(8, 8);
    RECT all = {0, 0, 8, 8};
    bm.DrawRect(&t.dc, POINT{0, 0}, &all, FALSE, 0, 0);
    // JPEG is lossy, so the pixel is compared with 0x3060C0 channel by channel, within 6 either
    // way.
    const DWORD v = t.at(4, 4);
    EXPECT_NEAR(int((v >> 16) & 0xFF), 0x30, 6);
    EXPECT_NEAR(int((v >> 8) & 0xFF), 0x60, 6);
    EXPECT_NEAR(int(v & 0xFF), 0xC0, 6);

    // A damaged JPEG gives the surface loader's status, and nothing is kept.
    const Bytes damaged(jpeg.begin(), jpeg.begin() + 40);
    // The expected status is taken from the surface loader itself, so the test does not depend on
    // a particular error number.
    CDrawSurface probe;
    const INT surfaceStatus = probe.LoadMemory(damaged.data(), DWORD(damaged.size()), 0);
    ASSERT_NE(surfaceStatus, 0);
    EXPECT_EQ(Load(bm, damaged), surfaceStatus);
    EXPECT_EQ(bm.GetBits(), nullptr);

    // A JPEG that decodes but cannot be copied out as a DIB.
    DDTestFail(DDTEST_GETDC, DDERR_CANTCREATEDC);
    EXPECT_EQ(Load(bm, jpeg), DIB_CANNOT_OPEN);
}

TEST(PictureFiles, Extensions)
{
    // The leading dot is optional and case is ignored, but the whole text must be an extension. A
    // file name such as "a.bmp" and a shortened ".bm" are therefore refused, as is null.
    struct Case {
        const char* text;
        BOOL expected;
    } cases[] = {{".bmp", TRUE}, {"GIF", TRUE}, {".Png", TRUE}, {"jpg", TRUE}, {".JPG", TRUE},
                 {"a.bmp", FALSE}, {"", FALSE}, {".jpeg", FALSE}, {".bm", FALSE}, {nullptr, FALSE}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPictureFile(c.text), c.expected) << (c.text ? c.text : "null");
    EXPECT_EQ(std::string(g_PictureFileFilter).substr(0, 8), "\x89\xe6\x91\x9c\xcc\xa7\xb2\xd9");
}

} // namespace
