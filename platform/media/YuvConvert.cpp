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
constexpr int kBU = 282;    // 2.017232 - 2

inline int MulHrs(int a, int b)
{
    return (a * b + 16384) >> 15;
}

inline uint8_t Clamp(int v)
{
    v = std::clamp(v, -32768, 32767);  // as the saturating vector adds
    v = (v + 32) >> 6;
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

inline uint32_t Pixel(int Y, int U, int V)
{
    int y = MulHrs((Y - 16) * 128, kY);
    int u = (U - 128) * 128, v = (V - 128) * 128;
    int r = y + MulHrs(v, kRV);
    int g = y - MulHrs(u, kGU) - MulHrs(v, kGV);
    int b = y + (U - 128) * 128 + MulHrs(u, kBU);
    return static_cast<uint32_t>(Clamp(r)) << 16 | static_cast<uint32_t>(Clamp(g)) << 8 | Clamp(b);
}

void RowScalar(const uint8_t* y, const uint8_t* u, const uint8_t* v, int from, int width, uint32_t* out)
{
    for (int x = from; x < width; ++x)
        out[x] = Pixel(y[x], u[x >> 1], v[x >> 1]);
}

#ifdef VEL_YUV_X86
__attribute__((target("avx2"))) void RowAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width,
                                             uint32_t* out)
{
    const __m256i c16 = _mm256_set1_epi16(16), c128 = _mm256_set1_epi16(128), c32 = _mm256_set1_epi16(32);
    const __m256i kYv = _mm256_set1_epi16(kY), kRVv = _mm256_set1_epi16(kRV), kGUv = _mm256_set1_epi16(kGU),
                  kGVv = _mm256_set1_epi16(kGV), kBUv = _mm256_set1_epi16(kBU);
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
        __m128i u8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2));
        __m128i v8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2));
        u8 = _mm_unpacklo_epi8(u8, u8);  // each chroma sample serves two pixels
        v8 = _mm_unpacklo_epi8(v8, v8);
        __m256i Y = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_cvtepu8_epi16(y8), c16), 7);
        __m256i U0 = _mm256_sub_epi16(_mm256_cvtepu8_epi16(u8), c128);
        __m256i U = _mm256_slli_epi16(U0, 7);
        __m256i V = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_cvtepu8_epi16(v8), c128), 7);
        __m256i yy = _mm256_mulhrs_epi16(Y, kYv);
        __m256i r = _mm256_adds_epi16(yy, _mm256_mulhrs_epi16(V, kRVv));
        __m256i g = _mm256_subs_epi16(_mm256_subs_epi16(yy, _mm256_mulhrs_epi16(U, kGUv)), _mm256_mulhrs_epi16(V, kGVv));
        __m256i b = _mm256_adds_epi16(_mm256_adds_epi16(yy, U), _mm256_mulhrs_epi16(U, kBUv));
        r = _mm256_srai_epi16(_mm256_adds_epi16(r, c32), 6);
        g = _mm256_srai_epi16(_mm256_adds_epi16(g, c32), 6);
        b = _mm256_srai_epi16(_mm256_adds_epi16(b, c32), 6);
        __m128i r8 = _mm_packus_epi16(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
        __m128i g8 = _mm_packus_epi16(_mm256_castsi256_si128(g), _mm256_extracti128_si256(g, 1));
        __m128i b8 = _mm_packus_epi16(_mm256_castsi256_si128(b), _mm256_extracti128_si256(b, 1));
        __m128i bgLo = _mm_unpacklo_epi8(b8, g8), bgHi = _mm_unpackhi_epi8(b8, g8);
        __m128i rxLo = _mm_unpacklo_epi8(r8, zero), rxHi = _mm_unpackhi_epi8(r8, zero);
        __m128i* o = reinterpret_cast<__m128i*>(out + x);
        _mm_storeu_si128(o, _mm_unpacklo_epi16(bgLo, rxLo));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bgLo, rxLo));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bgHi, rxHi));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bgHi, rxHi));
    }
    RowScalar(y, u, v, x, width, out);
}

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
