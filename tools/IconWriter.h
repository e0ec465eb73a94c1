// The pieces that our image generators share: little-endian writers, the
// standard 16-colour palette with the names of its colours, the .ico and
// .cur writers (bottom-up DIB images with their AND masks, and the file's
// header and directory), the 16-colour .bmp writer and the file writer. The
// output depends on nothing but the caller's drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace images {

typedef std::vector<uint8_t> Bytes;

inline void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The standard 16-colour palette, as red, green, blue.
constexpr uint8_t kPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
};
enum {
    Black = 0, Maroon = 1, DarkGreen = 2, Olive = 3, Navy = 4, Purple = 5, Teal = 6, Silver = 7,
    Grey = 8, Red = 9, Green = 10, Yellow = 11, Blue = 12, Magenta = 13, Cyan = 14, White = 15,
    Clear = -1
};

// One icon or cursor image of n x n pixels with 1 or 4 bits a pixel: a
// bottom-up DIB of twice the height (colour bits, then the AND mask), as
// .ico, .cur and RT_ICON data store it. colour(x, y, n) gives a palette
// index, or Clear for a transparent pixel; 1-bit images are black and white.
template <class Colour>
Bytes IconImage(int n, int bits, Colour colour)
{
    const int colours = 1 << bits;
    const size_t xorStride = ((static_cast<size_t>(n) * bits + 31) / 32) * 4;
    const size_t andStride = ((static_cast<size_t>(n) + 31) / 32) * 4;
    Bytes b;
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(n));
    Put32(b, static_cast<uint32_t>(2 * n));
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(bits));
    Put32(b, 0);
    Put32(b, static_cast<uint32_t>((xorStride + andStride) * n));
    for (int i = 0; i < 4; ++i)
        Put32(b, 0);
    for (int i = 0; i < colours; ++i) {
        const uint8_t* c = bits == 1 ? kPalette[i ? White : Black] : kPalette[i];
        b.push_back(c[2]);
        b.push_back(c[1]);
        b.push_back(c[0]);
        b.push_back(0);
    }
    Bytes xorBits(xorStride * n, 0), andBits(andStride * n, 0);
    for (int y = 0; y < n; ++y) {
        const size_t row = static_cast<size_t>(n - 1 - y); // bottom-up
        for (int x = 0; x < n; ++x) {
            const int c = colour(x, y, n);
            if (c == Clear) {
                andBits[row * andStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                continue;
            }
            const size_t bit = static_cast<size_t>(x) * bits;
            xorBits[row * xorStride + bit / 8] |= static_cast<uint8_t>(c << (8 - bits - bit % 8));
        }
    }
    b.insert(b.end(), xorBits.begin(), xorBits.end());
    b.insert(b.end(), andBits.begin(), andBits.end());
    return b;
}

struct DirEntry {
    int size;
    int colourCount;
    unsigned field4, field6; // planes and bit count (icon) or hot spot x and y (cursor)
    Bytes image;
};

// The .ico (type 1) or .cur (type 2) file: header, directory, images.
inline Bytes IconFile(unsigned type, const std::vector<DirEntry>& entries)
{
    Bytes b;
    Put16(b, 0);
    Put16(b, type);
    Put16(b, static_cast<unsigned>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const DirEntry& e : entries) {
        b.push_back(static_cast<uint8_t>(e.size));
        b.push_back(static_cast<uint8_t>(e.size));
        b.push_back(static_cast<uint8_t>(e.colourCount));
        b.push_back(0);
        Put16(b, e.field4);
        Put16(b, e.field6);
        Put32(b, static_cast<uint32_t>(e.image.size()));
        Put32(b, offset);
        offset += static_cast<uint32_t>(e.image.size());
    }
    for (const DirEntry& e : entries)
        b.insert(b.end(), e.image.begin(), e.image.end());
    return b;
}

// A 4-bit bottom-up .bmp file of the standard palette; colour(x, y) gives
// the palette index of each pixel. coloursUsed goes into the header's count
// of palette colours (0: all of them, unnamed).
template <class Colour>
Bytes BitmapFile(int w, int h, Colour colour, uint32_t coloursUsed = 0)
{
    const size_t stride = ((static_cast<size_t>(w) * 4 + 31) / 32) * 4;
    const uint32_t offset = 14 + 40 + 16 * 4;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, static_cast<uint32_t>(offset + stride * h));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, static_cast<uint32_t>(h));
    Put16(b, 1);
    Put16(b, 4);
    Put32(b, 0);
    Put32(b, static_cast<uint32_t>(stride * h));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, coloursUsed);
    Put32(b, 0);
    for (const auto& c : kPalette) {
        b.push_back(c[2]);
        b.push_back(c[1]);
        b.push_back(c[0]);
        b.push_back(0);
    }
    Bytes bits(stride * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[static_cast<size_t>(h - 1 - y) * stride + x / 2] |=
                static_cast<uint8_t>(colour(x, y) << (x % 2 ? 0 : 4));
    b.insert(b.end(), bits.begin(), bits.end());
    return b;
}

// Writes the bytes to the file; a failure is told on stderr in the tool's
// name.
inline bool WriteFile(const char* tool, const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        std::fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
    return static_cast<bool>(out);
}

} // namespace images
