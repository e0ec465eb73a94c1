#include "platform/display/Blitter.h"

#include <cstring>
#include <vector>

namespace {

template <int B>
inline DWORD Rd(const BYTE* p)
{
    if constexpr (B == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (B == 3) {
        return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16);
    } else {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <int B>
inline void Wr(BYTE* p, DWORD v)
{
    if constexpr (B == 2) {
        uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
    } else if constexpr (B == 3) {
        p[0] = BYTE(v);
        p[1] = BYTE(v >> 8);
        p[2] = BYTE(v >> 16);
    } else {
        std::memcpy(p, &v, 4);
    }
}

template <int B>
inline DWORD ToRgb(DWORD v)
{
    if constexpr (B == 2) {
        DWORD r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
    } else {
        return v & 0xFFFFFF;
    }
}

template <int B>
inline DWORD FromRgb(DWORD rgb)
{
    if constexpr (B == 2)
        return ((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F);
    else
        return rgb & 0xFFFFFF;
}

template <int S, int D>
inline DWORD Cvt(DWORD v)
{
    if constexpr (S == D)
        return v;
    else if constexpr ((S == 3 && D == 4) || (S == 4 && D == 3))
        return v & 0xFFFFFF;
    else
        return FromRgb<D>(ToRgb<S>(v));
}

// One row with identical mapping and format: the key test is written as a
// select so that the compiler can vectorise it.
template <typename T>
void KeyRow(T* __restrict d, const T* __restrict s, int n, DWORD lo, DWORD span)
{
    for (int i = 0; i < n; ++i) {
        T v = s[i];
        d[i] = (DWORD(T(v - T(lo))) <= span) ? d[i] : v;
    }
}

void KeyRow24(BYTE* d, const BYTE* s, int n, DWORD lo, DWORD span)
{
    for (int i = 0; i < n; ++i, d += 3, s += 3) {
        DWORD v = Rd<3>(s);
        if (v - lo > span)
            Wr<3>(d, v);
    }
}

// The general row: gathered source pixels (scaling, mirroring), converted.
template <int S, int D, bool K>
void MapRow(BYTE* __restrict d, const BYTE* __restrict srow, const int* __restrict xs, int n, DWORD lo, DWORD span)
{
    if constexpr (S == 4 && D == 4) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(srow);
        uint32_t* o = reinterpret_cast<uint32_t*>(d);
        for (int i = 0; i < n; ++i) {
            uint32_t v = s[xs[i]];
            if (!K || v - lo > span)
                o[i] = v;
        }
    } else if constexpr (S == 2 && D == 2) {
        const uint16_t* s = reinterpret_cast<const uint16_t*>(srow);
        uint16_t* o = reinterpret_cast<uint16_t*>(d);
        for (int i = 0; i < n; ++i) {
            uint16_t v = s[xs[i]];
            if (!K || DWORD(v) - lo > span)
                o[i] = v;
        }
    } else {
        for (int i = 0; i < n; ++i, d += D) {
            DWORD v = Rd<S>(srow + xs[i] * S);
            if (!K || v - lo > span)
                Wr<D>(d, Cvt<S, D>(v));
        }
    }
}

typedef void (*MapRowFn)(BYTE*, const BYTE*, const int*, int, DWORD, DWORD);

template <int S, int D>
MapRowFn PickMap(bool keyed)
{
    return keyed ? &MapRow<S, D, true> : &MapRow<S, D, false>;
}

MapRowFn PickMap(int s, int d, bool keyed)
{
    switch (s * 8 + d) {
    case 2 * 8 + 2: return PickMap<2, 2>(keyed);
    case 2 * 8 + 3: return PickMap<2, 3>(keyed);
    case 2 * 8 + 4: return PickMap<2, 4>(keyed);
    case 3 * 8 + 2: return PickMap<3, 2>(keyed);
    case 3 * 8 + 3: return PickMap<3, 3>(keyed);
    case 3 * 8 + 4: return PickMap<3, 4>(keyed);
    case 4 * 8 + 2: return PickMap<4, 2>(keyed);
    case 4 * 8 + 3: return PickMap<4, 3>(keyed);
    default: return PickMap<4, 4>(keyed);
    }
}

// Nearest source index of each destination index, sampled at pixel centres.
inline int MapIndex(int i, int dn, int sn, int s0, bool mirror)
{
    int j = mirror ? dn - 1 - i : i;
    return s0 + int((int64_t(2 * j + 1) * sn) / (int64_t(2) * dn));
}

thread_local std::vector<int> t_xs;

} // namespace

DWORD BlitPixelToRgb(int bitCount, DWORD pixel)
{
    return bitCount == 16 ? ToRgb<2>(pixel) : pixel & 0xFFFFFF;
}

DWORD BlitRgbToPixel(int bitCount, DWORD rgb)
{
    return bitCount == 16 ? FromRgb<2>(rgb) : rgb & 0xFFFFFF;
}

void BlitFill(const BlitBuffer& dst, const BlitRect& r, DWORD pixel)
{
    int n = r.Width();
    if (n <= 0 || r.Height() <= 0)
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        BYTE* row = dst.bits + LONG(y) * dst.pitch;
        if (dst.bitCount == 32) {
            uint32_t* p = reinterpret_cast<uint32_t*>(row) + r.left;
            for (int i = 0; i < n; ++i)
                p[i] = pixel;
        } else if (dst.bitCount == 16) {
            uint16_t* p = reinterpret_cast<uint16_t*>(row) + r.left;
            for (int i = 0; i < n; ++i)
                p[i] = uint16_t(pixel);
        } else {
            BYTE* p = row + r.left * 3;
            for (int i = 0; i < n; ++i, p += 3)
                Wr<3>(p, pixel);
        }
    }
}

void BlitCopy(const BlitBuffer& dst, const BlitRect& dr, const BlitBuffer& src, const BlitRect& sr,
              bool mirrorX, bool mirrorY, bool useKey, DWORD keyLow, DWORD keyHigh)
{
    const int dw = dr.Width(), dh = dr.Height(), sw = sr.Width(), sh = sr.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    const int sb = src.bitCount / 8, db = dst.bitCount / 8;
    const DWORD span = keyHigh - keyLow;
    const bool sameRows = sb == db && dw == sw && !mirrorX;

    if (sameRows) {
        for (int y = 0; y < dh; ++y) {
            int syy = dh == sh && !mirrorY ? sr.top + y : MapIndex(y, dh, sh, sr.top, mirrorY);
            BYTE* d = dst.bits + LONG(dr.top + y) * dst.pitch + dr.left * db;
            const BYTE* s = src.bits + LONG(syy) * src.pitch + sr.left * sb;
            if (!useKey)
                std::memmove(d, s, size_t(dw) * db);
            else if (db == 4)
                KeyRow(reinterpret_cast<uint32_t*>(d), reinterpret_cast<const uint32_t*>(s), dw, keyLow, span);
            else if (db == 2)
                KeyRow(reinterpret_cast<uint16_t*>(d), reinterpret_cast<const uint16_t*>(s), dw, keyLow, span);
            else
                KeyRow24(d, s, dw, keyLow, span);
        }
        return;
    }

    std::vector<int>& xs = t_xs;
    if (xs.size() < size_t(dw))
        xs.resize(size_t(dw));
    for (int i = 0; i < dw; ++i)
        xs[i] = MapIndex(i, dw, sw, sr.left, mirrorX);
    MapRowFn fn = PickMap(sb, db, useKey);
    for (int y = 0; y < dh; ++y) {
        int syy = MapIndex(y, dh, sh, sr.top, mirrorY);
        BYTE* d = dst.bits + LONG(dr.top + y) * dst.pitch + dr.left * db;
        fn(d, src.bits + LONG(syy) * src.pitch, xs.data(), dw, keyLow, span);
    }
}

namespace {

// out = fg * wf + bg * (256 - wf), rounded, per 8-bit channel.
void BlendRow32(uint32_t* __restrict o, const uint32_t* __restrict f, const uint32_t* __restrict b, int n, uint32_t wf)
{
    const uint32_t wb = 256 - wf;
    for (int i = 0; i < n; ++i) {
        uint32_t fv = f[i], bv = b[i];
        uint32_t rb = ((fv & 0xFF00FF) * wf + (bv & 0xFF00FF) * wb + 0x800080) >> 8;
        uint32_t g = ((fv & 0x00FF00) * wf + (bv & 0x00FF00) * wb + 0x008000) >> 8;
        o[i] = (rb & 0xFF00FF) | (g & 0x00FF00);
    }
}

void BlendRow16(uint16_t* __restrict o, const uint16_t* __restrict f, const uint16_t* __restrict b, int n, uint32_t wf)
{
    const uint32_t w = (wf + 4) >> 3; // 0..32
    const uint32_t wb = 32 - w;
    for (int i = 0; i < n; ++i) {
        uint32_t fv = f[i], bv = b[i];
        fv = (fv | (fv << 16)) & 0x07E0F81F;
        bv = (bv | (bv << 16)) & 0x07E0F81F;
        uint32_t x = ((fv * w + bv * wb + 0x02008010) >> 5) & 0x07E0F81F;
        o[i] = uint16_t(x | (x >> 16));
    }
}

DWORD ReadRgb(const BlitBuffer& buf, const BYTE* p)
{
    switch (buf.bitCount) {
    case 16: return ToRgb<2>(Rd<2>(p));
    case 24: return Rd<3>(p);
    default: return Rd<4>(p) & 0xFFFFFF;
    }
}

} // namespace

void BlitBlend(const BlitBuffer& dst, int dx, int dy, const BlitBuffer& fg, int fx, int fy,
               const BlitBuffer& bg, int bx, int by, int width, int height, float a)
{
    if (width <= 0 || height <= 0)
        return;
    if (a < 0)
        a = 0;
    if (a > 1)
        a = 1;
    const uint32_t wf = uint32_t(a * 256.0f + 0.5f);
    const int db = dst.bitCount / 8, fb = fg.bitCount / 8, bb = bg.bitCount / 8;
    for (int y = 0; y < height; ++y) {
        BYTE* o = dst.bits + LONG(dy + y) * dst.pitch + dx * db;
        const BYTE* f = fg.bits + LONG(fy + y) * fg.pitch + fx * fb;
        const BYTE* b = bg.bits + LONG(by + y) * bg.pitch + bx * bb;
        if (db == 4 && fb == 4 && bb == 4) {
            BlendRow32(reinterpret_cast<uint32_t*>(o), reinterpret_cast<const uint32_t*>(f),
                       reinterpret_cast<const uint32_t*>(b), width, wf);
        } else if (db == 2 && fb == 2 && bb == 2) {
            BlendRow16(reinterpret_cast<uint16_t*>(o), reinterpret_cast<const uint16_t*>(f),
                       reinterpret_cast<const uint16_t*>(b), width, wf);
        } else {
            const uint32_t wb = 256 - wf;
            for (int i = 0; i < width; ++i, o += db, f += fb, b += bb) {
                DWORD fv = ReadRgb(fg, f), bv = ReadRgb(bg, b);
                DWORD rb = (((fv & 0xFF00FF) * wf + (bv & 0xFF00FF) * wb + 0x800080) >> 8) & 0xFF00FF;
                DWORD g = (((fv & 0x00FF00) * wf + (bv & 0x00FF00) * wb + 0x008000) >> 8) & 0x00FF00;
                DWORD rgb = rb | g;
                if (db == 2)
                    Wr<2>(o, FromRgb<2>(rgb));
                else if (db == 3)
                    Wr<3>(o, rgb);
                else
                    Wr<4>(o, rgb);
            }
        }
    }
}
