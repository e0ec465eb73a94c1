// Small BMP and GIF files made byte by byte for tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace picture {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

struct Rgb {
    uint8_t r, g, b;
};

// A BMP file: 14-byte file header, a header of headerSize bytes (40 or
// more), the colour table (blue, green, red, 0) and the given pixel rows,
// exactly as they are to be stored.
struct BmpSpec {
    int32_t width = 1, height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
    uint32_t headerSize = 40;
    std::vector<Rgb> colors;
    Bytes pixels;
    uint32_t gap = 0;          // bytes between the table and the pixels
    int64_t offBits = -1;      // -1: where the pixels are
};

inline Bytes MakeBmp(const BmpSpec& s)
{
    Bytes b;
    uint32_t tableBytes = static_cast<uint32_t>(s.colors.size() * 4);
    uint32_t off = 14 + s.headerSize + tableBytes + s.gap;
    b.push_back('B');
    b.push_back('M');
    Put32(b, off + static_cast<uint32_t>(s.pixels.size()));
    Put32(b, 0);
    Put32(b, s.offBits < 0 ? off : static_cast<uint32_t>(s.offBits));
    Put32(b, s.headerSize);
    Put32(b, static_cast<uint32_t>(s.width));
    Put32(b, static_cast<uint32_t>(s.height));
    Put16(b, 1);
    Put16(b, s.bits);
    Put32(b, s.compression);
    Put32(b, static_cast<uint32_t>(s.pixels.size()));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, s.clrUsed);
    Put32(b, 0);
    b.resize(14 + s.headerSize, 0);
    for (const Rgb& c : s.colors) {
        b.push_back(c.b);
        b.push_back(c.g);
        b.push_back(c.r);
        b.push_back(0);
    }
    b.resize(b.size() + s.gap, 0xEE);
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    return b;
}

// A 24-bit bottom-up BMP of w x h; pixel(x, y) gives the Rgb of the pixel
// x, y counted from the top-left corner, as the picture is shown.
template <class Pixel>
Bytes MakeBmp24(int w, int h, Pixel pixel)
{
    BmpSpec s;
    s.width = w;
    s.height = h;
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
    s.pixels.assign(stride * static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = pixel(x, y);
            uint8_t* p = &s.pixels[static_cast<size_t>(h - 1 - y) * stride + static_cast<size_t>(x) * 3];
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    return MakeBmp(s);
}

// A 24-bit BMP of w x h all of one colour.
inline Bytes SolidBmp24(int w, int h, Rgb c)
{
    return MakeBmp24(w, h, [c](int, int) { return c; });
}

// Packs LZW codes of given widths, least significant bit first, into data
// sub-blocks after the minimum code size byte.
inline Bytes PackCodes(uint8_t minCodeSize, const std::vector<std::pair<int, int>>& codes)
{
    Bytes data;
    uint32_t acc = 0;
    int n = 0;
    for (auto [code, width] : codes) {
        acc |= static_cast<uint32_t>(code) << n;
        n += width;
        while (n >= 8) {
            data.push_back(static_cast<uint8_t>(acc));
            acc >>= 8;
            n -= 8;
        }
    }
    if (n > 0)
        data.push_back(static_cast<uint8_t>(acc));
    Bytes out{minCodeSize};
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t len = std::min<size_t>(255, data.size() - i);
        out.push_back(static_cast<uint8_t>(len));
        out.insert(out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + len));
    }
    out.push_back(0);
    return out;
}

// Pixels as literal codes, with a clear code often enough that the code
// width never grows.
inline Bytes LiteralCodes(uint8_t minCodeSize, const Bytes& pixels)
{
    int width = minCodeSize + 1;
    int clear = 1 << minCodeSize;
    size_t perClear = minCodeSize >= 2 ? static_cast<size_t>((1 << minCodeSize) - 2) : 1;
    std::vector<std::pair<int, int>> codes;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % perClear == 0)
            codes.push_back({clear, width});
        codes.push_back({pixels[i], width});
    }
    codes.push_back({clear + 1, width});
    return PackCodes(minCodeSize, codes);
}

class GifBuilder {
public:
    GifBuilder(uint16_t width, uint16_t height, const std::vector<Rgb>& global, uint8_t extraFlags = 0)
    {
        for (char c : {'G', 'I', 'F', '8', '9', 'a'})
            bytes.push_back(static_cast<uint8_t>(c));
        Put16(bytes, width);
        Put16(bytes, height);
        bytes.push_back(static_cast<uint8_t>((global.empty() ? 0 : 0x80 | TableBits(global.size())) | extraFlags));
        bytes.push_back(0);
        bytes.push_back(0);
        PutTable(global);
    }

    GifBuilder& Extension(uint8_t label, const Bytes& data)
    {
        bytes.push_back(0x21);
        bytes.push_back(label);
        bytes.push_back(static_cast<uint8_t>(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        bytes.push_back(0);
        return *this;
    }

    // Pixels in natural row order; an interlaced image is stored in the
    // four passes.
    GifBuilder& Image(uint16_t left, uint16_t top, uint16_t w, uint16_t h, const Bytes& pixels,
                      bool interlaced = false, const std::vector<Rgb>& local = {}, uint8_t minCodeSize = 2)
    {
        Descriptor(left, top, w, h, interlaced, local);
        Bytes order;
        if (interlaced) {
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = start[p]; y < h; y += step[p])
                    order.insert(order.end(), pixels.begin() + y * w, pixels.begin() + (y + 1) * w);
        } else {
            order = pixels;
        }
        Bytes data = LiteralCodes(minCodeSize, order);
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }

    GifBuilder& Descriptor(uint16_t left, uint16_t top, uint16_t w, uint16_t h, bool interlaced = false,
                           const std::vector<Rgb>& local = {})
    {
        bytes.push_back(0x2C);
        Put16(bytes, left);
        Put16(bytes, top);
        Put16(bytes, w);
        Put16(bytes, h);
        bytes.push_back(static_cast<uint8_t>((local.empty() ? 0 : 0x80 | TableBits(local.size())) |
                                             (interlaced ? 0x40 : 0)));
        PutTable(local);
        return *this;
    }

    GifBuilder& Raw(const Bytes& data)
    {
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }

    Bytes Done()
    {
        bytes.push_back(0x3B);
        return bytes;
    }

    Bytes bytes;

private:
    static uint8_t TableBits(size_t n)
    {
        uint8_t bits = 0;
        while ((2u << bits) < n)
            ++bits;
        return bits;
    }
    void PutTable(const std::vector<Rgb>& t)
    {
        if (t.empty())
            return;
        size_t n = 2u << TableBits(t.size());
        for (size_t i = 0; i < n; ++i) {
            Rgb c = i < t.size() ? t[i] : Rgb{0, 0, 0};
            bytes.push_back(c.r);
            bytes.push_back(c.g);
            bytes.push_back(c.b);
        }
    }
};

} // namespace picture
