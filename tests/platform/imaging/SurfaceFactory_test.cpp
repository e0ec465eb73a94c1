#include "platform/display/DisplayTestHooks.h"
#include "platform/imaging/DXTransform.h"
#include "platform/imaging/WideChar.h"
#include "support/SurfacePng.h"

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
    static IDirectDrawSurface* DD(IDXSurface* s)
    {
        IDirectDrawSurface* dd = nullptr;
        s->GetDirectDrawSurface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&dd));
        dd->Release(); // the transform surface keeps it
        return dd;
    }
    static void Fill(IDXSurface* s, DWORD v)
    {
        DDBLTFX fx{};
        fx.dwSize = sizeof(fx);
        fx.dwFillColor = v;
        DD(s)->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    }
    IDXSurfaceFactory* m_factory = nullptr;
    IDirectDraw* m_dd = nullptr;
};

TEST_F(SurfaceFactoryTest, LoadsAPictureWithAJapaneseName)
{
    auto dir = std::filesystem::temp_directory_path() / "velfactory";
    std::filesystem::create_directories(dir);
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

TEST_F(SurfaceFactoryTest, ModifierBlendsForegroundOverBackground)
{
    IDXSurfaceModifier* modifier = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DXSurfaceModifier, nullptr, CLSCTX_INPROC_SERVER, IID_IDXSurfaceModifier,
                               reinterpret_cast<void**>(&modifier)),
              S_OK);
    IDXSurface *fg = Blank(4, 1), *bg = Blank(2, 1), *out = Blank(2, 1), *view = nullptr;
    Fill(fg, 0);
    Fill(bg, 0xFFFFFF);
    POINT origin{-2, 0}; // the foreground's x 2 is the modifier's 0
    ASSERT_EQ(modifier->SetForeground(fg, FALSE, &origin), S_OK);
    ASSERT_EQ(modifier->SetBackground(bg), S_OK);
    ASSERT_EQ(modifier->QueryInterface(IID_IDXSurface, reinterpret_cast<void**>(&view)), S_OK);
    EXPECT_EQ(modifier->SetOpacity(1.5f), E_INVALIDARG);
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
        ASSERT_EQ(m_factory->BitBltSurface(view, out, nullptr, &b, DXBOF_DO_OVER), S_OK);
        auto px = ReadSurfaceRgb(DD(out));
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
    EXPECT_EQ(m_factory->BitBltSurface(view, out, nullptr, &b, 0), E_INVALIDARG);
    view->Release();
    modifier->Release();
    fg->Release();
    bg->Release();
    out->Release();
}

} // namespace
