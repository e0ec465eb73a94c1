/*
 * Runs pictures through the surface factory and checks the pixels that arrive in the DirectDraw
 * surfaces behind the transform surfaces. Most tests write a PNG, load it by its wide-character
 * path and read the surface back, covering file names, opacity, large pictures and refused sizes.
 * The last test leaves files out: it sets up a modifier with two surfaces and blits through it at
 * several opacities. The fixture makes a new factory and DirectDraw object for each test, and the
 * tests release the surfaces they get.
 */
#include "platform/display/DisplayTestHooks.h"
#include "platform/imaging/DXTransform.h"
#include "platform/imaging/WideChar.h"
#include "support/SurfacePng.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class SurfaceFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DDTestReset();
        ASSERT_EQ(CoCreateInstance(CLSID_DXTransformFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IDXSurfaceFactory,
                                   reinterpret_cast<void**>(&m_factory)),
                  S_OK);
        ASSERT_EQ(DirectDrawCreate(nullptr, &m_dd, nullptr), DD_OK);
    }
    void TearDown() override
    {
        m_factory->Release();
        m_dd->Release();
    }
    // The bounds start zeroed, so only the exclusive upper ends are set, with a depth of 1. The
    // caller owns the returned surface and has to release it.
    IDXSurface* Blank(int w, int h)
    {
        DXBNDS b{};
        b.eType = DXBT_DISCRETE;
        b.u.D[0].Max = w;
        b.u.D[1].Max = h;
        b.u.D[2].Max = 1;
        IDXSurface* s = nullptr;
        EXPECT_EQ(m_factory->CreateSurface(m_dd, nullptr, nullptr, &b, 0, nullptr, IID_IDXSurface,
                                           reinterpret_cast<void**>(&s)),
                  S_OK);
        return s;
    }
    // Returns a borrowed pointer: the reference gained by the query is given back at once, so the
    // result is good only as long as `s` lives, and the caller must not release it.
    static IDirectDrawSurface* DD(IDXSurface* s)
    {
        IDirectDrawSurface* dd = nullptr;
        s->GetDirectDrawSurface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&dd));
        dd->Release(); // the transform surface keeps it
        return dd;
    }
    // `v` is written as a raw pixel value. A colour fill needs no source, hence the null surface
    // and rectangles.
    static void Fill(IDXSurface* s, DWORD v)
    {
        DDBLTFX fx{};
        fx.dwSize = sizeof(fx);
        fx.dwFillColor = v;
        DD(s)->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    }
    // Loads the file (a host path of ASCII letters) into a surface.
    HRESULT Load(const std::string& path, IDXSurface** out)
    {
        WCHAR wide[MAX_PATH];
        // The length of -1 makes the conversion include the closing zero, so `wide` is a complete
        // string. A result of 0 would mean failure, for example a path longer than the buffer.
        EXPECT_GT(MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH), 0);
        *out = nullptr;
        return m_factory->LoadImage(wide, m_dd, nullptr, nullptr, IID_IDXSurface, reinterpret_cast<void**>(out));
    }
    IDXSurfaceFactory* m_factory = nullptr;
    IDirectDraw* m_dd = nullptr;
    TempFolder m_dir;
};

TEST_F(SurfaceFactoryTest, LoadsAPictureWithAJapaneseName)
{
    auto dir = std::filesystem::temp_directory_path() / "velfactory";
    std::filesystem::create_directories(dir);
    // The file is created under its UTF-8 name but asked for through the code page 932 bytes
    // below, converted to wide characters. Loading works only if the factory turns the wide name
    // back into the one on the disk.
    const std::string utf8 = (dir / u8"画像.png").string();
    ASSERT_TRUE(WriteFileBytes(utf8, EncodePng({0x102030, 0x405060, 0x708090, 0xA0B0C0}, 2, 2)));
    const std::string cp932 = dir.string() + "/画像.png"; // code page 932 bytes
    WCHAR wide[MAX_PATH];
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, cp932.c_str(), -1, wide, MAX_PATH), 0);
    IDXSurface* s = nullptr;
    ASSERT_EQ(m_factory->LoadImage(wide, m_dd, nullptr, nullptr, IID_IDXSurface, reinterpret_cast<void**>(&s)), S_OK);
    int w = 0, h = 0;
    EXPECT_EQ(ReadSurfaceRgb(DD(s), &w, &h), (std::vector<DWORD>{0x102030, 0x405060, 0x708090, 0xA0B0C0}));
    EXPECT_EQ(w, 2);
    s->Release();
    std::filesystem::remove_all(dir);
}

TEST_F(SurfaceFactoryTest, PartlyTransparentPixelsAreComposedOverBlack)
{
    // The opacity is the top byte. The values include both ends, 0x00 and 0xFF, and their
    // neighbours 0x02 and 0xFE, and the fully transparent pixel is white so that colour leaking
    // through would show.
    const std::vector<DWORD> argb = {0x02C86432, 0x80C86432, 0xFFC86432, 0x00FFFFFF, 0x40FF00FF, 0xFE102030};
    const std::string path = m_dir / "alpha.png";
    ASSERT_TRUE(WriteFileBytes(path, EncodePngRgba(argb, 3, 2)));
    IDXSurface* s = nullptr;
    ASSERT_EQ(Load(path, &s), S_OK);
    std::vector<DWORD> got = ReadSurfaceRgb(DD(s));
    s->Release();
    ASSERT_EQ(got.size(), argb.size());
    for (size_t i = 0; i < argb.size(); ++i) {
        // For the second pixel, red 0xC8 at opacity 0x80 gives (200 * 128 + 127) / 255 = 100. The
        // 127 rounds to the nearest value, and the check below allows 1 either way for other ways
        // of rounding.
        const DWORD a = argb[i] >> 24;
        for (int shift : {16, 8, 0}) {
            // Each channel times the opacity, as over black.
            const int want = int((((argb[i] >> shift) & 0xFF) * a + 127) / 255);
            EXPECT_NEAR(int((got[i] >> shift) & 0xFF), want, 1) << "pixel " << i << " shift " << shift;
        }
    }
}

TEST_F(SurfaceFactoryTest, PicturesOverTheReadersDefaultLimitLoad)
{
    // 6000 x 6000 pixels take 137 MiB as 32-bit pixels, more than the
    // reader's own default allows.
    const std::string path = m_dir / "large.png";
    ASSERT_TRUE(WriteFileBytes(path, EncodeFlatPng(6000, 6000, 0x336699)));
    IDXSurface* s = nullptr;
    ASSERT_EQ(Load(path, &s), S_OK);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(DD(s)->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(desc.dwWidth, 6000u);
    EXPECT_EQ(desc.dwHeight, 6000u);
    // Rows are reached through the pitch, which may be larger than the width times 4. The last
    // pixel of the last row is the one that would be missing if the picture had been read only in
    // part.
    const BYTE* last = static_cast<const BYTE*>(desc.lpSurface) + LONG(5999) * desc.lPitch + 5999 * 4;
    // The bytes lie in memory as blue, green, red, so they are put together from the low end.
    EXPECT_EQ(last[0] | last[1] << 8 | last[2] << 16, 0x336699);
    DD(s)->Unlock(desc.lpSurface);
    s->Release();
}

TEST_F(SurfaceFactoryTest, PicturesLargerThanASurfaceAreRefusedWithTheirSize)
{
    struct Case {
        // 16385 is just one over the limit of 16384, and the second case breaks the limit in
        // height alone, so each side must give its own error code.
        int width, height;
        HRESULT hr;
    } cases[] = {{16385, 1, DDERR_TOOBIGWIDTH}, {2, 20000, DDERR_TOOBIGHEIGHT}};
    for (const Case& c : cases) {
        const std::string path = m_dir / "wide.png";
        ASSERT_TRUE(WriteFileBytes(path, EncodeFlatPng(c.width, c.height, 0x808080)));
        IDXSurface* s = nullptr;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Load(path, &s), c.hr) << c.width;
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Load clears the pointer before the call, so this shows that a refused picture leaves no
        // surface behind.
        EXPECT_EQ(s, nullptr);
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height) + " pixels";
        // The message has to name the file, its size and the limit, so that a user can tell which
        // picture to shrink and how far.
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find(size), std::string::npos) << said;
        EXPECT_NE(said.find("16384 pixels a side"), std::string::npos) << said;
    }
}

TEST_F(SurfaceFactoryTest, ModifierBlendsForegroundOverBackground)
{
    IDXSurfaceModifier* modifier = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DXSurfaceModifier, nullptr, CLSCTX_INPROC_SERVER, IID_IDXSurfaceModifier,
                               reinterpret_cast<void**>(&modifier)),
              S_OK);
    // The foreground is wider than the other two, which leaves room to choose the part of it that
    // is shown.
    IDXSurface *fg = Blank(4, 1), *bg = Blank(2, 1), *out = Blank(2, 1), *view = nullptr;
    Fill(fg, 0);
    Fill(bg, 0xFFFFFF);
    POINT origin{-2, 0}; // the foreground's x 2 is the modifier's 0
    ASSERT_EQ(modifier->SetForeground(fg, FALSE, &origin), S_OK);
    ASSERT_EQ(modifier->SetBackground(bg), S_OK);
    ASSERT_EQ(modifier->QueryInterface(IID_IDXSurface, reinterpret_cast<void**>(&view)), S_OK);
    // Opacity runs from 0 to 1, and a value beyond that is refused.
    EXPECT_EQ(modifier->SetOpacity(1.5f), E_INVALIDARG);
    // Black over white leaves 255 * (1 - a) in each channel: 0.25 gives 191.25, so 0xBF, and 0.5
    // gives 127.5, rounded up to 0x80.
    const struct {
        float a;
        DWORD blue;
    } cases[] = {{0.0f, 0xFF}, {0.25f, 0xBF}, {0.5f, 0x80}, {1.0f, 0}};
    for (auto [a, blue] : cases) {
        ASSERT_EQ(modifier->SetOpacity(a), S_OK);
        DXBNDS b{};
        b.eType = DXBT_DISCRETE;
        b.u.D[0].Max = 2;
        b.u.D[1].Max = 1;
        // The same view is blitted in each pass while only the opacity changes, so the blend must
        // be worked out at the blit and not when the view is obtained.
        ASSERT_EQ(m_factory->BitBltSurface(view, out, nullptr, &b, DXBOF_DO_OVER), S_OK);
        auto px = ReadSurfaceRgb(DD(out));
        // The multiplication repeats the value in all three channels, for example 0xBF becomes
        // 0xBFBFBF.
        EXPECT_EQ(px[0], blue * 0x010101u) << a;
        EXPECT_EQ(px[1], px[0]);
    }
    // The foreground region must lie inside the foreground.
    origin = {-3, 0};
    modifier->SetForeground(fg, FALSE, &origin);
    DXBNDS b{};
    b.eType = DXBT_DISCRETE;
    b.u.D[0].Max = 2;
    b.u.D[1].Max = 1;
    // With the origin at -3 the two output pixels need foreground columns 3 and 4, but the
    // foreground is 4 wide and ends at column 3. The error comes from the blit.
    EXPECT_EQ(m_factory->BitBltSurface(view, out, nullptr, &b, 0), E_INVALIDARG);
    // The view is a reference of its own, gained by QueryInterface, so it is released in addition
    // to the modifier.
    view->Release();
    modifier->Release();
    fg->Release();
    bg->Release();
    out->Release();
}

} // namespace
