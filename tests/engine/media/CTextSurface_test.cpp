// Work, text and clock surfaces: sizes, lines, keys, blobs and the clock.
#include "engine/media/CClockSurface.h"
#include "engine/media/CTextSurface.h"
#include "engine/media/CWorkSurface.h"
#include "platform/window/WinUser.h"
#include "support/DisplayFixture.h"
#include "support/SurfacePng.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

class TextSurfaceTest : public DisplayFixture {
protected:
    // The base display must exist before the fonts are tried. A skip here keeps the test body from
    // running, but TearDown still follows.
    void SetUp() override
    {
        DisplayFixture::SetUp();
        if (!vel::EnsureApplication())
            GTEST_SKIP() << "no display for the font machinery";
    }
    void TearDown() override
    {
        // Null lets the real clock run again. It is harmless for tests that never fixed the time.
        vel::SetFixedCurrentTime(nullptr);
        DisplayFixture::TearDown();
    }

    static LOGFONT Font(LONG height, BYTE italic = 0, const char* face = "ＭＳ ゴシック")
    {
        // Zeroed first, because the blob tests compare the structure byte for byte and the copied
        // face name relies on a 0 in its last place. A negative height asks for the height of the
        // characters, not of the line cell.
        LOGFONT lf{};
        lf.lfHeight = height;
        lf.lfWeight = FW_NORMAL;
        lf.lfItalic = italic;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        return lf;
    }

    // Width and height of one line of text in the font, measured by hand.
    static SIZE Extent(const LOGFONT& lf, const char* text)
    {
        HFONT font = CreateFontIndirect(&lf);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, font);
        SIZE s{};
        GetTextExtentPoint32(dc, text, int(std::strlen(text)), &s);
        // The DC goes first: a font should not be deleted while it is selected into one.
        DeleteDC(dc);
        DeleteObject(font);
        return s;
    }

    static std::set<DWORD> Colours(CDrawSurface& s)
    {
        // Reduced to distinct values, so a single stray pixel shows up as an extra colour.
        std::vector<DWORD> rgb = ReadSurfaceRgb(s.m_pDDSurface);
        return std::set<DWORD>(rgb.begin(), rgb.end());
    }
};

TEST_F(TextSurfaceTest, LinesSplitAtCarriageReturnsAndTabsExpand)
{
    const LOGFONT lf = Font(-16);
    const SIZE line = Extent(lf, "A");
    // A carriage return ends a line and a line feed after it is dropped, while a line feed alone
    // splits nothing. Tabs fill up to the next multiple of eight columns: "ab" gets six blanks,
    // and the nine letters of "abcdefghi" get seven, to column 16. Trailing returns add empty
    // lines, so "A\r\r" has three. An empty text is as large as one blank.
    const struct {
        const char* text;
        const char* widest;  // the widest line after tab expansion
        int lines;
    } cases[] = {
        {"A\r\nA\rA", "A", 3},
        {"A\r\nAA\rA", "AA", 3},
        {"A\nB", "A\nB", 1},
        {"ab\tc", "ab      c", 1},
        {"\tx\r\nabcdefghi\tz", "abcdefghi       z", 2},
        {"", " ", 1},
        {"A\r\r", "A", 3},
    };
    for (const auto& c : cases) {
        CTextSurface text;
        ASSERT_EQ(text.SetText(c.text, &lf, 0xFFFFFF, 0, 0), 0) << c.text;
        EXPECT_EQ(text.m_Text, CString(c.text));
        EXPECT_EQ(LONG(text.GetWidth()), Extent(lf, c.widest).cx) << c.text;
        EXPECT_EQ(LONG(text.GetHeight()), c.lines * line.cy) << c.text;
    }
}

TEST_F(TextSurfaceTest, ItalicWidensByHalfTheWidthOrHeight)
{
    CTextSurface plain, italic, wide;
    LOGFONT lf = Font(-20);
    ASSERT_EQ(plain.SetText("abc", &lf, 0xFFFFFF, 0, 0), 0);
    lf.lfItalic = 1;
    ASSERT_EQ(italic.SetText("abc", &lf, 0xFFFFFF, 0, 0), 0);
    // With no font width set, half the height is added: 20 gives 10, with the sign ignored.
    EXPECT_EQ(italic.GetWidth(), plain.GetWidth() + 10);
    EXPECT_EQ(italic.GetHeight(), plain.GetHeight());
    // Once a width is set, it replaces the height in this rule: 6 gives 3.
    lf.lfWidth = -6;
    ASSERT_EQ(wide.SetText("abc", &lf, 0xFFFFFF, 0, 0), 0);
    EXPECT_EQ(LONG(wide.GetWidth()), Extent(lf, "abc").cx + 3);
}

TEST_F(TextSurfaceTest, SurfaceHoldsOnlyTextAndKeyColours)
{
    CTextSurface text;
    const LOGFONT lf = Font(-24);
    ASSERT_EQ(text.SetText("文字 Text", &lf, RGB(0, 255, 0), RGB(0, 0, 0), 0), 0);
    // Exactly two colours means no smoothed edges. A blend of text and key would match neither and
    // would stay visible around the glyphs when the key is left out.
    EXPECT_EQ(Colours(text), (std::set<DWORD>{0x000000, 0x00FF00}));
    // Colours keep 24 bits.
    ASSERT_EQ(text.SetText("x", &lf, 0xFF0000FF, 0x7F00FF00, 0), 0);
    // The top byte is dropped: 0xFF0000FF is stored as 0x0000FF and 0x7F00FF00 as 0x00FF00.
    EXPECT_EQ(text.m_TextColour, 0x0000FFu);
    EXPECT_EQ(text.m_KeyColour, 0x00FF00u);
}

TEST_F(TextSurfaceTest, AutoKeyChoosesWhiteOnlyForNearBlackText)
{
    const struct {
        // White is chosen when red, green and blue are all below 8; one channel at 8 is enough for
        // black. With five bits per channel a 7 becomes 0, so such a text could vanish against a
        // black key.
        COLORREF text, key;
    } cases[] = {{RGB(7, 7, 7), 0xFFFFFF}, {RGB(0, 0, 0), 0xFFFFFF}, {RGB(8, 0, 0), 0},
                 {RGB(0, 0, 8), 0},       {RGB(255, 255, 255), 0}};
    const LOGFONT lf = Font(-12);
    for (const auto& c : cases) {
        CTextSurface text;
        // The passed key 0x123456 must lose against the automatic choice.
        ASSERT_EQ(text.SetText("k", &lf, c.text, 0x123456, 1), 0);
        EXPECT_EQ(text.m_KeyColour, c.key) << std::hex << c.text;
        EXPECT_EQ(text.m_bAutoKey, 1);
        CByteArray blob;
        text.Serialize(blob);
        DWORD stored = 0;
        // The key colour is stored at offset 64, and it must be the chosen key, not the passed
        // one.
        std::memcpy(&stored, blob.GetData() + 64, 4);
        EXPECT_EQ(stored, c.key);
    }
    // A later 0 leaves the flag set.
    CTextSurface text;
    ASSERT_EQ(text.SetText("k", &lf, RGB(1, 1, 1), 0, 1), 0);
    ASSERT_EQ(text.SetText("k", &lf, RGB(1, 1, 1), 0, 0), 0);
    EXPECT_EQ(text.m_bAutoKey, 1);
    EXPECT_EQ(text.m_KeyColour, 0xFFFFFFu);
}

// Drawn with its key, a text leaves only its glyphs on the target, at every
// display depth: the background is exactly the key.
TEST_F(TextSurfaceTest, KeyedTextLeavesOnlyGlyphs)
{
    for (DWORD depth : {32u, 24u, 16u}) {
        DDTestSetDesktopDepth(depth);
        // The new desktop depth counts for a device made after the change; the bit count check
        // below confirms that the text took it over.
        RecreateDevice();
        const LOGFONT lf = Font(-20);
        for (COLORREF ink : {RGB(0, 0, 0), RGB(255, 255, 255)}) {
            CTextSurface text;
            ASSERT_EQ(text.SetText("Key 鍵", &lf, ink, 0x123456, 1), 0);
            ASSERT_EQ(text.GetBitCount(), depth);
            CDrawSurface target(text.GetWidth(), text.GetHeight(), depth);
            // Fill takes a raw pixel value, so blue is the low five bits at 16 bits per pixel.
            // Read back, both forms give 0x0000FF.
            ASSERT_EQ(target.Fill(depth == 16 ? 0x001F : 0x0000FF), 0); // blue
            DRAWRECT r{0, 0, LONG(text.GetWidth()), LONG(text.GetHeight())};
            ASSERT_EQ(text.Render(&target, &r, &r, TRUE, text.m_KeyColour, 0, 1.0f, 0, 0), 0);
            const DWORD glyph = ink == 0 ? 0x000000 : 0xFFFFFF;
            // Blue must survive and the ink must appear. A background pixel that missed the key by
            // one step would be copied and add a third colour.
            EXPECT_EQ(Colours(target), (std::set<DWORD>{0x0000FF, glyph})) << depth << " bits, ink " << ink;
        }
    }
}

TEST_F(TextSurfaceTest, TextBlobRoundTrips)
{
    CTextSurface text;
    const LOGFONT lf = Font(-18, 1, "ＭＳ Ｐ明朝");
    ASSERT_EQ(text.SetText("一行目\r\n2", &lf, RGB(10, 20, 30), RGB(40, 50, 60), 0), 0);
    CByteArray blob;
    text.Serialize(blob);
    const int n = text.m_Text.GetLength();
    // 72 header bytes, n bytes of text and a final 0. n counts bytes, not characters, so the
    // Japanese letters count more than once.
    ASSERT_EQ(blob.GetSize(), 73 + n);
    EXPECT_EQ(std::memcmp(blob.GetData(), &lf, 60), 0);
    EXPECT_EQ(blob[72 + n], 0);

    CTextSurface copy;
    ASSERT_EQ(copy.SetFromBlob(blob.GetData(), DWORD(blob.GetSize()), 0), 0);
    EXPECT_EQ(copy.m_Text, text.m_Text);
    EXPECT_EQ(copy.GetWidth(), text.GetWidth());
    EXPECT_EQ(copy.GetHeight(), text.GetHeight());
    EXPECT_EQ(copy.IsDifferent(&text), 0);

    CTextSurface assigned;
    ASSERT_EQ(assigned.Assign(&text), 0);
    EXPECT_EQ(assigned.IsDifferent(&text), 0);
    // Font and colours stay the same, so the text alone must make the difference.
    ASSERT_EQ(assigned.SetText("other", &lf, RGB(10, 20, 30), RGB(40, 50, 60), 0), 0);
    EXPECT_EQ(assigned.IsDifferent(&text), 1);
}

TEST_F(TextSurfaceTest, DamagedTextBlobsAreRefused)
{
    CTextSurface good;
    const LOGFONT lf = Font(-12);
    ASSERT_EQ(good.SetText("abc", &lf, 0xFFFFFF, 0, 0), 0);
    CByteArray blob;
    good.Serialize(blob);
    const BYTE* b = blob.GetData();

    CTextSurface text;
    // One byte less than the header of 72.
    EXPECT_EQ(text.SetFromBlob(b, 71, 0), TEXT_BADBLOB) << "shorter than the header";
    EXPECT_EQ(text.SetFromBlob(nullptr, 100, 0), TEXT_BADBLOB);
    // The stated length reaches one byte past the end.
    std::vector<BYTE> longer(b, b + blob.GetSize());
    // The blob of "abc" has 76 bytes, 4 of them after the header, so the stated length becomes 5.
    const DWORD n = DWORD(longer.size()) - 72 + 1;
    std::memcpy(&longer[68], &n, 4);
    EXPECT_EQ(text.SetFromBlob(longer.data(), DWORD(longer.size()), 0), TEXT_BADBLOB);
    // Added to 72 in 32 bits, this length wraps round to 56, which is less than the blob's 76
    // bytes. A check that adds first would accept it.
    const DWORD huge = 0xFFFFFFF0u;
    std::memcpy(&longer[68], &huge, 4);
    EXPECT_EQ(text.SetFromBlob(longer.data(), DWORD(longer.size()), 0), TEXT_BADBLOB);
    // Without its final 0 the text still fits, and is read.
    EXPECT_EQ(text.SetFromBlob(b, 75, 0), 0);
    EXPECT_EQ(text.m_Text, CString("abc"));
}

// A text whose surface cannot be made reports it and is left empty.
TEST_F(TextSurfaceTest, SetTextReportsASurfaceThatCannotBeMade)
{
    CTextSurface text;
    const LOGFONT lf = Font(-12);
    DDTestFail(DDTEST_FACTORY_CREATE, E_OUTOFMEMORY, 0, -1);
    EXPECT_EQ(text.SetText("abc", &lf, 0xFFFFFF, 0, 0), TEXT_NOSURFACE);
    EXPECT_TRUE(text.m_Text.IsEmpty());
    EXPECT_EQ(text.m_pDDSurface, nullptr);
    // The font must be released as well, or a failed call would leave a half-built text behind.
    EXPECT_EQ(text.m_Font.m_hObject, nullptr);
    DDTestReset();
    EXPECT_EQ(text.SetText("abc", &lf, 0xFFFFFF, 0, 0), 0);
    // Here the surface is made but gives no DC, and a separate code tells this later stage from
    // the one above.
    DDTestFail(DDTEST_GETDC, DDERR_CANTCREATEDC);
    EXPECT_EQ(text.SetText("abc", &lf, 0xFFFFFF, 0, 0), TEXT_NODC);
}

TEST_F(TextSurfaceTest, WorkSurfaceHasAtLeastOnePixel)
{
    // One zero side makes both sides 1: the height of 100 is not kept.
    CWorkSurface empty(nullptr, 0, 100);
    EXPECT_EQ(empty.m_Result, 0);
    EXPECT_EQ(empty.GetWidth(), 1u);
    EXPECT_EQ(empty.GetHeight(), 1u);
    CWorkSurface canvas(nullptr, 30, 20);
    ASSERT_EQ(canvas.m_Result, 0);
    EXPECT_EQ(canvas.GetWidth(), 30u);
    EXPECT_EQ(canvas.GetHeight(), 20u);
    EXPECT_EQ(canvas.m_pDevice, g_pDisplayDevice);
    EXPECT_NE(canvas.GetDC(), nullptr);
    canvas.ReleaseDC(canvas.GetDC());
    DDTestFail(DDTEST_FACTORY_CREATE, E_OUTOFMEMORY);
    CWorkSurface failed(nullptr, 30, 20);
    // The creation error is passed on unchanged. A constructor returns nothing, so callers must
    // look at m_Result.
    EXPECT_EQ(failed.m_Result, E_OUTOFMEMORY);
    EXPECT_EQ(failed.m_pDDSurface, nullptr);
}

class ClockSurfaceTest : public TextSurfaceTest {
protected:
    void At(int h, int m, int s)
    {
        // Month and day have one digit, which shows whether the formats pad them with a zero.
        CTime t(2026, 3, 4, h, m, s);
        vel::SetFixedCurrentTime(&t);
    }
    // Renders the full clock onto a target that is then thrown away. The tests look at the clock's
    // own text and surface, which RenderNow brings up to date on the way.
    INT Draw(CClockSurface& clock)
    {
        CDrawSurface target(200, 100, 32);
        DRAWRECT d{0, 0, LONG(clock.GetWidth()), LONG(clock.GetHeight())};
        return clock.RenderNow(&target, &d, &d, TRUE, 1.0f, 0, 0);
    }
};

TEST_F(ClockSurfaceTest, EveryFormatIsSizedBySampleAndShowsTheTime)
{
    // Indexed by format number, so the order matters, and the loop below needs one entry for each
    // of the kClockFormatCount formats.
    const char* shown[] = {
        "05:06:07",
        "05時06分07秒",
        "2026/03/04/05:06:07",
        "2026/03/04\r\n   05:06:07",
        "2026年03月04日05時06分07秒",
        "2026年03月04日\r\n  05時06分07秒",
        "2026/03/04",
        "2026年03月04日",
    };
    const LOGFONT lf = Font(-16);
    At(5, 6, 7);
    for (INT f = 0; f < kClockFormatCount; ++f) {
        CClockSurface clock;
        ASSERT_EQ(clock.SetFormat(f, &lf, 0xFFFFFF, 0, 0), 0);
        CTextSurface sample;
        ASSERT_EQ(sample.SetText(ClockSampleText(f), &lf, 0xFFFFFF, 0, 0), 0);
        // Compared before the first drawing: SetFormat alone must already give the sample's size,
        // so that layout does not depend on the time.
        EXPECT_EQ(clock.GetWidth(), sample.GetWidth()) << f;
        EXPECT_EQ(clock.GetHeight(), sample.GetHeight()) << f;
        EXPECT_EQ(Draw(clock), 0);
        EXPECT_EQ(clock.m_Text, CString(shown[f])) << f;
        EXPECT_EQ(clock.GetWidth(), sample.GetWidth()) << "the time is drawn at the sample's size";
    }
    CClockSurface two;
    ASSERT_EQ(two.SetFormat(3, &lf, 0xFFFFFF, 0, 0), 0);
    EXPECT_EQ(LONG(two.GetHeight()), 2 * Extent(lf, "0").cy);
}

TEST_F(ClockSurfaceTest, FormatOutsideRangeChangesNothing)
{
    CClockSurface clock;
    const LOGFONT lf = Font(-16);
    ASSERT_EQ(clock.SetFormat(6, &lf, 0xFFFFFF, 0, 0), 0);
    const DWORD width = clock.GetWidth();
    EXPECT_EQ(LONG(width), Extent(lf, "0000/00/00").cx);
    // 8 and -1 lie just outside the valid formats 0 to 7. Both must fail before anything is
    // stored, so format 6 and its width remain.
    EXPECT_EQ(clock.SetFormat(8, &lf, 0xFFFFFF, 0, 0), TEXT_BADFORMAT);
    EXPECT_EQ(clock.SetFormat(-1, &lf, 0xFFFFFF, 0, 0), TEXT_BADFORMAT);
    EXPECT_EQ(clock.m_Format, 6);
    EXPECT_EQ(clock.GetWidth(), width);
}

TEST_F(ClockSurfaceTest, TextIsDrawnOncePerSecond)
{
    CClockSurface clock;
    const LOGFONT lf = Font(-16);
    ASSERT_EQ(clock.SetFormat(0, &lf, 0xFFFFFF, 0, 0), 0);
    At(10, 0, 0);
    ASSERT_EQ(Draw(clock), 0);
    // The marker colour shows whether the clock paints. It must survive a second draw at 10:00:00
    // and give way to the key colour 0 in the corner at 10:00:01.
    FillRaw(clock, 0x00ABCDEF);
    ASSERT_EQ(Draw(clock), 0);
    EXPECT_EQ(GetPixel(clock, 0, 0), 0x00ABCDEFu) << "the same second draws nothing";
    At(10, 0, 1);
    ASSERT_EQ(Draw(clock), 0);
    EXPECT_EQ(GetPixel(clock, 0, 0), 0u);
    EXPECT_EQ(clock.m_Text, CString("10:00:01"));
}

TEST_F(ClockSurfaceTest, BlobRoundTripsAndRefusesShortOnes)
{
    CClockSurface clock;
    const LOGFONT lf = Font(-14, 0, "ＭＳ 明朝");
    ASSERT_EQ(clock.SetFormat(5, &lf, RGB(1, 2, 3), RGB(200, 100, 50), 0), 0);
    CByteArray blob;
    clock.Serialize(blob);
    // A clock stores no text, so its blob has a fixed size.
    ASSERT_EQ(blob.GetSize(), 72);
    CByteArray built;
    BuildClockBlob(built, 5, &lf, RGB(1, 2, 3), RGB(200, 100, 50));
    EXPECT_EQ(std::memcmp(blob.GetData(), built.GetData(), 72), 0);

    CClockSurface copy;
    ASSERT_EQ(copy.SetFromBlob(blob.GetData(), 72, 0), 0);
    EXPECT_EQ(copy.m_Format, 5);
    EXPECT_EQ(copy.IsDifferent(&clock), 0);
    EXPECT_EQ(copy.SetFromBlob(blob.GetData(), 71, 0), TEXT_BADBLOB);
    // The size is right but the format is not, which gives a different code from a short blob. The
    // copy keeps its earlier format 5.
    BuildClockBlob(built, 9, &lf, 0, 0);
    EXPECT_EQ(copy.SetFromBlob(built.GetData(), 72, 0), TEXT_BADFORMAT);
    EXPECT_EQ(copy.m_Format, 5);

    CClockSurface assigned;
    ASSERT_EQ(assigned.Assign(&clock), 0);
    EXPECT_EQ(assigned.m_Format, 5);
    EXPECT_EQ(assigned.IsDifferent(&clock), 0);
}

// Confirming an unchanged clock is no change, whatever time each one shows.
TEST_F(ClockSurfaceTest, IsDifferentComparesWhatIsStoredNotTheTimeShown)
{
    const LOGFONT lf = Font(-16);
    CClockSurface a, b;
    ASSERT_EQ(a.SetFormat(2, &lf, 0xFFFFFF, 0, 0), 0);
    ASSERT_EQ(b.SetFormat(2, &lf, 0xFFFFFF, 0, 0), 0);
    At(1, 2, 3);
    Draw(a);
    At(4, 5, 6);
    Draw(b);
    // Makes sure the two clocks really show different times, or the next check would prove
    // nothing.
    ASSERT_NE(a.m_Text, b.m_Text);
    EXPECT_EQ(a.IsDifferent(&b), 0);

    CClockSurface other;
    ASSERT_EQ(other.SetFormat(0, &lf, 0xFFFFFF, 0, 0), 0);
    EXPECT_EQ(a.IsDifferent(&other), 1);
    // The clock is set up anew for each check, so that just one property differs from a: first the
    // format, then the colour by a single step, then the font height.
    ASSERT_EQ(other.SetFormat(2, &lf, 0xFFFFFE, 0, 0), 0);
    EXPECT_EQ(a.IsDifferent(&other), 1);
    LOGFONT bigger = lf;
    bigger.lfHeight = -17;
    ASSERT_EQ(other.SetFormat(2, &bigger, 0xFFFFFF, 0, 0), 0);
    EXPECT_EQ(a.IsDifferent(&other), 1);
}

// With VEL_SCREENSHOT_DIR set, leaves a Japanese text and a clock as PNG
// files there for a person to look at.
TEST_F(ClockSurfaceTest, PicturesForAPerson)
{
    const char* dir = std::getenv("VEL_SCREENSHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "VEL_SCREENSHOT_DIR not set";
    CTextSurface text;
    LOGFONT lf = Font(-32, 0, "ＭＳ Ｐ明朝");
    ASSERT_EQ(text.SetText("日本語の文字です。\r\n\tタブ付きの行\r\nｶﾀｶﾅ ABC", &lf, RGB(255, 255, 0), RGB(0, 0, 128), 0), 0);
    EXPECT_TRUE(WriteSurfacePng(text.m_pDDSurface, std::string(dir) + "/text.png"));
    lf = Font(-24, 1);
    CTextSurface italic;
    // The automatic key turns white for black ink, so the passed 0 is not used and the text stays
    // readable in the picture.
    ASSERT_EQ(italic.SetText("斜体 Italic", &lf, RGB(0, 0, 0), 0, 1), 0);
    EXPECT_TRUE(WriteSurfacePng(italic.m_pDDSurface, std::string(dir) + "/italic.png"));
    CClockSurface clock;
    At(23, 59, 58);
    ASSERT_EQ(clock.SetFormat(5, &lf, RGB(255, 255, 255), RGB(0, 96, 0), 0), 0);
    // Without this draw the picture would not show 23:59:58, because SetFormat sizes the clock by
    // its sample text.
    Draw(clock);
    EXPECT_TRUE(WriteSurfacePng(clock.m_pDDSurface, std::string(dir) + "/clock.png"));
}

} // namespace
