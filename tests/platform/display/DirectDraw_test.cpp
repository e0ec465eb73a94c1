/*
 * Checks the platform's DirectDraw objects through their public interface: format conversion,
 * rectangle and descriptor checks, display modes, flipping and injected failures. Each fixture
 * test gets a fresh IDirectDraw at the normal cooperative level, and tests that set a display mode
 * raise it to exclusive first. Make, Put and Get build surfaces and reach single pixels through
 * Lock. Surfaces are reference counted, so the tests release those they obtain before the fixture
 * releases the object. The last test drives the blitter directly on plain arrays, without
 * DirectDraw.
 */
#include "platform/display/Blitter.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/DisplayTestHooks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class DirectDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks take no object, so their state is not tied to m_dd; it is reset on both sides
        // of a test to keep counts and armed failures from carrying over.
        DDTestReset();
        ASSERT_EQ(DirectDrawCreate(nullptr, &m_dd, nullptr), DD_OK);
        ASSERT_EQ(m_dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    }
    void TearDown() override
    {
        m_dd->Release();
        DDTestReset();
    }
    // The caller owns the returned surface and must release it.
    IDirectDrawSurface* Make(int w, int h, int bits)
    {
        DDSURFACEDESC d;
        std::memset(&d, 0, sizeof(d));
        d.dwSize = sizeof(d);
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = DWORD(w);
        d.dwHeight = DWORD(h);
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        d.ddpfPixelFormat.dwFlags = DDPF_RGB;
        d.ddpfPixelFormat.dwRGBBitCount = DWORD(bits);
        // 16 bits means 5-6-5. The 24 and 32-bit formats share their masks, so only the bit count
        // tells them apart.
        d.ddpfPixelFormat.dwRBitMask = bits == 16 ? 0xF800 : 0xFF0000;
        d.ddpfPixelFormat.dwGBitMask = bits == 16 ? 0x07E0 : 0x00FF00;
        d.ddpfPixelFormat.dwBBitMask = bits == 16 ? 0x001F : 0x0000FF;
        IDirectDrawSurface* s = nullptr;
        EXPECT_EQ(m_dd->CreateSurface(&d, &s, nullptr), DD_OK);
        return s;
    }
    // Returns void because ASSERT_EQ needs it; a failed lock ends this helper, not the calling
    // test.
    static void Put(IDirectDrawSurface* s, int x, int y, DWORD v)
    {
        DDSURFACEDESC d;
        std::memset(&d, 0, sizeof(d));
        d.dwSize = sizeof(d);
        ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        // Copies the low 2, 3 or 4 bytes of v. Rows are stepped by lPitch, since a row may be
        // longer than its pixels.
        std::memcpy(static_cast<BYTE*>(d.lpSurface) + y * d.lPitch + x * (d.ddpfPixelFormat.dwRGBBitCount / 8), &v,
                    d.ddpfPixelFormat.dwRGBBitCount / 8);
        s->Unlock(nullptr);
    }
    // Returns a value, so it can only use EXPECT_EQ. Bytes the format lacks read as zero, while a
    // 32-bit pixel comes back with its top byte included.
    static DWORD Get(IDirectDrawSurface* s, int x, int y)
    {
        DDSURFACEDESC d;
        std::memset(&d, 0, sizeof(d));
        d.dwSize = sizeof(d);
        EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        DWORD v = 0;
        std::memcpy(&v, static_cast<BYTE*>(d.lpSurface) + y * d.lPitch + x * (d.ddpfPixelFormat.dwRGBBitCount / 8),
                    d.ddpfPixelFormat.dwRGBBitCount / 8);
        s->Unlock(nullptr);
        return v;
    }
    IDirectDraw* m_dd = nullptr;
};

TEST_F(DirectDrawTest, BlitsConvertBetweenFormats)
{
    // Narrowing drops low bits: 0x80 becomes 0x10 in five bits and 0x20 in six, hence 0x8410.
    // Widening repeats the high bits in the freed low ones: 0x10 gives 0x84 and 0x20 gives 0x82,
    // so the round trip yields 0x848284, not 0x808080.
    struct {
        int from, to;
        DWORD in, out;
    } cases[] = {{16, 32, 0xF800, 0xFF0000}, {16, 24, 0x07E0, 0x00FF00}, {32, 16, 0x0000FF, 0x001F},
                 {24, 32, 0x123456, 0x123456}, {32, 16, 0x808080, 0x8410}, {16, 32, 0x8410, 0x848284}};
    for (auto& c : cases) {
        IDirectDrawSurface* src = Make(1, 1, c.from);
        IDirectDrawSurface* dst = Make(1, 1, c.to);
        Put(src, 0, 0, c.in);
        EXPECT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        EXPECT_EQ(Get(dst, 0, 0), c.out) << c.from << "->" << c.to;
        src->Release();
        dst->Release();
    }
}

TEST_F(DirectDrawTest, RectanglesMustLieInside)
{
    IDirectDrawSurface* src = Make(4, 4, 32);
    IDirectDrawSurface* dst = Make(4, 4, 32);
    // Right and bottom edges are exclusive. The first rectangle ends at column 5 of a 4-pixel
    // surface; the last has left equal to right and so no width.
    RECT out{2, 2, 5, 4}, in{0, 0, 2, 2}, empty{1, 1, 1, 3};
    EXPECT_EQ(dst->Blt(&out, src, &in, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    EXPECT_EQ(dst->Blt(&in, src, &empty, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    // The 2 x 2 source placed at 3, 3 would end at 5; placed at 2, 2 it ends exactly at the edge,
    // 4, and is accepted.
    EXPECT_EQ(dst->BltFast(3, 3, src, &in, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
    EXPECT_EQ(dst->BltFast(2, 2, src, &in, DDBLTFAST_WAIT), DD_OK);
    // No colour key was ever set on src, so asking for a keyed copy is an error rather than a
    // plain copy.
    EXPECT_EQ(dst->BltFast(0, 0, src, nullptr, DDBLTFAST_SRCCOLORKEY), DDERR_NOCOLORKEY);
    src->Release();
    dst->Release();
}

TEST_F(DirectDrawTest, SurfaceLimits)
{
    IDirectDrawSurface* s = nullptr;
    DDSURFACEDESC d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = 100000;
    d.dwHeight = 1;
    EXPECT_EQ(m_dd->CreateSurface(&d, &s, nullptr), DDERR_TOOBIGWIDTH);
    d.dwWidth = 0;
    EXPECT_EQ(m_dd->CreateSurface(&d, &s, nullptr), DDERR_INVALIDPARAMS);
    d.dwSize = 12;
    EXPECT_EQ(m_dd->CreateSurface(&d, &s, nullptr), DDERR_INVALIDPARAMS);
    // None of the refused calls may hand back a surface.
    EXPECT_EQ(s, nullptr);
}

TEST_F(DirectDrawTest, DisplayModesNeedTheExclusiveLevel)
{
    // SetUp left the object at the normal level, so even a mode that is accepted below is refused
    // here.
    EXPECT_EQ(m_dd->SetDisplayMode(640, 480, 32), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(m_dd->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_EQ(m_dd->SetDisplayMode(640, 481, 32), DDERR_INVALIDMODE);
    EXPECT_EQ(m_dd->SetDisplayMode(640, 480, 8), DDERR_INVALIDMODE);
    ASSERT_EQ(m_dd->SetDisplayMode(640, 480, 16), DD_OK);
    // A plain surface without a format now has the mode's.
    DDSURFACEDESC d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = d.dwHeight = 2;
    IDirectDrawSurface* s = nullptr;
    ASSERT_EQ(m_dd->CreateSurface(&d, &s, nullptr), DD_OK);
    // Reuses d, so the format checked below is what the surface reports; none was given at
    // creation.
    ASSERT_EQ(s->GetSurfaceDesc(&d), DD_OK);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, 0xF800u);
    s->Release();
}

TEST_F(DirectDrawTest, FlipSwapsTheChainAndShowsIt)
{
    ASSERT_EQ(m_dd->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(m_dd->SetDisplayMode(800, 600, 32), DD_OK);
    DDSURFACEDESC d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    // One back buffer makes a chain of two surfaces, so a single flip exchanges them.
    d.dwBackBufferCount = 1;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    IDirectDrawSurface *primary = nullptr, *back = nullptr, *second = nullptr;
    ASSERT_EQ(m_dd->CreateSurface(&d, &primary, nullptr), DD_OK);
    EXPECT_EQ(m_dd->CreateSurface(&d, &second, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    // Adds a reference to the back buffer, which the test must release itself.
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    Put(back, 5, 5, 0xABCDEF);
    EXPECT_EQ(DDTestPresentCount(), 0); // drawing into the back buffer shows nothing
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(DDTestPresentCount(), 1);
    EXPECT_EQ(Get(primary, 5, 5), 0xABCDEFu);
    // The back buffer now holds what the primary had before the flip, which nothing had drawn on.
    EXPECT_EQ(Get(back, 5, 5), 0u);
    back->Release();
    // Zero shows that this was the last reference; only then can another primary be created from
    // the same descriptor.
    EXPECT_EQ(primary->Release(), 0u);
    ASSERT_EQ(m_dd->CreateSurface(&d, &primary, nullptr), DD_OK); // the old one is gone
    primary->Release();
}

TEST_F(DirectDrawTest, FailureHooksCountAndSkip)
{
    IDirectDrawSurface* src = Make(2, 2, 32);
    IDirectDrawSurface* dst = Make(2, 2, 32);
    // The last two arguments are calls to let through and calls to fail: the first blit succeeds,
    // the next two report a lost surface, and the fourth succeeds again.
    DDTestFail(DDTEST_BLT, DDERR_SURFACELOST, 1, 2);
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, 0, nullptr), DD_OK);
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, 0, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, 0, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, 0, nullptr), DD_OK);
    // Failed calls are counted too.
    EXPECT_EQ(DDTestCallCount(DDTEST_BLT), 4);
    src->Release();
    dst->Release();
}

TEST(BlitterTest, StretchSamplesPixelCentresAndKeysRanges)
{
    DWORD src[4] = {1, 2, 3, 4}, dst[8] = {};
    BlitBuffer s{reinterpret_cast<BYTE*>(src), 16, 4, 1, 32}, d{reinterpret_cast<BYTE*>(dst), 32, 8, 1, 32};
    BlitCopy(d, BlitRect{0, 0, 8, 1}, s, BlitRect{0, 0, 4, 1}, false, false, false, 0, 0);
    // Column j reads source floor((2j + 1) * 4 / 16), so each pixel appears twice.
    EXPECT_EQ(std::vector<DWORD>(dst, dst + 8), (std::vector<DWORD>{1, 1, 2, 2, 3, 3, 4, 4}));
    BlitCopy(d, BlitRect{0, 0, 3, 1}, s, BlitRect{0, 0, 4, 1}, true, false, false, 0, 0);
    // Unmirrored, the picks are columns 0, 2 and 3, which hold 1, 3 and 4; mirroring reverses
    // them.
    EXPECT_EQ(std::vector<DWORD>(dst, dst + 3), (std::vector<DWORD>{4, 3, 1}));
    // Clears the earlier results, so that a zero below means the pixel was skipped.
    std::memset(dst, 0, sizeof(dst));
    BlitCopy(d, BlitRect{0, 0, 4, 1}, s, BlitRect{0, 0, 4, 1}, false, false, true, 2, 3);
    // Both ends of the key range count: 2 and 3 are left out.
    EXPECT_EQ(std::vector<DWORD>(dst, dst + 4), (std::vector<DWORD>{1, 0, 0, 4}));
}

} // namespace
