// DrawText and ExtTextOut: alignment, ellipsis, breaking, prefixes and
// clipping on small surfaces.
#include "platform/gdi/CDC.h"
#include "platform/gdi/CFont.h"
#include "platform/window/WinUser.h"
#include "support/PixelSurface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Holds one small proportional font for the tests. They compare drawings with measurements made in
// that same font, so no expected width is tied to a particular typeface.
class DrawTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here also skips the test body and leaves m_font null, which is why TearDown
        // checks it before deleting.
        if (!vel::EnsureApplication())
            GTEST_SKIP() << "no display for the font machinery";
        LOGFONT lf{};
        // A negative height asks for a character height of 12, without the internal leading that a
        // positive cell height would include.
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        m_font = CreateFontIndirect(&lf);
    }
    void TearDown() override
    {
        if (m_font)
            DeleteObject(m_font);
    }
    // A white surface with the font selected and black transparent text.
    void Prepare(PixelSurface& s)
    {
        // The caller selects a stock font back when finished, so that m_font is in no context when
        // TearDown deletes it.
        SelectObject(s.dc, m_font);
        SetBkMode(s.dc, TRANSPARENT);
        SetTextColor(s.dc, RGB(0, 0, 0));
    }
    // Measures without drawing, so a surface of one pixel is enough. The rectangle starts at 0,
    // which makes its right edge equal to the width.
    int Width(const char* text, UINT format = DT_SINGLELINE | DT_NOPREFIX)
    {
        PixelSurface s(1, 1);
        Prepare(s);
        RECT rc = {0, 0, 0, 0};
        DrawText(s.dc, text, -1, &rc, format | DT_CALCRECT);
        SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
        return rc.right;
    }
    HFONT m_font = nullptr;
};

TEST_F(DrawTextTest, AlignsInTheRectangle)
{
    const char* text = "ABC漢字";
    const int w = Width(text);
    ASSERT_GT(w, 20);
    // The rectangle is 180 wide and 40 high, the numbers used in the expected positions below.
    const RECT rc = {10, 10, 190, 50};
    const struct {
        UINT format;
        int left;        // where the text's cell starts
    } cases[] = {
        {DT_LEFT, 10},
        {DT_CENTER, 10 + (180 - w) / 2},
        {DT_RIGHT, 190 - w},
    };
    // The first alignment sets this, and the later ones must match it: horizontal alignment may
    // not move the line vertically.
    int top = -1;
    for (const auto& c : cases) {
        PixelSurface s(200, 60);
        Prepare(s);
        RECT r = rc;
        int h = DrawText(s.dc, text, -1, &r, c.format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        RECT ink = s.Ink();
        // The glyphs' ink lies within their cells.
        EXPECT_GE(ink.left, c.left) << c.format;
        // Glyphs leave a little blank space at the sides of their cells, so the ink may fall short
        // of the cell by 2 pixels on the left and 3 on the right.
        EXPECT_LE(ink.left, c.left + 2) << c.format;
        EXPECT_LE(ink.right, c.left + w) << c.format;
        EXPECT_GE(ink.right, c.left + w - 3) << c.format;
        if (top < 0)
            top = ink.top;
        EXPECT_EQ(ink.top, top) << c.format;  // the same line
        // Vertically centred: as much room above the cell as below.
        TEXTMETRIC tm = {};
        GetTextMetrics(s.dc, &tm);
        const int cellTop = 10 + (40 - tm.tmHeight) / 2;
        EXPECT_GE(ink.top, cellTop);
        EXPECT_LE(ink.bottom, cellTop + tm.tmHeight);
        // With vertical centring the return value runs from the top of the rectangle to the bottom
        // of the text, not just over the text. For a line height of 16, the cell starts at 10 + 12
        // = 22 and the result is 28.
        EXPECT_EQ(h, cellTop + tm.tmHeight - 10);
        SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    }
}

TEST_F(DrawTextTest, MeasuresAsTheTextExtentDoes)
{
    PixelSurface s(1, 1);
    Prepare(s);
    for (const char* text : {"Frame 120", "フレーム番号", "秒数 1.50秒", "ｶﾅ混じり"}) {
        SIZE size = {};
        ASSERT_TRUE(GetTextExtentPoint32(s.dc, text, static_cast<int>(std::strlen(text)), &size));
        // An empty rectangle away from the origin shows that measuring extends it from its own
        // left and top corner.
        RECT rc = {5, 7, 5, 7};
        int h = DrawText(s.dc, text, -1, &rc, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        EXPECT_EQ(rc.right - rc.left, size.cx) << text;
        EXPECT_EQ(rc.bottom - rc.top, size.cy) << text;
        EXPECT_EQ(h, size.cy) << text;
    }
    // Several lines: the widest line and one line height each.
    RECT rc = {0, 0, 0, 0};
    int lines = DrawText(s.dc, "短い\r\nずっと長い行\n", -1, &rc, DT_NOPREFIX | DT_CALCRECT);
    TEXTMETRIC tm = {};
    GetTextMetrics(s.dc, &tm);
    // The carriage return and line feed count as one break, and the final line feed opens a third,
    // empty line that still adds its height.
    EXPECT_EQ(lines, 3 * tm.tmHeight);
    EXPECT_EQ(rc.right, Width("ずっと長い行"));
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
}

TEST_F(DrawTextTest, EllipsisCutsWholeDoubleByteCharacters)
{
    const int dots = Width("...");
    // Cuts that fall inside and between double-byte characters, and in
    // half-width katakana (single bytes above 0x80).
    for (const char* text : {"あいうえおかきくけこ", "A漢B字CかDなE", "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿ", "Frame 番号 12345678"}) {
        // The room runs from barely more than the dots up to just under the full width, so the
        // text never fits. Steps of 7 make the cut fall at varying places within characters.
        for (int room = dots + 4; room < Width(text); room += 7) {
            // What should show: the longest run of whole characters that
            // leaves room for "...".
            std::string shown;
            const std::string all = text;
            for (size_t i = 0; i < all.size();) {
                BYTE b = static_cast<BYTE>(all[i]);
                // Shift-JIS lead bytes are followed by a second byte. Half-width katakana lie
                // between the two ranges and are single bytes, so testing only for values above
                // 0x80 would pair them wrongly.
                size_t n = ((b >= 0x81 && b <= 0x9F) || b >= 0xE0) ? 2 : 1;
                std::string next = all.substr(0, i + n);
                // The first character is taken even if it does not fit, since shown is still empty
                // then. The second test below ends the loop in that case, leaving one character
                // and the dots.
                if (!shown.empty() && Width(next.c_str()) + dots > room)
                    break;
                shown = next;
                i += n;
                if (Width(shown.c_str()) + dots > room)
                    break;
            }
            shown += "...";
            PixelSurface cut(200, 20), expected(200, 20);
            Prepare(cut);
            Prepare(expected);
            RECT rc = {0, 0, room, 20};
            // DT_NOCLIP is needed because that one character and its dots may reach beyond the
            // room, while the expected drawing has a rectangle wide enough to show them whole.
            DrawText(cut.dc, text, -1, &rc, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_NOCLIP);
            RECT wide = {0, 0, 200, 20};
            DrawText(expected.dc, shown.c_str(), -1, &wide, DT_SINGLELINE | DT_NOPREFIX);
            ASSERT_EQ(cut.px, expected.px) << text << " in " << room << " shows " << shown;
            SelectObject(cut.dc, GetStockObject(SYSTEM_FONT));
            SelectObject(expected.dc, GetStockObject(SYSTEM_FONT));
        }
    }
    // A text that fits keeps every character and gets no dots.
    PixelSurface plain(200, 20), fits(200, 20);
    Prepare(plain);
    Prepare(fits);
    RECT rc = {0, 0, 200, 20};
    DrawText(plain.dc, "名前", -1, &rc, DT_SINGLELINE);
    DrawText(fits.dc, "名前", -1, &rc, DT_SINGLELINE | DT_END_ELLIPSIS);
    // Equal pixels prove that the flag alone changes nothing when there is enough room.
    EXPECT_EQ(plain.px, fits.px);
    SelectObject(plain.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(fits.dc, GetStockObject(SYSTEM_FONT));
}

TEST_F(DrawTextTest, ClipsToTheRectangleUnlessToldNotTo)
{
    for (bool noClip : {false, true}) {
        PixelSurface s(100, 30);
        Prepare(s);
        RECT rc = {20, 5, 40, 25};
        // The text is far wider than the 20 pixels of the rectangle, and centring makes it stick
        // out on both sides, so both edges are tested.
        DrawText(s.dc, "WWWWWWWW", -1, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER | (noClip ? DT_NOCLIP : 0));
        RECT ink = s.Ink();
        if (noClip) {
            EXPECT_LT(ink.left, 20);
            EXPECT_GT(ink.right, 40);
        } else {
            EXPECT_GE(ink.left, 20);
            EXPECT_LE(ink.right, 40);
            // Guards against passing merely because nothing was drawn.
            EXPECT_GT(ink.right, ink.left);
        }
        SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    }
    // The context's own clip holds for DT_NOCLIP as well.
    PixelSurface s(100, 30);
    Prepare(s);
    IntersectClipRect(s.dc, 0, 0, 30, 30);
    RECT rc = {0, 0, 100, 30};
    DrawText(s.dc, "WWWWWWWWWWWW", -1, &rc, DT_SINGLELINE | DT_NOCLIP);
    // The right edge of the ink is exclusive, so 30 means the text was drawn up to the last column
    // the clip allows and no further.
    EXPECT_EQ(s.Ink().right, 30);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
}

TEST_F(DrawTextTest, PrefixesAndWordBreaks)
{
    // Returns a copy of the pixels, so two ways of drawing can be compared as whole images.
    auto draw = [&](const char* text, UINT format) {
        PixelSurface s(200, 60);
        Prepare(s);
        RECT rc = {0, 0, 200, 60};
        DrawText(s.dc, text, -1, &rc, format);
        SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
        return s.px;
    };
    // A doubled ampersand shows as one, and the result must match plain text drawn with prefixes
    // turned off.
    EXPECT_EQ(draw("A&&B", 0), draw("A&B", DT_NOPREFIX));
    EXPECT_NE(draw("&Open", 0), draw("Open", DT_NOPREFIX));  // an underline under the O
    EXPECT_EQ(draw("&Open", DT_NOPREFIX), draw("&Open", DT_NOPREFIX | DT_SINGLELINE));

    // A narrow rectangle breaks at blanks, or between double-byte characters.
    PixelSurface s(1, 1);
    Prepare(s);
    TEXTMETRIC tm = {};
    GetTextMetrics(s.dc, &tm);
    const int w = Width("alpha beta");
    // One pixel less than the whole text needs, which forces exactly one break, at the blank.
    RECT rc = {0, 0, w - 1, 0};
    EXPECT_EQ(DrawText(s.dc, "alpha beta", -1, &rc, DT_WORDBREAK | DT_CALCRECT), 2 * tm.tmHeight);
    // The measured width shrinks to the longer line, and the blank at the break is not counted.
    EXPECT_EQ(rc.right, Width("alpha"));
    RECT jp = {0, 0, Width("あいう"), 0};
    EXPECT_EQ(DrawText(s.dc, "あいうあいう", -1, &jp, DT_WORDBREAK | DT_CALCRECT), 2 * tm.tmHeight);
    // Three characters fit exactly, so six make two lines. With one pixel less only two fit, and
    // six make three lines.
    jp.right = Width("あいう") - 1;
    EXPECT_EQ(DrawText(s.dc, "あいうあいう", -1, &jp, DT_WORDBREAK | DT_CALCRECT), 3 * tm.tmHeight);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
}

TEST_F(DrawTextTest, OpaqueBackgroundAndExtTextOut)
{
    PixelSurface s(120, 40);
    Prepare(s);
    SetBkMode(s.dc, OPAQUE);
    SetBkColor(s.dc, RGB(0, 0, 255));
    RECT rc = {10, 10, 110, 30};
    DrawText(s.dc, "秒", -1, &rc, DT_SINGLELINE);
    TEXTMETRIC tm = {};
    GetTextMetrics(s.dc, &tm);
    const int w = Width("秒");
    EXPECT_EQ(s.at(10, 10), 0x0000FFu);
    // The last pixel of the text's cell, found from its measured width and the line height. With
    // the check before it, this shows that the background fills the cell from corner to corner.
    EXPECT_EQ(s.at(10 + w - 1, 10 + tm.tmHeight - 1), 0x0000FFu);
    EXPECT_EQ(s.at(10 + w, 10), 0xFFFFFFu);  // only behind the text

    // ExtTextOut: an opaque rectangle, clipped text, and given advances.
    PixelSurface e(120, 40);
    Prepare(e);
    SetBkColor(e.dc, RGB(255, 0, 0));
    RECT box = {5, 5, 25, 25};
    // ETO_OPAQUE fills the box with the background colour even though Prepare has set the
    // background mode to transparent.
    ASSERT_TRUE(ExtTextOut(e.dc, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &box, "WWWWWW", 6, nullptr));
    EXPECT_EQ(e.at(5, 5) != 0xFFFFFFu, true);
    EXPECT_EQ(e.at(24, 24), 0xFF0000u);
    // The fill counts as ink because it is not white, so the bounds are those of the box, and text
    // clipped to it adds nothing beyond.
    EXPECT_EQ(e.Ink().right, 25);
    EXPECT_EQ(e.Ink().bottom, 25);
    ASSERT_TRUE(ExtTextOut(e.dc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr));  // a plain fill
    // With no text the fill covers whatever was drawn in the box before, leaving all 20 x 20
    // pixels in the background colour.
    EXPECT_EQ(e.Count(0xFF0000), 20 * 20);

    PixelSurface spaced(120, 20), tight(120, 20);
    Prepare(spaced);
    Prepare(tight);
    // There is one advance per byte, not per character. The first byte of the kanji carries its 30
    // and the second adds 0, so the two letters start at 30 and 60.
    const int dx[4] = {30, 0, 30, 30};  // 漢 (two bytes), then I, I
    ExtTextOut(spaced.dc, 0, 0, 0, nullptr, "漢II", 4, dx);
    ExtTextOut(tight.dc, 0, 0, 0, nullptr, "漢II", 4, nullptr);
    EXPECT_GT(spaced.Ink().right, tight.Ink().right + 30);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(e.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(spaced.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(tight.dc, GetStockObject(SYSTEM_FONT));
}

} // namespace
