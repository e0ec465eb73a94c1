/*
 * Checks the colour and font dialogs with a hook in place of the host's own dialog: DoModal builds
 * a request, the hook receives it, and the answer it returns becomes the result of the dialog
 * object. The tests look at both ends, the request for what the caller passed in and the object
 * for what was chosen, refused or cancelled. Hooks and saved custom colours belong to the whole
 * process, so each test has to leave them as it found them. The last test sets no hook and
 * captures the real dialogs into image files.
 */
#include "platform/framework/CColorDialog.h"
#include "platform/core/Cp932.h"
#include "platform/framework/CFontDialog.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/WindowTest.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

class CommonDialogTest : public WindowTest {
protected:
    void TearDown() override
    {
        // Hooks set by the tests capture locals of the test body by reference, and those are gone
        // by now. Clearing the hooks here also covers a test that leaves early through a failed
        // ASSERT.
        vel::SetColorDialogHook(nullptr);
        vel::SetFontDialogHook(nullptr);
        WindowTest::TearDown();
    }
};

TEST_F(CommonDialogTest, ColourDialogStartsAtItsColourAndKeepsTheCustomColours)
{
    std::vector<vel::ColorDialogRequest> asked;
    vel::SetColorDialogHook([&](const vel::ColorDialogRequest& r) {
        asked.push_back(r);
        vel::ColorDialogAnswer a;
        // The request is stored first, so the size is 1 in the first call, which answers OK; the
        // second call sees 2 and cancels.
        a.ok = asked.size() == 1;
        a.color = RGB(10, 20, 30);
        a.custom = r.custom;
        a.custom[3] = RGB(1, 2, 3);
        return a;
    });
    CColorDialog chosen(RGB(200, 100, 50));
    ASSERT_EQ(chosen.DoModal(), IDOK);
    EXPECT_EQ(chosen.GetColor(), RGB(10, 20, 30));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].initial, RGB(200, 100, 50));
    EXPECT_TRUE(asked[0].flags & CC_RGBINIT);

    // The next dialog of the process starts from the custom colours the
    // first one left; a cancelled one changes neither them nor its colour.
    CColorDialog cancelled(RGB(5, 5, 5));
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // The cancelled answer still carries RGB(10, 20, 30), so this shows that its colour is
    // dropped.
    EXPECT_EQ(cancelled.GetColor(), RGB(5, 5, 5));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].custom[3], RGB(1, 2, 3));
    EXPECT_EQ(CColorDialog::GetSavedCustomColors()[3], RGB(1, 2, 3));
    // The saved colours outlive the dialogs, so slot 3 is set to white again for the tests that
    // follow.
    CColorDialog::GetSavedCustomColors()[3] = RGB(255, 255, 255);
}

LOGFONT SampleFont()
{
    LOGFONT lf;
    // This also clears the bytes behind the NUL of the face name. The tests compare whole
    // structures with memcmp, and stray bytes there would make equal fonts differ.
    std::memset(&lf, 0, sizeof lf);
    // A negative height is the character height in pixels: 13 pixels at 96 per inch are 13 * 72 /
    // 96 = 9.75 points.
    lf.lfHeight = -13;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::strcpy(lf.lfFaceName, "ＭＳ ゴシック");
    return lf;
}

// Answers OK with the values of the request. A test then changes just the fields it is about, so
// any other difference in the result comes from the dialog's own conversions.
vel::FontDialogAnswer Echo(const vel::FontDialogRequest& r)
{
    vel::FontDialogAnswer a;
    a.ok = true;
    a.family = r.family;
    a.pointSize = r.pointSize;
    a.weight = r.weight;
    a.italic = r.italic;
    a.underline = r.underline;
    a.strikeOut = r.strikeOut;
    a.color = r.color;
    return a;
}

TEST_F(CommonDialogTest, FontDialogGivesBackTheLogFontItWasGivenWhenNothingChanges)
{
    LOGFONT lf = SampleFont();
    vel::FontDialogRequest seen = {};
    vel::SetFontDialogHook([&](const vel::FontDialogRequest& r) {
        seen = r;
        return Echo(r);
    });
    CFontDialog dialog(&lf, CF_SCREENFONTS | CF_EFFECTS);
    dialog.m_cf.rgbColors = RGB(0, 128, 0);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The platform's face stands for its IPA font in the dialog ...
    EXPECT_EQ(seen.family, "IPAGothic");
    EXPECT_DOUBLE_EQ(seen.pointSize, 9.75);
    EXPECT_EQ(seen.weight, FW_BOLD);
    EXPECT_TRUE(seen.italic && seen.underline && !seen.strikeOut);
    // ... and every byte of the LOGFONT comes back, the face name included.
    LOGFONT out;
    dialog.GetCurrentFont(&out);
    EXPECT_EQ(std::memcmp(&out, &lf, sizeof lf), 0);
    EXPECT_EQ(dialog.GetColor(), RGB(0, 128, 0));
    // The size is in tenths of a point: 9.75 points are 97.5 tenths, rounded up to 98.
    EXPECT_EQ(dialog.GetSize(), 98);
    EXPECT_TRUE(dialog.IsBold());
}

TEST_F(CommonDialogTest, FontDialogWritesTheChosenFaceSizeEffectsAndColour)
{
    LOGFONT lf = SampleFont();
    vel::SetFontDialogHook([](const vel::FontDialogRequest& r) {
        vel::FontDialogAnswer a = Echo(r);
        a.family = "IPAPMincho";
        a.pointSize = 20;
        a.weight = FW_NORMAL;
        a.italic = false;
        a.underline = false;
        a.strikeOut = true;
        a.color = RGB(255, 0, 0);
        return a;
    });
    CFontDialog dialog(&lf);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(dialog.m_lf.lfFaceName, "IPAPMincho");
    // 20 points are 20 * 96 / 72 = 26.67 pixels, rounded to 27 and negative as a character height.
    EXPECT_EQ(dialog.m_lf.lfHeight, -27);
    EXPECT_EQ(dialog.m_lf.lfWeight, FW_NORMAL);
    EXPECT_FALSE(dialog.IsItalic());
    EXPECT_FALSE(dialog.IsUnderline());
    EXPECT_TRUE(dialog.IsStrikeOut());
    EXPECT_EQ(dialog.m_lf.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(dialog.GetColor(), RGB(255, 0, 0));
    // The size follows from the whole-pixel height, not from the 20 points answered: 27 * 72 / 96
    // = 20.25 points, or 202.5 tenths, rounded up.
    EXPECT_EQ(dialog.GetSize(), 203);   // 27 pixels at 96 per inch
    // What the dialog does not show stays.
    EXPECT_EQ(dialog.m_lf.lfQuality, PROOF_QUALITY);

    // Without effects the underline, strike-out and colour are not the
    // dialog's to change.
    CFontDialog plain(&lf, CF_SCREENFONTS);
    // The hook still answers with red, no underline and a strike-out. With CF_EFFECTS absent, this
    // colour and the sample font's underline must survive that answer.
    plain.m_cf.rgbColors = RGB(1, 1, 1);
    ASSERT_EQ(plain.DoModal(), IDOK);
    EXPECT_TRUE(plain.IsUnderline());
    EXPECT_FALSE(plain.IsStrikeOut());
    EXPECT_EQ(plain.GetColor(), RGB(1, 1, 1));
}

TEST_F(CommonDialogTest, FontDialogRefusesFacesThatLogFontCannotName)
{
    // lfFaceName has room for 32 bytes including the NUL and holds code page 932 text, so a name
    // is refused when it is empty, too long or has no form in that code page.
    struct Case {
        const char* family;   // UTF-8, as the host names it
        bool taken;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", true},     // 31 bytes: fits with its NUL
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", false},   // 32 bytes
        {"\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88", true},   // "フォント": 8 bytes in code page 932
        {"Caf\xC3\xA9 Sans", false},                   // no code-page-932 form of e-acute
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        ScriptedMessageBoxes boxes;
        LOGFONT lf = SampleFont();
        std::vector<int> attempts;
        vel::SetFontDialogHook([&](const vel::FontDialogRequest& r) {
            attempts.push_back(r.attempt);
            vel::FontDialogAnswer a = Echo(r);
            a.family = c.family;
            // A name that is taken ends the dialog at attempt 1. A refused one leads to a message
            // box and attempt 2, which has to cancel so that DoModal can return.
            a.ok = r.attempt == 1;   // cancelled when it asks again
            return a;
        });
        CFontDialog dialog(&lf);
        INT_PTR result = dialog.DoModal();
        if (c.taken) {
            EXPECT_EQ(result, IDOK);
            std::string face;
            // The case names are UTF-8 and the LOGFONT is not, so the expected bytes are converted
            // before the comparison.
            ASSERT_TRUE(vel::Utf8ToCp932(c.family, face));
            EXPECT_EQ(std::string(dialog.m_lf.lfFaceName), face);
            EXPECT_TRUE(boxes.Shown().empty());
        } else {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(boxes.Shown().size(), 1u) << "the refusal is said";
            EXPECT_EQ(attempts, (std::vector<int>{1, 2})) << "and the dialog asks again";
            EXPECT_EQ(std::memcmp(&dialog.m_lf, &lf, sizeof lf), 0);
        }
    }
}

// The real dialogs, their texts in Japanese: their images are saved for a
// person to look at (VEL_SCREENSHOT_DIR, else a temporary folder).
TEST_F(CommonDialogTest, RealDialogsShowAndSaveTheirImages)
{
    const char* dir = std::getenv("VEL_SCREENSHOT_DIR");
    std::string base = dir ? dir : "/tmp";
    // The process id keeps runs that share a folder from overwriting each other's images.
    std::string colour = base + "/colour-dialog-" + std::to_string(::getpid()) + ".png";
    std::string font = base + "/font-dialog-" + std::to_string(::getpid()) + ".png";
    // The capture applies to the next host dialog, so it is armed again before the font dialog. A
    // captured dialog comes back as cancelled, with nobody there to close it.
    vel::CaptureNextHostDialogForTest(colour.c_str());
    CColorDialog colourDialog(RGB(0, 128, 255), CC_FULLOPEN);
    EXPECT_EQ(colourDialog.DoModal(), IDCANCEL);
    LOGFONT lf = SampleFont();
    vel::CaptureNextHostDialogForTest(font.c_str());
    CFontDialog fontDialog(&lf);
    fontDialog.m_cf.rgbColors = RGB(0, 0, 128);
    EXPECT_EQ(fontDialog.DoModal(), IDCANCEL);
    for (const std::string& path : {colour, font}) {
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << path;
        std::fclose(f);
        // Images stay when the environment names a folder; those in /tmp are removed once they are
        // known to exist.
        if (!dir)
            std::remove(path.c_str());
    }
}

} // namespace
