/*
 * Tests the text and clock editing dialogs and the text preview window. Materials are built in
 * memory with a known font and colours, opened in a dialog, changed through controls or hooked
 * font and colour dialogs, and compared after the change or after OK. A recurring rule is the
 * transparent key colour, which is chosen from the red component of the text colour when the
 * transparency box is checked. The hooks are global and capture test locals, so the fixture
 * removes them after each test.
 */
#include "editor/editors/CObjectClockEditDialog.h"
#include "editor/editors/CObjectTextEditDialog.h"
#include "editor/editors/CTextPreviewDialog.h"
#include "editor/editors/MaterialPreview.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/media/CClockSurface.h"
#include "engine/media/CTextSurface.h"
#include "platform/framework/CColorDialog.h"
#include "platform/framework/CFontDialog.h"
#include "support/MaterialEditorTest.h"

#include <cstring>
#include <memory>

namespace {

// Gives a fully defined LOGFONT. A negative height asks for a character height in pixels, so -16
// is shown as size 16.
LOGFONT Font(LONG height, LONG weight = FW_NORMAL, BYTE italic = 0)
{
    LOGFONT lf;
    // Clears the fields not set below, which would otherwise hold random stack content.
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    // strcpy does not check the length, so a replacement name has to fit the 32 bytes of
    // lfFaceName with its terminator.
    std::strcpy(lf.lfFaceName, "ＭＳ ゴシック");
    return lf;
}

// The background is blue, which differs from both transparent keys, black and white. A test can
// thus see whether OK replaced it.
std::unique_ptr<CObjectData> TextMaterial(const char* text, COLORREF colour, LONG height = -16)
{
    auto m = std::make_unique<CObjectData>();
    m->m_nKindCode = CObjectData::kindText;
    m->m_pGraphicMove = new CGraphicMove;
    m->m_pText = new CTextSurface;
    LOGFONT lf = Font(height);
    m->m_pText->SetText(text, &lf, colour, RGB(0, 0, 255), 0);
    return m;
}

class TextEditor : public MaterialEditorTest {
protected:
    void TearDown() override
    {
        // The hooks are cleared before the base class tears down, because their lambdas refer to
        // variables of a test that has ended.
        vel::SetFontDialogHook(nullptr);
        vel::SetColorDialogHook(nullptr);
        MaterialEditorTest::TearDown();
    }
};

} // namespace

// The switch lies between red 10, which gives a white key, and red 11, which gives black. Green
// and blue do not count, as RGB(10, 255, 255) still gets white.
TEST(TransparentKey, FollowsTheTextsRedComponent)
{
    struct Case {
        COLORREF text, key;
    } cases[] = {
        {RGB(0, 0, 0), RGB(255, 255, 255)},
        {RGB(10, 255, 255), RGB(255, 255, 255)},
        {RGB(11, 0, 0), RGB(0, 0, 0)},
        {RGB(255, 255, 255), RGB(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransparentKeyColour(c.text), c.key) << std::hex << c.text;
}

// Bold starts just above weight 400, so 401 is already bold. Italic and bold combine into one
// text.
TEST(FontStyle, TextsOfItalicAndWeight)
{
    EXPECT_STREQ(FontStyleText(Font(-16, 400, 0)), "標準");
    EXPECT_STREQ(FontStyleText(Font(-16, 400, 1)), "斜体");
    EXPECT_STREQ(FontStyleText(Font(-16, 401, 0)), "太字");
    EXPECT_STREQ(FontStyleText(Font(-16, 700, 1)), "斜体太字");
}

TEST_F(TextEditor, OKAppliesTheTransparentKeyAndRendersTheText)
{
    // Two colours on either side of the red limit of 11, and two far from it.
    for (COLORREF colour : {RGB(0, 0, 0), RGB(10, 0, 0), RGB(11, 0, 0), RGB(255, 0, 0)}) {
        auto m = TextMaterial("一行目\r\n二行目", colour);
        CObjectTextEditDialog dlg(m.get(), "text", nullptr);
        ASSERT_TRUE(Open(dlg, IDD_OBJECT_TEXT_EDIT));
        EXPECT_EQ(Text(dlg, IDC_MAT_TEXT), "一行目\r\n二行目");
        EXPECT_EQ(Text(dlg, IDC_MAT_FONT_SIZE), "16");
        EXPECT_EQ(Text(dlg, IDC_MAT_FONT_STYLE), "標準");
        if (colour == RGB(255, 0, 0))
            Screenshot(dlg, "editor-text.png");
        ::CheckDlgButton(dlg.m_hWnd, IDC_MAT_BLACK, BST_CHECKED);
        dlg.OnOK();
        EXPECT_TRUE(Closed(dlg));
        // The blue background from TextMaterial is replaced because the box was checked.
        EXPECT_EQ(dlg.m_pText->m_KeyColour, GetRValue(colour) < 11 ? RGB(255, 255, 255) : RGB(0, 0, 0));
        EXPECT_STREQ(dlg.m_strText, "一行目\r\n二行目");
        // A width above zero shows that OK rendered the text and did not merely store it.
        EXPECT_GT(dlg.m_pText->GetWidth(), 0u);
        dlg.DestroyWindow();
    }
    // Not transparent: the chosen background stays.
    auto m = TextMaterial("abc", RGB(0, 0, 0));
    CObjectTextEditDialog dlg(m.get(), "text", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_TEXT_EDIT));
    dlg.OnOK();
    // The box was left unchecked, so the blue passes through OK unchanged even though black text
    // would otherwise get a white key.
    EXPECT_EQ(dlg.m_pText->m_KeyColour, RGB(0, 0, 255));
    dlg.DestroyWindow();
}

TEST_F(TextEditor, FontDialogSetsTheFontFieldsAndRefusesBadFaces)
{
    int attempts = 0;
    vel::SetFontDialogHook([&](const vel::FontDialogRequest& r) {
        // Attempts count from 1, and the last one stays here after the click, so the test can tell
        // how often the dialog was opened.
        attempts = r.attempt;
        vel::FontDialogAnswer a;
        a.ok = true;
        // First a face that CP932 cannot write, then a real one.
        a.family = r.attempt == 1 ? "Fon\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80" : "IPAGothic";
        // At 96 dots per inch, 12 * 96 / 72 = 16 pixels, which is stored as lfHeight -16.
        a.pointSize = 12;  // 16 pixels
        a.weight = FW_BOLD;
        a.italic = true;
        return a;
    });
    auto m = TextMaterial("abc", RGB(0, 0, 0), -30);
    CObjectTextEditDialog dlg(m.get(), "text", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_TEXT_EDIT));
    EXPECT_EQ(Text(dlg, IDC_MAT_FONT_SIZE), "30");
    Click(dlg, IDC_MAT_FONT);
    // The refused face brings one message box and then the font dialog again, all within a single
    // click.
    EXPECT_EQ(attempts, 2);
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_EQ(dlg.m_pText->m_LogFont.lfHeight, -16);
    EXPECT_EQ(Text(dlg, IDC_MAT_FONT_SIZE), "16");
    EXPECT_EQ(Text(dlg, IDC_MAT_FONT_STYLE), "斜体太字");
    EXPECT_FALSE(Text(dlg, IDC_MAT_FONT_FACE).empty());

    // The colour dialog starts at the text colour and stores the choice.
    COLORREF started = 1;
    vel::SetColorDialogHook([&](const vel::ColorDialogRequest& r) {
        started = r.initial;
        vel::ColorDialogAnswer a;
        a.ok = true;
        a.color = RGB(1, 2, 3);
        return a;
    });
    Click(dlg, IDC_MAT_TEXT_COLOR);
    EXPECT_EQ(started, RGB(0, 0, 0));
    EXPECT_EQ(dlg.m_pText->m_TextColour, RGB(1, 2, 3));
    dlg.DestroyWindow();
}

TEST_F(TextEditor, AnEmptyTextIsRefused)
{
    CObjectTextEditDialog dlg(nullptr, "text", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_TEXT_EDIT));
    Click(dlg, IDC_MAT_PREVIEW_BUTTON);
    dlg.OnOK();
    // One box from the preview button and one from OK, both with the same text.
    ASSERT_EQ(m_boxes.Shown().size(), 2u);
    for (const auto& box : m_boxes.Shown())
        EXPECT_STREQ(box.text, "「表示 文字列」に作りたい文を入力してください。");
    EXPECT_FALSE(Closed(dlg));
    dlg.DestroyWindow();
}

TEST_F(TextEditor, PreviewWindowGrowsForALargeText)
{
    CTextSurface small, large;
    LOGFONT lf = Font(-12);
    // SetText returns 0 on success. Both surfaces must be rendered before the preview dialogs use
    // their sizes.
    ASSERT_EQ(small.SetText("小", &lf, RGB(255, 255, 255), 0, 0), 0);
    lf = Font(-120);
    ASSERT_EQ(large.SetText("大きな文字の\r\nプレビュー", &lf, RGB(255, 255, 0), 0, 1), 0);

    // The small text leaves the window at its designed size, which serves as the measure for the
    // grown one.
    CTextPreviewDialog plain(&small, nullptr);
    ASSERT_TRUE(Open(plain, IDD_TEXT_PREVIEW));
    RECT plainFrame, plainDialog;
    ::GetClientRect(Item(plain, IDC_MAT_TEXT_FRAME), &plainFrame);
    ::GetWindowRect(plain.m_hWnd, &plainDialog);

    CTextPreviewDialog grown(&large, nullptr);
    ASSERT_TRUE(Open(grown, IDD_TEXT_PREVIEW));
    RECT frame, dialog;
    ::GetClientRect(Item(grown, IDC_MAT_TEXT_FRAME), &frame);
    ::GetWindowRect(grown.m_hWnd, &dialog);
    // Makes sure the large text really exceeds the normal frame. Without this the growth checks
    // could pass for a window that never grew.
    ASSERT_GT(large.GetWidth() + 2, DWORD(plainFrame.right));
    // The frame's client area is two pixels wider than the text.
    EXPECT_EQ(frame.right, LONG(large.GetWidth()) + 2);
    // The height grows when needed but does not shrink below the normal frame, hence the maximum.
    EXPECT_EQ(frame.bottom, std::max(LONG(large.GetHeight()) + 2, plainFrame.bottom));
    // The OK button moves below the grown frame.
    RECT ok, box;
    ::GetWindowRect(Item(grown, IDOK), &ok);
    ::GetWindowRect(Item(grown, IDC_MAT_TEXT_FRAME), &box);
    // Both rectangles are in screen coordinates, so they can be compared directly.
    EXPECT_GE(ok.top, box.bottom);
    EXPECT_LE(ok.bottom, dialog.bottom);
    // The margins stay.
    EXPECT_EQ((dialog.right - dialog.left) - frame.right, (plainDialog.right - plainDialog.left) - plainFrame.right);
    Screenshot(grown, "editor-text-preview.png");
    Screenshot(plain, "editor-text-preview-small.png");
    grown.DestroyWindow();
    plain.DestroyWindow();
}

TEST_F(TextEditor, ClockPreviewFollowsTheDisplayForm)
{
    auto m = std::make_unique<CObjectData>();
    m->m_nKindCode = CObjectData::kindClock;
    m->m_pGraphicMove = new CGraphicMove;
    m->m_pClock = new CClockSurface;
    LOGFONT lf = Font(-20, FW_BOLD);
    m->m_pClock->SetFormat(1, &lf, RGB(255, 255, 0), RGB(0, 0, 0), 0);
    // Set after SetFormat, which was given form 1. The dialog has to turn -1 into a valid list
    // entry.
    m->m_pClock->m_Format = -1;  // stored without a form: shown as the first
    CObjectClockEditDialog dlg(m.get(), "clock", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_CLOCK_EDIT));
    // Eight forms, so the valid indexes run from 0 to 7.
    EXPECT_EQ(::SendDlgItemMessage(dlg.m_hWnd, IDC_MAT_CLOCK_FORM, CB_GETCOUNT, 0, 0), 8);
    EXPECT_EQ(::SendDlgItemMessage(dlg.m_hWnd, IDC_MAT_CLOCK_FORM, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Text(dlg, IDC_MAT_FONT_STYLE), "太字");
    EXPECT_EQ(vel::TimerIntervalForTest(dlg.m_hWnd, CObjectClockEditDialog::kClockTimer), 500u);

    // Picks the last form. The selection reaches m_Format through an event, which is why the
    // pending events run next.
    vel::ChooseItem(Item(dlg, IDC_MAT_CLOCK_FORM), 7);
    vel::ProcessPendingEvents();
    EXPECT_EQ(dlg.m_pClock->m_Format, 7);
    // Yellow text is drawn somewhere in the preview.
    dlg.DrawPreview();
    bool yellow = false;
    CDC* dc = dlg.m_Preview.GetDC(nullptr);
    // Both loops stop at the first exact match, since one yellow pixel proves that text was drawn.
    for (LONG y = 0; y < dlg.m_Preview.GetHeight() && !yellow; ++y)
        for (LONG x = 0; x < dlg.m_Preview.GetWidth() && !yellow; ++x)
            yellow = dc->GetPixel(x, y) == RGB(255, 255, 0);
    // The device context is released before the dialog draws again for the screenshot.
    dlg.m_Preview.ReleaseDC();
    EXPECT_TRUE(yellow);
    Screenshot(dlg, "editor-clock.png");

    ::CheckDlgButton(dlg.m_hWnd, IDC_MAT_BLACK, BST_CHECKED);
    dlg.OnOK();
    EXPECT_TRUE(Closed(dlg));
    EXPECT_EQ(dlg.m_pClock->m_Format, 7);
    // Yellow has red 255, which is above the limit, so the key becomes black.
    EXPECT_EQ(dlg.m_pClock->m_KeyColour, RGB(0, 0, 0));
    EXPECT_EQ(dlg.m_pClock->m_bAutoKey, 1);
    dlg.DestroyWindow();
}
