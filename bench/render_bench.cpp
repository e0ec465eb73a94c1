// A 1920 x 1080 frame drawn through the render operation in 16 and 32 bits,
// beside memcpy of the same bytes and pixman's equivalent composites.
#include "engine/media/CDisplayDevice.h"
#include "engine/media/CDrawSurface.h"
#include "platform/display/DisplayTestHooks.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The size of the destination in every draw and composite. The scaled sources are derived from it.
const int W = 1920, H = 1080;

// Owns the display device, the target and three patterned sources: one of the frame's size, one of
// half and one of twice its width and height. The device is a global, so only one Scene may exist
// at a time.
struct Scene {
    explicit Scene(int bits)
    {
        // The desktop depth is set before the device and the surfaces are made, as the surfaces
        // are given a bit count of 0 and no depth of their own.
        DDTestSetDesktopDepth(DWORD(bits));
        g_pDisplayDevice = new CDisplayDevice;
        target.reset(new CDrawSurface(W, H, 0));
        full.reset(new CDrawSurface(W, H, 0));
        half.reset(new CDrawSurface(W / 2, H / 2, 0));
        twice.reset(new CDrawSurface(W * 2, H * 2, 0));
        for (CDrawSurface* s : {full.get(), half.get(), twice.get()})
            Pattern(*s);
    }
    ~Scene()
    {
        // The surfaces are released by hand while the device still exists. Left to the members'
        // own destruction, they would go only after this body had deleted it.
        target.reset();
        full.reset();
        half.reset();
        twice.reset();
        delete g_pDisplayDevice;
        g_pDisplayDevice = nullptr;
        DDTestReset();
    }
    // Stripes with a key colour (0) in every fourth 8-pixel block.
    static void Pattern(CDrawSurface& s)
    {
        BYTE* bits = static_cast<BYTE*>(s.Lock());
        // The depth is asked of the surface itself, so the pattern fits whatever format it was
        // given.
        const int bytes = int(s.GetBitCount() / 8);
        for (DWORD y = 0; y < s.GetHeight(); ++y)
            for (DWORD x = 0; x < s.GetWidth(); ++x) {
                // Columns 0 to 7, 32 to 39 and so on hold the key, a quarter of each row. The
                // other pixels vary with x and y.
                DWORD v = ((x / 8) % 4 == 0) ? 0 : 0x00F0A050 ^ (x * 7 + y * 13);
                // Packs 8-8-8 into 5-6-5 by dropping the low bits of each channel: 0x00F0A050
                // becomes 0xF50A.
                if (bytes == 2)
                    v = ((v >> 8) & 0xF800) | ((v >> 5) & 0x07E0) | ((v >> 3) & 0x1F);
                // A colour that came out as 0 outside the key blocks would count as key, so it is
                // moved to 1.
                if (v == 0 && (x / 8) % 4 != 0)
                    v = 1;
                // Rows are stepped by the surface's pitch, which may be larger than the width in
                // bytes. With 2 bytes per pixel the low half of v is copied, which relies on a
                // little-endian machine.
                std::memcpy(bits + LONG(y) * s.m_pLockDesc->lPitch + LONG(x) * bytes, &v, size_t(bytes));
            }
        s.Unlock(bits);
    }
    std::unique_ptr<CDrawSurface> target, full, half, twice;
};

// The source is named by a pointer to member because the Scene is built only in here, at the depth
// of this run. All of the source is drawn into dest, so the two sizes alone set the scaling: the
// half source of 960 x 540 is doubled each way.
void Render(benchmark::State& state, int bits, std::unique_ptr<CDrawSurface> Scene::*source, DRAWRECT dest, BOOL key,
            float opacity, DWORD effect, DWORD progress)
{
    Scene scene(bits);
    CDrawSurface* src = (scene.*source).get();
    DRAWRECT s{0, 0, LONG(src->GetWidth()), LONG(src->GetHeight())};
    for (auto _ : state) {
        src->Render(scene.target.get(), &dest, &s, key, 0, 0, opacity, effect, progress);
        benchmark::ClobberMemory();
    }
    // Counts the bytes of the destination whatever the source's size, so the rates compare
    // directly with BM_Memcpy: 8,294,400 bytes a frame in 32 bits and half that in 16.
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * (bits / 8));
}

const DRAWRECT kFrame{0, 0, W, H};
// Starts at the right edge with a negative width, so it covers the same 1920 columns as kFrame
// from right to left.
const DRAWRECT kMirror{W, 0, -W, H};

void BM_Memcpy(benchmark::State& state)
{
    const size_t n = size_t(W) * H * size_t(state.range(0) / 8);
    // Both buffers are written here, so their pages are already in place when the timing starts.
    std::vector<BYTE> a(n, 1), b(n);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n);
        // Nothing reads b, and without this the compiler could drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_Memcpy)->Arg(16)->Arg(32);

// These draws differ from the opaque one in source, rectangle, key, opacity or effect, so each
// cost can be read against BM_RenderOpaque. The argument is the bit depth.
void BM_RenderOpaque(benchmark::State& st) { Render(st, int(st.range(0)), &Scene::full, kFrame, FALSE, 1, 0, 0); }
void BM_RenderKeyed(benchmark::State& st) { Render(st, int(st.range(0)), &Scene::full, kFrame, TRUE, 1, 0, 0); }
void BM_RenderScaledUp(benchmark::State& st) { Render(st, int(st.range(0)), &Scene::half, kFrame, FALSE, 1, 0, 0); }
void BM_RenderScaledDown(benchmark::State& st) { Render(st, int(st.range(0)), &Scene::twice, kFrame, FALSE, 1, 0, 0); }
void BM_RenderMirrored(benchmark::State& st) { Render(st, int(st.range(0)), &Scene::full, kMirror, FALSE, 1, 0, 0); }
void BM_RenderOpacity(benchmark::State& st) { Render(st, int(st.range(0)), &Scene::full, kFrame, FALSE, 0.5f, 0, 0); }
void BM_RenderKeyedOpacity(benchmark::State& st) { Render(st, int(st.range(0)), &Scene::full, kFrame, TRUE, 0.5f, 0, 0); }
void BM_RenderBlinds(benchmark::State& st) { Render(st, int(st.range(0)), &Scene::full, kFrame, FALSE, 1, 3, 300); }
BENCHMARK(BM_RenderOpaque)->Arg(16)->Arg(32);
BENCHMARK(BM_RenderKeyed)->Arg(16)->Arg(32);
BENCHMARK(BM_RenderScaledUp)->Arg(16)->Arg(32);
BENCHMARK(BM_RenderScaledDown)->Arg(16)->Arg(32);
BENCHMARK(BM_RenderMirrored)->Arg(16)->Arg(32);
BENCHMARK(BM_RenderOpacity)->Arg(16)->Arg(32);
BENCHMARK(BM_RenderKeyedOpacity)->Arg(16)->Arg(32);
BENCHMARK(BM_RenderBlinds)->Arg(16)->Arg(32);

// pixman: the same pixels in its formats, each comparison through the
// fastest path pixman has for the same work on the same bytes (its
// fast paths were timed against the other equivalent forms):
// - a keyed 32-bit source is a8r8g8b8 with alpha 0 where the key is,
//   composed OVER; a keyed 16-bit source stays r5g6b5 (the bytes our draw
//   reads) with an a8 mask that is 0 under the key;
// - scaling and mirroring are nearest transforms; a mirrored 32-bit copy is
//   composed OVER (the same result for an opaque source, and pixman's
//   faster path), a 16-bit one is a SRC copy;
// - the 32-bit opacity is a solid 0.5 mask; in 16 bits pixman has no fast
//   path for a solid mask on r5g6b5, and a whole a8 mask of 0.5 (0 under the
//   key for the keyed draw) is its fastest form.
enum class PixmanMask { None, Solid, Key, Half, KeyHalf };

// Owns the images of one composite and fills them with the stripes of Scene::Pattern. The mask has
// the source's size, and stays null for PixmanMask::None, which pixman takes as no mask.
struct PixmanScene {
    PixmanScene(int bits, int sw, int sh, bool alphaKey, PixmanMask maskKind)
    {
        pixman_format_code_t dstFormat = bits == 16 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8;
        pixman_format_code_t srcFormat = alphaKey ? PIXMAN_a8r8g8b8 : dstFormat;
        // With no buffer passed in, pixman allocates the pixels itself and frees them with the
        // image's last reference.
        dst = pixman_image_create_bits(dstFormat, W, H, nullptr, 0);
        src = pixman_image_create_bits(srcFormat, sw, sh, nullptr, 0);
        // pixman hands out the data as 32-bit words but the stride in bytes, so the pointer is
        // turned into a byte pointer before rows are added to it.
        uint8_t* p = reinterpret_cast<uint8_t*>(pixman_image_get_data(src));
        const int stride = pixman_image_get_stride(src);
        const int bytes = PIXMAN_FORMAT_BPP(srcFormat) / 8;
        uint8_t* m = nullptr;
        int maskStride = 0;
        if (maskKind == PixmanMask::Solid) {
            // An alpha of 0x8000 out of 0xFFFF is about one half. A solid fill has no pixels to
            // write, so m stays null and the loop below leaves the mask alone.
            pixman_color_t c{0, 0, 0, 0x8000};
            mask = pixman_image_create_solid_fill(&c);
        } else if (maskKind != PixmanMask::None) {
            mask = pixman_image_create_bits(PIXMAN_a8, sw, sh, nullptr, 0);
            m = reinterpret_cast<uint8_t*>(pixman_image_get_data(mask));
            maskStride = pixman_image_get_stride(mask);
        }
        const uint8_t cover = maskKind == PixmanMask::Half || maskKind == PixmanMask::KeyHalf ? 0x80 : 0xFF;
        const bool keyMask = maskKind == PixmanMask::Key || maskKind == PixmanMask::KeyHalf;
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                const bool key = (x / 8) % 4 == 0;
                // Key pixels are 0 in alpha as well, which makes them transparent under OVER in
                // a8r8g8b8. The others get full alpha, which the 16-bit packing below drops again.
                uint32_t v = key ? 0 : (0x00F0A050 ^ uint32_t(x * 7 + y * 13)) | 0xFF000000u;
                if (bytes == 2)
                    v = ((v >> 8) & 0xF800) | ((v >> 5) & 0x07E0) | ((v >> 3) & 0x1F);
                std::memcpy(p + y * stride + x * bytes, &v, size_t(bytes));
                // Key gives 0 and 0xFF, Half gives 0x80 everywhere, and KeyHalf gives 0 under the
                // key and 0x80 elsewhere.
                if (m)
                    m[y * maskStride + x] = keyMask && key ? 0 : cover;
            }
    }
    ~PixmanScene()
    {
        if (mask)
            pixman_image_unref(mask);
        pixman_image_unref(src);
        pixman_image_unref(dst);
    }
    // The transform leads from destination to source coordinates, so the factors are the inverse
    // of the visible scaling: 0.5 enlarges to double size and 2 shrinks to half.
    void Transform(double sx, double sy, bool mirror)
    {
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        pixman_transform_init_scale(&t, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
        if (mirror) {
            // Source x becomes W minus destination x. The centre of the first pixel, 0.5, lands on
            // 1919.5, in the last source pixel. The offset W fits only a source of the frame's
            // width at scale 1, the one case that asks for mirroring.
            t.matrix[0][0] = pixman_double_to_fixed(-sx);
            t.matrix[0][2] = pixman_int_to_fixed(W);
        }
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    pixman_image_t* dst;
    pixman_image_t* src;
    pixman_image_t* mask = nullptr;
};

void Pixman(benchmark::State& state, int sw, int sh, bool alphaKey, pixman_op_t op, double scale, bool mirror,
            PixmanMask maskKind)
{
    const int bits = int(state.range(0));
    PixmanScene scene(bits, sw, sh, alphaKey, maskKind);
    // A plain copy gets no transform at all, so it is measured without the handling a transformed
    // source may need.
    if (scale != 1.0 || mirror)
        scene.Transform(scale, scale, mirror);
    for (auto _ : state) {
        // The width and height are those of the destination. How much of the source is read
        // follows from its transform.
        pixman_image_composite32(op, scene.src, scene.mask, scene.dst, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * (bits / 8));
}

bool Is16(const benchmark::State& st) { return st.range(0) == 16; }

void BM_PixmanOpaque(benchmark::State& st) { Pixman(st, W, H, false, PIXMAN_OP_SRC, 1, false, PixmanMask::None); }
void BM_PixmanKeyed(benchmark::State& st)
{
    // r5g6b5 has no alpha to hold the key, so it goes into the mask; in 32 bits the source's alpha
    // carries it and no mask is needed.
    if (Is16(st))
        Pixman(st, W, H, false, PIXMAN_OP_OVER, 1, false, PixmanMask::Key);
    else
        Pixman(st, W, H, true, PIXMAN_OP_OVER, 1, false, PixmanMask::None);
}
void BM_PixmanScaledUp(benchmark::State& st)
{
    Pixman(st, W / 2, H / 2, false, PIXMAN_OP_SRC, 0.5, false, PixmanMask::None);
}
void BM_PixmanScaledDown(benchmark::State& st)
{
    // Steps two source pixels for each one drawn, so a quarter of the 3840 x 2160 source is used.
    Pixman(st, W * 2, H * 2, false, PIXMAN_OP_SRC, 2, false, PixmanMask::None);
}
void BM_PixmanMirrored(benchmark::State& st)
{
    Pixman(st, W, H, false, Is16(st) ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, 1, true, PixmanMask::None);
}
void BM_PixmanOpacity(benchmark::State& st)
{
    Pixman(st, W, H, false, PIXMAN_OP_OVER, 1, false, Is16(st) ? PixmanMask::Half : PixmanMask::Solid);
}
void BM_PixmanKeyedOpacity(benchmark::State& st)
{
    // In 32 bits the source's alpha and the solid mask multiply, so key pixels stay at 0 and the
    // rest are drawn at about half strength.
    if (Is16(st))
        Pixman(st, W, H, false, PIXMAN_OP_OVER, 1, false, PixmanMask::KeyHalf);
    else
        Pixman(st, W, H, true, PIXMAN_OP_OVER, 1, false, PixmanMask::Solid);
}
// The same depth arguments as the Render benchmarks, so results pair up by name and argument.
// BM_RenderBlinds has no counterpart here.
BENCHMARK(BM_PixmanOpaque)->Arg(16)->Arg(32);
BENCHMARK(BM_PixmanKeyed)->Arg(16)->Arg(32);
BENCHMARK(BM_PixmanScaledUp)->Arg(16)->Arg(32);
BENCHMARK(BM_PixmanScaledDown)->Arg(16)->Arg(32);
BENCHMARK(BM_PixmanMirrored)->Arg(16)->Arg(32);
BENCHMARK(BM_PixmanOpacity)->Arg(16)->Arg(32);
BENCHMARK(BM_PixmanKeyedOpacity)->Arg(16)->Arg(32);

} // namespace
