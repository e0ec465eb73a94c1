// The icon-file reader.
#include "platform/resources/IconFile.h"

#include <cstring>

namespace {

// Assembled byte by byte, so the result does not depend on the host's byte order or on the
// alignment of p.
inline WORD Rd16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
inline DWORD Rd32(const BYTE* p) { return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }

// Largest width and height in pixels that DecodeIconFileImage accepts. It also bounds the output
// arrays to 65536 pixels.
const LONG kMaxSide = 256;

} // namespace

// Checks the directory and where its images lie without decoding them. An image that fails its
// checks empties entries, so the list is either complete or empty; reserved and type stay filled
// for the caller to inspect.
IconFileResult ReadIconFileDirectory(const void* data, size_t size, IconFileDirectory& out)
{
    out = IconFileDirectory();
    const BYTE* p = static_cast<const BYTE*>(data);
    if (!p || size < 6)
        return IconFileResult::TooShort;
    out.reserved = Rd16(p);
    out.type = Rd16(p + 2);
    const WORD count = Rd16(p + 4);
    if (out.reserved != 0 || out.type != 1)
        return IconFileResult::NotAnIcon;
    if (count == 0)
        return IconFileResult::NoImages;
    // The six-byte header is followed by 16 bytes per image, so two images end the directory at
    // 38.
    const unsigned long long directoryEnd = 6ull + 16ull * count;
    if (directoryEnd > size)
        return IconFileResult::DirectoryOutsideFile;
    out.entries.resize(count);
    for (WORD i = 0; i < count; ++i) {
        const BYTE* e = p + 6 + 16 * size_t(i);
        IconFileEntry& entry = out.entries[i];
        // Width and height are kept as stored, where the icon format uses 0 for 256. The decoder
        // takes the real size from the image's own header.
        entry.width = e[0];
        entry.height = e[1];
        entry.colorCount = e[2];
        entry.reserved = e[3];
        entry.planes = Rd16(e + 4);
        entry.bitCount = Rd16(e + 6);
        entry.bytesInRes = Rd32(e + 8);
        entry.imageOffset = Rd32(e + 12);
        // An image may not overlap the directory. The sum is formed in 64 bits because two large
        // 32-bit fields could otherwise wrap round to a small, acceptable number.
        if (entry.imageOffset < directoryEnd ||
            static_cast<unsigned long long>(entry.imageOffset) + entry.bytesInRes > size) {
            out.entries.clear();
            return IconFileResult::ImageOutsideFile;
        }
        if (entry.bytesInRes < 40) {
            out.entries.clear();
            return IconFileResult::ImageTooSmall;
        }
    }
    return IconFileResult::Ok;
}

// Decodes one image into top-down rows of 0xAARRGGBB pixels plus a mask with one byte per pixel.
// The entry's range is checked again here, so it need not come from ReadIconFileDirectory for the
// same data. On failure out is left in its default state, as it is filled only after the last
// check.
IconFileResult DecodeIconFileImage(const void* data, size_t size, const IconFileEntry& entry, IconFileImage& out)
{
    out = IconFileImage();
    const BYTE* file = static_cast<const BYTE*>(data);
    if (!file || static_cast<unsigned long long>(entry.imageOffset) + entry.bytesInRes > size)
        return IconFileResult::ImageOutsideFile;
    const BYTE* p = file + entry.imageOffset;
    const size_t n = entry.bytesInRes;
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Tested before the minimum length, so that a short PNG is still reported as PNG and not as
    // too small.
    if (n >= 8 && std::memcmp(p, kPng, 8) == 0)
        return IconFileResult::PngImage;
    if (n < 40)
        return IconFileResult::ImageTooSmall;
    const DWORD headerSize = Rd32(p);
    const int32_t width = static_cast<int32_t>(Rd32(p + 4));
    const int32_t doubleHeight = static_cast<int32_t>(Rd32(p + 8));
    const WORD planes = Rd16(p + 12);
    const WORD bpp = Rd16(p + 14);
    const DWORD compression = Rd32(p + 16);
    const DWORD colorsUsed = Rd32(p + 32);
    // The header may be longer than 40 bytes; the palette then starts after its stated size, not
    // after the fields read here.
    if (headerSize < 40 || headerSize > n)
        return IconFileResult::BadHeader;
    // The height counts the colour picture and the mask.
    if (width <= 0 || width > kMaxSide || doubleHeight <= 0 || doubleHeight > 2 * kMaxSide || doubleHeight % 2 != 0 ||
        planes > 1)
        return IconFileResult::BadHeader;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return IconFileResult::UnsupportedDepth;
    if (compression != 0)
        return IconFileResult::Compressed;
    const LONG height = doubleHeight / 2;
    size_t colors = 0;
    if (bpp <= 8) {
        // A palette cannot have more colours than the depth can address, and a count of 0 means
        // the full number: 16 at 4 bits per pixel.
        if (colorsUsed > (1u << bpp))
            return IconFileResult::BadHeader;
        colors = colorsUsed ? colorsUsed : (1u << bpp);
    }
    // Rows are padded to four bytes. A 32 x 32 picture at 4 bits has 16-byte colour rows and
    // 4-byte mask rows, so it needs 40 + 64 + 512 + 128 = 744 bytes.
    const size_t xorStride = ((size_t(width) * bpp + 31) / 32) * 4;
    const size_t andStride = ((size_t(width) + 31) / 32) * 4;
    const unsigned long long need = static_cast<unsigned long long>(headerSize) + colors * 4 +
                                    (static_cast<unsigned long long>(xorStride) + andStride) * size_t(height);
    if (need > n)
        return IconFileResult::BitsOutsideImage;

    // Palette, colour rows and mask rows follow each other without gaps; the size check above
    // covers the end of the last one.
    const BYTE* palette = p + headerSize;
    const BYTE* xorBits = palette + colors * 4;
    const BYTE* andBits = xorBits + xorStride * size_t(height);
    out.width = width;
    out.height = height;
    out.bitCount = bpp;
    const size_t count = size_t(width) * size_t(height);
    out.color.assign(count, 0);
    out.mask.assign(count, 0);
    bool anyAlpha = false;
    for (LONG y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const BYTE* row = xorBits + xorStride * size_t(height - 1 - y);
        const BYTE* mask = andBits + andStride * size_t(height - 1 - y);
        for (LONG x = 0; x < width; ++x) {
            DWORD c = 0;
            if (bpp == 32) {
                c = Rd32(row + 4 * size_t(x));
                // Noted over the whole picture, because a single pixel with alpha decides how all
                // of them are interpreted.
                anyAlpha = anyAlpha || (c >> 24) != 0;
            } else if (bpp == 24) {
                const BYTE* q = row + 3 * size_t(x);
                c = DWORD(q[0]) | (DWORD(q[1]) << 8) | (DWORD(q[2]) << 16);
            } else {
                const size_t bit = size_t(x) * bpp;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12:
                // byte 1 shifted by 8 - 4 - 4 = 0, its low half. An index past a shortened palette
                // leaves the pixel black.
                const size_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                if (index < colors) {
                    const BYTE* q = palette + 4 * index;
                    c = DWORD(q[0]) | (DWORD(q[1]) << 8) | (DWORD(q[2]) << 16);
                }
            }
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            out.color[i] = c;
            // One bit per pixel, highest bit first: x = 10 is read from byte 1 with a shift of 5.
            // A set bit marks a transparent pixel.
            out.mask[i] = (mask[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    // An empty mask tells the caller that transparency is in the top byte of the colours. A 32-bit
    // picture whose alpha is zero throughout keeps its mask, since taking that alpha at face value
    // would make it wholly invisible.
    if (anyAlpha) {
        out.mask.clear();
    } else {
        for (DWORD& c : out.color)
            c &= 0xFFFFFFu;
    }
    return IconFileResult::Ok;
}

// Returns string literals, so the caller neither frees nor copies them. The last return serves
// values outside the cases listed.
const char* IconFileResultText(IconFileResult result)
{
    switch (result) {
    case IconFileResult::Ok: return "ok";
    case IconFileResult::TooShort: return "file shorter than an icon header";
    case IconFileResult::NotAnIcon: return "not an icon file";
    case IconFileResult::NoImages: return "icon file without images";
    case IconFileResult::DirectoryOutsideFile: return "icon directory reaches past the end of the file";
    case IconFileResult::ImageOutsideFile: return "icon image lies outside the file";
    case IconFileResult::ImageTooSmall: return "icon image shorter than its header";
    case IconFileResult::PngImage: return "PNG icon images are not supported";
    case IconFileResult::BadHeader: return "icon image header is malformed";
    case IconFileResult::UnsupportedDepth: return "icon image colour depth is not supported";
    case IconFileResult::Compressed: return "compressed icon images are not supported";
    case IconFileResult::BitsOutsideImage: return "icon image pixels reach past its size";
    }
    return "unknown";
}
