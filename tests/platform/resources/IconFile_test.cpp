// The icon-file reader: directories and images, and every malformed file
// refused with its own result.
#include "platform/resources/IconFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Builds icon files byte by byte in memory and feeds them to the directory reader and the image
// decoder. Image makes one DIB whose pixels follow a formula, and File puts a directory in front
// of a list of such images, so an expected colour can be worked out from its coordinates alone.
// The first test decodes sound files of several depths; the second damages one small file in a
// single place per case and checks which of the two stages refuses it. The directory has to be
// read first, because decoding takes one of its entries.
typedef std::vector<BYTE> Bytes;

// Stores the low byte first and overwrites in place; the vector must already reach at + 1, since
// nothing here grows it.
void Put16(Bytes& b, size_t at, WORD v) { b[at] = BYTE(v), b[at + 1] = BYTE(v >> 8); }
void Put32(Bytes& b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = BYTE(v >> (8 * i));
}

// A DIB image of w x h: pixel (x, y) is palette index (x + y) % colours, or
// for 24 and 32 bits the colour 0x00RRGGBB = (x, y, 0x80); the AND mask is
// set on the top row only. Rows bottom-up, as icon files store them.
Bytes Image(LONG w, LONG h, WORD bpp, DWORD colorsUsed = 0, bool alpha = false)
{
    // Palette length: 4 bits without colorsUsed gives 16 entries, 8 bits with colorsUsed 3 gives
    // three, and 24 or 32 bits give none.
    const size_t colors = bpp <= 8 ? (colorsUsed ? colorsUsed : (1u << bpp)) : 0;
    // Rows of both bitmaps are padded to whole 32-bit units: 5 pixels at 8 bits are 40 bits, so xs
    // is 8 bytes, while the one-bit mask row takes 4.
    const size_t xs = ((size_t(w) * bpp + 31) / 32) * 4, as = ((size_t(w) + 31) / 32) * 4;
    Bytes b(40 + colors * 4 + (xs + as) * size_t(h), 0);
    Put32(b, 0, 40);
    Put32(b, 4, DWORD(w));
    // The header height counts the colour rows and the mask rows together, hence twice h.
    Put32(b, 8, DWORD(2 * h));
    Put16(b, 12, 1);
    Put16(b, 14, bpp);
    Put32(b, 32, colorsUsed);
    for (size_t i = 0; i < colors; ++i)
        Put32(b, 40 + 4 * i, DWORD(i * 0x101010u));  // grey levels
    const size_t xorAt = 40 + colors * 4, andAt = xorAt + xs * size_t(h);
    for (LONG y = 0; y < h; ++y) {
        const size_t row = xorAt + xs * size_t(h - 1 - y);
        for (LONG x = 0; x < w; ++x) {
            if (bpp == 32)
                Put32(b, row + 4 * size_t(x), (alpha ? 0x80000000u : 0u) | DWORD(x) << 16 | DWORD(y) << 8 | 0x80);
            else if (bpp == 24)
                b[row + 3 * size_t(x)] = 0x80, b[row + 3 * size_t(x) + 1] = BYTE(y), b[row + 3 * size_t(x) + 2] = BYTE(x);
            else {
                // Pixels fill a byte from its high bits down. At 4 bits, x = 3 starts at bit 12,
                // so it lands in byte 1 with shift 0, the low half; the OR keeps its neighbour x =
                // 2 in the high half.
                const size_t bit = size_t(x) * bpp, v = size_t(x + y) % colors;
                b[row + bit / 8] = BYTE(b[row + bit / 8] | (v << (8 - bpp - bit % 8)));
            }
        }
    }
    for (LONG x = 0; x < w; ++x)  // the top row is the last stored
        b[andAt + as * size_t(h - 1) + size_t(x / 8)] |= BYTE(0x80 >> (x % 8));
    return b;
}

// The 6-byte header and the 16-byte entries are laid out first, then each image is appended and
// its entry filled in.
Bytes File(const std::vector<Bytes>& images)
{
    Bytes f(6 + 16 * images.size(), 0);
    Put16(f, 2, 1);
    Put16(f, 4, WORD(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        const Bytes& img = images[i];
        const size_t e = 6 + 16 * i;
        // Width and height come from the low bytes of the DIB header only, so images must stay
        // below 256 wide and 128 high. A height of 8 is stored there as 16 and halved again here.
        f[e] = img[4];
        f[e + 1] = BYTE(img[8] / 2);
        Put16(f, e + 4, 1);
        f[e + 6] = img[14];
        Put32(f, e + 8, DWORD(img.size()));
        // Must run before the insert: the current end of the file is where this image will start,
        // 22 for the only image of a file.
        Put32(f, e + 12, DWORD(f.size()));
        f.insert(f.end(), img.begin(), img.end());
    }
    return f;
}

TEST(IconFileTest, ReadsTheDirectoryAndDecodesEveryDepth)
{
    const Bytes file = File({Image(16, 16, 4), Image(3, 2, 1), Image(5, 4, 8, 3), Image(4, 4, 24), Image(4, 4, 32)});
    IconFileDirectory dir;
    ASSERT_EQ(ReadIconFileDirectory(file.data(), file.size(), dir), IconFileResult::Ok);
    ASSERT_EQ(dir.entries.size(), 5u);
    EXPECT_EQ(dir.entries[0].width, 16);
    EXPECT_EQ(dir.entries[1].bitCount, 1);
    // File stores the images back to back, so the second begins where the first ends.
    EXPECT_EQ(dir.entries[1].imageOffset, dir.entries[0].imageOffset + dir.entries[0].bytesInRes);

    IconFileImage img;
    ASSERT_EQ(DecodeIconFileImage(file.data(), file.size(), dir.entries[0], img), IconFileResult::Ok);
    EXPECT_EQ(img.width, 16);
    EXPECT_EQ(img.height, 16);
    // The decoded mask has one element per pixel, 16 * 16, not one bit as in the file.
    ASSERT_EQ(img.mask.size(), 256u);
    EXPECT_EQ(img.color[size_t(2 * 16 + 3)], 5 * 0x101010u);  // index (3 + 2) % 16
    EXPECT_EQ(img.mask[0], 1);                                 // the top row
    EXPECT_EQ(img.mask[16], 0);
    ASSERT_EQ(DecodeIconFileImage(file.data(), file.size(), dir.entries[1], img), IconFileResult::Ok);
    EXPECT_EQ(img.color[size_t(1 * 3 + 0)], 0x101010u);  // index 1 of two
    ASSERT_EQ(DecodeIconFileImage(file.data(), file.size(), dir.entries[2], img), IconFileResult::Ok);
    EXPECT_EQ(img.color[size_t(1 * 5 + 1)], 2 * 0x101010u);  // three colours only
    ASSERT_EQ(DecodeIconFileImage(file.data(), file.size(), dir.entries[3], img), IconFileResult::Ok);
    // Pixel (2, 1): red 2, green 1, blue 0x80.
    EXPECT_EQ(img.color[size_t(1 * 4 + 2)], 0x020180u);
    ASSERT_EQ(DecodeIconFileImage(file.data(), file.size(), dir.entries[4], img), IconFileResult::Ok);
    EXPECT_FALSE(img.mask.empty());  // 32 bits without alpha use the mask
    EXPECT_EQ(img.color[5], 0x010180u);  // (1, 1)

    const Bytes alpha = File({Image(4, 4, 32, 0, true)});
    ASSERT_EQ(ReadIconFileDirectory(alpha.data(), alpha.size(), dir), IconFileResult::Ok);
    ASSERT_EQ(DecodeIconFileImage(alpha.data(), alpha.size(), dir.entries[0], img), IconFileResult::Ok);
    // The file still carries a mask with its top row set, but real alpha values take its place.
    EXPECT_TRUE(img.mask.empty());
    EXPECT_EQ(img.color[5], 0x80010180u);
}

TEST(IconFileTest, MalformedFilesAreRefusedWithTheirReason)
{
    // 190 bytes in all: 22 for header and entry, then 40 of DIB header, 64 of palette, and 32 each
    // for colour rows and mask.
    const Bytes good = File({Image(8, 8, 4)});
    const size_t entry = 6, image = 6 + 16;
    // Each case changes the sound file in one place. With "offset wraps", 0xFFFFFFF0 plus the 168
    // image bytes is 0x98 in 32 bits, which would look like an end inside the file. "Taller than
    // its bytes" claims 32 rows, needing 40 + 64 + 32 * 8 = 360 bytes of the 168 present.
    const struct {
        const char* name;
        std::function<void(Bytes&)> spoil;
        IconFileResult directory;  // Ok: the image is refused instead
        IconFileResult decode;
    } cases[] = {
        {"short", [](Bytes& f) { f.resize(5); }, IconFileResult::TooShort, IconFileResult::Ok},
        {"reserved", [](Bytes& f) { f[0] = 1; }, IconFileResult::NotAnIcon, IconFileResult::Ok},
        {"cursor", [](Bytes& f) { f[2] = 2; }, IconFileResult::NotAnIcon, IconFileResult::Ok},
        {"no images", [](Bytes& f) { f[4] = 0; }, IconFileResult::NoImages, IconFileResult::Ok},
        {"directory past the end", [](Bytes& f) { f[4] = 200; }, IconFileResult::DirectoryOutsideFile, IconFileResult::Ok},
        {"image in the directory", [=](Bytes& f) { Put32(f, entry + 12, 6); }, IconFileResult::ImageOutsideFile, IconFileResult::Ok},
        {"image past the end", [=](Bytes& f) { Put32(f, entry + 8, DWORD(f.size())); }, IconFileResult::ImageOutsideFile, IconFileResult::Ok},
        {"offset wraps", [=](Bytes& f) { Put32(f, entry + 12, 0xFFFFFFF0u); }, IconFileResult::ImageOutsideFile, IconFileResult::Ok},
        {"image too small", [=](Bytes& f) { Put32(f, entry + 8, 39); }, IconFileResult::ImageTooSmall, IconFileResult::Ok},
        {"png", [=](Bytes& f) { std::memcpy(&f[image], "\x89PNG\r\n\x1a\n", 8); }, IconFileResult::Ok, IconFileResult::PngImage},
        {"core header", [=](Bytes& f) { Put32(f, image, 12); }, IconFileResult::Ok, IconFileResult::BadHeader},
        {"header past the image", [=](Bytes& f) { Put32(f, image, 4000); }, IconFileResult::Ok, IconFileResult::BadHeader},
        {"no width", [=](Bytes& f) { Put32(f, image + 4, 0); }, IconFileResult::Ok, IconFileResult::BadHeader},
        {"huge width", [=](Bytes& f) { Put32(f, image + 4, 0x7FFFFFFF); }, IconFileResult::Ok, IconFileResult::BadHeader},
        {"odd height", [=](Bytes& f) { Put32(f, image + 8, 15); }, IconFileResult::Ok, IconFileResult::BadHeader},
        {"negative height", [=](Bytes& f) { Put32(f, image + 8, DWORD(-16)); }, IconFileResult::Ok, IconFileResult::BadHeader},
        {"two planes", [=](Bytes& f) { Put16(f, image + 12, 2); }, IconFileResult::Ok, IconFileResult::BadHeader},
        {"16 bits", [=](Bytes& f) { Put16(f, image + 14, 16); }, IconFileResult::Ok, IconFileResult::UnsupportedDepth},
        {"run-length", [=](Bytes& f) { Put32(f, image + 16, 2); }, IconFileResult::Ok, IconFileResult::Compressed},
        {"too many colours", [=](Bytes& f) { Put32(f, image + 32, 17); }, IconFileResult::Ok, IconFileResult::BadHeader},
        {"taller than its bytes", [=](Bytes& f) { Put32(f, image + 8, 64); }, IconFileResult::Ok, IconFileResult::BitsOutsideImage},
        {"mask cut off", [=](Bytes& f) { Put32(f, entry + 8, DWORD(f.size() - image - 1)); }, IconFileResult::Ok, IconFileResult::BitsOutsideImage},
    };
    for (const auto& c : cases) {
        // A fresh copy per case, so no damage carries over to the next.
        Bytes f = good;
        c.spoil(f);
        IconFileDirectory dir;
        IconFileResult r = ReadIconFileDirectory(f.data(), f.size(), dir);
        EXPECT_EQ(r, c.directory) << c.name << ": " << IconFileResultText(r);
        if (r != IconFileResult::Ok) {
            // A refused directory must hand out no entries; there is then nothing to decode, and
            // the decode column goes unused.
            EXPECT_TRUE(dir.entries.empty()) << c.name;
            continue;
        }
        IconFileImage img;
        r = DecodeIconFileImage(f.data(), f.size(), dir.entries[0], img);
        EXPECT_EQ(r, c.decode) << c.name << ": " << IconFileResultText(r);
        EXPECT_TRUE(img.color.empty()) << c.name;
    }
    // An entry handed in for another, shorter file is refused too.
    IconFileDirectory dir;
    ASSERT_EQ(ReadIconFileDirectory(good.data(), good.size(), dir), IconFileResult::Ok);
    IconFileImage img;
    // Only 32 bytes are passed, while the entry describes an image ending at 190, so the decoder
    // must check the entry against the size it is given.
    EXPECT_EQ(DecodeIconFileImage(good.data(), image + 10, dir.entries[0], img), IconFileResult::ImageOutsideFile);
}

} // namespace
