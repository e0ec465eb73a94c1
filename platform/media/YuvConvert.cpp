/*
 * Turns planar 4:2:0 rows into 32-bit pixels with integer arithmetic. Yuv420ToXrgb32 works out the
 * source and target pointers of a row and hands the row to RowAvx2 when the processor has AVX2,
 * else to RowScalar. RowAvx2 leaves the pixels after its last full step of 32 to RowScalar, so one
 * row can pass through both. The two paths must therefore round and saturate to the same bytes, or
 * a seam would show where they meet.
 */
#include "platform/media/YuvConvert.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VEL_YUV_X86 1
#endif

namespace velmedia {

namespace {

// Fixed point: luma and chroma differences are scaled by 128, the
// coefficients by 16384, and a rounded high multiply leaves the colour
// scaled by 64.
constexpr int kY = 19077;   // 1.164383
constexpr int kRV = 26149;  // 1.596027
constexpr int kGU = 6419;   // 0.391762
constexpr int kGV = 13320;  // 0.812968
// 2.017232 * 16384 is about 33050, too big for a signed 16-bit lane. Only the fraction is
// multiplied: a difference scaled by 128 is already twice that difference scaled by 64.
constexpr int kBU = 282;    // 2.017232 - 2

// Matches one lane of _mm256_mulhrs_epi16, rounding included.
inline int MulHrs(int a, int b)
{
    return (a * b + 16384) >> 15;
}

inline uint8_t Clamp(int v)
{
    // Luma 235 without chroma arrives as 16320, and (16320 + 32) >> 6 gives 255.
    v = std::clamp(v, -32768, 32767);  // as the saturating vector adds
    v = (v + 32) >> 6;
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Y 81, U 90, V 240 gives y 4844, then r 16284, g -31 and b -62, which clamp to 254, 0 and 0:
// 0x00FE0000.
inline uint32_t Pixel(int Y, int U, int V)
{
    int y = MulHrs((Y - 16) * 128, kY);
    int u = (U - 128) * 128, v = (V - 128) * 128;
    int r = y + MulHrs(v, kRV);
    int g = y - (MulHrs(u, kGU) + MulHrs(v, kGV));
    int b = y + (u + MulHrs(u, kBU));
    return static_cast<uint32_t>(Clamp(r)) << 16 | static_cast<uint32_t>(Clamp(g)) << 8 | Clamp(b);
}

void RowScalar(const uint8_t* y, const uint8_t* u, const uint8_t* v, int from, int width, uint32_t* out)
{
    // x counts from the start of the row even when from is not 0, so x >> 1 still finds the shared
    // chroma sample. With width 5 the last pixel uses sample 2 alone.
    for (int x = from; x < width; ++x)
        out[x] = Pixel(y[x], u[x >> 1], v[x >> 1]);
}

#ifdef VEL_YUV_X86
// 32 pixels a step. The chroma terms are worked out once for the 16 samples
// that the 32 pixels share; the unpacks then pair pixels 0-7 with 16-23 and
// 8-15 with 24-31 in the two halves of the registers, which the packs put
// back in order.
__attribute__((target("avx2"))) void RowAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width,
                                             uint32_t* out)
{
    const __m256i c16 = _mm256_set1_epi16(16), c128 = _mm256_set1_epi16(128), c32 = _mm256_set1_epi16(32);
    const __m256i kYv = _mm256_set1_epi16(kY), kRVv = _mm256_set1_epi16(kRV), kGUv = _mm256_set1_epi16(kGU),
                  kGVv = _mm256_set1_epi16(kGV), kBUv = _mm256_set1_epi16(kBU);
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i y8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + x));
        __m256i U = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x / 2)));
        __m256i V = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x / 2)));
        // The largest differences still fit 16 bits after the shift: 239 * 128 is 30592 for luma,
        // -128 * 128 is -16384 for chroma.
        U = _mm256_slli_epi16(_mm256_sub_epi16(U, c128), 7);
        V = _mm256_slli_epi16(_mm256_sub_epi16(V, c128), 7);
        __m256i rv = _mm256_mulhrs_epi16(V, kRVv);
        __m256i guv = _mm256_add_epi16(_mm256_mulhrs_epi16(U, kGUv), _mm256_mulhrs_epi16(V, kGVv));
        __m256i bu = _mm256_add_epi16(U, _mm256_mulhrs_epi16(U, kBUv));

        __m256i yLo = _mm256_unpacklo_epi8(y8, zero), yHi = _mm256_unpackhi_epi8(y8, zero);
        // The rounding 32 goes into the luma once, so red, green and blue all get it.
        yLo = _mm256_add_epi16(_mm256_mulhrs_epi16(_mm256_slli_epi16(_mm256_sub_epi16(yLo, c16), 7), kYv), c32);
        yHi = _mm256_add_epi16(_mm256_mulhrs_epi16(_mm256_slli_epi16(_mm256_sub_epi16(yHi, c16), 7), kYv), c32);

        __m256i rvLo = _mm256_unpacklo_epi16(rv, rv), rvHi = _mm256_unpackhi_epi16(rv, rv);
        __m256i gLo = _mm256_unpacklo_epi16(guv, guv), gHi = _mm256_unpackhi_epi16(guv, guv);
        __m256i buLo = _mm256_unpacklo_epi16(bu, bu), buHi = _mm256_unpackhi_epi16(bu, bu);

        __m256i r = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_adds_epi16(yLo, rvLo), 6),
                                        _mm256_srai_epi16(_mm256_adds_epi16(yHi, rvHi), 6));
        __m256i g = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_subs_epi16(yLo, gLo), 6),
                                        _mm256_srai_epi16(_mm256_subs_epi16(yHi, gHi), 6));
        // The add must saturate: Y 255 with U 255 sums to 34206, which would wrap to a negative
        // number and turn full blue into 0.
        __m256i b = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_adds_epi16(yLo, buLo), 6),
                                        _mm256_srai_epi16(_mm256_adds_epi16(yHi, buHi), 6));

        __m256i bgLo = _mm256_unpacklo_epi8(b, g), bgHi = _mm256_unpackhi_epi8(b, g);
        __m256i rxLo = _mm256_unpacklo_epi8(r, zero), rxHi = _mm256_unpackhi_epi8(r, zero);
        __m256i p0 = _mm256_unpacklo_epi16(bgLo, rxLo);  // pixels 0-3 | 16-19
        __m256i p1 = _mm256_unpackhi_epi16(bgLo, rxLo);  // 4-7 | 20-23
        __m256i p2 = _mm256_unpacklo_epi16(bgHi, rxHi);  // 8-11 | 24-27
        __m256i p3 = _mm256_unpackhi_epi16(bgHi, rxHi);  // 12-15 | 28-31
        __m256i* o = reinterpret_cast<__m256i*>(out + x);
        // 0x20 joins the low halves and 0x31 the high ones, so the four stores write pixels 0-7,
        // 8-15, 16-23 and 24-31.
        _mm256_storeu_si256(o, _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
        _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
        _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
    // For width 40 this does pixels 32 to 39; below 32 it does the whole row.
    RowScalar(y, u, v, x, width, out);
}

// RowAvx2 is compiled for AVX2 whatever the build flags, so it may run only after this returns
// true.
bool HaveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

}  // namespace

void Yuv420ToXrgb32(const YuvPlanes& src, int width, int height, uint8_t* dst, int dstPitch)
{
    for (int row = 0; row < height; ++row) {
        // The cast makes the offset a pointer-sized product, so it can't overflow int. Rows 2n and
        // 2n + 1 share chroma row n.
        const uint8_t* y = src.y + static_cast<ptrdiff_t>(row) * src.yPitch;
        const uint8_t* u = src.u + static_cast<ptrdiff_t>(row >> 1) * src.uPitch;
        const uint8_t* v = src.v + static_cast<ptrdiff_t>(row >> 1) * src.vPitch;
        uint32_t* out = reinterpret_cast<uint32_t*>(dst + static_cast<ptrdiff_t>(row) * dstPitch);
#ifdef VEL_YUV_X86
        if (HaveAvx2()) {
            RowAvx2(y, u, v, width, out);
            continue;
        }
#endif
        RowScalar(y, u, v, 0, width, out);
    }
}

}  // namespace velmedia
