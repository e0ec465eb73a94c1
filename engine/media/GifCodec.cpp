// GIF decoder and GIF87a writer.
#include "engine/media/GifCodec.h"

#include <cstring>
#include <vector>

namespace {

// Turns GIF images into 8-bit bottom-up pixel rows, and writes pixels out as a GIF87a stream.
// DecodeGifFrame resets the one global decoder state and reads the file header; ReadBlocks then
// walks the blocks, and each image goes through ReadImage and DecodeImageData to PutPixel.
// DecodeGifNextFrame resumes at the saved position, so the input bytes must stay alive between the
// calls, and a decode of another file in between replaces the state. The writer shares none of
// that: EncodeGif gathers all pixel indices first, and a local GifWriter compresses them and hands
// each byte to the sink.
struct GifDecoder {
    // Input.
    const BYTE* in = nullptr;
    DWORD size = 0;
    // Never passes size: each reader checks what is left before it moves on, so the unsigned size
    // - pos cannot wrap.
    DWORD pos = 0;
    // Output.
    BYTE* out = nullptr;
    DWORD outSize = 0;
    LONG outWidth = 0, outHeight = 0;
    DWORD stride = 0;
    RGBQUAD* outColors = nullptr;
    // Images.
    int wanted = 0;
    // Index of the next image to read. It carries over between calls, which is how
    // DecodeGifNextFrame counts on from the image before.
    int current = 0;
    DWORD firstDataBytes = 0; // LZW data bytes of image 0
    // Logical screen and the image being read.
    WORD screenWidth = 0, screenHeight = 0;
    BYTE screenFlags = 0, background = 0;
    WORD left = 0, top = 0, width = 0, height = 0;
    bool interlace = false;
    RGBQUAD global[256] = {};
    int globalCount = 0;
    RGBQUAD local[256] = {};
    int localCount = 0;
    // Output cursor within the image.
    LONG x = 0, y = 0;
    int pass = 0;
    LONG pixelsLeft = 0;
    // LZW.
    int codeSize = 0, clearCode = 0, endCode = 0, nextCode = 0;
    // Codes are packed from the lowest bit up. At most 11 bits are left over when a byte is added,
    // so 32 bits are ample.
    DWORD bitBuffer = 0;
    int bitCount = 0;
    DWORD blockLeft = 0;
    bool blocksDone = false;
    // The string of a code above endCode is the string of prefix[code] followed by the pixel
    // suffix[code]. Strings are therefore read back from their last pixel to their first.
    WORD prefix[4096] = {};
    BYTE suffix[4096] = {};
    // One more than the 4096 codes: the walk in DecodeImageData stops at 4096 entries and then
    // pushes the first pixel.
    BYTE stack[4097] = {};
};

// Shared by all the decoding functions, so two decodes must not run at the same time.
GifDecoder g_Gif;

bool ReadByte(BYTE& b)
{
    if (g_Gif.pos >= g_Gif.size)
        return false;
    b = g_Gif.in[g_Gif.pos++];
    return true;
}

WORD Word(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

// A colour table of 2^(n+1) entries; at most 256 are kept.
bool ReadColorTable(BYTE flags, RGBQUAD* table, int& count)
{
    DWORD entries = 2u << (flags & 7);
    if (g_Gif.size - g_Gif.pos < entries * 3)
        return false;
    const BYTE* p = g_Gif.in + g_Gif.pos;
    std::memset(table, 0, 256 * sizeof(RGBQUAD));
    // The file stores red, green, blue; RGBQUAD starts with blue, so the order is turned round.
    for (DWORD i = 0; i < entries && i < 256; ++i)
        table[i] = RGBQUAD{p[3 * i + 2], p[3 * i + 1], p[3 * i], 0};
    count = static_cast<int>(entries);
    g_Gif.pos += entries * 3;
    return true;
}

// Skips data sub-blocks up to the zero-length one, counting their bytes.
bool SkipSubBlocks(DWORD* bytes = nullptr)
{
    for (;;) {
        BYTE n;
        if (!ReadByte(n))
            return false;
        if (n == 0)
            return true;
        if (g_Gif.size - g_Gif.pos < n)
            return false;
        g_Gif.pos += n;
        if (bytes)
            *bytes += n;
    }
}

// Next code from the image's sub-blocks; false when they are used up.
bool ReadCode(int& code, bool& broken)
{
    // Codes may straddle bytes and sub-blocks, so bytes are added until one whole code is there.
    // With 3-bit codes the byte 0x8C gives 4, then 1, and leaves two bits for the next code.
    while (g_Gif.bitCount < g_Gif.codeSize) {
        if (g_Gif.blocksDone)
            return false;
        if (g_Gif.blockLeft == 0) {
            BYTE n;
            if (!ReadByte(n)) {
                // Tells a file that is cut off from a normal zero-length block: both return false,
                // but only this one makes the image bad.
                broken = true;
                return false;
            }
            if (n == 0) {
                g_Gif.blocksDone = true;
                return false;
            }
            g_Gif.blockLeft = n;
        }
        BYTE b;
        if (!ReadByte(b)) {
            broken = true;
            return false;
        }
        --g_Gif.blockLeft;
        g_Gif.bitBuffer |= static_cast<DWORD>(b) << g_Gif.bitCount;
        g_Gif.bitCount += 8;
    }
    code = static_cast<int>(g_Gif.bitBuffer & ((1u << g_Gif.codeSize) - 1u));
    g_Gif.bitBuffer >>= g_Gif.codeSize;
    g_Gif.bitCount -= g_Gif.codeSize;
    return true;
}

// Moves to the next row in file order. Interlaced images store rows 0, 8, 16..., then 4, 12...,
// then 2, 6..., then the odd rows.
void NextRow()
{
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    g_Gif.x = 0;
    if (!g_Gif.interlace) {
        ++g_Gif.y;
        return;
    }
    g_Gif.y += kStep[g_Gif.pass];
    // A loop, not a single test, because a low image has no rows in some passes. With height 3,
    // row 0 is followed by pass 1 at row 4, which is outside, so pass 2 at row 2 comes next, then
    // row 1.
    while (g_Gif.y >= g_Gif.height && g_Gif.pass < 3) {
        ++g_Gif.pass;
        g_Gif.y = kStart[g_Gif.pass];
    }
}

// One pixel at the cursor, clipped to the output's rectangle.
void PutPixel(BYTE index)
{
    if (g_Gif.pixelsLeft <= 0)
        return; // data beyond the image's own size is ignored
    --g_Gif.pixelsLeft;
    LONG col = g_Gif.left + g_Gif.x;
    LONG row = g_Gif.top + g_Gif.y;
    // Rows are stored bottom-up: with 3 output rows and a stride of 8, row 0 starts at byte 16. A
    // clipped pixel still moves the cursor, so the rest of the image stays in place.
    if (g_Gif.out && col < g_Gif.outWidth && row < g_Gif.outHeight && g_Gif.y < g_Gif.height)
        g_Gif.out[static_cast<size_t>(g_Gif.outHeight - 1 - row) * g_Gif.stride + static_cast<size_t>(col)] = index;
    if (++g_Gif.x >= g_Gif.width)
        NextRow();
}

// Expands the LZW data of one image, with pos at the minimum code size byte. Data that runs out at
// the zero-length block without an end code is accepted, and the pixels not reached keep what the
// buffer held.
int DecodeImageData()
{
    BYTE minSize;
    if (!ReadByte(minSize))
        return GIF_BAD_DATA;
    if (minSize < 2 || minSize > 9)
        return GIF_BAD_DATA;
    // Without a buffer the codes are not looked at, only the sub-block chain. Counting can thus
    // accept an image whose codes a real decode rejects.
    if (!g_Gif.out)
        return SkipSubBlocks(g_Gif.current == 0 ? &g_Gif.firstDataBytes : nullptr) ? GIF_OK : GIF_BAD_DATA;

    g_Gif.clearCode = 1 << minSize;
    g_Gif.endCode = g_Gif.clearCode + 1;
    g_Gif.codeSize = minSize + 1;
    g_Gif.nextCode = g_Gif.clearCode + 2;
    g_Gif.bitBuffer = 0;
    g_Gif.bitCount = 0;
    g_Gif.blockLeft = 0;
    g_Gif.blocksDone = false;
    g_Gif.x = g_Gif.y = 0;
    g_Gif.pass = 0;
    g_Gif.pixelsLeft = static_cast<LONG>(g_Gif.width) * g_Gif.height;
    // Codes below clearCode stand for themselves. They are set once per image, since a clear code
    // only affects the entries above endCode.
    for (int i = 0; i < g_Gif.clearCode; ++i) {
        g_Gif.prefix[i] = 0;
        g_Gif.suffix[i] = static_cast<BYTE>(i);
    }

    int old = -1;
    BYTE first = 0;
    bool broken = false;
    int code;
    while (ReadCode(code, broken)) {
        // The old strings need no wiping: lowering nextCode is enough, because codes above it are
        // rejected below.
        if (code == g_Gif.clearCode) {
            g_Gif.codeSize = minSize + 1;
            g_Gif.nextCode = g_Gif.clearCode + 2;
            old = -1;
            continue;
        }
        if (code == g_Gif.endCode)
            break;
        // The first code after a clear must be a plain pixel value, as there are no strings yet.
        // It adds no entry, because an entry needs a previous code.
        if (old < 0) {
            if (code >= g_Gif.clearCode)
                return GIF_BAD_DATA;
            first = static_cast<BYTE>(code);
            PutPixel(first);
            old = code;
            continue;
        }
        int inCode = code;
        int sp = 0;
        // The highest valid code is the entry about to be made. Anything above it would read a
        // prefix that was not set since the last clear.
        if (code > g_Gif.nextCode || (code == g_Gif.nextCode && g_Gif.nextCode >= 4096))
            return GIF_BAD_DATA;
        // The code names the entry that this very step creates: the previous string plus its own
        // first pixel. With minimum size 2 the codes 4, 1, 6, 5 mean clear, pixel 1, then 6 while
        // nextCode is 6, which gives 1, 1: three pixels of value 1 in all.
        if (code == g_Gif.nextCode) {
            g_Gif.stack[sp++] = first;
            code = old;
        }
        // Follows the prefixes back to a plain pixel value, stacking the pixels last to first; the
        // pops below put them in the right order.
        while (code > g_Gif.endCode) {
            if (sp >= 4096)
                return GIF_BAD_DATA;
            g_Gif.stack[sp++] = g_Gif.suffix[code];
            code = g_Gif.prefix[code];
        }
        first = static_cast<BYTE>(code);
        g_Gif.stack[sp++] = first;
        while (sp > 0)
            PutPixel(g_Gif.stack[--sp]);
        // A full table stays as it is, with 12-bit codes, until the next clear code.
        if (g_Gif.nextCode < 4096) {
            g_Gif.prefix[g_Gif.nextCode] = static_cast<WORD>(old);
            g_Gif.suffix[g_Gif.nextCode] = first;
            ++g_Gif.nextCode;
            // The width grows as soon as the next entry would not fit: after entry 7 is made,
            // nextCode is 8 and the next code is read with 4 bits. Output in the writer widens at
            // the same point.
            if (g_Gif.nextCode == (1 << g_Gif.codeSize) && g_Gif.codeSize < 12)
                ++g_Gif.codeSize;
        }
        old = inCode;
    }
    if (broken)
        return GIF_BAD_DATA;
    if (!g_Gif.blocksDone && !SkipSubBlocks())
        return GIF_BAD_DATA;
    return GIF_OK;
}

// Reads the image descriptor, with pos just after the 0x2C byte, then the optional local colour
// table and the pixel data.
int ReadImage()
{
    if (g_Gif.size - g_Gif.pos < 9)
        return GIF_BAD_HEADER;
    const BYTE* d = g_Gif.in + g_Gif.pos;
    g_Gif.left = Word(d);
    g_Gif.top = Word(d + 2);
    g_Gif.width = Word(d + 4);
    g_Gif.height = Word(d + 6);
    BYTE flags = d[8];
    g_Gif.interlace = (flags & 0x40) != 0;
    g_Gif.pos += 9;
    // A local table replaces the global one for this image only. The caller's table is overwritten
    // for each image read, so it ends up with the colours of the last one.
    if (flags & 0x80) {
        if (!ReadColorTable(flags, g_Gif.local, g_Gif.localCount))
            return GIF_BAD_HEADER;
        if (g_Gif.outColors)
            std::memcpy(g_Gif.outColors, g_Gif.local, 256 * sizeof(RGBQUAD));
    } else if (g_Gif.outColors) {
        std::memcpy(g_Gif.outColors, g_Gif.global, 256 * sizeof(RGBQUAD));
    }
    // The first image, not the logical screen, fixes the output size and stride for the whole
    // file.
    if (g_Gif.current == 0) {
        if (g_Gif.width == 0 || g_Gif.height == 0)
            return GIF_BAD_HEADER;
        g_Gif.outWidth = g_Gif.width;
        g_Gif.outHeight = g_Gif.height;
        g_Gif.stride = GifStride(g_Gif.width);
    }
    // Checked before any pixel is written, as PutPixel does not look at outSize. A 5 by 3 image
    // needs a stride of 8 and so 24 bytes.
    if (g_Gif.out && static_cast<ULONGLONG>(g_Gif.stride) * g_Gif.outHeight > g_Gif.outSize)
        return GIF_BAD_DATA; // the buffer cannot hold the output
    return DecodeImageData();
}

// Reads blocks until image `wanted` is done. Images before it are drawn too, since they share the
// buffer. A `wanted` below current is never met, so the walk then goes on to the end or an error.
int ReadBlocks(int* count)
{
    for (;;) {
        BYTE b;
        if (!ReadByte(b))
            return GIF_END;
        if (b == 0x2C) {
            int r = ReadImage();
            if (r != GIF_OK)
                return r;
            if (count)
                *count = g_Gif.current + 1;
            // current moves past the image before the return, so the next call begins with the
            // following index.
            if (g_Gif.current == g_Gif.wanted) {
                ++g_Gif.current;
                return GIF_OK;
            }
            ++g_Gif.current;
            continue;
        }
        if (b == 0x3B)
            return GIF_END;
        // Other blocks are taken as extensions: a label byte and a chain of sub-blocks, passed
        // over without being read.
        BYTE label;
        if (!ReadByte(label) || !SkipSubBlocks())
            return GIF_END;
    }
}

// Writes only the 40-byte header; the colour table behind it is left alone.
void FillHeader(BITMAPINFO* info, LONG width, LONG height)
{
    BITMAPINFOHEADER& h = info->bmiHeader;
    std::memset(&h, 0, sizeof h);
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = BI_RGB;
    h.biSizeImage = GifStride(width) * static_cast<DWORD>(height);
    h.biClrUsed = 256;
    h.biClrImportant = 1;
}

} // namespace

// Starts a new decode. count is set to 0 first and then follows each image read, so it holds the
// number of good images even when the result is GIF_END or an error.
int DecodeGifFrame(const BYTE* bytes, DWORD size, BYTE* buffer, DWORD bufferSize, int wanted, int* count,
                   BITMAPINFO* info)
{
    // Clears everything a previous file left, including its tables, its image index and
    // firstDataBytes.
    g_Gif = GifDecoder();
    if (count)
        *count = 0;
    // 13 bytes are the signature and the logical screen descriptor. Only "GIF" is compared, so the
    // version is not checked.
    if (!bytes || size < 13 || std::memcmp(bytes, "GIF", 3) != 0)
        return GIF_BAD_HEADER;
    g_Gif.in = bytes;
    g_Gif.size = size;
    g_Gif.screenWidth = Word(bytes + 6);
    g_Gif.screenHeight = Word(bytes + 8);
    g_Gif.screenFlags = bytes[10];
    g_Gif.background = bytes[11];
    g_Gif.pos = 13;
    if (g_Gif.screenFlags & 0x80) {
        if (!ReadColorTable(g_Gif.screenFlags, g_Gif.global, g_Gif.globalCount))
            return GIF_BAD_HEADER;
    }
    g_Gif.out = buffer;
    g_Gif.outSize = buffer ? bufferSize : 0;
    g_Gif.wanted = wanted;
    g_Gif.outColors = info ? info->bmiColors : nullptr;
    if (info) {
        // The screen size is provisional: it stays only if no valid first image descriptor is
        // found, otherwise the image's size replaces it below.
        FillHeader(info, g_Gif.screenWidth, g_Gif.screenHeight);
        std::memcpy(info->bmiColors, g_Gif.global, 256 * sizeof(RGBQUAD));
    }
    int r = ReadBlocks(count);
    if (info && g_Gif.outWidth > 0)
        FillHeader(info, g_Gif.outWidth, g_Gif.outHeight);
    return r;
}

int DecodeGifNextFrame(BYTE* buffer, DWORD bufferSize, int index, int* count, RGBQUAD* colors)
{
    // outWidth is set only by a valid first image, so this refuses to go on when there is no
    // output size to draw into.
    if (!g_Gif.in || g_Gif.outWidth == 0)
        return GIF_BAD_HEADER;
    g_Gif.out = buffer;
    g_Gif.outSize = buffer ? bufferSize : 0;
    g_Gif.wanted = index;
    g_Gif.outColors = colors;
    return ReadBlocks(count);
}

DWORD GifFirstImageDataBytes()
{
    return g_Gif.firstDataBytes;
}

int DecodeGifPixels(const BYTE* bytes, DWORD size, BITMAPINFO* info, BYTE* buffer, DWORD bufferSize)
{
    int count = 0;
    return DecodeGifFrame(bytes, size, buffer, bufferSize, 0, &count, info);
}

// With a null buffer the first image's data is skipped, so info is filled without an LZW decode.
int DecodeGif(const BYTE* bytes, DWORD size, BITMAPINFO* info)
{
    return DecodeGifPixels(bytes, size, info, nullptr, 0);
}

// ---------------------------------------------------------------------------
// Writer.

namespace {

// A prime above the 4096 possible codes, so the table keeps free slots.
const int kHashSize = 5003;
const int kMaxBits = 12;
const int kMaxMaxCode = 1 << kMaxBits;

// Keeps the sink by reference, so the sink must outlive the writer. The first non-zero sink result
// is kept and stops all later output; callers may therefore write on and look at Status
// afterwards.
class GifWriter {
public:
    explicit GifWriter(const GifByteSink& sink) : m_sink(sink) {}

    int Put(BYTE b)
    {
        if (m_status == 0)
            m_status = m_sink(b);
        return m_status;
    }
    // Low byte first: 320 goes out as 0x40, 0x01.
    int PutWord(int w)
    {
        Put(static_cast<BYTE>(w & 0xFF));
        return Put(static_cast<BYTE>((w >> 8) & 0xFF));
    }
    int Status() const { return m_status; }

    // LZW-compressed image data of the given minimum code size.
    void Compress(int minCodeSize, const std::vector<BYTE>& pixels)
    {
        m_initBits = minCodeSize + 1;
        m_clearCode = 1 << minCodeSize;
        m_eofCode = m_clearCode + 1;
        m_bits = m_initBits;
        // Highest code of the present width. At 12 bits Output sets it to 4096 instead, which
        // m_freeEnt cannot exceed, so the width never reaches 13.
        m_maxCode = (1 << m_bits) - 1;
        m_freeEnt = m_clearCode + 2;
        m_clearFlag = false;
        m_accum = 0;
        m_accumBits = 0;
        m_blockLen = 0;
        // A slot of -1 is free; real keys are never negative.
        std::vector<int> htab(kHashSize, -1);
        std::vector<int> codetab(kHashSize, 0);

        Output(m_clearCode);
        if (!pixels.empty()) {
            int ent = pixels[0];
            for (size_t n = 1; n < pixels.size() && m_status == 0; ++n) {
                int c = pixels[n];
                // The key joins the next pixel and the code of the string so far. Codes stay below
                // 4096, so different pairs cannot give the same key.
                int fcode = (c << kMaxBits) + ent;
                int i = ((c << 5) ^ ent) % kHashSize;
                int disp = 1;
                bool found = false;
                while (htab[static_cast<size_t>(i)] >= 0) {
                    if (htab[static_cast<size_t>(i)] == fcode) {
                        ent = codetab[static_cast<size_t>(i)];
                        found = true;
                        break;
                    }
                    // Steps of 1, 3, 5... try the slots 1, 4, 9... after the first, wrapping at
                    // the table's end.
                    i += disp;
                    disp += 2;
                    while (i >= kHashSize)
                        i -= kHashSize;
                }
                if (found)
                    continue;
                // String plus pixel is unknown: the string's code goes out, and the pixel starts
                // the next string. The search stopped at a free slot i, where the new entry is
                // stored.
                Output(ent);
                ent = c;
                if (m_freeEnt < kMaxMaxCode) {
                    codetab[static_cast<size_t>(i)] = m_freeEnt++;
                    htab[static_cast<size_t>(i)] = fcode;
                } else {
                    // The table is full, so both sides start over. The flag makes Output send the
                    // clear code at the old width and only then fall back to the first width, as
                    // the decoder does.
                    std::fill(htab.begin(), htab.end(), -1);
                    m_freeEnt = m_clearCode + 2;
                    m_clearFlag = true;
                    Output(m_clearCode);
                }
            }
            Output(ent);
        }
        Output(m_eofCode);
        // Remaining bits and the last sub-block.
        while (m_accumBits > 0) {
            AddByte(static_cast<BYTE>(m_accum & 0xFF));
            m_accum >>= 8;
            m_accumBits = m_accumBits > 8 ? m_accumBits - 8 : 0;
        }
        FlushBlock();
        // The zero-length block ends the image data.
        Put(0);
    }

private:
    void Output(int code)
    {
        m_accum |= static_cast<ULONGLONG>(code) << m_accumBits;
        m_accumBits += m_bits;
        while (m_accumBits >= 8) {
            AddByte(static_cast<BYTE>(m_accum & 0xFF));
            m_accum >>= 8;
            m_accumBits -= 8;
        }
        // Tested after the code is written, so a change applies from the next code on. With
        // minimum size 2, the third code after a clear still has 3 bits; m_freeEnt is then 8,
        // above 7, and the fourth has 4.
        if (m_freeEnt > m_maxCode || m_clearFlag) {
            if (m_clearFlag) {
                m_bits = m_initBits;
                m_maxCode = (1 << m_bits) - 1;
                m_clearFlag = false;
            } else {
                ++m_bits;
                m_maxCode = m_bits == kMaxBits ? kMaxMaxCode : (1 << m_bits) - 1;
            }
        }
    }
    void AddByte(BYTE b)
    {
        m_block[m_blockLen++] = b;
        // A sub-block's length is one byte, so 255 is the most it can hold.
        if (m_blockLen == 255)
            FlushBlock();
    }
    void FlushBlock()
    {
        // An empty block must not be written here: its zero length would end the image data early.
        if (m_blockLen == 0)
            return;
        Put(static_cast<BYTE>(m_blockLen));
        for (int i = 0; i < m_blockLen; ++i)
            Put(m_block[i]);
        m_blockLen = 0;
    }

    const GifByteSink& m_sink;
    int m_status = 0;
    int m_initBits = 0, m_clearCode = 0, m_eofCode = 0, m_bits = 0, m_maxCode = 0, m_freeEnt = 0;
    bool m_clearFlag = false;
    ULONGLONG m_accum = 0;
    int m_accumBits = 0;
    BYTE m_block[256] = {};
    int m_blockLen = 0;
};

} // namespace

// Returns 0 on success, -1 for arguments out of range, or the sink's own non-zero result. The
// sizes are limited to what a 16-bit field can hold.
int EncodeGif(const GifPixelSource& pixel, const GifByteSink& sink, int width, int height, int colorResolution,
              BOOL interlace, int bitsPerPixel, BOOL scale, const RGBQUAD* colors)
{
    if (!pixel || !sink || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
        bitsPerPixel < 1 || bitsPerPixel > 8 || colorResolution < 1 || colorResolution > 8)
        return -1;
    GifWriter w(sink);
    const char* sig = "GIF87a";
    for (int i = 0; i < 6; ++i)
        w.Put(static_cast<BYTE>(sig[i]));
    w.PutWord(width);
    w.PutWord(height);
    // Bits 4 to 6 hold the colour resolution less one, bit 7 says that a table follows, and bits 0
    // to 2 give its size. With 8 for both values the byte is 0xF7.
    BYTE flags = static_cast<BYTE>((colorResolution - 1) << 4);
    if (colors)
        flags = static_cast<BYTE>(0x80 | flags | (bitsPerPixel - 1));
    w.Put(flags);
    w.Put(0); // background
    w.Put(0); // aspect
    if (colors) {
        int entries = 1 << bitsPerPixel;
        int top = (1 << colorResolution) - 1;
        for (int i = 0; i < entries; ++i) {
            int rgb[3] = {colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue};
            // Scaling stretches components of colorResolution bits to 0..255: with 6 bits, 63
            // becomes 255 and 32 becomes 129.
            for (int c : rgb)
                w.Put(static_cast<BYTE>(scale ? c * 255 / top : c));
        }
    }
    w.Put(0x2C);
    w.PutWord(0);
    w.PutWord(0);
    w.PutWord(width);
    w.PutWord(height);
    w.Put(interlace ? 0x40 : 0x00);
    // Ends early when the sink has failed, before the pixel source is called at all.
    if (w.Status())
        return w.Status();

    // The format has no code size below 2, so two-colour images use 2 as well.
    int minCodeSize = bitsPerPixel < 2 ? 2 : bitsPerPixel;
    // Keeps each index below the clear code, whatever the source returns; a larger value would be
    // taken for a control code or a string.
    BYTE mask = static_cast<BYTE>((1 << bitsPerPixel) - 1);
    std::vector<BYTE> pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    // Rows are gathered in the order the decoder's NextRow expects: an interlaced image of 5 rows
    // goes out as 0, 4, 2, 1, 3.
    for (int p = 0; p < (interlace ? 4 : 1); ++p) {
        int start = interlace ? kStart[p] : 0, step = interlace ? kStep[p] : 1;
        for (int y = start; y < height; y += step)
            for (int x = 0; x < width; ++x)
                pixels.push_back(static_cast<BYTE>(pixel(x, y) & mask));
    }
    w.Put(static_cast<BYTE>(minCodeSize));
    w.Compress(minCodeSize, pixels);
    w.Put(0x3B);
    return w.Status();
}
