/*
 * Turns surface pixels into PNG bytes and puts them on disk. Each encoder lays out raw rows, a
 * zero filter byte followed by the pixel bytes, and passes them to EncodeRows, which builds one
 * zlib stream and frames it as IHDR, IDAT and IEND. Writing a surface chains the reading, encoding
 * and file steps, with an empty pixel vector carrying a failed read forward.
 */
#include "support/SurfacePng.h"

#include "platform/display/Blitter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <zlib.h>

namespace {

// Inverting on entry and exit lets an earlier result be passed back in as crc to continue over
// more bytes.
DWORD Crc32(const BYTE* p, size_t n, DWORD crc = 0)
{
    static DWORD table[256];
    static bool ready = false;
    if (!ready) {
        for (DWORD i = 0; i < 256; ++i) {
            DWORD c = i;
            // Eight shifts of the reflected polynomial per entry: 128 shifts down to 1 in seven
            // steps, and the eighth gives table[128] = 0xEDB88320.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void Put32(std::vector<BYTE>& out, DWORD v)
{
    out.push_back(BYTE(v >> 24));
    out.push_back(BYTE(v >> 16));
    out.push_back(BYTE(v >> 8));
    out.push_back(BYTE(v));
}

void Chunk(std::vector<BYTE>& out, const char* type, const std::vector<BYTE>& data)
{
    Put32(out, DWORD(data.size()));
    // The CRC covers the type and the data but not the length, so it starts here. An empty IEND
    // still gets a CRC over its four type bytes.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, Crc32(out.data() + start, out.size() - start));
}

} // namespace

// On failure width and height keep whatever the caller had in them; they are set only after a
// successful lock.
std::vector<DWORD> ReadSurfaceRgb(IDirectDrawSurface* surface, int* width, int* height)
{
    std::vector<DWORD> rgb;
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    if (!surface || FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr)))
        return rgb;
    const int w = int(desc.dwWidth), h = int(desc.dwHeight), bits = int(desc.ddpfPixelFormat.dwRGBBitCount);
    rgb.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the surface's pitch, which may be larger than the width times the
        // pixel size.
        const BYTE* row = static_cast<const BYTE*>(desc.lpSurface) + LONG(y) * desc.lPitch;
        for (int x = 0; x < w; ++x) {
            DWORD v = 0;
            // A pixel narrower than 32 bits fills the low bytes; v was zeroed, so the rest stay 0.
            std::memcpy(&v, row + x * (bits / 8), size_t(bits / 8));
            rgb[size_t(y) * w + x] = BlitPixelToRgb(bits, v);
        }
    }
    surface->Unlock(desc.lpSurface);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return rgb;
}

namespace {

// A PNG of filtered rows (each starting with its filter byte 0) of the given
// colour type: stored blocks, or zlib's compression when compress is set.
std::vector<BYTE> EncodeRows(const std::vector<BYTE>& raw, int width, int height, BYTE colourType, bool compress)
{
    std::vector<BYTE> z;
    if (compress) {
        // compressBound gives the worst-case size; compress2 then puts the real length in n, and
        // the second resize trims to it.
        uLongf n = compressBound(uLong(raw.size()));
        z.resize(n);
        if (compress2(z.data(), &n, raw.data(), uLong(raw.size()), 1) != Z_OK)
            return {};
        z.resize(n);
    } else {
        // zlib stream of stored blocks.
        z = {0x78, 0x01};
        size_t pos = 0;
        // The body runs once even for empty input, because the stream needs a block marked as
        // last.
        do {
            // A stored block's length field has 16 bits. A 640 x 480 RGB picture has 480 * 1921 =
            // 922080 raw bytes: 14 full blocks and a last one of 4590.
            size_t n = std::min<size_t>(65535, raw.size() - pos);
            bool last = pos + n == raw.size();
            z.push_back(last ? 1 : 0);
            z.push_back(BYTE(n));
            z.push_back(BYTE(n >> 8));
            // The length is repeated as its complement: 4590 is 0x11EE, stored as EE 11 and then
            // 11 EE.
            z.push_back(BYTE(~n));
            z.push_back(BYTE(~n >> 8));
            z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
            pos += n;
        } while (pos < raw.size());
        // Adler-32 over the uncompressed rows, not the blocks; compress2 adds its own in the other
        // branch.
        DWORD a = 1, b = 0;
        for (BYTE c : raw) {
            a = (a + c) % 65521;
            b = (b + a) % 65521;
        }
        Put32(z, (b << 16) | a);
    }

    std::vector<BYTE> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<BYTE> ihdr;
    Put32(ihdr, DWORD(width));
    Put32(ihdr, DWORD(height));
    // Eight bits a channel, then the colour type; the zeros are the standard compression and
    // filter methods and no interlacing.
    ihdr.insert(ihdr.end(), {8, colourType, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

} // namespace

std::vector<BYTE> EncodePng(const std::vector<DWORD>& rgb, int width, int height)
{
    std::vector<BYTE> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            DWORD v = rgb[size_t(y) * width + x];
            raw.push_back(BYTE(v >> 16));
            raw.push_back(BYTE(v >> 8));
            raw.push_back(BYTE(v));
        }
    }
    return EncodeRows(raw, width, height, 2, false);
}

// Alpha moves from the top byte to the end of each pixel: 0x80FF0000 becomes FF 00 00 80.
std::vector<BYTE> EncodePngRgba(const std::vector<DWORD>& argb, int width, int height)
{
    std::vector<BYTE> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            DWORD v = argb[size_t(y) * width + x];
            raw.push_back(BYTE(v >> 16));
            raw.push_back(BYTE(v >> 8));
            raw.push_back(BYTE(v));
            raw.push_back(BYTE(v >> 24));
        }
    }
    return EncodeRows(raw, width, height, 6, false);
}

std::vector<BYTE> EncodeFlatPng(int width, int height, DWORD rgb)
{
    // All rows are alike, so one is built and then repeated.
    std::vector<BYTE> row(size_t(width) * 3 + 1);
    row[0] = 0;
    for (int x = 0; x < width; ++x) {
        row[size_t(x) * 3 + 1] = BYTE(rgb >> 16);
        row[size_t(x) * 3 + 2] = BYTE(rgb >> 8);
        row[size_t(x) * 3 + 3] = BYTE(rgb);
    }
    std::vector<BYTE> raw;
    raw.reserve(row.size() * size_t(height));
    for (int y = 0; y < height; ++y)
        raw.insert(raw.end(), row.begin(), row.end());
    return EncodeRows(raw, width, height, 2, true);
}

bool WriteFileBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the test so that it happens even after a short write; buffered data
    // can also fail to reach the disk here.
    return std::fclose(f) == 0 && ok;
}

bool WriteSurfacePng(IDirectDrawSurface* surface, const std::string& path)
{
    int w = 0, h = 0;
    std::vector<DWORD> rgb = ReadSurfaceRgb(surface, &w, &h);
    if (rgb.empty())
        return false;
    return WriteFileBytes(path, EncodePng(rgb, w, h));
}
