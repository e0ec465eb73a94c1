/*
 * Copies, blends and widens single rows of pixels in vector groups, then lets a plain loop finish
 * the row from the index where the groups stopped. The public functions at the end choose the AVX2
 * or SSE2 form on each call by g_bWideRows; builds for other processors use plain loops alone. A
 * colour key is a low value and a span, tested by one unsigned subtraction. The arithmetic of a
 * pixel is written out in the plain, SSE2 and AVX2 forms, so a change to one must be made in the
 * others, or results would vary with the column and the processor.
 */
#include "platform/display/BlitRows.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VEL_BLIT_X86 1
#endif

namespace {

// The plain loops: the rest of a row after the vector groups, and the whole
// row where there are no vectors.
inline bool Keyed32(uint32_t v, DWORD lo, DWORD span) { return DWORD(v - lo) <= span; }
// The difference wraps in 16 bits, as it does in the vector lanes. With lo 0xFFF0 and span 0x20,
// pixel 0x0005 gives 0x0015 and is keyed; a 32-bit difference would be huge and miss it.
inline bool Keyed16(uint16_t v, DWORD lo, DWORD span) { return DWORD(uint16_t(v - uint16_t(lo))) <= span; }

// One comparison checks both ends of the key, because a value below lo wraps to a large number.
// With lo 10 and span 5, pixel 12 gives 2 and is skipped, while pixel 9 gives 0xFFFFFFFF and is
// copied.
void KeyTail32(uint32_t* d, const uint32_t* s, int i, int n, DWORD lo, DWORD span)
{
    for (; i < n; ++i)
        if (!Keyed32(s[i], lo, span))
            d[i] = s[i];
}

void KeyTail16(uint16_t* d, const uint16_t* s, int i, int n, DWORD lo, DWORD span)
{
    for (; i < n; ++i)
        if (!Keyed16(s[i], lo, span))
            d[i] = s[i];
}

// wf runs from 0 to 256, so the weights add up to 256 and 128 rounds to nearest. For f 200, b 100
// and wf 64 a byte becomes (12800 + 19200 + 128) >> 8 = 125. The result never exceeds 255, so no
// byte spills into the next, and wf 256 returns f exactly. The top byte is blended like the rest.
inline uint32_t BlendPixel(uint32_t f, uint32_t b, uint32_t wf)
{
    const uint32_t wb = 256 - wf;
    uint32_t out = 0;
    for (int k = 0; k < 32; k += 8) {
        const uint32_t c = (((f >> k) & 0xFF) * wf + ((b >> k) & 0xFF) * wb + 128) >> 8;
        out |= c << k;
    }
    return out;
}

void BlendTail32(uint32_t* o, const uint32_t* f, const uint32_t* b, int i, int n, uint32_t wf)
{
    for (; i < n; ++i)
        o[i] = BlendPixel(f[i], b[i], wf);
}

void BlendKeyedTail32(uint32_t* o, const uint32_t* f, const uint32_t* b, int i, int n, uint32_t wf, DWORD lo,
                      DWORD span)
{
    for (; i < n; ++i)
        o[i] = Keyed32(b[i], lo, span) ? f[i] : BlendPixel(f[i], b[i], wf);
}

// i counts destination pixels from the start of the row, so i / k still finds the right source
// pixel when the loop starts partway: for k = 2 and i = 8 it reads s[4].
void WidenTail32(uint32_t* d, const uint32_t* s, int i, int n, int k, uint32_t set)
{
    for (; i < n; ++i)
        d[i] = s[i / k] | set;
}

#if VEL_BLIT_X86

// 128-bit forms (SSE2, always there on x86-64).

void KeyRow32Sse2(uint32_t* d, const uint32_t* s, int n, DWORD lo, DWORD span)
{
    // SSE2 compares 32-bit lanes only as signed numbers. Flipping the top bit of both sides turns
    // unsigned order into signed order: 0xFFFFFFFF becomes the largest signed value and 0 the
    // smallest.
    const __m128i sign = _mm_set1_epi32(int(0x80000000u));
    const __m128i vlo = _mm_set1_epi32(int(lo)), vspan = _mm_xor_si128(_mm_set1_epi32(int(span)), sign);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Outside the key: (v - lo) > span, compared unsigned.
        const __m128i out = _mm_cmpgt_epi32(_mm_xor_si128(_mm_sub_epi32(v, vlo), sign), vspan);
        // One bit per pixel, set for pixels to be copied.
        const int m = _mm_movemask_ps(_mm_castsi128_ps(out));
        if (m == 0)
            continue;
        __m128i* p = reinterpret_cast<__m128i*>(d + i);
        if (m == 0xF) {
            _mm_storeu_si128(p, v);
            continue;
        }
        const __m128i old = _mm_loadu_si128(p);
        // Each lane of the mask is all ones or all zeros, so this picks whole pixels. Keyed pixels
        // are written back with the value just read.
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(out, v), _mm_andnot_si128(out, old)));
    }
    KeyTail32(d, s, i, n, lo, span);
}

void KeyRow16Sse2(uint16_t* d, const uint16_t* s, int n, DWORD lo, DWORD span)
{
    // Cutting span to 16 bits loses nothing, since BlitKeyRow16 has already returned for spans of
    // 0xFFFF and more. A span of 0x10000 would become 0 here and key a single value.
    const __m128i vlo = _mm_set1_epi16(short(lo)), vspan = _mm_set1_epi16(short(span));
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // In the key: (v - lo) - span saturates to 0.
        const __m128i key = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, vlo), vspan), zero);
        // Two bits per pixel, and set for keyed pixels, the reverse of the mask in KeyRow32Sse2: a
        // full mask leaves the destination alone and an empty one stores the group whole.
        const int m = _mm_movemask_epi8(key);
        if (m == 0xFFFF)
            continue;
        __m128i* p = reinterpret_cast<__m128i*>(d + i);
        if (m == 0) {
            _mm_storeu_si128(p, v);
            continue;
        }
        const __m128i old = _mm_loadu_si128(p);
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(key, old), _mm_andnot_si128(key, v)));
    }
    KeyTail16(d, s, i, n, lo, span);
}

// Four pixels blended: 16-bit lanes, where f * w1 + b * w2 + 128 stays
// below 2^16.
inline __m128i Blend4(__m128i fv, __m128i bv, __m128i w1, __m128i w2)
{
    const __m128i half = _mm_set1_epi16(128), zero = _mm_setzero_si128();
    // Interleaving with zero widens each byte to a 16-bit lane. The low half of the product is
    // enough, as 255 * 256 is 65280.
    __m128i l = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(fv, zero), w1),
                              _mm_mullo_epi16(_mm_unpacklo_epi8(bv, zero), w2));
    __m128i h = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(fv, zero), w1),
                              _mm_mullo_epi16(_mm_unpackhi_epi8(bv, zero), w2));
    // The shift must be the logical one: sums above 32767 have the top bit set, and an arithmetic
    // shift would make them negative, which the pack below would turn into 0.
    l = _mm_srli_epi16(_mm_add_epi16(l, half), 8);
    h = _mm_srli_epi16(_mm_add_epi16(h, half), 8);
    return _mm_packus_epi16(l, h);
}

void BlendRow32Sse2(uint32_t* o, const uint32_t* f, const uint32_t* b, int n, uint32_t wf)
{
    // A weight can be 256, which fits a 16-bit lane but not a byte.
    const __m128i w1 = _mm_set1_epi16(short(wf)), w2 = _mm_set1_epi16(short(256 - wf));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i fv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
        const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        // Both inputs of the group are loaded before the store, which is what allows o to be f.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), Blend4(fv, bv, w1, w2));
    }
    BlendTail32(o, f, b, i, n, wf);
}

void BlendKeyedRow32Sse2(uint32_t* o, const uint32_t* f, const uint32_t* b, int n, uint32_t wf, DWORD lo,
                         DWORD span)
{
    const __m128i w1 = _mm_set1_epi16(short(wf)), w2 = _mm_set1_epi16(short(256 - wf));
    const __m128i sign = _mm_set1_epi32(int(0x80000000u));
    const __m128i vlo = _mm_set1_epi32(int(lo)), vspan = _mm_xor_si128(_mm_set1_epi32(int(span)), sign);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i fv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
        const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        // The key is tested on the background, with the sign flip of KeyRow32Sse2. All four pixels
        // are blended regardless, and the mask then puts the unblended foreground back where the
        // background is keyed.
        const __m128i out = _mm_cmpgt_epi32(_mm_xor_si128(_mm_sub_epi32(bv, vlo), sign), vspan);
        const __m128i blend = Blend4(fv, bv, w1, w2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i),
                         _mm_or_si128(_mm_and_si128(out, blend), _mm_andnot_si128(out, fv)));
    }
    BlendKeyedTail32(o, f, b, i, n, wf, lo, span);
}

// Twice as wide: each pixel twice, four source pixels a step.
void DoubleRow32Sse2(uint32_t* d, const uint32_t* s, int n, uint32_t set)
{
    const __m128i on = _mm_set1_epi32(int(set));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        // i is a multiple of 8, so i / 2 is exact, and the four source pixels read are just those
        // that the eight destination pixels need.
        const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i / 2)), on);
        // Source pixels A B C D become A A B B here and C C D D in the next store.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi32(v, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), _mm_unpackhi_epi32(v, v));
    }
    WidenTail32(d, s, i, n, 2, set);
}

// 256-bit forms (AVX2), compiled for it whatever the rest of the build.

#define VEL_AVX2 __attribute__((target("avx2")))

// Like the other AVX2 forms, this may be called only when HasAvx2() is true; elsewhere its
// instructions would fault. An unsigned minimum exists here, so the sign flip of the SSE2 form is
// not needed.
VEL_AVX2 void KeyRow32Avx2(uint32_t* d, const uint32_t* s, int n, DWORD lo, DWORD span)
{
    const __m256i vlo = _mm256_set1_epi32(int(lo)), vspan = _mm256_set1_epi32(int(span));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        // In the key: min(v - lo, span) is v - lo itself.
        const __m256i x = _mm256_sub_epi32(v, vlo);
        const __m256i key = _mm256_cmpeq_epi32(_mm256_min_epu32(x, vspan), x);
        const int m = _mm256_movemask_ps(_mm256_castsi256_ps(key));
        if (m == 0xFF)
            continue;
        __m256i* p = reinterpret_cast<__m256i*>(d + i);
        if (m == 0) {
            _mm256_storeu_si256(p, v);
            continue;
        }
        // The blend takes its second operand where the mask is set, so keyed pixels keep the
        // destination.
        _mm256_storeu_si256(p, _mm256_blendv_epi8(v, _mm256_loadu_si256(p), key));
    }
    KeyTail32(d, s, i, n, lo, span);
}

VEL_AVX2 void KeyRow16Avx2(uint16_t* d, const uint16_t* s, int n, DWORD lo, DWORD span)
{
    const __m256i vlo = _mm256_set1_epi16(short(lo)), vspan = _mm256_set1_epi16(short(span));
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i key = _mm256_cmpeq_epi16(_mm256_subs_epu16(_mm256_sub_epi16(v, vlo), vspan), zero);
        // Two bits for each of 16 pixels fill all 32 bits.
        const unsigned m = unsigned(_mm256_movemask_epi8(key));
        if (m == 0xFFFFFFFFu)
            continue;
        __m256i* p = reinterpret_cast<__m256i*>(d + i);
        if (m == 0) {
            _mm256_storeu_si256(p, v);
            continue;
        }
        _mm256_storeu_si256(p, _mm256_blendv_epi8(v, _mm256_loadu_si256(p), key));
    }
    KeyTail16(d, s, i, n, lo, span);
}

// Eight pixels blended, as Blend4 (unpacking and packing stay inside each
// 128-bit half, so the pixels keep their order).
VEL_AVX2 inline __m256i Blend8(__m256i fv, __m256i bv, __m256i w1, __m256i w2)
{
    const __m256i half = _mm256_set1_epi16(128), zero = _mm256_setzero_si256();
    __m256i l = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(fv, zero), w1),
                                 _mm256_mullo_epi16(_mm256_unpacklo_epi8(bv, zero), w2));
    __m256i h = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(fv, zero), w1),
                                 _mm256_mullo_epi16(_mm256_unpackhi_epi8(bv, zero), w2));
    l = _mm256_srli_epi16(_mm256_add_epi16(l, half), 8);
    h = _mm256_srli_epi16(_mm256_add_epi16(h, half), 8);
    // The low unpack holds pixels 0 1 | 4 5 and the high one 2 3 | 6 7; packing within each half
    // rejoins them as 0 1 2 3 | 4 5 6 7.
    return _mm256_packus_epi16(l, h);
}

VEL_AVX2 void BlendRow32Avx2(uint32_t* o, const uint32_t* f, const uint32_t* b, int n, uint32_t wf)
{
    const __m256i w1 = _mm256_set1_epi16(short(wf)), w2 = _mm256_set1_epi16(short(256 - wf));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i fv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + i));
        const __m256i bv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i), Blend8(fv, bv, w1, w2));
    }
    BlendTail32(o, f, b, i, n, wf);
}

VEL_AVX2 void BlendKeyedRow32Avx2(uint32_t* o, const uint32_t* f, const uint32_t* b, int n, uint32_t wf, DWORD lo,
                                  DWORD span)
{
    const __m256i w1 = _mm256_set1_epi16(short(wf)), w2 = _mm256_set1_epi16(short(256 - wf));
    const __m256i vlo = _mm256_set1_epi32(int(lo)), vspan = _mm256_set1_epi32(int(span));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i fv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + i));
        const __m256i bv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i x = _mm256_sub_epi32(bv, vlo);
        const __m256i key = _mm256_cmpeq_epi32(_mm256_min_epu32(x, vspan), x);
        // Here the foreground is the second operand, so it passes unblended where the background
        // is keyed.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i), _mm256_blendv_epi8(Blend8(fv, bv, w1, w2), fv, key));
    }
    BlendKeyedTail32(o, f, b, i, n, wf, lo, span);
}

VEL_AVX2 void DoubleRow32Avx2(uint32_t* d, const uint32_t* s, int n, uint32_t set)
{
    const __m256i on = _mm256_set1_epi32(int(set));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i v = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i / 2)), on);
        // Within each half: pixels 0 0 1 1 | 4 4 5 5 and 2 2 3 3 | 6 6 7 7.
        const __m256i lo = _mm256_unpacklo_epi32(v, v), hi = _mm256_unpackhi_epi32(v, v);
        // 0x20 joins the low halves into 0 0 1 1 2 2 3 3, and 0x31 below joins the high halves
        // into 4 4 5 5 6 6 7 7. Storing lo and hi directly would put pixels 4 and 5 before 2 and
        // 3.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    WidenTail32(d, s, i, n, 2, set);
}

bool HasAvx2()
{
    // The processor is asked once and the answer kept for later calls.
    static const bool has = [] {
        // The query can run during static initialisation, through g_bWideRows, so the processor
        // data is set up explicitly first.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

#else

bool HasAvx2() { return false; }

#endif

// Before its initialiser runs this is false, which selects the SSE2 forms and so works on either
// kind of x86-64 processor. It is read without a lock, so change it only while no other thread is
// drawing.
bool g_bWideRows = HasAvx2();

} // namespace

bool BlitWideRows() { return g_bWideRows; }

// The processor check stays in force, so a request for wide rows can never select instructions
// that are not there.
void BlitSetWideRows(bool wide) { g_bWideRows = wide && HasAvx2(); }

void BlitKeyRow32(uint32_t* d, const uint32_t* s, int n, DWORD lo, DWORD span)
{
#if VEL_BLIT_X86
    if (g_bWideRows)
        return KeyRow32Avx2(d, s, n, lo, span);
    return KeyRow32Sse2(d, s, n, lo, span);
#else
    KeyTail32(d, s, 0, n, lo, span);
#endif
}

void BlitKeyRow16(uint16_t* d, const uint16_t* s, int n, DWORD lo, DWORD span)
{
    // A span of the whole 16-bit range keys every pixel.
    if (span >= 0xFFFF)
        return;
#if VEL_BLIT_X86
    if (g_bWideRows)
        return KeyRow16Avx2(d, s, n, lo, span);
    return KeyRow16Sse2(d, s, n, lo, span);
#else
    KeyTail16(d, s, 0, n, lo, span);
#endif
}

// wf must lie in 0..256: a larger one makes 256 - wf wrap. BlitBlend ensures this by clamping its
// factor first; 0.5 becomes 128.
void BlitBlendRow32(uint32_t* o, const uint32_t* f, const uint32_t* b, int n, uint32_t wf)
{
#if VEL_BLIT_X86
    if (g_bWideRows)
        return BlendRow32Avx2(o, f, b, n, wf);
    return BlendRow32Sse2(o, f, b, n, wf);
#else
    BlendTail32(o, f, b, 0, n, wf);
#endif
}

void BlitBlendKeyedRow32(uint32_t* o, const uint32_t* f, const uint32_t* b, int n, uint32_t wf, DWORD lo,
                         DWORD span)
{
#if VEL_BLIT_X86
    if (g_bWideRows)
        return BlendKeyedRow32Avx2(o, f, b, n, wf, lo, span);
    return BlendKeyedRow32Sse2(o, f, b, n, wf, lo, span);
#else
    BlendKeyedTail32(o, f, b, 0, n, wf, lo, span);
#endif
}

// k must be at least 1, since it is both divisor and loop step. A k of 1 is a plain copy that
// turns on the bits of set, which BlitStretchOpaqueRows uses for unscaled rows.
void BlitWidenRow32(uint32_t* d, const uint32_t* s, int n, int k, uint32_t set)
{
#if VEL_BLIT_X86
    if (k == 2)
        return g_bWideRows ? DoubleRow32Avx2(d, s, n, set) : DoubleRow32Sse2(d, s, n, set);
#endif
    // Each source pixel k times.
    int i = 0;
    // Only complete groups of k are written here; the tail fills a cut-off last group. With n = 7
    // and k = 3, the groups start at 0 and 3, and the tail sets d[6] from s[2].
    for (; i + k <= n; i += k) {
        const uint32_t v = s[i / k] | set;
        for (int j = 0; j < k; ++j)
            d[i + j] = v;
    }
    WidenTail32(d, s, i, n, k, set);
}
