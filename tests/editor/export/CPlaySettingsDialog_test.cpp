// The play settings dialog run modally as a command runs it, driven through
// the modal hook: what it shows, what it stores and what it refuses.
#include "editor/export/CPlaySettingsDialog.h"
#include "editor/export/PlayRange.h"
#include "engine/database/ProjectGlobals.h"
#include "resources/editor/resource.h"
#include "support/ProgramResources.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestProfile.h"
#include "support/WindowTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The dialog asks for the unit and the last key through plain function pointers, which cannot
// capture anything, so the unit a test wants is kept here.
BOOL s_seconds = FALSE;
BOOL ShowSeconds() { return s_seconds; }
// The automatic end the dialog should show: "40" in frames, or 40 x 50 ms = "2.0" in seconds.
LONG LastKey() { return 40; }

std::string ItemText(CDialog* d, int id)
{
    char buf[64] = {};
    ::GetDlgItemText(d->m_hWnd, id, buf, sizeof buf);
    return buf;
}

// Sent, not posted, so the button's handler has finished when this returns.
void Click(CDialog* d, int id) { ::SendMessage(::GetDlgItem(d->m_hWnd, id), BM_CLICK, 0, 0); }

// Gives the dialog fixed sources for the unit and the last key, and returns the play globals to a
// known state after each test, since the dialog writes its result straight into them.
class PlaySettings : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_res.Loaded());
        CPlayRangeSources sources;
        sources.pShowSeconds = ShowSeconds;
        sources.pLastKeyFrame = LastKey;
        SetPlayRangeSources(sources);
        m_frameCount = g_nFrameCount;
        m_frameTime = g_dFrameTime;
    }
    void TearDown() override
    {
        // The hooks capture locals of the test body by reference, so none may stay installed once
        // the test has ended.
        vel::SetModalDialogHook(nullptr);
        SetPlayRangeSources(CPlayRangeSources());
        g_nFrameCount = m_frameCount;
        g_dFrameTime = m_frameTime;
        // The play range is set to fixed values instead of saved ones: automatic, with -1 for a
        // start and end that were never chosen.
        g_bAutoPlayRange = 1;
        g_bPlayFromCurrent = 1;
        g_nPlayStartFrame = g_nPlayEndFrame = -1;
        WindowTest::TearDown();
    }

    ProgramResources m_res{VEL_EDITOR_RES};
    int m_frameCount = 0;
    double m_frameTime = 0;
};

TEST_F(PlaySettings, StoresTheRangeItWasGivenInFramesOrSeconds)
{
    struct Case {
        const char* what;
        bool seconds;
        int exportMode;
        int autoRange, start, end;   // the globals before
        const char* shownStart;      // what the dialog shows
        const char* shownEnd;
        int clickManual;             // 1 manual, 2 automatic, 0 none
        const char* typedStart;      // nullptr: left as shown
        const char* typedEnd;
        INT_PTR result;              // IDCANCEL: refused, then cancelled
        int wantAuto, wantStart, wantEnd;
        // With g_bPlayFromCurrent at 1 the flag is 3 for automatic and 2 for manual. Export mode
        // writes no flag.
        int wantFlag;                // "Play Flag" afterwards (-1 unwritten)
    } cases[] = {
        {"nothing set, frames", false, 0, 1, -1, -1, "0", "1000", 0, nullptr, nullptr, IDOK, 1, -1, -1, 3},
        {"typed frames", false, 0, 1, -1, -1, "0", "1000", 1, "10", "250", IDOK, 0, 10, 250, 2},
        {"12.5 s is frame 250", true, 0, 1, -1, -1, "0.0", "50.0", 1, "1", "12.5", IDOK, 0, 20, 250, 2},
        {"0.7 s is frame 14", true, 0, 0, -1, -1, "0.0", "50.0", 0, "0", "0.7", IDOK, 0, 0, 14, 2},
        {"4.1 s is frame 82", true, 0, 0, -1, -1, "0.0", "50.0", 0, "0", "4.1", IDOK, 0, 0, 82, 2},
        {"OK alone keeps frame 251", true, 0, 0, 3, 251, "0.1", "12.6", 0, nullptr, nullptr, IDOK, 0, 3, 251, 2},
        {"the last frame passes its own bound", true, 0, 0, 0, 1001, "0.0", "50.1", 0, nullptr, nullptr, IDOK, 0, 0,
         1001, 2},
        {"past the project's length", true, 0, 0, -1, -1, "0.0", "50.0", 0, nullptr, "50.2", IDCANCEL, 0, -1, -1, -1},
        {"reversed range", false, 0, 0, -1, -1, "0", "1000", 0, "30", "20", IDCANCEL, 0, -1, -1, -1},
        {"beyond the frame count", false, 0, 0, -1, -1, "0", "1000", 0, nullptr, "1002", IDCANCEL, 0, -1, -1, -1},
        {"automatic keeps the typed frames", false, 0, 0, 5, 9, "5", "9", 2, nullptr, nullptr, IDOK, 1, 5, 9, 3},
        {"export mode", false, 1, 1, 7, 99, "0", "99", 1, nullptr, nullptr, IDOK, 0, 0, 99, -1},
    };
    for (const Case& c : cases) {
        // A new profile and a new box recorder for each case, so an entry or a box found below
        // comes from this case alone.
        TestProfile profile;
        ScriptedMessageBoxes boxes;
        // Counting from 0, the last frame is 1000, but an end of 1001 still passes and 1002 is
        // refused.
        g_nFrameCount = 1001;
        g_dFrameTime = 50.0; // 20 frames a second
        s_seconds = c.seconds;
        g_bAutoPlayRange = BYTE(c.autoRange);
        g_bPlayFromCurrent = 1;
        g_nPlayStartFrame = c.start;
        g_nPlayEndFrame = c.end;
        bool startEnabled = true, currentEnabled = true;
        std::string shownStart, shownEnd, unit, autoEnd;
        // DoModal calls this once the dialog is up and returns only after the dialog has ended, so
        // the captured locals stay valid throughout.
        vel::SetModalDialogHook([&](UINT id, CDialog* d) {
            EXPECT_EQ(id, UINT(IDD_PLAY_SETTINGS));
            shownStart = ItemText(d, IDC_PLAY_MANUAL_START);
            shownEnd = ItemText(d, IDC_PLAY_MANUAL_END);
            unit = ItemText(d, IDC_PLAY_UNIT);
            autoEnd = ItemText(d, IDC_PLAY_AUTO_END);
            // Read before any click, so both are the state in which the dialog opened. They are
            // enabled in automatic mode too; only export mode disables them.
            startEnabled = ::IsWindowEnabled(::GetDlgItem(d->m_hWnd, IDC_PLAY_MANUAL_START)) != FALSE;
            currentEnabled = ::IsWindowEnabled(::GetDlgItem(d->m_hWnd, IDC_PLAY_FROM_CURRENT)) != FALSE;
            // The choice is clicked before the fields are filled, as a user would do it.
            if (c.clickManual == 1)
                Click(d, IDC_PLAY_MANUAL);
            if (c.clickManual == 2)
                Click(d, IDC_PLAY_AUTO);
            // A null pointer leaves the field alone, which is how the cases for frames 251 and
            // 1001 test that untouched values survive the rounding.
            if (c.typedStart)
                ::SetDlgItemText(d->m_hWnd, IDC_PLAY_MANUAL_START, c.typedStart);
            if (c.typedEnd)
                ::SetDlgItemText(d->m_hWnd, IDC_PLAY_MANUAL_END, c.typedEnd);
            ::SendMessage(d->m_hWnd, WM_COMMAND, IDOK, 0);
            // After a refusal DoModal would never return by itself, so the dialog has to be
            // cancelled here.
            if (!boxes.Shown().empty()) // refused: the dialog stays open
                ::SendMessage(d->m_hWnd, WM_COMMAND, IDCANCEL, 0);
        });
        CPlaySettingsDialog dialog(nullptr, c.exportMode);
        EXPECT_EQ(dialog.DoModal(), c.result) << c.what;
        EXPECT_EQ(shownStart, c.shownStart) << c.what;
        EXPECT_EQ(shownEnd, c.shownEnd) << c.what;
        EXPECT_EQ(unit, c.seconds ? "単位：秒" : "単位：フレーム") << c.what;
        EXPECT_EQ(autoEnd, c.seconds ? "2.0" : "40") << c.what;
        EXPECT_EQ(startEnabled, c.exportMode == 0) << c.what;
        EXPECT_EQ(currentEnabled, c.exportMode == 0) << c.what;
        // A refusal shows exactly one message, and an accepted range shows none.
        EXPECT_EQ(boxes.Shown().size(), c.result == IDCANCEL ? 1u : 0u) << c.what;
        if (c.result == IDOK) {
            EXPECT_EQ(g_bAutoPlayRange, c.wantAuto) << c.what;
            EXPECT_EQ(g_nPlayStartFrame, c.wantStart) << c.what;
            EXPECT_EQ(g_nPlayEndFrame, c.wantEnd) << c.what;
        } else {
            // The value from before the dialog must still be there.
            EXPECT_EQ(g_nPlayEndFrame, c.end) << c.what << ": nothing stored";
        }
        // The default of -1 tells an entry that was never written from one holding a real flag.
        EXPECT_EQ(int(profile.App().GetProfileInt(kPlayProfileSection, kPlayFlagEntry, -1)), c.wantFlag) << c.what;
    }
}

// With 100 frames an end of 500 is out of range. Pressing the automatic button shows the message
// for it, yet the choice still changes to automatic.
TEST_F(PlaySettings, ChoosingAutomaticWithABadManualValueSaysSoFirst)
{
    TestProfile profile;
    ScriptedMessageBoxes boxes;
    g_nFrameCount = 100;
    g_bAutoPlayRange = 0;
    s_seconds = FALSE;
    size_t shownBeforeAuto = 0;
    int autoChecked = 0;
    vel::SetModalDialogHook([&](UINT, CDialog* d) {
        ::SetDlgItemText(d->m_hWnd, IDC_PLAY_MANUAL_END, "500");
        Click(d, IDC_PLAY_AUTO);
        // Counted before Cancel is sent, so the box can only come from the click on automatic.
        shownBeforeAuto = boxes.Shown().size();
        autoChecked = int(::IsDlgButtonChecked(d->m_hWnd, IDC_PLAY_AUTO));
        ::SendMessage(d->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    CPlaySettingsDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(shownBeforeAuto, 1u);
    ASSERT_FALSE(boxes.Shown().empty());
    // Only part of the text is compared, as the full message has more around it.
    EXPECT_NE(std::string(boxes.Shown()[0].text).find("までの数字を入力してください"), std::string::npos);
    EXPECT_EQ(autoChecked, BST_CHECKED);
    EXPECT_EQ(g_nPlayEndFrame, -1);
}

TEST_F(PlaySettings, ScreenshotOfTheDialog)
{
    g_nFrameCount = 1001;
    g_dFrameTime = 50.0;
    s_seconds = TRUE;
    // Both the normal and the export form of the dialog are opened. Without the environment
    // variable each is still opened and cancelled, only no image is written.
    for (int mode : {0, 1}) {
        // The hook uses the loop's mode by reference, so it is installed anew in each round and
        // runs inside that round's DoModal.
        vel::SetModalDialogHook([&](UINT, CDialog* d) {
            if (const char* dir = std::getenv("VEL_SCREENSHOT_DIR"))
                vel::SaveWindowImage(d->m_hWnd,
                                     (std::string(dir) + "/play-settings-" + std::to_string(mode) + ".png").c_str());
            ::SendMessage(d->m_hWnd, WM_COMMAND, IDCANCEL, 0);
        });
        CPlaySettingsDialog dialog(nullptr, mode);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

} // namespace
