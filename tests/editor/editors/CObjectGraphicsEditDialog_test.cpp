/*
 * Drives the graphics editing dialog as a user would, by setting control texts, clicking buttons
 * and calling OnOK, then reads back the controls and the dialog's members. The seconds and frames
 * fields are linked through the global frame time, which the fixture pins so that the expected
 * numbers hold. A scan turns the path into a picture set, and the picture buttons, the play timer
 * and OK then work on that set. Message boxes are answered in advance, because OnOK shows them
 * before it returns.
 */
#include "editor/editors/CObjectGraphicsEditDialog.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CDIBitmap.h"
#include "platform/framework/CFileDialog.h"
#include "platform/window/ShellDrop.h"
#include "support/ByteFiles.h"
#include "support/MaterialEditorTest.h"
#include "support/MediaFixtures.h"
#include "support/TempFolder.h"

#include <memory>

namespace {

// Pins the global frame time for each test and puts the old value back, so tests in other fixtures
// are not affected.
class GraphicsEditor : public MaterialEditorTest {
protected:
    void SetUp() override
    {
        MaterialEditorTest::SetUp();
        m_oldFrameTime = g_dFrameTime;
        // In milliseconds, so one second is 1000 / 50 = 20 frames. It is set before a dialog
        // opens, since the first frame count shown depends on it.
        g_dFrameTime = 50.0;  // 20 frames a second
    }
    void TearDown() override
    {
        g_dFrameTime = m_oldFrameTime;
        MaterialEditorTest::TearDown();
    }
    // The field holds text after the user's keystroke, with the focus in it.
    static void TypeInto(CWnd& dlg, int id, const char* text)
    {
        HWND edit = Item(dlg, id);
        ::SetFocus(edit);
        vel::TypeText(edit, text);
        // The dialog reacts to the edit through events, so they must run before a test reads the
        // linked field.
        vel::ProcessPendingEvents();
    }
    // A wildcard path, not a single file. The scan test finds five pictures behind it.
    static std::string SeqPattern() { return veltest::MediaFixture("seq/") + "*.png"; }

    double m_oldFrameTime = 0;
    TempFolder m_dir;
};

} // namespace

TEST(ContinuousTimes, SecondsAndFramesConvert)
{
    // 1.5 s is 1500 ms, and 1500 / 50 gives 30 frames.
    EXPECT_STREQ(FramesFromSeconds("1.5", 50.0), "30");
    EXPECT_STREQ(FramesFromSeconds("0.15", 50.0), "3");   // not 2.999...
    EXPECT_STREQ(FramesFromSeconds("1.004", 50.0), "20"); // rounded to 1.00 first
    // Text that is not a number counts as zero rather than as an error. Refusing it is left to OK.
    EXPECT_STREQ(FramesFromSeconds("abc", 50.0), "0");
    EXPECT_STREQ(SecondsFromFrames("30", 50.0), "1.50");
    // 7 frames of 33.33 ms are 233.3 ms, shown with two decimals as 0.23.
    EXPECT_STREQ(SecondsFromFrames("7", 1000.0 / 30), "0.23");
}

TEST_F(GraphicsEditor, TypedSecondsSetTheFramesAndAreTidiedWhenLeft)
{
    CObjectGraphicsEditDialog dlg(nullptr, "seq", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_GRAPHICS_EDIT));
    // With a null material the dialog starts at one second, which is 20 frames here.
    EXPECT_EQ(Text(dlg, IDC_MAT_SECONDS), "1.00");
    EXPECT_EQ(Text(dlg, IDC_MAT_FRAMES), "20");

    // "0" must stay "0" so that ".5" can follow.
    for (const char* keys : {"0", "0."}) {
        // Both texts mean zero frames. If the frames were written back into the seconds while
        // typing, "0." would turn into "0.00" and the user could not go on.
        TypeInto(dlg, IDC_MAT_SECONDS, keys);
        EXPECT_EQ(Text(dlg, IDC_MAT_SECONDS), keys);
        EXPECT_EQ(Text(dlg, IDC_MAT_FRAMES), "0");
    }
    TypeInto(dlg, IDC_MAT_SECONDS, "0.5");
    EXPECT_EQ(Text(dlg, IDC_MAT_SECONDS), "0.5");
    // 500 ms / 50 ms gives 10 frames, while the seconds keep the typed "0.5" and not "0.50".
    EXPECT_EQ(Text(dlg, IDC_MAT_FRAMES), "10");

    TypeInto(dlg, IDC_MAT_SECONDS, "1.5");
    EXPECT_EQ(Text(dlg, IDC_MAT_FRAMES), "30");
    EXPECT_EQ(Text(dlg, IDC_MAT_SECONDS), "1.5");
    // Leaving the field shows the value the frames give.
    ::SetFocus(Item(dlg, IDC_MAT_NAME));
    // The tidying hangs on the loss of focus, so the focus change has to be processed before the
    // text is compared.
    vel::ProcessPendingEvents();
    EXPECT_EQ(Text(dlg, IDC_MAT_SECONDS), "1.50");
    EXPECT_EQ(Text(dlg, IDC_MAT_FRAMES), "30");

    // Frames typed set the seconds.
    TypeInto(dlg, IDC_MAT_FRAMES, "7");
    // 7 frames of 50 ms are 350 ms. The link works in this direction too, already in the
    // two-decimal form.
    EXPECT_EQ(Text(dlg, IDC_MAT_SECONDS), "0.35");
    dlg.DestroyWindow();
}

TEST_F(GraphicsEditor, ScanStepsAndWrapsThroughTheSet)
{
    CObjectGraphicsEditDialog dlg(nullptr, "seq", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_GRAPHICS_EDIT));
    SetText(dlg, IDC_MAT_PATH, SeqPattern().c_str());
    Click(dlg, IDC_MAT_SCAN);
    ASSERT_NE(dlg.m_pPictures, nullptr);
    // Stops the test here on a wrong count, because m_Names[4] is read further down.
    ASSERT_EQ(dlg.m_pPictures->GetSize(), 5);
    EXPECT_EQ(Text(dlg, IDC_MAT_PICTURE_COUNT), "5");
    // Picture numbers count from zero, so a set of five runs from 0 to 4.
    EXPECT_EQ(Text(dlg, IDC_MAT_PICTURE_NO), "0");
    EXPECT_EQ(Text(dlg, IDC_MAT_WIDTH), "32");

    // Going back from picture 0 wraps to the last one, and Next from there wraps to 0 again.
    Click(dlg, IDC_MAT_PREVIOUS);
    EXPECT_EQ(Text(dlg, IDC_MAT_PICTURE_NO), "4");
    // The field shows the name without its folder. The slash is put in front because the substring
    // taken from the full path begins at its last slash.
    EXPECT_EQ("/" + Text(dlg, IDC_MAT_FILE_NAME),
              std::string(dlg.m_pPictures->m_Names[4]).substr(std::string(dlg.m_pPictures->m_Names[4]).rfind('/')));
    Click(dlg, IDC_MAT_NEXT);
    EXPECT_EQ(Text(dlg, IDC_MAT_PICTURE_NO), "0");
    Screenshot(dlg, "editor-sequence.png");

    // Play runs timer 5 at the seconds' interval; any control stops it.
    SetText(dlg, IDC_MAT_SECONDS, "0.25");
    Click(dlg, IDC_MAT_PLAY);
    EXPECT_EQ(vel::TimerIntervalForTest(dlg.m_hWnd, 5), 250u);
    Click(dlg, IDC_MAT_NEXT);
    // An interval of 0 means that the timer is no longer running.
    EXPECT_EQ(vel::TimerIntervalForTest(dlg.m_hWnd, 5), 0u);

    // A dropped picture replaces the path without a scan.
    std::string other = m_dir.Path() + "x.png";
    WriteBytes(other, ReadBytes(veltest::MediaFixture("seq/frame1.png")));
    vel::DropFilesForTest(dlg.m_hWnd, {other}, POINT{4, 4});
    vel::ProcessPendingEvents();
    EXPECT_EQ(Text(dlg, IDC_MAT_PATH), other);
    // The path now names the dropped file, yet the set still holds the five scanned pictures until
    // the next scan.
    EXPECT_EQ(dlg.m_pPictures->GetSize(), 5);

    // OK keeps the scanned set with the interval and the flags.
    SetText(dlg, IDC_MAT_SECONDS, "1.5");
    ::CheckDlgButton(dlg.m_hWnd, IDC_MAT_SUBFOLDERS, BST_UNCHECKED);
    dlg.OnOK();
    EXPECT_TRUE(Closed(dlg));
    // The typed 1.5 seconds are stored as 1500 milliseconds.
    EXPECT_EQ(dlg.m_pPictures->m_Interval, 1500);
    EXPECT_EQ(dlg.m_pPictures->m_SubFolders, 0);
    EXPECT_EQ(dlg.m_nMotionType, CGraphicMove::kLinear);
    dlg.DestroyWindow();
}

TEST_F(GraphicsEditor, OKRefusesAnEmptySetAndTimesBelowAMillisecond)
{
    // The folder has a file that matches *.* but is no picture, so the set ends up empty although
    // the pattern finds something.
    WriteBytes(m_dir.Path() + "readme.txt", Bytes{'x'});
    CObjectGraphicsEditDialog dlg(nullptr, "seq", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_GRAPHICS_EDIT));
    SetText(dlg, IDC_MAT_PATH, (m_dir.Path() + "*.*").c_str());
    // The answer is queued before OnOK, which asks the question while it runs.
    m_boxes.Answer(IDNO);
    dlg.OnOK();
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_STREQ(m_boxes.Shown()[0].text, "画像ファイルを認識できません。\n終了しますか？");
    // The low four bits of a message box type hold the button set. The mask drops icon and default
    // button flags.
    EXPECT_EQ(m_boxes.Shown()[0].type & 0xF, UINT(MB_YESNO));
    EXPECT_FALSE(Closed(dlg));

    SetText(dlg, IDC_MAT_PATH, SeqPattern().c_str());
    Click(dlg, IDC_MAT_SCAN);
    // Typed, with the focus still in the field: what OK reads is the text.
    for (const char* bad : {"0", "-1", "0.0004", "abc"}) {
        TypeInto(dlg, IDC_MAT_SECONDS, bad);
        // Confirms that the bad text was not tidied away, so that OK really meets it.
        ASSERT_EQ(Text(dlg, IDC_MAT_SECONDS), bad);
        // The list of shown boxes keeps growing through the test, so each round compares with the
        // count before its own OnOK. 0.0004 s is 0.4 ms, which is below the limit just like zero.
        size_t before = m_boxes.Shown().size();
        dlg.OnOK();
        ASSERT_EQ(m_boxes.Shown().size(), before + 1) << bad;
        EXPECT_STREQ(m_boxes.Shown().back().text, "[次の画像への時間]の時間が不正です。") << bad;
        EXPECT_FALSE(Closed(dlg)) << bad;
    }
    // One millisecond is the smallest time accepted. It is far less than a 50 ms frame, so the
    // interval must come from the typed seconds and not from the frame count.
    TypeInto(dlg, IDC_MAT_SECONDS, "0.001");
    dlg.OnOK();
    EXPECT_TRUE(Closed(dlg));
    EXPECT_EQ(dlg.m_pPictures->m_Interval, 1);

    // Yes to the question gives up.
    CObjectGraphicsEditDialog dlg2(nullptr, "seq", nullptr);
    ASSERT_TRUE(Open(dlg2, IDD_OBJECT_GRAPHICS_EDIT));
    SetText(dlg2, IDC_MAT_PATH, (m_dir.Path() + "none*.png").c_str());
    m_boxes.Answer(IDYES);
    dlg2.OnOK();
    EXPECT_TRUE(Closed(dlg2));
    dlg2.DestroyWindow();
    dlg.DestroyWindow();
}

// m_pSourcePath is left unset here, so the path shown has to come from the loaded picture set.
TEST_F(GraphicsEditor, OpensOnAMaterialsSetWithoutASourcePath)
{
    CObjectData m;
    m.m_nKindCode = CObjectData::kindContinuous;
    m.m_pGraphicMove = new CGraphicMove;
    m.m_bSubFolders = 0;
    m.m_pContinuousPicture = new CContinuousPicture;
    m.m_pContinuousPicture->LoadFolder(nullptr, SeqPattern().c_str(), 0, 0, 250, 0);
    CObjectGraphicsEditDialog dlg(&m, "seq", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_GRAPHICS_EDIT));
    // The 250 given to LoadFolder returns as 0.25 seconds, and 250 / 50 makes 5 frames.
    EXPECT_EQ(Text(dlg, IDC_MAT_SECONDS), "0.25");
    EXPECT_EQ(Text(dlg, IDC_MAT_FRAMES), "5");
    EXPECT_EQ(Text(dlg, IDC_MAT_PICTURE_COUNT), "5");
    EXPECT_EQ(Text(dlg, IDC_MAT_PATH), SeqPattern());
    EXPECT_EQ(::IsDlgButtonChecked(dlg.m_hWnd, IDC_MAT_SUBFOLDERS), BST_UNCHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(dlg.m_hWnd, IDC_MAT_KEY_POSITIONS), BST_UNCHECKED);
    dlg.DestroyWindow();
}

TEST_F(GraphicsEditor, BrowsingKeepsTheShownSetUntilAScan)
{
    std::string other = m_dir.Path() + "one.png";
    WriteBytes(other, ReadBytes(veltest::MediaFixture("seq/frame2.png")));
    vel::FileDialogRequest asked{};
    // The hook stands in for the file dialog and records the request. It captures local variables
    // by reference, so the previous hook must be restored before the test returns.
    auto previous = vel::SetFileDialogHook([&](const vel::FileDialogRequest& r) {
        asked = r;
        vel::FileDialogAnswer a;
        a.ok = true;
        a.paths.push_back(other);
        return a;
    });
    CObjectGraphicsEditDialog dlg(nullptr, "seq", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_GRAPHICS_EDIT));
    SetText(dlg, IDC_MAT_PATH, SeqPattern().c_str());
    Click(dlg, IDC_MAT_SCAN);
    Click(dlg, IDC_MAT_BROWSE);
    EXPECT_TRUE(asked.open);
    EXPECT_EQ(Text(dlg, IDC_MAT_PATH), other);
    // Browsing changes the path alone. The count still belongs to the set scanned earlier.
    EXPECT_EQ(Text(dlg, IDC_MAT_PICTURE_COUNT), "5");
    Click(dlg, IDC_MAT_SCAN);
    // A path without a wildcard is scanned as a set of one picture.
    EXPECT_EQ(Text(dlg, IDC_MAT_PICTURE_COUNT), "1");
    vel::SetFileDialogHook(previous);
    dlg.DestroyWindow();
}
