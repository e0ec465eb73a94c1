#include "platform/display/Blitter.h"
#include "platform/display/BlitRows.h"

#include <cstring>
#include <type_traits>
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

// A keyed row of 24-bit pixels (the 16- and 32-bit ones are in BlitRows).
void KeyRow24(BYTE* d, const BYTE* s, int n, DWORD lo, DWORD span)
{
    for (int i = 0; i < n; ++i, d += 3, s += 3) {
        DWORD v = Rd<3>(s);
        if (v - lo > span)
            Wr<3>(d, v);
    }
}

// The general row: source pixels picked by a 32.32 fixed-point position
// (scaling), written backwards for mirroring, converted between formats.
template <int S, int D, bool K, bool M>
void MapRowOf(BYTE* __restrict d, const BYTE* __restrict srow, uint64_t pos, uint64_t step, int n, DWORD lo,
              DWORD span)
{
    const int last = n - 1;
    for (int i = 0; i < n; ++i, pos += step) {
        const int o = M ? last - i : i;
        const int x = int(pos >> 32);
        if constexpr (S == D && S != 3) {
            typedef std::conditional_t<S == 2, uint16_t, uint32_t> T;
            T v = reinterpret_cast<const T*>(srow)[x];
            if (!K || DWORD(v) - lo > span)
                reinterpret_cast<T*>(d)[o] = v;
        } else {
            DWORD v = Rd<S>(srow + x * S);
            if (!K || v - lo > span)
                Wr<D>(d + o * D, Cvt<S, D>(v));
        }
    }
}

template <int S, int D, bool K>
void MapRow(BYTE* d, const BYTE* srow, uint64_t pos, uint64_t step, int n, bool mirror, DWORD lo, DWORD span)
{
    if (mirror)
        MapRowOf<S, D, K, true>(d, srow, pos, step, n, lo, span);
    else
        MapRowOf<S, D, K, false>(d, srow, pos, step, n, lo, span);
}

// An unscaled mirrored row of one format.
template <typename T>
void ReverseRow(T* __restrict d, const T* __restrict s, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = s[n - 1 - i];
}

// A row scaled down by a whole factor k of one format: destination pixel i
// takes source pixel i * k (the caller starts at the first sampled pixel).
// A stride known at compile time lets the compiler vectorise the gather.
template <typename T, int K, bool Key>
void StrideRowOf(T* __restrict d, const T* __restrict s, int n, int k, DWORD lo, DWORD span)
{
    const int stride = K ? K : k;
    for (int i = 0; i < n; ++i) {
        T v = s[size_t(i) * size_t(stride)];
        if constexpr (Key)
            d[i] = (DWORD(v) - lo <= span) ? d[i] : v; // the key test of MapRowOf
        else
            d[i] = v;
    }
}

template <typename T>
void StrideRow(BYTE* d, const BYTE* s, int n, int k, bool key, DWORD lo, DWORD span)
{
    T* dp = reinterpret_cast<T*>(d);
    const T* sp = reinterpret_cast<const T*>(s);
    if (k == 2)
        key ? StrideRowOf<T, 2, true>(dp, sp, n, k, lo, span) : StrideRowOf<T, 2, false>(dp, sp, n, k, lo, span);
    else
        key ? StrideRowOf<T, 0, true>(dp, sp, n, k, lo, span) : StrideRowOf<T, 0, false>(dp, sp, n, k, lo, span);
}

// The source column of each destination column of a scaled row: the picks
// of the fixed-point walk of MapRowOf, reversed for mirroring. Made once per
// copy, it turns every row into a plain gather.
void BuildColumnMap(int* map, uint64_t pos, uint64_t step, int n, bool mirror)
{
    const int last = n - 1;
    for (int i = 0; i < n; ++i, pos += step)
        map[mirror ? last - i : i] = int(pos >> 32);
}

template <typename T, bool Key>
void GatherRowOf(T* __restrict d, const T* __restrict s, const int* __restrict map, int n, DWORD lo, DWORD span)
{
    for (int i = 0; i < n; ++i) {
        const T v = s[map[i]];
        if constexpr (Key)
            d[i] = (DWORD(v) - lo <= span) ? d[i] : v; // the key test of MapRowOf
        else
            d[i] = v;
    }
}

template <typename T>
void GatherRow(BYTE* d, const BYTE* s, const int* map, int n, bool key, DWORD lo, DWORD span)
{
    T* dp = reinterpret_cast<T*>(d);
    const T* sp = reinterpret_cast<const T*>(s);
    key ? GatherRowOf<T, true>(dp, sp, map, n, lo, span) : GatherRowOf<T, false>(dp, sp, map, n, lo, span);
}

// A column map that lives as long as the thread, grown to the widest copy.
int* ColumnMapBuffer(int n)
{
    thread_local std::vector<int> buffer;
    if (buffer.size() < size_t(n))
        buffer.resize(size_t(n));
    return buffer.data();
}

typedef void (*MapRowFn)(BYTE*, const BYTE*, uint64_t, uint64_t, int, bool, DWORD, DWORD);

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

// Nearest source index of each destination index, sampled at pixel centres:
// s0 + floor((j + 0.5) * sn / dn).
inline int MapIndex(int i, int dn, int sn, int s0, bool mirror)
{
    int j = mirror ? dn - 1 - i : i;
    return s0 + int((int64_t(2 * j + 1) * sn) / (int64_t(2) * dn));
}

// The same as a 32.32 fixed-point start and step, both rounded up: the sum
// after n < 2^15 steps is never an integer too high, since a true position
// that is no integer lies at least 1 / (2 dn) below the next one.
inline void MapStep(int dn, int sn, int s0, uint64_t& start, uint64_t& step)
{
    const uint64_t num = uint64_t(sn) << 32;
    step = (num + uint64_t(dn) - 1) / uint64_t(dn);
    start = (uint64_t(s0) << 32) + (num + uint64_t(2 * dn) - 1) / uint64_t(2 * dn);
}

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
    // A value whose bytes are all the same (black, white) is a byte fill.
    const int bytes = dst.bitCount / 8;
    const DWORD mask = bytes == 4 ? 0xFFFFFFFFu : bytes == 2 ? 0xFFFFu : 0xFFFFFFu;
    const DWORD v = pixel & mask;
    if (v == ((v & 0xFF) * (0x01010101u & mask))) {
        const size_t len = size_t(n) * size_t(bytes);
        for (int y = r.top; y < r.bottom; ++y)
            std::memset(dst.bits + LONG(y) * dst.pitch + r.left * bytes, int(v & 0xFF), len);
        return;
    }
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
                BlitKeyRow32(reinterpret_cast<uint32_t*>(d), reinterpret_cast<const uint32_t*>(s), dw, keyLow, span);
            else if (db == 2)
                BlitKeyRow16(reinterpret_cast<uint16_t*>(d), reinterpret_cast<const uint16_t*>(s), dw, keyLow, span);
            else
                KeyRow24(d, s, dw, keyLow, span);
        }
        return;
    }

    uint64_t start, step;
    MapStep(dw, sw, sr.left, start, step);
    MapRowFn fn = PickMap(sb, db, useKey);
    // Scaling down by a whole factor k samples every k-th source pixel from
    // the centre of the first k: the same picks as the fixed-point walk.
    const int factor = sw % dw == 0 ? sw / dw : 0;
    const bool strided = factor >= 2 && sb == db && db != 3 && !mirrorX;
    const int firstX = sr.left + factor / 2;
    // Enlarging 32-bit rows by a whole factor k repeats each source pixel k
    // times: destination pixel i takes source pixel i / k, the pick of the
    // pixel centres.
    const int widen = dw % sw == 0 ? dw / sw : 0;
    const bool widened = widen >= 2 && sb == 4 && db == 4 && !mirrorX && !useKey;
    // Rows of one pixel format that are neither whole reductions nor plain
    // mirrors gather through a column map.
    const bool gathered = sb == db && db != 3 && !strided && !widened && !(dw == sw && mirrorX && !useKey);
    int* columns = nullptr;
    if (gathered) {
        columns = ColumnMapBuffer(dw);
        BuildColumnMap(columns, start, step, dw, mirrorX);
    }
    int lastRow = -1;
    for (int y = 0; y < dh; ++y) {
        int syy = MapIndex(y, dh, sh, sr.top, mirrorY);
        BYTE* d = dst.bits + LONG(dr.top + y) * dst.pitch + dr.left * db;
        const BYTE* s = src.bits + LONG(syy) * src.pitch;
        if (!useKey && syy == lastRow) {
            // The same source row again (scaling up): copy the row just made.
            std::memcpy(d, d - dst.pitch, size_t(dw) * db);
        } else if (sb == db && dw == sw && mirrorX && !useKey && db != 3) {
            if (db == 4)
                ReverseRow(reinterpret_cast<uint32_t*>(d), reinterpret_cast<const uint32_t*>(s) + sr.left, dw);
            else
                ReverseRow(reinterpret_cast<uint16_t*>(d), reinterpret_cast<const uint16_t*>(s) + sr.left, dw);
        } else if (widened) {
            BlitWidenRow32(reinterpret_cast<uint32_t*>(d), reinterpret_cast<const uint32_t*>(s) + sr.left, dw, widen);
        } else if (strided) {
            if (db == 4)
                StrideRow<uint32_t>(d, s + firstX * 4, dw, factor, useKey, keyLow, span);
            else
                StrideRow<uint16_t>(d, s + firstX * 2, dw, factor, useKey, keyLow, span);
        } else if (gathered) {
            if (db == 4)
                GatherRow<uint32_t>(d, s, columns, dw, useKey, keyLow, span);
            else
                GatherRow<uint16_t>(d, s, columns, dw, useKey, keyLow, span);
        } else {
            fn(d, s, start, step, dw, mirrorX, keyLow, span);
        }
        lastRow = syy;
    }
}

void BlitStretchOpaque(const BlitBuffer& dst, const BlitRect& dr, const BlitBuffer& src, const BlitRect& sr)
{
    BlitStretchOpaqueRows(dst, dr, src, sr, 0, dr.Height());
}

void BlitStretchOpaqueRows(const BlitBuffer& dst, const BlitRect& dr, const BlitBuffer& src, const BlitRect& sr,
                           int rowBegin, int rowEnd)
{
    const int dw = dr.Width(), dh = dr.Height(), sw = sr.Width(), sh = sr.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || dst.bitCount != 32)
        return;
    rowBegin = rowBegin < 0 ? 0 : rowBegin;
    rowEnd = rowEnd > dh ? dh : rowEnd;
    // The row above the first one is there already.
    int lastRow = rowBegin > 0 ? MapIndex(rowBegin - 1, dh, sh, sr.top, false) : -1;
    for (int y = rowBegin; y < rowEnd; ++y) {
        const int syy = MapIndex(y, dh, sh, sr.top, false);
        BYTE* d = dst.bits + LONG(dr.top + y) * dst.pitch + dr.left * 4;
        if (syy == lastRow) {
            std::memcpy(d, d - dst.pitch, size_t(dw) * 4);
            continue;
        }
        if (src.bitCount == 32 && dw % sw == 0) {
            // A whole factor (or none): the pixels repeated and made opaque
            // in one pass.
            BlitWidenRow32(reinterpret_cast<uint32_t*>(d),
                           reinterpret_cast<const uint32_t*>(src.bits + LONG(syy) * src.pitch) + sr.left, dw, dw / sw,
                           0xFF000000u);
        } else {
            // One row through the copy (its column picks and conversions),
            // then made opaque while it is in the cache.
            BlitCopy(dst, BlitRect{dr.left, dr.top + y, dr.right, dr.top + y + 1}, src,
                     BlitRect{sr.left, syy, sr.right, syy + 1}, false, false, false, 0, 0);
            uint32_t* p = reinterpret_cast<uint32_t*>(d);
            for (int i = 0; i < dw; ++i)
                p[i] |= 0xFF000000u;
        }
        lastRow = syy;
    }
}

namespace {

// out = fg * wf + bg * (256 - wf), rounded, per byte: the products fit in
// 16 bits, so the loop vectorises with 16-bit multiplies.
// The output may be the foreground itself (composing in place).
void BlendBytes(BYTE* o, const BYTE* f, const BYTE* b, int n, uint32_t wf)
{
    const uint16_t w1 = uint16_t(wf), w2 = uint16_t(256 - wf);
    for (int i = 0; i < n; ++i)
        o[i] = BYTE(uint16_t(f[i] * w1 + b[i] * w2 + 128) >> 8);
}

void BlendRow16(uint16_t* o, const uint16_t* f, const uint16_t* b, int n, uint32_t wf)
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

// o = f where the background pixel b is in the key, else the blended t:
// a select, so that the loop vectorises. The key test is that of the keyed
// copies (the difference taken in the pixel's own width).
template <typename T>
void KeepKeyed(T* o, const T* f, const T* b, const T* __restrict t, int n, DWORD lo, DWORD span)
{
    if (o == f) { // in place: the keyed pixels stay as they are
        T* __restrict io = o;
        const T* __restrict ib = b;
        for (int i = 0; i < n; ++i) {
            const T fv = io[i], tv = t[i];
            io[i] = DWORD(T(ib[i] - T(lo))) <= span ? fv : tv;
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const T fv = f[i], tv = t[i];
        o[i] = DWORD(T(b[i] - T(lo))) <= span ? fv : tv;
    }
}

void KeepKeyed24(BYTE* o, const BYTE* f, const BYTE* b, const BYTE* t, int n, DWORD lo, DWORD span)
{
    for (int i = 0; i < n; ++i, o += 3, f += 3, b += 3, t += 3) {
        const BYTE* p = Rd<3>(b) - lo <= span ? f : t;
        o[0] = p[0];
        o[1] = p[1];
        o[2] = p[2];
    }
}

// A keyed row of 16- or 24-bit pixels, blended a chunk at a time into a
// buffer that stays in the first-level cache, then selected into the output.
void BlendKeyedRow(BYTE* o, const BYTE* f, const BYTE* b, int n, int bytes, uint32_t wf, DWORD lo, DWORD span)
{
    const int kChunk = 256;
    alignas(16) BYTE t[kChunk * 3];
    for (int i0 = 0; i0 < n; i0 += kChunk) {
        const int m = n - i0 < kChunk ? n - i0 : kChunk;
        const size_t at = size_t(i0) * size_t(bytes);
        if (bytes == 2) {
            BlendRow16(reinterpret_cast<uint16_t*>(t), reinterpret_cast<const uint16_t*>(f + at),
                       reinterpret_cast<const uint16_t*>(b + at), m, wf);
            KeepKeyed(reinterpret_cast<uint16_t*>(o + at), reinterpret_cast<const uint16_t*>(f + at),
                      reinterpret_cast<const uint16_t*>(b + at), reinterpret_cast<const uint16_t*>(t), m, lo, span);
        } else {
            BlendBytes(t, f + at, b + at, m * 3, wf);
            KeepKeyed24(o + at, f + at, b + at, t, m, lo, span);
        }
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

DWORD RawPixel(const BlitBuffer& buf, const BYTE* p)
{
    switch (buf.bitCount) {
    case 16: return Rd<2>(p);
    case 24: return Rd<3>(p);
    default: return Rd<4>(p);
    }
}

void WriteRgb(const BlitBuffer& buf, BYTE* p, DWORD rgb)
{
    if (buf.bitCount == 16)
        Wr<2>(p, FromRgb<2>(rgb));
    else if (buf.bitCount == 24)
        Wr<3>(p, rgb);
    else
        Wr<4>(p, rgb);
}

} // namespace

void BlitBlend(const BlitBuffer& dst, int dx, int dy, const BlitBuffer& fg, int fx, int fy,
               const BlitBuffer& bg, int bx, int by, int width, int height, float a, bool useKey, DWORD keyLow,
               DWORD keyHigh)
{
    if (width <= 0 || height <= 0)
        return;
    if (a < 0)
        a = 0;
    if (a > 1)
        a = 1;
    const uint32_t wf = uint32_t(a * 256.0f + 0.5f);
    const int db = dst.bitCount / 8, fb = fg.bitCount / 8, bb = bg.bitCount / 8;
    const DWORD span = keyHigh - keyLow;
    for (int y = 0; y < height; ++y) {
        BYTE* o = dst.bits + LONG(dy + y) * dst.pitch + dx * db;
        const BYTE* f = fg.bits + LONG(fy + y) * fg.pitch + fx * fb;
        const BYTE* b = bg.bits + LONG(by + y) * bg.pitch + bx * bb;
        if (useKey && db == 4 && fb == 4 && bb == 4) {
            BlitBlendKeyedRow32(reinterpret_cast<uint32_t*>(o), reinterpret_cast<const uint32_t*>(f),
                                reinterpret_cast<const uint32_t*>(b), width, wf, keyLow, span);
        } else if (useKey && db == fb && db == bb) {
            BlendKeyedRow(o, f, b, width, db, wf, keyLow, span);
        } else if (db == 4 && fb == 4 && bb == 4) {
            BlitBlendRow32(reinterpret_cast<uint32_t*>(o), reinterpret_cast<const uint32_t*>(f),
                           reinterpret_cast<const uint32_t*>(b), width, wf);
        } else if (db == 3 && fb == 3 && bb == 3) {
            BlendBytes(o, f, b, width * db, wf);
        } else if (db == 2 && fb == 2 && bb == 2) {
            BlendRow16(reinterpret_cast<uint16_t*>(o), reinterpret_cast<const uint16_t*>(f),
                       reinterpret_cast<const uint16_t*>(b), width, wf);
        } else {
            const uint32_t wb = 256 - wf;
            for (int i = 0; i < width; ++i, o += db, f += fb, b += bb) {
                DWORD fv = ReadRgb(fg, f);
                if (useKey && RawPixel(bg, b) - keyLow <= span) {
                    WriteRgb(dst, o, fv);
                    continue;
                }
                DWORD bv = ReadRgb(bg, b);
                DWORD rb = (((fv & 0xFF00FF) * wf + (bv & 0xFF00FF) * wb + 0x800080) >> 8) & 0xFF00FF;
                DWORD g = (((fv & 0x00FF00) * wf + (bv & 0x00FF00) * wb + 0x008000) >> 8) & 0x00FF00;
                WriteRgb(dst, o, rb | g);
            }
        }
    }
}
