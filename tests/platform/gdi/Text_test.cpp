// Fonts and text on device contexts over raw pixels.
#include "platform/gdi/CDC.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/window/WinUser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

// Base for the text tests. The skip in SetUp keeps a test's body from running where no application
// for the fonts can be set up, so such a machine reports skipped tests, not failed ones.
class GdiTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!vel::EnsureApplication())
            GTEST_SKIP() << "no display for the font machinery";
    }

    // The structure starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so a face name
    // that is too long is cut but still ends in a zero. A negative height asks for a character
    // height, a positive one for a cell height.
    static LOGFONT Font(LONG height, const char* face, BYTE italic = 0)
    {
        LOGFONT lf{};
        lf.lfHeight = height;
        lf.lfWeight = FW_NORMAL;
        lf.lfItalic = italic;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        return lf;
    }
};

TEST_F(GdiTextTest, PlatformFacesStandForIpaFonts)
{
    // Known names decide alone, with pitch and family left at 0. An empty or unknown name falls
    // back to those two: the family picks Gothic or Mincho, and the pitch picks the fixed or the
    // proportional face.
    const struct {
        const char* face;
        BYTE pitchAndFamily;
        const char* family;
    } cases[] = {
        {"ＭＳ ゴシック", 0, "IPAGothic"},
        {"ＭＳ 明朝", 0, "IPAMincho"},
        {"ＭＳ Ｐゴシック", 0, "IPAPGothic"},
        {"ＭＳ Ｐ明朝", 0, "IPAPMincho"},
        {"MS UI Gothic", 0, "IPAPGothic"},
        {"System", 0, "IPAGothic"},
        {"", VARIABLE_PITCH | FF_SWISS, "IPAPGothic"},
        {"", VARIABLE_PITCH | FF_ROMAN, "IPAPMincho"},
        {"No Such Face", FIXED_PITCH | FF_ROMAN, "IPAMincho"},
    };
    for (const auto& c : cases) {
        LOGFONT lf = Font(-16, c.face);
        lf.lfPitchAndFamily = c.pitchAndFamily;
        std::string family;
        ASSERT_TRUE(vel::HostFontFamily(lf, family));
        EXPECT_EQ(family, c.family) << c.face;
    }
}

TEST_F(GdiTextTest, FontObjectsKeepTheirLogFontAndContextsStartWithTheSystemFont)
{
    // Italic and width are set as well, so the byte comparison below covers more than the fields
    // that Font fills in.
    LOGFONT lf = Font(-20, "ＭＳ 明朝", 1);
    lf.lfWidth = 9;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    LOGFONT back{};
    EXPECT_EQ(font.GetLogFont(&back), int(sizeof(LOGFONT)));
    EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0);

    LOGFONT system{};
    ASSERT_EQ(GetObject(GetStockObject(SYSTEM_FONT), sizeof system, &system), int(sizeof system));
    EXPECT_STREQ(system.lfFaceName, "System");

    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    // SelectObject returns the object it replaces, so this line and the next follow the font into
    // the context and out again. It has to be out before `font` is destroyed.
    EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), static_cast<HGDIOBJ>(font.m_hObject));
    DeleteDC(dc);
}

TEST_F(GdiTextTest, ExtentsAddUpAndHeightIsTheCell)
{
    LOGFONT lf = Font(-20, "ＭＳ ゴシック");
    HFONT font = CreateFontIndirect(&lf);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font);
    SIZE a{}, b{}, ab{}, none{};
    ASSERT_TRUE(GetTextExtentPoint32(dc, "a", 1, &a));
    ASSERT_TRUE(GetTextExtentPoint32(dc, "b", 1, &b));
    ASSERT_TRUE(GetTextExtentPoint32(dc, "ab", 2, &ab));
    ASSERT_TRUE(GetTextExtentPoint32(dc, "", 0, &none));
    // Widths simply add up, with no kerning between the letters, so a caller can measure a string
    // piece by piece.
    EXPECT_EQ(ab.cx, a.cx + b.cx);
    EXPECT_GE(a.cy, 20);
    EXPECT_EQ(none.cx, 0);
    // An empty string has no width but still has the height of a line.
    EXPECT_EQ(none.cy, a.cy);
    SIZE kanji{};
    // Lengths are in bytes, not characters: these two characters take 2 bytes each in code page
    // 932.
    ASSERT_TRUE(GetTextExtentPoint32(dc, "漢字", 4, &kanji));
    EXPECT_GE(kanji.cx, 2 * a.cx) << "full-width characters";
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, a.cy);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_FALSE(GetTextExtentPoint32(nullptr, "a", 1, &a));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteDC(dc);
    DeleteObject(font);
}

// Text is drawn without antialiasing in every pixel format: the cell holds
// only the text and background colours, and nothing outside the glyphs'
// reach changes.
TEST_F(GdiTextTest, OpaqueTextUsesExactlyTwoColours)
{
    // White is all bits set in each format. Red fills the top 5 bits of a 16-bit pixel, 0xF800,
    // and the high byte of the 24 bits of colour in the others.
    const struct {
        UINT bits;
        DWORD ink, paper;  // raw pixels of the colours below
    } formats[] = {{32, 0x00FFFFFFu, 0x00FF0000u}, {16, 0xFFFFu, 0xF800u}, {24, 0xFFFFFFu, 0xFF0000u}};
    for (const auto& f : formats) {
        const LONG w = 64, h = 40, bytes = LONG(f.bits / 8), pitch = (w * bytes + 3) & ~3;
        // Every byte starts as 0x5A, so an untouched pixel reads as that byte repeated over its
        // size, and none of the expected colours looks like it.
        std::vector<BYTE> pixels(size_t(pitch * h), 0x5A);
        HDC dc = vel::CreateSurfaceDC(pixels.data(), w, h, pitch, f.bits, 0, 0, 0);
        ASSERT_NE(dc, nullptr);
        LOGFONT lf = Font(-16, "ＭＳ ゴシック");
        HFONT font = CreateFontIndirect(&lf);
        SelectObject(dc, font);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkColor(dc, RGB(255, 0, 0));
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32(dc, "Aあ", 3, &size));
        ASSERT_TRUE(TextOut(dc, 4, 3, "Aあ", 3));
        int inked = 0;
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x) {
                DWORD v = 0;
                // `v` is cleared first and only the pixel's own bytes are copied, so its upper
                // bytes stay 0 for the 16-bit and 24-bit formats.
                std::memcpy(&v, &pixels[size_t(y * pitch + x * bytes)], size_t(bytes));
                const bool inCell = x >= 4 && x < 4 + size.cx && y >= 3 && y < 3 + size.cy;
                if (inCell) {
                    EXPECT_TRUE(v == f.ink || v == f.paper) << f.bits << " bits at " << x << "," << y;
                    inked += v == f.ink;
                } else {
                    const DWORD untouched = f.bits == 16 ? 0x5A5Au : f.bits == 24 ? 0x5A5A5Au : 0x5A5A5A5Au;
                    EXPECT_EQ(v, untouched) << f.bits << " bits at " << x << "," << y;
                }
            }
        // A cell painted in the background colour alone would pass the checks above, so some ink
        // is required too.
        EXPECT_GT(inked, 20) << f.bits;
        // The font can be deleted only after the context has let go of it, here by selecting the
        // system font and then ending the context.
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteDC(dc);
        DeleteObject(font);
    }
}

TEST_F(GdiTextTest, TransparentTextLeavesTheBackgroundAndClipsAtTheEdges)
{
    const LONG w = 16, h = 16;
    std::vector<DWORD> pixels(size_t(w * h), 0x123456);
    HDC dc = vel::CreateSurfaceDC(pixels.data(), w, h, w * 4, 32, 0, 0, 0);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 255));
    // Starting left of and above the pixels, running past their right edge.
    ASSERT_TRUE(TextOut(dc, -5, -3, "WWWWWWWW", 8));
    std::set<DWORD> seen(pixels.begin(), pixels.end());
    // Comparing the whole set proves two things at once: some background was kept and some ink was
    // drawn, and no blended colour lies between them.
    EXPECT_EQ(seen, (std::set<DWORD>{0x123456, 0x0000FF}));
    // Text that lies wholly outside the pixels is still a success. A null string with a length is
    // not.
    EXPECT_TRUE(TextOut(dc, 1000, 1000, "W", 1));
    EXPECT_FALSE(TextOut(dc, 0, 0, nullptr, 3));
    DeleteDC(dc);
}

} // namespace
