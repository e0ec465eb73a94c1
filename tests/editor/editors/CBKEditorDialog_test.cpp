// The background editor in-process: its two pages, the fit of a picture
// into the preview box, which screen savers it takes, and what OK and
// Cancel write.
#include "editor/editors/BackgroundEditor.h"
#include "editor/editors/MaterialPreview.h"
#include "engine/media/CDIBitmap.h"
#include "platform/framework/CColorDialog.h"
#include "platform/framework/CFileDialog.h"
#include "support/TestProfile.h"
#include "platform/gdi/CDC.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/ShellDrop.h"
#include "support/ByteFiles.h"
#include "support/MediaFixtures.h"
#include "support/PictureBuilders.h"
#include "editor/editors/BackgroundEditorFixture.h"

#include <gtest/gtest.h>

using namespace bkedit;
using recordfile::U32;

namespace {

// The boxes' text is compared with this and the next constant by EXPECT_STREQ, so each has to
// match the editor's message byte for byte, half-width kana and line break included.
const char kNotOurSaver[] = "このアプリケーションで作成された ｽｸﾘｰﾝ ｾｰﾊﾞ でないと出来ません。";
const char kUnrecognised[] = "ファイルを認識できません。\n終了しますか？";

// Packs the builder's bytes into a string, because TempFolder's Write takes the file content as
// one. Zero bytes survive, as the string is built from a range and not from a C string.
std::string SolidBmp(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    const picture::Bytes bytes = picture::SolidBmp24(w, h, {r, g, b});
    return std::string(bytes.begin(), bytes.end());
}

// Turns ASCII into UTF-16LE, the form in which a Windows program stores its version strings: "AB"
// becomes 41 00 42 00. The braces matter, since they make a two-character string of the letter and
// a zero, where parentheses would be read as a count and a fill character.
std::string Wide(const std::string& ascii)
{
    std::string out;
    for (char c : ascii)
        out += std::string{c, 0};
    return out;
}

// The saver program whose product name has one blank where ours has two.
std::string OneBlankSaver()
{
    // Works on a copy of the real saver program, so the product name is the only thing in which
    // the result differs from a program that is ours.
    std::string program = TempFolder::Read(VEL_SAVER_PROGRAM);
    size_t at = program.find(Wide("Screen Saver  "));
    // EXPECT and an explicit return are used because ASSERT_NE can only stand in a function that
    // returns void.
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos)
        return program;
    // The search text has 14 characters, 28 bytes in wide form, and the second blank is character
    // 13, hence byte 26. Erasing two bytes here and inserting two zeros at 44 keeps the program's
    // length, and everything from byte 46 on stays at its old offset.
    program.erase(at + 26, 2);                   // the second blank
    program.insert(at + 44, std::string(2, '\0'));   // the text ends one character sooner
    return program;
}

class BackgroundEditor : public BackgroundEditorTest {
protected:
    // The colour answer set by a test stays installed until it is taken away here, so a test that
    // fails half-way does not hand its colour to the next one.
    void TearDown() override
    {
        vel::SetColorDialogHook(nullptr);
        BackgroundEditorTest::TearDown();
    }
    static void AnswerColour(COLORREF colour)
    {
        // The colour is captured by value because the hook is called long after this function has
        // returned.
        vel::SetColorDialogHook([colour](const vel::ColorDialogRequest&) {
            vel::ColorDialogAnswer a;
            a.ok = true;
            a.color = colour;
            return a;
        });
    }
};

} // namespace

TEST(BackgroundFit, PicturesShrinkIntoTheBoxAndNeverGrow)
{
    // A picture size, the box size and the expected place as x, y, width and height. For 800x600
    // in 200x100 the scale is 6, so the width is 800 / 6 = 133 and x is (200 - 133) / 2 = 33. The
    // 1x1 picture has exact offsets of 99.5 and 49.5, which are expected as 100 and 50.
    struct Case {
        LONG w, h, W, H;
        DRAWRECT expected;
    } cases[] = {
        {800, 600, 200, 100, {33, 0, 133, 100}},   // scale 6, the larger of 4 and 6
        {100, 50, 200, 100, {50, 25, 100, 50}},    // smaller: centred at its size
        {400, 100, 200, 100, {0, 25, 200, 50}},    // scale 2 by the width
        {201, 101, 200, 100, {0, 0, 199, 100}},    // just larger: scale 1.01
        {1, 1, 200, 100, {100, 50, 1, 1}},
    };
    for (const Case& c : cases) {
        DRAWRECT r = PreviewRect(c.w, c.h, c.W, c.H);
        // The picture size goes into the failure message, since the loop would otherwise not tell
        // which case failed.
        EXPECT_EQ(r.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.expected.height) << c.w << "x" << c.h;
    }
}

TEST_F(BackgroundEditor, ColourPageWritesOnlyAChangedColour)
{
    // The row starts as black, so the first OK below confirms the very colour that is already
    // stored.
    OpenTable(U32(0), CBKObjectData::kKindColour);
    const std::string before = FileBytes();
    {
        CBKEditorDialog& dlg = OpenEditor();
        EXPECT_EQ(m_editor->m_KindCombo.GetCurSel(), CBKEditorDialog::itemColour);
        // One page exists at a time: the pointer of the page shown is set and the other is null.
        // The tests rely on this to tell which page is open.
        ASSERT_NE(dlg.m_pColorPage, nullptr);
        EXPECT_EQ(dlg.m_pGraphicPage, nullptr);
        EXPECT_EQ(Text(dlg, IDC_BK_KIND), "             無 地");
        Screenshot(dlg, "bkedit-colour.png");
        // Black stays black: nothing written, no snapshot, yet the page ends
        // the editor with OK.
        Click(*dlg.m_pColorPage, IDOK);
        EXPECT_TRUE(Closed(dlg));
    }
    // Comparing the whole file catches any write, even one that would put the same colour back
    // into the row.
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Snapshots(), 0);
    EXPECT_EQ(g_ProjectFlags & kProjectModified, 0u);

    // A colour chosen and cancelled writes nothing either.
    AnswerColour(RGB(10, 20, 30));
    {
        CBKEditorDialog& dlg = OpenEditor();
        Click(*dlg.m_pColorPage, IDC_BK_COLOR);
        // The page holds the chosen colour in its own member, which shows that the answer arrived
        // and that it is Cancel which keeps it out of the file.
        EXPECT_EQ(dlg.m_pColorPage->m_Colour, RGB(10, 20, 30));
        Click(*dlg.m_pColorPage, IDCANCEL);
        EXPECT_TRUE(Closed(dlg));
    }
    EXPECT_EQ(FileBytes(), before);

    // Chosen on the big swatch and confirmed: the colour row, after a snapshot.
    {
        CBKEditorDialog& dlg = OpenEditor();
        // The colour answer from the block above is still installed. The swatch leads to the same
        // colour dialog as the button, so it gives RGB(10, 20, 30) again.
        Click(*dlg.m_pColorPage, IDC_BK_PREVIEW);
        Screenshot(dlg, "bkedit-colour-chosen.png");
        Click(*dlg.m_pColorPage, IDOK);
        EXPECT_TRUE(Closed(dlg));
    }
    std::string data, kind;
    ASSERT_TRUE(Row(data, kind));
    EXPECT_EQ(data, U32(RGB(10, 20, 30)));
    EXPECT_EQ(kind, CBKObjectData::kKindColour);
    // The count covers the whole test, so a value of one also proves that the unchanged OK and the
    // Cancel took no snapshot.
    EXPECT_EQ(Snapshots(), 1);
    EXPECT_NE(g_ProjectFlags & kProjectModified, 0u);
}

TEST_F(BackgroundEditor, SwitchingKindsSwapsThePagesAndTheEditorFollowsTheirHeight)
{
    OpenTable(U32(0), CBKObjectData::kKindColour);
    CBKEditorDialog& dlg = OpenEditor();
    const LONG initial = dlg.m_rcInitial.bottom - dlg.m_rcInitial.top;
    // Returns the editor's real height and the height expected for it: the initial height, plus
    // the height of the page, plus 10. Both are plain numbers, so a result can still be compared
    // after its page is gone.
    auto heightWith = [&](CWnd* page) {
        RECT editor, rc;
        dlg.GetWindowRect(&editor);
        page->GetWindowRect(&rc);
        return std::make_pair(editor.bottom - editor.top, initial + (rc.bottom - rc.top) + 10);
    };
    // Measured before the switch, because choosing another kind removes the colour page and clears
    // its pointer.
    auto colour = heightWith(dlg.m_pColorPage);
    EXPECT_EQ(colour.first, colour.second);
    // The combo's tooltip is its own, not that of the other dialogs'
    // control with the same number.
    std::string tip;
    ASSERT_TRUE(vel::ToolTipTextForTest(Item(dlg, IDC_BK_KIND), tip));
    EXPECT_EQ(tip, "背景の種類を選択してください。");

    ChooseKind(dlg, CBKEditorDialog::itemFile);
    ASSERT_NE(dlg.m_pGraphicPage, nullptr);
    EXPECT_EQ(dlg.m_pColorPage, nullptr);
    EXPECT_EQ(Text(*dlg.m_pGraphicPage, IDC_BK_PATH), "");
    // A new file page: centred, the other two off.
    EXPECT_EQ(::SendMessage(Item(*dlg.m_pGraphicPage, IDC_BK_CENTRE), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessage(Item(*dlg.m_pGraphicPage, IDC_BK_FIT), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ASSERT_TRUE(vel::ToolTipTextForTest(Item(*dlg.m_pGraphicPage, IDC_BK_TILE), tip));
    EXPECT_EQ(tip, "画像をタイル張りに表示します。");
    auto file = heightWith(dlg.m_pGraphicPage);
    EXPECT_EQ(file.first, file.second);
    // The file page is the taller one. Without a difference in height the equalities above would
    // also hold for an editor that never resized.
    EXPECT_GT(file.first, colour.first);

    ChooseKind(dlg, CBKEditorDialog::itemColour);
    ASSERT_NE(dlg.m_pColorPage, nullptr);
    EXPECT_EQ(dlg.m_pGraphicPage, nullptr);
    // Back on the colour page the height is exactly the first one. It is reckoned from the initial
    // rectangle each time, so switching to and fro must not let the editor grow.
    EXPECT_EQ(heightWith(dlg.m_pColorPage).first, colour.first);
}

TEST_F(BackgroundEditor, PicturePreviewIsFittedOnTheBackgroundColour)
{
    // The blue of the stored colour row is what the file page has to paint around the picture.
    OpenTable(U32(RGB(0, 0, 200)), CBKObjectData::kKindColour);
    // A picture four times as wide as high is limited by the box's width, which leaves free bands
    // above and below it to sample.
    const std::string picture = m_folder.Write("wide.bmp", SolidBmp(800, 200, 250, 0, 0));
    CBKEditorDialog& dlg = OpenEditor();
    ChooseKind(dlg, CBKEditorDialog::itemFile);
    CBKGraphicDialog& page = *dlg.m_pGraphicPage;
    SetText(page, IDC_BK_PATH, picture.c_str());
    // The preview is checked only after the pending events have run, as work that follows from the
    // new path may still be queued.
    vel::ProcessPendingEvents();
    EXPECT_EQ(page.m_nPreviewKind, CBKGraphicDialog::previewPicture);

    LONG W = page.m_pCanvas->GetWidth(), H = page.m_pCanvas->GetHeight();
    ASSERT_GT(W, 0);
    // The expected place comes from PreviewRect itself, whose arithmetic is tested on its own in
    // BackgroundFit. This test is about what is painted there.
    DRAWRECT r = PreviewRect(800, 200, W, H);
    // The second sample is taken two pixels above the picture. With y above 2 that point lies
    // inside the canvas and outside the picture.
    ASSERT_GT(r.y, 2) << "the picture leaves a band above it";
    CDC* dc = page.m_pCanvas->GetDC(nullptr);
    COLORREF inside = dc->GetPixel(r.x + r.width / 2, r.y + r.height / 2);
    COLORREF above = dc->GetPixel(W / 2, r.y - 2);
    page.m_pCanvas->ReleaseDC();
    EXPECT_EQ(inside, RGB(250, 0, 0));
    EXPECT_EQ(above, RGB(0, 0, 200));
    Screenshot(dlg, "bkedit-file-picture.png");
}

TEST_F(BackgroundEditor, FilePageWritesThePathRowWithItsPlacement)
{
    // Three different components, so that a colour lost or mixed up on its way into the path row
    // would show.
    OpenTable(U32(RGB(1, 2, 3)), CBKObjectData::kKindColour);
    const std::string picture = m_folder.Write("pic.bmp", SolidBmp(16, 16, 0, 250, 0));
    CBKEditorDialog& dlg = OpenEditor();
    ChooseKind(dlg, CBKEditorDialog::itemFile);
    CBKGraphicDialog& page = *dlg.m_pGraphicPage;
    // Browsed: the path comes into the field and is previewed.
    TestProfile profile;
    std::vector<vel::FileDialogRequest> asked;
    // The lambda refers to local variables of this test, so the previous hook is put back right
    // after the click and before those variables go away.
    vel::FileDialogHook previous = vel::SetFileDialogHook([&](const vel::FileDialogRequest& request) {
        asked.push_back(request);
        vel::FileDialogAnswer answer;
        answer.ok = true;
        answer.paths.push_back(picture);
        return answer;
    });
    Click(page, IDC_BK_BROWSE);
    vel::SetFileDialogHook(previous);
    ASSERT_EQ(asked.size(), 1u);
    // The dialog has to offer screen savers, which the page accepts beside pictures and movies.
    EXPECT_NE(asked[0].hostFilter.find("*.scr"), std::string::npos);
    EXPECT_EQ(Text(page, IDC_BK_PATH), picture);
    EXPECT_EQ(page.m_nPreviewKind, CBKGraphicDialog::previewPicture);
    Click(page, IDC_BK_TILE);
    // Each placement button has its own member, with 0 for chosen and -1 for not chosen. Centre
    // was on when the page opened, so this also shows that Tile switched it off.
    EXPECT_EQ(page.m_nTile, 0);
    EXPECT_EQ(page.m_nCentre, -1);
    EXPECT_EQ(page.m_nFit, -1);
    Click(page, IDOK);
    EXPECT_TRUE(Closed(dlg));
    std::string data, kind;
    ASSERT_TRUE(Row(data, kind));
    // The row holds the path, the placement and the background colour. The colour is the one from
    // the former colour row, so changing the kind does not lose it.
    EXPECT_EQ(data, PathForm(picture, CBKObjectData::placeTile, RGB(1, 2, 3)));
    EXPECT_EQ(kind, CBKObjectData::kKindPicture);
    EXPECT_EQ(Snapshots(), 1);
    EXPECT_NE(g_ProjectFlags & kProjectModified, 0u);

    // The next editor opens on the file page with the row's path and
    // placement.
    CBKEditorDialog& again = OpenEditor();
    ASSERT_NE(again.m_pGraphicPage, nullptr);
    EXPECT_EQ(again.m_KindCombo.GetCurSel(), CBKEditorDialog::itemFile);
    EXPECT_EQ(Text(*again.m_pGraphicPage, IDC_BK_PATH), picture);
    EXPECT_EQ(::SendMessage(Item(*again.m_pGraphicPage, IDC_BK_TILE), BM_GETCHECK, 0, 0), BST_CHECKED);
    Click(*again.m_pGraphicPage, IDCANCEL);
    EXPECT_TRUE(Closed(again));
    // Cancel leaves the row as the first editor wrote it.
    ASSERT_TRUE(Row(data, kind));
    EXPECT_EQ(data, PathForm(picture, CBKObjectData::placeTile, RGB(1, 2, 3)));
}

TEST_F(BackgroundEditor, OnlyOurScreenSaversWithTheExactExtensionAreTaken)
{
    OpenTable(U32(0), CBKObjectData::kKindColour);
    const std::string saver = TempFolder::Read(VEL_SAVER_PROGRAM);
    // The path typed for each case, and the messages expected while previewing and on OK. A null
    // preview message means that typing the path shows no box at all.
    struct Case {
        const char* what;
        std::string path;
        const char* previewMessage;   // shown when the path is typed, or null
        const char* okMessage;
    } cases[] = {
        {"capital extension", m_folder.Write("Upper.SCR", saver), nullptr, kUnrecognised},
        {"one blank in the product name", m_folder.Write("blank.scr", OneBlankSaver()), kNotOurSaver, kNotOurSaver},
        {"a missing saver", m_folder / "missing.scr", nullptr, kUnrecognised},
        {"a text file", m_folder.Write("text.scr", "not a program"), nullptr, kNotOurSaver},
    };
    const std::string before = FileBytes();
    for (const Case& c : cases) {
        CBKEditorDialog& dlg = OpenEditor();
        ChooseKind(dlg, CBKEditorDialog::itemFile);
        CBKGraphicDialog& page = *dlg.m_pGraphicPage;
        // The boxes of earlier cases stay in the list, so a new one is recognised by the count
        // growing by one from here.
        size_t shown = m_boxes.Shown().size();
        SetText(page, IDC_BK_PATH, c.path.c_str());
        vel::ProcessPendingEvents();
        // No preview process may have been started for a file that is refused.
        EXPECT_EQ(page.m_PreviewProcess.hProcess, nullptr) << c.what;
        if (c.previewMessage) {
            ASSERT_EQ(m_boxes.Shown().size(), shown + 1) << c.what;
            EXPECT_STREQ(m_boxes.Shown().back().text, c.previewMessage) << c.what;
        } else {
            EXPECT_EQ(m_boxes.Shown().size(), shown) << c.what;
        }
        // OK refuses it; Cancel in the question keeps the editor open.
        m_boxes.Answer(IDCANCEL);
        Click(page, IDOK);
        // Guards the call of back() in the next line, which must not be made on an empty list.
        ASSERT_FALSE(m_boxes.Shown().empty());
        EXPECT_STREQ(m_boxes.Shown().back().text, c.okMessage) << c.what;
        EXPECT_FALSE(Closed(dlg)) << c.what;
        EXPECT_EQ(FileBytes(), before) << c.what;
    }
    // Checked once after the loop, so it covers the refused OK of every case.
    EXPECT_EQ(Snapshots(), 0);
}

TEST_F(BackgroundEditor, EnterAndEscapeGoToThePageShown)
{
    OpenTable(U32(0), CBKObjectData::kKindColour);
    const std::string picture = m_folder.Write("pic.bmp", SolidBmp(16, 16, 0, 0, 250));
    const std::string before = FileBytes();
    {
        // Escape in the colour page: the page's Cancel, nothing written.
        AnswerColour(RGB(9, 9, 9));
        CBKEditorDialog& dlg = OpenEditor();
        // A new colour is chosen first. Without it the file would stay unchanged even if Escape
        // were taken for OK.
        Click(*dlg.m_pColorPage, IDC_BK_COLOR);
        // The key goes to the combo in the outer dialog, not to a control of the page, so the
        // editor has to pass it on to the page shown.
        vel::PressKeyForTest(Item(dlg, IDC_BK_KIND), VK_ESCAPE);
        vel::ProcessPendingEvents();
        EXPECT_TRUE(Closed(dlg));
        EXPECT_EQ(FileBytes(), before);
    }
    {
        // Enter in the path field: the file page's OK, which writes the row.
        CBKEditorDialog& dlg = OpenEditor();
        ChooseKind(dlg, CBKEditorDialog::itemFile);
        HWND edit = Item(*dlg.m_pGraphicPage, IDC_BK_PATH);
        ::SetWindowText(edit, picture.c_str());
        ::SetFocus(edit);
        vel::PressKeyForTest(edit, VK_RETURN);
        vel::ProcessPendingEvents();
        EXPECT_TRUE(Closed(dlg));
    }
    std::string data, kind;
    ASSERT_TRUE(Row(data, kind));
    // Nothing but the path was set, so the row has the default placement, centre, and the black of
    // the former colour row.
    EXPECT_EQ(data, PathForm(picture, CBKObjectData::placeCentre, 0));
    EXPECT_EQ(kind, CBKObjectData::kKindPicture);
}

TEST_F(BackgroundEditor, RunsModallyAndTellsWhetherTheRowWasWritten)
{
    OpenTable(U32(0), CBKObjectData::kKindColour);
    AnswerColour(RGB(40, 50, 60));
    // Cancel comes first, so the row is still black when OK follows and the chosen colour counts
    // as a change.
    for (int button : {IDCANCEL, IDOK}) {
        // Called in place of the user while the modal dialog runs. The last click must end the
        // dialog, and the button is captured by value for each round.
        vel::ModalDialogHook previous = vel::SetModalDialogHook([button](UINT id, CDialog* pDialog) {
            ASSERT_EQ(id, UINT(IDD_BK_EDITOR));
            auto* editor = static_cast<CBKEditorDialog*>(pDialog);
            ASSERT_NE(editor->m_pColorPage, nullptr);
            vel::ClickControl(::GetDlgItem(editor->m_pColorPage->m_hWnd, IDC_BK_COLOR));
            vel::ClickControl(::GetDlgItem(editor->m_pColorPage->m_hWnd, button));
        });
        // The result is TRUE only for the round that ends with OK and writes the row.
        EXPECT_EQ(RunBackgroundEditor(nullptr), button == IDOK ? TRUE : FALSE);
        vel::SetModalDialogHook(previous);
    }
    std::string data, kind;
    ASSERT_TRUE(Row(data, kind));
    EXPECT_EQ(data, U32(RGB(40, 50, 60)));
}

TEST_F(BackgroundEditor, MoviePreviewLoopsAndAnUnusableMovieIsSaid)
{
    OpenTable(U32(0), CBKObjectData::kKindColour);
    // The extension says movie but the content is 64 times the letter x, so the file is there and
    // cannot be opened as one.
    WriteBytes(m_folder / "fake.avi", Bytes(64, 'x'));
    CBKEditorDialog& dlg = OpenEditor();
    ChooseKind(dlg, CBKEditorDialog::itemFile);
    CBKGraphicDialog& page = *dlg.m_pGraphicPage;

    SetText(page, IDC_BK_PATH, (m_folder / "fake.avi").c_str());
    vel::ProcessPendingEvents();
    ASSERT_FALSE(m_boxes.Shown().empty());
    EXPECT_STREQ(m_boxes.Shown().back().text, "この動画ファイルは、使用できません！");
    // An interval of 0 means that no timer runs, so a refused movie leaves no preview behind.
    EXPECT_EQ(vel::TimerIntervalForTest(page.m_hWnd, CBKGraphicDialog::kMovieTimer), 0u);

    // A dropped movie: timer 200 every 100 ms, the position the time since
    // the start modulo the length (a 400 ms movie, 700 ms on: 300 ms).
    vel::SetTickCountOverride(5000);
    // The clock is already fixed at 5000 when the movie is dropped, because the start time is
    // taken then. With the real clock the position checked below could not be foretold.
    vel::DropFilesForTest(page.m_hWnd, {veltest::MediaFixture("movie.avi")}, POINT{3, 3});
    vel::ProcessPendingEvents();
    EXPECT_EQ(Text(page, IDC_BK_PATH), veltest::MediaFixture("movie.avi"));
    EXPECT_EQ(page.m_nPreviewKind, CBKGraphicDialog::previewMovie);
    EXPECT_EQ(vel::TimerIntervalForTest(page.m_hWnd, CBKGraphicDialog::kMovieTimer), 100u);
    vel::SetTickCountOverride(5700);
    // DrawMovieFrame returns the position it drew, so the loop can be checked without waiting for
    // the timer or looking at pixels.
    EXPECT_EQ(page.DrawMovieFrame(), 300);
    vel::ClearTickCountOverride();

    // Fit, then OK: the movie row; the preview is stopped.
    Click(page, IDC_BK_FIT);
    Click(page, IDOK);
    EXPECT_TRUE(Closed(dlg));
    EXPECT_EQ(vel::TimerIntervalForTest(page.m_hWnd, CBKGraphicDialog::kMovieTimer), 0u);
    std::string data, kind;
    ASSERT_TRUE(Row(data, kind));
    // A path that was dropped is stored just like one that was typed, here with the fit placement
    // and the black background.
    EXPECT_EQ(data, PathForm(veltest::MediaFixture("movie.avi"), CBKObjectData::placeFit, 0));
    EXPECT_EQ(kind, CBKObjectData::kKindMovie);
}
