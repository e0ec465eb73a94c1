// The pixel side of GDI: reading and writing pixels of every format, raster
// operations, BitBlt, StretchBlt, PatBlt, FillRect, SetPixel and GetPixel.
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vel::gdi {

// Gives the stored value as it is: a table index up to 8 bpp, the packed channels above that.
// Nothing is checked, so the caller must keep x and y inside the view. The row offset is signed,
// so a view with a negative pitch works too.
DWORD ReadPixel(const PixelView& v, LONG x, LONG y)
{
    const BYTE* row = v.top + static_cast<ptrdiff_t>(y) * v.pitch;
    switch (v.bpp) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 7 - 2 = 5.
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
        // Two pixels share a byte, the even column in the high half.
        return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case 8:
        return row[x];
    case 16:
        return static_cast<DWORD>(row[2 * x] | (row[2 * x + 1] << 8));
    case 24: {
        const BYTE* p = row + 3 * x;
        return static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16));
    }
    case 32: {
        DWORD d;
        // memcpy, because the row is a byte pointer with no promise of DWORD alignment.
        std::memcpy(&d, row + 4 * x, 4);
        return d;
    }
    default:
        return 0;
    }
}

// Uses the layout of ReadPixel and, like it, checks no bounds. Bits of raw above the depth are
// dropped. At 1 and 4 bpp the byte is read, changed and stored, so that the neighbours in it keep
// their values.
void WritePixel(const PixelView& v, LONG x, LONG y, DWORD raw)
{
    BYTE* row = v.top + static_cast<ptrdiff_t>(y) * v.pitch;
    switch (v.bpp) {
    case 1: {
        BYTE bit = static_cast<BYTE>(0x80u >> (x & 7));
        if (raw & 1)
            row[x >> 3] |= bit;
        else
            row[x >> 3] &= static_cast<BYTE>(~bit);
        break;
    }
    case 4: {
        BYTE& b = row[x >> 1];
        if (x & 1)
            b = static_cast<BYTE>((b & 0xF0) | (raw & 0x0F));
        else
            b = static_cast<BYTE>((b & 0x0F) | ((raw & 0x0F) << 4));
        break;
    }
    case 8:
        row[x] = static_cast<BYTE>(raw);
        break;
    case 16:
        row[2 * x] = static_cast<BYTE>(raw);
        row[2 * x + 1] = static_cast<BYTE>(raw >> 8);
        break;
    case 24: {
        BYTE* p = row + 3 * x;
        p[0] = static_cast<BYTE>(raw);
        p[1] = static_cast<BYTE>(raw >> 8);
        p[2] = static_cast<BYTE>(raw >> 16);
        break;
    }
    case 32:
        std::memcpy(row + 4 * x, &raw, 4);
        break;
    default:
        break;
    }
}

namespace detail {

// Scales a channel of the given width to 0..255 so that its largest value gives 255: with 5 bits,
// 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131. A channel without bits reads as 0, and one
// wider than 8 keeps its top 8 bits.
inline BYTE Expand(DWORD v, int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 8)
        return static_cast<BYTE>(v >> (bits - 8));
    return static_cast<BYTE>(v * 255u / ((1u << bits) - 1u));
}

// The way back from Expand. Adding 127 rounds to the nearest step: 131 at 5 bits gives (131 * 31 +
// 127) / 255 = 16, the value that Expand started from.
inline DWORD Reduce(BYTE c, int bits)
{
    if (bits <= 0)
        return 0;
    // The extra low bits are filled with zeros, so 255 at 10 bits becomes 1020 and not 1023.
    if (bits >= 8)
        return static_cast<DWORD>(c) << (bits - 8);
    return (static_cast<DWORD>(c) * ((1u << bits) - 1u) + 127u) / 255u;
}

} // namespace detail

using detail::Expand;
using detail::Reduce;

namespace {

DWORD NearestIndex(const PixelView& v, COLORREF c)
{
    // RGBQUAD and COLORREF hold red and blue in opposite order; the lambda brings the table
    // entries into the form of c before they are compared.
    return NearestColorIndex(v.colors.data(), v.numColors, c,
                             [](const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); });
}

} // namespace

COLORREF RawToColor(const PixelView& v, DWORD raw)
{
    if (v.bpp <= 8) {
        const RGBQUAD& q = v.colors[raw & 0xFF];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    // Mask, shift down, then scale: a red mask of 0xF800 with shift 11 and 5 bits turns raw 0xF800
    // into 31 and then 255.
    BYTE r = Expand((raw & v.masks[0]) >> v.shift[0], v.bits[0]);
    BYTE g = Expand((raw & v.masks[1]) >> v.shift[1], v.bits[1]);
    BYTE b = Expand((raw & v.masks[2]) >> v.shift[2], v.bits[2]);
    return RGB(r, g, b);
}

// Not an exact inverse of RawToColor: up to 8 bpp it gives the index of a near table entry, and
// above that each channel is rounded to the width of its field.
DWORD ColorToRaw(const PixelView& v, COLORREF c)
{
    if (v.bpp <= 8)
        return NearestIndex(v, c);
    return (Reduce(GetRValue(c), v.bits[0]) << v.shift[0]) | (Reduce(GetGValue(c), v.bits[1]) << v.shift[1]) |
           (Reduce(GetBValue(c), v.bits[2]) << v.shift[2]);
}

} // namespace vel::gdi

using namespace vel::gdi;

namespace {

// The operation index is bits 16..23 of the full code: SRCCOPY, 0x00CC0020, gives 0xCC.
inline BYTE Rop3(DWORD rop) { return static_cast<BYTE>(rop >> 16); }
// An operand matters when flipping it changes a result bit. S is bit 1 of the combination index,
// so results two places apart are compared where S is 0 (mask 0x33). For 0xF0: (0x3C ^ 0xF0) &
// 0x33 = 0, no source needed. P and D work alike, four places and one place apart.
inline bool NeedsSource(BYTE r) { return (((r >> 2) ^ r) & 0x33) != 0; }
inline bool NeedsPattern(BYTE r) { return (((r >> 4) ^ r) & 0x0F) != 0; }
inline bool NeedsDest(BYTE r) { return (((r >> 1) ^ r) & 0x55) != 0; }

// The ternary raster operation bit by bit: bit (P << 2 | S << 1 | D) of the
// operation code gives the result for that combination.
inline DWORD ApplyRop(BYTE r, DWORD p, DWORD s, DWORD d)
{
    // Shortcuts that give what the loop below would. Results such as ~s also set bits above the
    // pixel depth, so callers must mask them.
    switch (r) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xCC: return s;
    case 0x33: return ~s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x44: return s & ~d;
    case 0x11: return ~(s | d);
    case 0xC0: return p & s;
    case 0xBB: return ~s | d;
    case 0xF0: return p;
    case 0x5A: return p ^ d;
    case 0x55: return ~d;
    case 0xAA: return d;
    default: break;
    }
    DWORD out = 0;
    // Each set bit of r adds the pixels with that combination, all 32 bits at once. For 0xB8, bits
    // 3, 4, 5 and 7 are set; bit 3 contributes ~p & s & d, bit 4 contributes p & ~s & ~d.
    for (int i = 0; i < 8; ++i) {
        if (!((r >> i) & 1))
            continue;
        DWORD t = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        out |= t;
    }
    return out;
}

// Shifting a 32-bit value by 32 is undefined, so full depth is handled apart; 4 bpp gives 0x0F.
inline DWORD BppMask(UINT bpp) { return bpp >= 32 ? 0xFFFFFFFFu : ((1u << bpp) - 1u); }

// Converts source pixels into destination pixel values for one blit.
class Converter {
public:
    Converter(const PixelView& src, DC* srcDC, const PixelView& dst, DC* dstDC)
        : m_src(src), m_dst(dst)
    {
        // Raw values may pass unchanged when depth and mono flag agree and so do the colour
        // tables, or above 8 bpp the channel masks. Two monochrome views count as the same
        // whatever their tables hold.
        m_same = src.bpp == dst.bpp && src.mono == dst.mono &&
                 (src.bpp <= 8 ? std::memcmp(src.colors.data(), dst.colors.data(),
                                             sizeof(RGBQUAD) * src.numColors) == 0 || src.mono
                               : std::memcmp(src.masks, dst.masks, sizeof src.masks) == 0);
        if (src.mono && !dst.mono) {
            // Monochrome to colour: 0 bits take the text colour, 1 bits the background.
            m_monoTo[0] = vel::gdi::ColorToRaw(dst, vel::gdi::ResolveColor(dstDC, dstDC->textColor));
            m_monoTo[1] = vel::gdi::ColorToRaw(dst, vel::gdi::ResolveColor(dstDC, dstDC->bkColor));
        }
        // Must be set before the table below is filled, because ToDest compares with it for a
        // monochrome destination. It is the source context's background; without a source context
        // it is white.
        m_srcBk = srcDC ? vel::gdi::ResolveColor(srcDC, srcDC->bkColor) : 0xFFFFFFu;
        if (src.bpp > 8 && dst.bpp > 8 && !m_same && !dst.mono) {
            // Each source channel straight to its bits in the destination.
            m_direct = true;
            for (int c = 0; c < 3; ++c) {
                int bits = src.bits[c];
                // A channel wider than 8 bits is read from its top 8, so that 256 entries are
                // enough: 10 bits at shift 20 are read at shift 22 with mask 255.
                int drop = bits > 8 ? bits - 8 : 0;
                m_shift[c] = src.shift[c] + drop;
                int used = bits - drop;
                m_mask[c] = used > 0 ? (1u << used) - 1u : 0;
                // Entries are stored already shifted into place, so a pixel takes three lookups
                // and two ORs. Red 31 of 5 bits, going to 8 bits at shift 16, is stored as
                // 0xFF0000. An absent channel has mask 0 and the single entry 0.
                for (DWORD v = 0; v <= m_mask[c] && v < 256; ++v) {
                    BYTE full = Expand(v, used);
                    m_channel[c][v] = Reduce(full, dst.bits[c]) << dst.shift[c];
                }
            }
        }
        if (src.bpp <= 8 && !m_same && !src.mono) {
            // Converting each table colour once here saves a colour search for every pixel.
            // Indices from numColors on keep the initial 0.
            for (UINT i = 0; i < src.numColors; ++i) {
                const RGBQUAD& q = src.colors[i];
                m_table[i] = ToDest(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
            }
        }
    }

    bool Same() const { return m_same; }

    // Converts n values in place. Deep colour to deep colour uses the channel tables and indexed
    // colour uses m_table; monochrome sources, and deep colour going to an indexed or monochrome
    // view, go through Convert pixel by pixel.
    void ConvertRow(DWORD* v, LONG n)
    {
        if (m_same)
            return;
        if (m_direct) {
            for (LONG i = 0; i < n; ++i) {
                DWORD raw = v[i];
                v[i] = m_channel[0][(raw >> m_shift[0]) & m_mask[0]] | m_channel[1][(raw >> m_shift[1]) & m_mask[1]] |
                       m_channel[2][(raw >> m_shift[2]) & m_mask[2]];
            }
            return;
        }
        if (!m_src.mono && m_src.bpp <= 8) {
            for (LONG i = 0; i < n; ++i)
                v[i] = m_table[v[i] & 0xFF];
            return;
        }
        for (LONG i = 0; i < n; ++i)
            v[i] = Convert(v[i]);
    }

    DWORD Convert(DWORD raw)
    {
        if (m_same)
            return raw;
        if (m_src.mono)
            return m_dst.mono ? raw : m_monoTo[raw & 1];
        if (m_src.bpp <= 8)
            return m_table[raw & 0xFF];
        if (raw == m_lastRaw)
            return m_lastOut;
        m_lastRaw = raw;
        m_lastOut = ToDest(vel::gdi::RawToColor(m_src, raw));
        return m_lastOut;
    }

private:
    DWORD ToDest(COLORREF c)
    {
        // Only an exact match counts: a colour one step away from the background becomes 0.
        if (m_dst.mono)
            return c == m_srcBk ? 1u : 0u; // colour to monochrome: the background becomes white
        return vel::gdi::ColorToRaw(m_dst, c);
    }

    // Both views are held by reference and must outlive the converter.
    const PixelView& m_src;
    const PixelView& m_dst;
    bool m_same = false;
    // Destination values for a source bit of 0 and of 1.
    DWORD m_monoTo[2] = {0, 0};
    COLORREF m_srcBk = 0;
    DWORD m_table[256] = {};
    bool m_direct = false;
    int m_shift[3] = {0, 0, 0};
    DWORD m_mask[3] = {0, 0, 0};
    // Destination bits by channel (red, green, blue) and channel value.
    DWORD m_channel[3][256] = {};
    DWORD m_lastRaw = 0xFFFFFFFFu;
    DWORD m_lastOut = 0;
};

// Pixels of one row at the given columns.
void GatherRow(const PixelView& v, LONG y, const LONG* cols, LONG n, DWORD* out)
{
    // Columns may repeat, skip or run backwards, but each must lie in the row, as nothing is
    // checked here. Blit passes only the run of columns that are not -1.
    const BYTE* row = v.top + static_cast<ptrdiff_t>(y) * v.pitch;
    switch (v.bpp) {
    case 32:
        for (LONG i = 0; i < n; ++i)
            std::memcpy(&out[i], row + 4 * static_cast<ptrdiff_t>(cols[i]), 4);
        break;
    case 24:
        for (LONG i = 0; i < n; ++i) {
            const BYTE* p = row + 3 * static_cast<ptrdiff_t>(cols[i]);
            out[i] = static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16));
        }
        break;
    case 16:
        for (LONG i = 0; i < n; ++i) {
            const BYTE* p = row + 2 * static_cast<ptrdiff_t>(cols[i]);
            out[i] = static_cast<DWORD>(p[0] | (p[1] << 8));
        }
        break;
    case 8:
        for (LONG i = 0; i < n; ++i)
            out[i] = row[cols[i]];
        break;
    default:
        for (LONG i = 0; i < n; ++i)
            out[i] = vel::gdi::ReadPixel(v, cols[i], y);
        break;
    }
}

// Pixels of one row from column x0 on.
void ReadRow(const PixelView& v, LONG y, LONG x0, LONG n, DWORD* out)
{
    // Fetches the destination's old pixels for operations that depend on them. They are always
    // consecutive, so no column list is needed and 32 bpp is a single block copy.
    const BYTE* row = v.top + static_cast<ptrdiff_t>(y) * v.pitch;
    switch (v.bpp) {
    case 32:
        std::memcpy(out, row + 4 * static_cast<ptrdiff_t>(x0), static_cast<size_t>(n) * 4);
        break;
    case 16:
        for (LONG i = 0; i < n; ++i) {
            const BYTE* p = row + 2 * static_cast<ptrdiff_t>(x0 + i);
            out[i] = static_cast<DWORD>(p[0] | (p[1] << 8));
        }
        break;
    default:
        for (LONG i = 0; i < n; ++i)
            out[i] = vel::gdi::ReadPixel(v, x0 + i, y);
        break;
    }
}

// Stores n values as they come, cut only to the pixel's size. At 32 bpp all four bytes are
// overwritten, so any bits outside the colour fields must already be right in the input.
void WriteRow(const PixelView& v, LONG y, LONG x0, LONG n, const DWORD* in)
{
    BYTE* row = v.top + static_cast<ptrdiff_t>(y) * v.pitch;
    switch (v.bpp) {
    case 32:
        std::memcpy(row + 4 * static_cast<ptrdiff_t>(x0), in, static_cast<size_t>(n) * 4);
        break;
    case 24:
        for (LONG i = 0; i < n; ++i) {
            BYTE* p = row + 3 * static_cast<ptrdiff_t>(x0 + i);
            p[0] = static_cast<BYTE>(in[i]);
            p[1] = static_cast<BYTE>(in[i] >> 8);
            p[2] = static_cast<BYTE>(in[i] >> 16);
        }
        break;
    case 16:
        for (LONG i = 0; i < n; ++i) {
            BYTE* p = row + 2 * static_cast<ptrdiff_t>(x0 + i);
            p[0] = static_cast<BYTE>(in[i]);
            p[1] = static_cast<BYTE>(in[i] >> 8);
        }
        break;
    case 8:
        for (LONG i = 0; i < n; ++i)
            row[x0 + i] = static_cast<BYTE>(in[i]);
        break;
    default:
        for (LONG i = 0; i < n; ++i)
            vel::gdi::WritePixel(v, x0 + i, y, in[i]);
        break;
    }
}

// out := rop(P, S, D) & mask for a row; s or d may be null when not used.
void RopRow(BYTE r, DWORD p, const DWORD* s, const DWORD* d, DWORD* out, LONG n, DWORD mask)
{
    // The loops for 0xCC, 0x88, 0xEE and 0x66 read their rows without a null check. Blit supplies
    // each row by the NeedsSource and NeedsDest tests on the same code, so the ones read here
    // exist.
    switch (r) {
    case 0xCC:
        for (LONG i = 0; i < n; ++i)
            out[i] = s[i] & mask;
        return;
    case 0x88:
        for (LONG i = 0; i < n; ++i)
            out[i] = s[i] & d[i] & mask;
        return;
    case 0xEE:
        for (LONG i = 0; i < n; ++i)
            out[i] = (s[i] | d[i]) & mask;
        return;
    case 0x66:
        for (LONG i = 0; i < n; ++i)
            out[i] = (s[i] ^ d[i]) & mask;
        return;
    case 0xF0:
    case 0x00:
    case 0xFF: {
        // These results depend on neither source nor destination, so one value fills the row.
        DWORD v = ApplyRop(r, p, 0, 0) & mask;
        for (LONG i = 0; i < n; ++i)
            out[i] = v;
        return;
    }
    default:
        // A missing row counts as 0, which cannot alter the result since the code does not depend
        // on that operand.
        for (LONG i = 0; i < n; ++i)
            out[i] = ApplyRop(r, p, s ? s[i] : 0, d ? d[i] : 0) & mask;
        return;
    }
}

// A rectangle's span along one axis: from origin over a signed extent.
// Kept in 64 bits, so that no coordinate and extent can overflow.
struct Span {
    LONGLONG start;  // first pixel
    LONGLONG length; // pixels
    // The sign of the extent, kept because length has lost it; Blit mirrors when the two spans
    // differ in it.
    bool negative;
};

// A stretch mirrors about the pixel at the origin: a negative extent -n
// covers origin - n + 1 .. origin, so that a picture n wide is mirrored in
// place from origin n - 1. A plain rectangle (a pattern fill) with a
// negative extent covers origin - n .. origin - 1 instead.
Span MakeSpan(LONGLONG origin, LONG extent, bool stretch)
{
    // With origin 9 and extent -10 a stretch covers 0..9 and a plain rectangle -1..8. The extent
    // is widened before it is negated, because the smallest LONG has no positive counterpart.
    if (extent < 0)
        return {origin + extent + (stretch ? 1 : 0), -static_cast<LONGLONG>(extent), true};
    return {origin, extent, false};
}

// Source offset of destination offset d along a span pair.
inline LONGLONG SourceOffset(LONGLONG d, const Span& dst, const Span& src, bool mirror)
{
    // Scales by truncation: offset 3 of 10 destination pixels from 5 source pixels gives 3 * 5 /
    // 10 = 1, or 5 - 1 - 1 = 3 when mirrored. Needs 0 <= d < dst.length. The result may lie
    // outside the source bitmap, which the caller must test.
    LONGLONG u = static_cast<LONGLONG>((static_cast<ULONGLONG>(d) * static_cast<ULONGLONG>(src.length)) /
                                       static_cast<ULONGLONG>(dst.length));
    return src.start + (mirror ? src.length - 1 - u : u);
}

// The core of every blit: destination {x, y, cx, cy} from source
// {x1, y1, cx1, cy1} (already the same as the destination's size for
// BitBlt). Opposite signs of the extents mirror along that axis; stretch
// picks the stretch's rule for negative extents (see MakeSpan).
BOOL Blit(HDC hdcDst, LONG x, LONG y, LONG cx, LONG cy, HDC hdcSrc, LONG x1, LONG y1, LONG cx1, LONG cy1,
          DWORD rop, HBRUSH brush, bool stretch)
{
    // FALSE is kept for a context that cannot be resolved or has no pixels to work on; empty
    // extents and fully clipped blits return TRUE.
    DC* dst = ToDC(hdcDst);
    if (!dst)
        return FALSE;
    PixelView dv;
    if (!ViewOf(dst, dv))
        return FALSE;
    BYTE r = Rop3(rop);
    bool useSrc = NeedsSource(r);
    DC* src = nullptr;
    PixelView sv;
    // The source is resolved only when the operation reads it, so a pattern fill may pass a null
    // source context.
    if (useSrc) {
        src = ToDC(hdcSrc);
        if (!src || !ViewOf(src, sv))
            return FALSE;
    }
    DWORD pattern = 0;
    const bool usePattern = NeedsPattern(r);
    BrushPixels patternPixels;
    if (usePattern) {
        // FillRect hands over its own brush; the other entry points pass null and use the one
        // selected into the destination.
        Object* o = brush ? ToObject(brush) : dst->brush;
        if (!o || o->type != OBJ_BRUSH || !patternPixels.Init(dst, dv, static_cast<Brush*>(o)))
            return TRUE; // a hollow brush paints nothing
        // A solid brush is one value for the whole blit. Any other brush is fetched row by row
        // further down.
        pattern = patternPixels.Solid() ? patternPixels.Value() : 0;
    }
    const bool patternRows = usePattern && !patternPixels.Solid();
    // Also protects SourceOffset, which divides by the destination length.
    if (cx == 0 || cy == 0 || (useSrc && (cx1 == 0 || cy1 == 0)))
        return TRUE;

    // Logical coordinates of each context to its device pixels.
    Span dxs = MakeSpan(DevX(dst, x), cx, stretch), dys = MakeSpan(DevY(dst, y), cy, stretch);
    // Without a source these are placeholders; no source offset is worked out from them.
    Span sxs = useSrc ? MakeSpan(DevX(src, x1), cx1, stretch) : Span{0, 1, false};
    Span sys = useSrc ? MakeSpan(DevY(src, y1), cy1, stretch) : Span{0, 1, false};
    // Two negative extents cancel out, since both sides then run the same way.
    bool mirrorX = useSrc && (dxs.negative != sxs.negative);
    bool mirrorY = useSrc && (dys.negative != sys.negative);

    std::vector<RECT> drawable;
    DrawableRects(dst, dv, drawable);
    {
        // Nothing to do when no part of the clip is covered.
        bool any = false;
        // Half-open ranges overlap when the larger start is below the smaller end. Testing this
        // first spares the source copy and the conversion tables when nothing would show.
        for (const RECT& c : drawable)
            any = any || (std::max<LONGLONG>(dxs.start, c.left) < std::min<LONGLONG>(dxs.start + dxs.length, c.right) &&
                          std::max<LONGLONG>(dys.start, c.top) < std::min<LONGLONG>(dys.start + dys.length, c.bottom));
        if (!any)
            return TRUE;
    }

    // Source overlapping the destination's pixels is read from a copy.
    std::vector<BYTE> copy;
    // Rows are written from the top down, so moving a picture down by one row in place would
    // otherwise copy row 0 to row 1, then the new row 1 to row 2, and repeat row 0 to the bottom.
    if (useSrc && sv.top && dv.top) {
        // With a negative pitch the first row has the highest address, so the lower of the first
        // and last row marks the start of the memory.
        const BYTE* sLo = std::min(sv.top, sv.top + static_cast<ptrdiff_t>(sv.height - 1) * sv.pitch);
        const BYTE* dLo = std::min(dv.top, dv.top + static_cast<ptrdiff_t>(dv.height - 1) * dv.pitch);
        LONG sp = sv.pitch < 0 ? -sv.pitch : sv.pitch, dp = dv.pitch < 0 ? -dv.pitch : dv.pitch;
        const BYTE* sHi = sLo + static_cast<ptrdiff_t>(sv.height) * sp;
        const BYTE* dHi = dLo + static_cast<ptrdiff_t>(dv.height) * dp;
        // Whole bitmaps are compared, not the two rectangles, so each blit with a source inside
        // one bitmap takes a copy of all its rows.
        if (sLo < dHi && dLo < sHi) {
            copy.resize(static_cast<size_t>(sp) * static_cast<size_t>(sv.height));
            for (LONG row = 0; row < sv.height; ++row)
                std::memcpy(copy.data() + static_cast<size_t>(row) * sp,
                            sv.top + static_cast<ptrdiff_t>(row) * sv.pitch, static_cast<size_t>(sp));
            // The copy is stored from the top row down with a positive pitch, so pointer and pitch
            // must change together. Later source reads go through sv.
            sv.top = copy.data();
            sv.pitch = sp;
        }
    }

    // A pattern that can leave pixels alone also needs the old destination, even if the operation
    // ignores it, because whole rows are written back.
    bool useDst = NeedsDest(r) || (patternRows && patternPixels.MayKeep());
    // Bits outside the colour fields of a direct-colour pixel stay 0.
    DWORD mask = dv.bpp <= 8 ? BppMask(dv.bpp) : (dv.masks[0] | dv.masks[1] | dv.masks[2]);
    // Without a source the destination view stands on both sides, which makes the formats equal
    // and the converter idle.
    Converter conv(useSrc ? sv : dv, src, dv, dst);
    // Here pixels move as whole bytes, hence at least 8 bpp. Conversion and mask are skipped, so
    // bits outside the colour fields are copied along too.
    bool sameCopy = useSrc && r == 0xCC && conv.Same() && dv.bpp >= 8;
    // Equal lengths without mirroring mean consecutive source columns, so a row is a single block.
    // Rows may still be scaled or mirrored, as sy is found for each one.
    bool fastCopy = sameCopy && !mirrorX && sxs.length == dxs.length;
    LONG bytesPerPixel = static_cast<LONG>(dv.bpp / 8);

    for (const RECT& clip : drawable) {
    // The 64-bit values fit a LONG again: the overlap test above found a rectangle that the span
    // reaches, so its start and end are within range on the sides that count here.
    LONG left = static_cast<LONG>(std::max<LONGLONG>(dxs.start, clip.left));
    LONG right = static_cast<LONG>(std::min<LONGLONG>(dxs.start + dxs.length, clip.right));
    LONG top = static_cast<LONG>(std::max<LONGLONG>(dys.start, clip.top));
    LONG bottom = static_cast<LONG>(std::min<LONGLONG>(dys.start + dys.length, clip.bottom));
    if (left >= right || top >= bottom)
        continue;
    LONG width = right - left;
    // Source column for each destination column, -1 outside the source.
    std::vector<LONG> cols(static_cast<size_t>(width), 0);
    if (useSrc) {
        for (LONG i = 0; i < width; ++i) {
            // The offset counts from the start of the span, not from the clipped edge, so clipping
            // never shifts the picture: 10 pixels from 5, clipped at column 4, begin with source
            // column 2.
            LONGLONG sx = SourceOffset(left + i - dxs.start, dxs, sxs, mirrorX);
            cols[static_cast<size_t>(i)] = (sx >= 0 && sx < sv.width) ? static_cast<LONG>(sx) : -1;
        }
    }

    // Reset for each clip rectangle, because a row can be repeated only over the same columns.
    LONG lastSy = -1, lastRow = -1;
    // The destination columns that have a source column are one run.
    LONG runStart = 0, runEnd = width;
    if (useSrc) {
        // Source columns only rise or only fall along the row, so -1 can stand only at the ends.
        // If none is valid, runStart reaches width and the run is empty.
        while (runStart < width && cols[static_cast<size_t>(runStart)] < 0)
            ++runStart;
        runEnd = runStart;
        while (runEnd < width && cols[static_cast<size_t>(runEnd)] >= 0)
            ++runEnd;
    }
    // Index 0 of these row buffers belongs to destination column left + runStart, not to left.
    std::vector<DWORD> srcRow(useSrc ? static_cast<size_t>(width) : 0), dstRow(useDst ? static_cast<size_t>(width) : 0),
        outRow(static_cast<size_t>(width)), patRow(patternRows ? static_cast<size_t>(width) : 0);
    std::vector<BYTE> keepRow(patternRows ? static_cast<size_t>(width) : 0);

    for (LONG yy = top; yy < bottom; ++yy) {
        LONG sy = 0;
        if (useSrc) {
            LONGLONG v = SourceOffset(yy - dys.start, dys, sys, mirrorY);
            // A row without a source row leaves the destination as it was, like the columns marked
            // -1.
            if (v < 0 || v >= sv.height)
                continue;
            sy = static_cast<LONG>(v);
        }
        if (fastCopy) {
            // Plain copy of one row: the valid source columns are one run.
            LONG i0 = 0;
            while (i0 < width && cols[static_cast<size_t>(i0)] < 0)
                ++i0;
            LONG i1 = i0;
            while (i1 < width && cols[static_cast<size_t>(i1)] >= 0)
                ++i1;
            if (i1 > i0) {
                BYTE* d = dv.top + static_cast<ptrdiff_t>(yy) * dv.pitch +
                          static_cast<ptrdiff_t>(left + i0) * bytesPerPixel;
                const BYTE* s = sv.top + static_cast<ptrdiff_t>(sy) * sv.pitch +
                                static_cast<ptrdiff_t>(cols[static_cast<size_t>(i0)]) * bytesPerPixel;
                std::memmove(d, s, static_cast<size_t>(i1 - i0) * bytesPerPixel);
            }
            continue;
        }
        if (sameCopy) {
            // Scaled copy in one format: a row repeats the last one when it
            // comes from the same source row.
            BYTE* d = dv.top + static_cast<ptrdiff_t>(yy) * dv.pitch + static_cast<ptrdiff_t>(left) * bytesPerPixel;
            if (sy == lastSy && lastRow >= 0) {
                const BYTE* prev =
                    dv.top + static_cast<ptrdiff_t>(lastRow) * dv.pitch + static_cast<ptrdiff_t>(left) * bytesPerPixel;
                std::memcpy(d, prev, static_cast<size_t>(width) * bytesPerPixel);
                lastRow = yy;
                continue;
            }
            const BYTE* srow = sv.top + static_cast<ptrdiff_t>(sy) * sv.pitch;
            bool complete = true;
            if (bytesPerPixel == 4) {
                for (LONG i = 0; i < width; ++i) {
                    LONG sx = cols[static_cast<size_t>(i)];
                    if (sx < 0) {
                        complete = false;
                        continue;
                    }
                    std::memcpy(d + 4 * i, srow + 4 * sx, 4);
                }
            } else {
                for (LONG i = 0; i < width; ++i) {
                    LONG sx = cols[static_cast<size_t>(i)];
                    if (sx < 0) {
                        complete = false;
                        continue;
                    }
                    std::memcpy(d + bytesPerPixel * i, srow + bytesPerPixel * sx, static_cast<size_t>(bytesPerPixel));
                }
            }
            lastSy = sy;
            // A row with gaps still shows old destination pixels there, and copying it would
            // spread them to the next row. So only a complete row may be repeated.
            lastRow = complete ? yy : -1;
            continue;
        }
        LONG n = runEnd - runStart;
        if (n <= 0)
            continue;
        if (useSrc) {
            // Source values must be in the destination's format before the operation combines them
            // with destination bits.
            GatherRow(sv, sy, cols.data() + runStart, n, srcRow.data());
            conv.ConvertRow(srcRow.data(), n);
        }
        if (useDst)
            ReadRow(dv, yy, left + runStart, n, dstRow.data());
        if (patternRows) {
            patternPixels.Row(yy, left + runStart, n, patRow.data(), keepRow.data());
            // A kept pixel goes back exactly as it was read, since the mask applies only to
            // computed values.
            for (LONG i = 0; i < n; ++i)
                outRow[size_t(i)] = keepRow[size_t(i)] ? dstRow[size_t(i)]
                                                       : ApplyRop(r, patRow[size_t(i)], useSrc ? srcRow[size_t(i)] : 0,
                                                                  useDst ? dstRow[size_t(i)] : 0) & mask;
        } else {
            RopRow(r, pattern, useSrc ? srcRow.data() : nullptr, useDst ? dstRow.data() : nullptr, outRow.data(), n,
                   mask);
        }
        WriteRow(dv, yy, left + runStart, n, outRow.data());
    }
    }
    return TRUE;
}

} // namespace

// Equal extents on both sides make the copy one to one. Where the source rectangle reaches beyond
// its bitmap, the destination stays unchanged.
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop)
{
    if (cx < 0 || cy < 0) {
        // BitBlt takes no mirrored extents: a negative size paints nothing.
        return ToDC(dst) ? TRUE : FALSE;
    }
    return Blit(dst, x, y, cx, cy, src, x1, y1, cx, cy, rop, nullptr, false);
}

// Each destination pixel takes exactly one source pixel, whatever the context's stretch mode, so
// shrinking drops pixels. With x = 9, cx = -10 and a source width of 10, columns 0..9 are filled
// in reverse.
BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1, int cy1, DWORD rop)
{
    return Blit(dst, x, y, cx, cy, src, x1, y1, cx1, cy1, rop, nullptr, true);
}

// Refuses operations that read a source, as there is none. Negative extents are allowed: cx = -3
// at x = 10 paints columns 7..9.
BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop)
{
    if (NeedsSource(Rop3(rop)))
        return FALSE;
    return Blit(hdc, x, y, cx, cy, nullptr, 0, 0, 0, 0, rop, nullptr, false);
}

int FillRect(HDC hdc, const RECT* rc, HBRUSH brush)
{
    // The brush has to be rejected here, because Blit would take a null one to mean the brush
    // selected into the context.
    if (!rc || !ToObject(brush))
        return 0;
    DC* dc = ToDC(hdc);
    if (rc->right <= rc->left || rc->bottom <= rc->top)
        return dc ? 1 : 0;
    if (!dc)
        return 0;
    // Nothing left of or above the pixels is drawn: start there at most, so
    // that the extents fit.
    const LONGLONG minX = LONGLONG(dc->windowOrg.x) - dc->viewportOrg.x;
    const LONGLONG minY = LONGLONG(dc->windowOrg.y) - dc->viewportOrg.y;
    // With a window origin of 100 and a viewport origin of 20, minX is 80, and a rectangle
    // beginning further left starts there.
    LONGLONG left = std::max<LONGLONG>(rc->left, minX), top = std::max<LONGLONG>(rc->top, minY);
    if (rc->right <= left || rc->bottom <= top)
        return 1;
    // The difference of two LONG values can exceed a LONG, hence the cap.
    LONGLONG cx = std::min<LONGLONG>(rc->right - left, 0x7FFFFFFF), cy = std::min<LONGLONG>(rc->bottom - top, 0x7FFFFFFF);
    return Blit(hdc, static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(cx), static_cast<LONG>(cy),
                nullptr, 0, 0, 0, 0, PATCOPY, brush, false)
               ? 1
               : 0;
}

namespace {

// The device pixel of a logical point, when it may be drawn.
bool DrawablePixel(DC* dc, const PixelView& v, int x, int y, LONG& dx, LONG& dy)
{
    // dx and dy are set once the point is inside the view, even if the clip then refuses it, so
    // use them only after TRUE.
    const LONGLONG px = DevX(dc, x), py = DevY(dc, y);
    if (px < 0 || py < 0 || px >= v.width || py >= v.height)
        return false;
    dx = static_cast<LONG>(px);
    dy = static_cast<LONG>(py);
    // No clip allows the whole view, while a clip with an empty list allows nothing.
    if (!dc->hasClip)
        return true;
    for (const RECT& r : dc->clip)
        if (dx >= r.left && dx < r.right && dy >= r.top && dy < r.bottom)
            return true;
    return false;
}

} // namespace

// Returns the colour as stored, which can differ from the one asked for when the format cannot
// hold it, or CLR_INVALID when the point may not be drawn.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    DC* dc = ToDC(hdc);
    PixelView v;
    LONG dx = 0, dy = 0;
    if (!dc || !ViewOf(dc, v) || !DrawablePixel(dc, v, x, y, dx, dy))
        return CLR_INVALID;
    COLORREF c = ResolveColor(dc, color);
    // In monochrome only pure black gives 0; every other colour gives 1.
    DWORD raw = v.mono ? (c == 0 ? 0u : 1u) : ColorToRaw(v, c);
    WritePixel(v, dx, dy, raw);
    return RawToColor(v, raw);
}

// The clip applies to reading too: a pixel outside it gives CLR_INVALID although it exists.
COLORREF GetPixel(HDC hdc, int x, int y)
{
    DC* dc = ToDC(hdc);
    PixelView v;
    LONG dx = 0, dy = 0;
    if (!dc || !ViewOf(dc, v) || !DrawablePixel(dc, v, x, y, dx, dy))
        return CLR_INVALID;
    return RawToColor(v, ReadPixel(v, dx, dy));
}
