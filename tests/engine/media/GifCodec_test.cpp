/*
 * Builds small GIF files in memory, decodes them and compares the palette indices, colour table,
 * header fields and picture count with values worked out by hand. DecodeGifFrame opens a file and
 * draws up to a picture number, and DecodeGifNextFrame then carries on without being given the
 * file again, so it has to follow such a call and use the same pixel buffer. The decoder's rows
 * lie bottom row first and padded, so the tests compare them through TopDownRows. The encoder is
 * checked by feeding its bytes back to the decoder, and byte by byte where the header matters.
 */
#include "engine/media/GifCodec.h"

#include "support/PictureBuilders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using picture::Bytes;
using picture::GifBuilder;
using picture::Rgb;

namespace {

// BITMAPINFO declares a single colour entry, while the decoder fills up to 256. This struct has
// the same layout with room for all of them, so h must stay first and colors must follow it
// directly for the cast in get() to hold.
struct Info {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// Four entries need two bits a pixel, so the LZW codes start at three bits, with 4 as the clear
// code, 5 as the end code and 6 as the first free one. The hand-packed streams below depend on
// this.
const std::vector<Rgb> kFour = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};

// Rows of the output, top row first, each of the image's width.
std::vector<Bytes> TopDownRows(const Bytes& buffer, int width, int height)
{
    std::vector<Bytes> rows;
    DWORD stride = GifStride(width);
    for (int y = 0; y < height; ++y) {
        // The bottom row is stored first and each row takes stride bytes. For a 3 x 2 picture the
        // stride is 4, so the top row starts at byte (2 - 1 - 0) * 4 = 4, and the padding byte
        // after its three pixels is left out.
        const uint8_t* r = buffer.data() + static_cast<size_t>(height - 1 - y) * stride;
        rows.emplace_back(r, r + width);
    }
    return rows;
}

TEST(GifDecoder, SingleImageWithExtensionsAndSortedTable)
{
    // The sort flag (0x08) does not change the table's size.
    Bytes gif = GifBuilder(3, 2, kFour, 0x08)
                    .Extension(0xF9, {0x01, 0x00, 0x00, 0x02})
                    .Extension(0xFE, {'h', 'i'})
                    .Image(0, 0, 3, 2, {0, 1, 2, 3, 2, 1})
                    .Done();
    Info info{};
    // Two rows of stride 4. The fill value shows afterwards which bytes the decoder wrote.
    Bytes buffer(8, 0xAA);
    int count = -1;
    ASSERT_EQ(DecodeGifFrame(gif.data(), static_cast<DWORD>(gif.size()), buffer.data(), 8, 0, &count, info.get()),
              GIF_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(info.h.biSize, 40u);
    EXPECT_EQ(info.h.biWidth, 3);
    EXPECT_EQ(info.h.biHeight, 2);
    EXPECT_EQ(info.h.biBitCount, 8);
    // The header announces 256 colours although the file's table has four; the entries past the
    // fourth must read as black.
    EXPECT_EQ(info.h.biClrUsed, 256u);
    EXPECT_EQ(info.h.biClrImportant, 1u);
    EXPECT_EQ(info.colors[0].rgbRed, 255);
    EXPECT_EQ(info.colors[2].rgbBlue, 255);
    EXPECT_EQ(info.colors[3].rgbGreen, 9);
    EXPECT_EQ(info.colors[4].rgbRed | info.colors[4].rgbGreen | info.colors[255].rgbBlue, 0);
    EXPECT_EQ(TopDownRows(buffer, 3, 2), (std::vector<Bytes>{{0, 1, 2}, {3, 2, 1}}));
    EXPECT_EQ(buffer[3], 0xAA) << "row padding is left alone";

    // The header alone.
    Info only{};
    EXPECT_EQ(DecodeGif(gif.data(), static_cast<DWORD>(gif.size()), only.get()), GIF_OK);
    EXPECT_EQ(only.h.biWidth, 3);
}

TEST(GifDecoder, InterlacedRowsComeOutInNaturalOrder)
{
    // The two pixels hold the low and high bits of the row number, so no two rows are alike: row 6
    // is {2, 1}. Ten rows give each of the four interlace passes work; the file order is 0, 8, 4,
    // 2, 6, 1, 3, 5, 7, 9.
    Bytes pixels;
    for (int y = 0; y < 10; ++y)
        pixels.insert(pixels.end(), {static_cast<uint8_t>(y & 3), static_cast<uint8_t>((y >> 2) & 3)});
    Bytes gif = GifBuilder(2, 10, kFour).Image(0, 0, 2, 10, pixels, true).Done();
    Info info{};
    Bytes buffer(40, 0);
    int count = 0;
    ASSERT_EQ(DecodeGifFrame(gif.data(), static_cast<DWORD>(gif.size()), buffer.data(), 40, 0, &count, info.get()),
              GIF_OK);
    auto rows = TopDownRows(buffer, 2, 10);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(rows[static_cast<size_t>(y)], Bytes(pixels.begin() + 2 * y, pixels.begin() + 2 * y + 2)) << y;
}

TEST(GifDecoder, LaterImagesDrawOverEarlierOnesAndAreClipped)
{
    const std::vector<Rgb> local = {{1, 1, 1}, {2, 2, 2}};
    Bytes gif = GifBuilder(4, 2, kFour)
                    .Image(0, 0, 4, 2, {1, 1, 1, 1, 1, 1, 1, 1})
                    .Image(1, 1, 2, 1, {2, 3}, false, local)
                    // Reaches past the right edge and below the bottom.
                    .Image(2, 0, 4, 3, {3, 3, 0, 0, 0, 3, 0, 0, 2, 2, 2, 2})
                    .Done();
    Info info{};
    Bytes buffer(8, 0);
    int count = 0;
    ASSERT_EQ(DecodeGifFrame(gif.data(), static_cast<DWORD>(gif.size()), buffer.data(), 8, 0, &count, info.get()),
              GIF_OK);
    EXPECT_EQ(TopDownRows(buffer, 4, 2), (std::vector<Bytes>{{1, 1, 1, 1}, {1, 1, 1, 1}}));
    // The next picture is drawn onto what the buffer already holds, so the pixels of the previous
    // call must still be there. The picture numbers go up by one from call to call.
    ASSERT_EQ(DecodeGifNextFrame(buffer.data(), 8, 1, &count, info.colors), GIF_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(info.colors[1].rgbRed, 2) << "the local table replaces the global one";
    EXPECT_EQ(TopDownRows(buffer, 4, 2), (std::vector<Bytes>{{1, 1, 1, 1}, {1, 2, 3, 1}}));
    ASSERT_EQ(DecodeGifNextFrame(buffer.data(), 8, 2, &count, info.colors), GIF_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(info.colors[1].rgbGreen, 255) << "the global table again";
    // Columns 4 and 5 and row 2 of the last image are dropped, not wrapped.
    EXPECT_EQ(TopDownRows(buffer, 4, 2), (std::vector<Bytes>{{1, 1, 3, 3}, {1, 2, 0, 3}}));
    // Past the last picture the result is GIF_END, and the count stays at the number of pictures
    // found.
    EXPECT_EQ(DecodeGifNextFrame(buffer.data(), 8, 3, &count, info.colors), GIF_END);
    EXPECT_EQ(count, 3);

    // Counting without pixels.
    EXPECT_EQ(DecodeGifFrame(gif.data(), static_cast<DWORD>(gif.size()), nullptr, 0, kGifCountLimit, &count,
                             info.get()),
              GIF_END);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(info.h.biWidth, 4);

    // A buffer too small for the output is never written.
    Bytes small(7, 0x5A);
    EXPECT_EQ(DecodeGifFrame(gif.data(), static_cast<DWORD>(gif.size()), small.data(), 7, 0, &count, info.get()),
              GIF_BAD_DATA);
    EXPECT_EQ(small, Bytes(7, 0x5A));
}

TEST(GifDecoder, CountingStopsAtTheLimit)
{
    GifBuilder b(1, 1, kFour);
    Bytes one = picture::LiteralCodes(2, {1});
    // Two pictures past the limit, so the file is not used up when the decoder reaches picture
    // number kGifCountLimit. Numbers start at 0, which makes the count one more than the limit,
    // and the last picture is not counted.
    for (int i = 0; i < kGifCountLimit + 2; ++i)
        b.Descriptor(0, 0, 1, 1).Raw(one);
    Bytes gif = b.Done();
    int count = 0;
    Info info{};
    EXPECT_EQ(DecodeGifFrame(gif.data(), static_cast<DWORD>(gif.size()), nullptr, 0, kGifCountLimit, &count,
                             info.get()),
              GIF_OK);
    EXPECT_EQ(count, kGifCountLimit + 1);
}

TEST(GifDecoder, CodeSizesAndDamagedData)
{
    // Sizes 1 and 10 lie just outside the accepted range. Size 9 is taken although an index needs
    // no more than 8 bits.
    for (uint8_t size : {1, 2, 8, 9, 10}) {
        Bytes gif = GifBuilder(2, 1, kFour).Image(0, 0, 2, 1, {1, 2}, false, {}, size).Done();
        Info info{};
        Bytes buffer(4, 0);
        int count = 0;
        int r = DecodeGifFrame(gif.data(), static_cast<DWORD>(gif.size()), buffer.data(), 4, 0, &count, info.get());
        if (size == 1 || size == 10) {
            EXPECT_EQ(r, GIF_BAD_DATA) << int(size);
        } else {
            EXPECT_EQ(r, GIF_OK) << int(size);
            EXPECT_EQ(TopDownRows(buffer, 2, 1)[0], (Bytes{1, 2})) << int(size);
        }
    }

    // A code that names an entry not yet made.
    Bytes bad = GifBuilder(2, 1, kFour).Descriptor(0, 0, 2, 1).Raw(picture::PackCodes(2, {{4, 3}, {1, 3}, {7, 3}, {5, 3}})).Done();
    // The input ends inside the image data.
    Bytes full = GifBuilder(3, 1, kFour).Image(0, 0, 3, 1, {1, 2, 3}).Done();
    // Dropping one byte would remove just the trailer, and such a file still decodes (see "no
    // trailer" below). Four bytes reach back into the picture's data.
    Bytes cut(full.begin(), full.end() - 4);
    // The expected count matters on failure too: it starts at -1 below, so a 0 proves that the
    // decoder resets it. In "cut global table", 16 bytes hold the 13 header bytes and one colour
    // of four.
    struct Case {
        const char* what;
        Bytes bytes;
        int result;
        int count;
    } cases[] = {
        {"unknown code", bad, GIF_BAD_DATA, 0},
        {"cut inside the data", cut, GIF_BAD_DATA, 0},
        {"empty", {}, GIF_BAD_HEADER, 0},
        {"not a GIF", {'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, GIF_BAD_HEADER, 0},
        {"short header", {'G', 'I', 'F', '8', '9', 'a', 1}, GIF_BAD_HEADER, 0},
        {"trailer first", GifBuilder(1, 1, kFour).Done(), GIF_END, 0},
        {"no trailer", Bytes(full.begin(), full.end() - 1), GIF_OK, 1},
        {"cut global table", Bytes(full.begin(), full.begin() + 16), GIF_BAD_HEADER, 0},
        {"empty first image", GifBuilder(1, 1, kFour).Descriptor(0, 0, 0, 0).Raw(picture::LiteralCodes(2, {})).Done(),
         GIF_BAD_HEADER, 0},
    };
    for (const Case& c : cases) {
        Info info{};
        Bytes buffer(16, 0);
        int count = -1;
        // The empty file is passed as a null pointer with size 0.
        EXPECT_EQ(DecodeGifFrame(c.bytes.empty() ? nullptr : c.bytes.data(), static_cast<DWORD>(c.bytes.size()),
                                 buffer.data(), 16, 0, &count, info.get()),
                  c.result)
            << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }
}

// Code 6 arrives before the decoder has finished its entry, so it must be built from the previous
// string plus that string's own first pixel. The pixels are 0, then 0 0, then 0 0 again. The
// second 6 also creates entry 7, which fills the three-bit range, so the end code takes four bits.
TEST(GifDecoder, RepeatedStringsDecode)
{
    // clear, 0, then code 6 while it is being defined (0 0), then 6 again.
    Bytes gif = GifBuilder(5, 1, kFour)
                    .Descriptor(0, 0, 5, 1)
                    .Raw(picture::PackCodes(2, {{4, 3}, {0, 3}, {6, 3}, {6, 3}, {5, 4}}))
                    .Done();
    Info info{};
    // Filled with 9, so that the zeros can come from the decoder alone.
    Bytes buffer(8, 9);
    int count = 0;
    ASSERT_EQ(DecodeGifFrame(gif.data(), static_cast<DWORD>(gif.size()), buffer.data(), 8, 0, &count, info.get()),
              GIF_OK);
    EXPECT_EQ(TopDownRows(buffer, 5, 1)[0], (Bytes{0, 0, 0, 0, 0}));
}

TEST(GifEncoder, RoundTripsThroughTheDecoder)
{
    struct Case {
        int width, height, bits;
        bool interlace;
    } cases[] = {{1, 1, 1, false}, {37, 23, 8, true}, {200, 150, 8, false}, {64, 9, 4, true}};
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        std::vector<RGBQUAD> table(static_cast<size_t>(1) << c.bits);
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3), 0};
        Bytes pixels(static_cast<size_t>(c.width * c.height));
        // Runs and noise, so that both long strings and a full table occur.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>((i % 97 < 40 ? (i / 13) : rng()) & ((1u << c.bits) - 1));
        Bytes file;
        int r = EncodeGif([&](int x, int y) { return pixels[static_cast<size_t>(y * c.width + x)]; },
                          [&](BYTE b) {
                              file.push_back(b);
                              return 0;
                          },
                          c.width, c.height, 8, c.interlace, c.bits, FALSE, table.data());
        ASSERT_EQ(r, 0);
        ASSERT_EQ(std::memcmp(file.data(), "GIF87a", 6), 0);
        Info info{};
        Bytes buffer(GifStride(c.width) * static_cast<size_t>(c.height), 0);
        int count = 0;
        ASSERT_EQ(DecodeGifFrame(file.data(), static_cast<DWORD>(file.size()), buffer.data(),
                                 static_cast<DWORD>(buffer.size()), 0, &count, info.get()),
                  GIF_OK)
            << c.width;
        auto rows = TopDownRows(buffer, c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            ASSERT_EQ(rows[static_cast<size_t>(y)],
                      Bytes(pixels.begin() + y * c.width, pixels.begin() + (y + 1) * c.width))
                << c.width << " row " << y;
        // RGBQUAD stores blue first and the file red first, so a swapped order would show here:
        // entry 1 has red 3 and green 254.
        EXPECT_EQ(info.colors[1].rgbRed, table[1].rgbRed);
        EXPECT_EQ(info.colors[1].rgbGreen, table[1].rgbGreen);
    }

    // Scaled colour components, and a sink that fails stops the writing.
    RGBQUAD two[2] = {{0, 0, 0, 0}, {3, 2, 1, 0}};
    Bytes file;
    // With 2 bits per component the largest value is 3, so 1, 2 and 3 become 85, 170 and 255.
    EncodeGif([](int, int) { return 1; },
              [&](BYTE b) {
                  file.push_back(b);
                  return 0;
              },
              1, 1, 2, FALSE, 1, TRUE, two);
    // 13 header bytes and two colours of three bytes.
    ASSERT_GE(file.size(), 19u);
    // 0x80 announces a global table, 0x10 stands for two bits per component (stored less one), and
    // the low bits are 0 for a table of two colours.
    EXPECT_EQ(file[10], 0x80 | 0x10);
    // Entry 1 starts at 13 + 3 = 16, in the order red, green, blue.
    EXPECT_EQ(file[16], 1 * 255 / 3);
    EXPECT_EQ(file[17], 2 * 255 / 3);
    EXPECT_EQ(file[18], 3 * 255 / 3);
    int written = 0;
    // The sink's non-zero result comes back unchanged, and no sixth byte is offered after it.
    EXPECT_EQ(EncodeGif([](int, int) { return 0; }, [&](BYTE) { return ++written == 5 ? 42 : 0; }, 4, 4, 8, FALSE, 8,
                        FALSE, nullptr),
              42);
    EXPECT_EQ(written, 5);
}

} // namespace
