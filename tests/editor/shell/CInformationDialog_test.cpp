/*
 * Drives the information window from a scripted timeline and checks its texts, its visibility and
 * what closing it stores. TestSource supplies the selection, the current frame and the placements;
 * a live refresh asks it and writes the answer into the controls, which the tests read back
 * through Item. Activate(TRUE) has to come before Refresh, because a refresh without it changes
 * nothing. The global g_ViewDialogID is changed by closing and destroying the window, so the
 * fixture saves it and puts it back.
 */
#include "editor/shell/CInformationDialog.h"
#include "editor/shell/CInformationSource.h"
#include "editor/shell/EditorGlobals.h"
#include "resources/editor/resource.h"
#include "support/MotionFixtures.h"
#include "support/ProgramResources.h"
#include "support/TestProfile.h"
#include "support/WindowTest.h"

#include <cstdlib>
#include <map>
#include <string>

namespace {

CString Item(CWnd& dlg, int id)
{
    char buf[256] = {};
    ::GetWindowText(::GetDlgItem(dlg.m_hWnd, id), buf, sizeof buf);
    return CString(buf);
}

// The timeline as the information window sees it.
struct TestSource : CInformationSource {
    bool frameView = true;
    int current = 21;
    int selected = -1;
    std::map<int, CInformationPlacement> placements;
    std::vector<std::pair<int, int>> reads;  // index, frame

    bool FrameViewExists() override { return frameView; }
    int GetCurrentFrame() override { return current; }
    int GetFirstSelected() override { return selected; }
    bool ReadPlacement(int index, int frame, CInformationPlacement& out) override
    {
        // Recorded before the lookup, so a read of an index without a placement shows up too.
        reads.push_back({index, frame});
        auto it = placements.find(index);
        if (it == placements.end())
            return false;
        out = it->second;
        return true;
    }
};

CInformationPlacement Picture(const char* name, double x, double y, double sx, double sy)
{
    CInformationPlacement p;
    p.strName = name;
    p.bHasMotion = true;
    p.dX = x;
    p.dY = y;
    p.dScaleX = sx;
    p.dScaleY = sy;
    return p;
}

class InformationDialog : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_res.Loaded());
        // Taken before the dialog exists, so TearDown restores the value from before the test.
        m_oldViewDialogID = g_ViewDialogID;
        // The odd fractions show how numbers are formatted: 12.7 and -3.9 appear as 12 and -3, cut
        // toward zero and not rounded, while the scales keep two decimals.
        m_source.placements[0] = Picture("月", 12.7, -3.9, 1.5, 0.25);
        CInformationPlacement sound;
        sound.bSound = true;
        sound.strName = "波";
        m_source.placements[1] = sound;
        // Neither a sound nor an object with motion: bHasMotion keeps its default, which gives the
        // zero position and empty scales expected below.
        CInformationPlacement still;
        still.strName = "文字";
        m_source.placements[2] = still;
        m_dlg.SetSource(&m_source);
        ASSERT_TRUE(m_dlg.Create(IDD_INFORMATION));
        // A known place, checked after the window has been hidden and shown again and in the
        // profile after closing.
        m_dlg.SetWindowPos(nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void TearDown() override
    {
        if (m_dlg.m_hWnd)
            m_dlg.DestroyWindow();
        g_ViewDialogID = m_oldViewDialogID;
        WindowTest::TearDown();
    }
    RECT Rect()
    {
        RECT r;
        ::GetWindowRect(m_dlg.m_hWnd, &r);
        return r;
    }

    // Members are destroyed in reverse order, so the resources, the profile and the source all
    // outlive the dialog that uses them.
    ProgramResources m_res{VEL_EDITOR_RES};
    TestProfile m_profile;
    // The seconds follow from this: frame 5 is shown as 4, and 4 * 50 ms gives 0.20.
    veltest::ScopedFrameTime m_frameTime{50.0};
    TestSource m_source;
    CInformationDialog m_dlg;
    DWORD m_oldViewDialogID = 0;
};

TEST_F(InformationDialog, TextsAndHidingFollowTheSelection)
{
    EXPECT_FALSE(m_dlg.IsWindowVisible());
    // Without the live refresh nothing happens.
    m_source.selected = 0;
    m_dlg.Refresh();
    EXPECT_FALSE(m_dlg.IsWindowVisible());
    // The source is not even asked for a placement while the refresh is off.
    EXPECT_TRUE(m_source.reads.empty());

    struct Case {
        int selected;
        bool frameView;
        // -1 means the source's current frame, 21 here; the 5 in the second case is used as the
        // frame itself.
        int frame;  // given to Refresh
        bool visible;
        const char *name, *x, *y, *sx, *sy, *shownFrame, *seconds;
    } cases[] = {
        // Current frame 21 at 50 ms a frame: shown as frame 20, 1.00 s.
        {0, true, -1, true, "月", "12", "-3", "1.50", "0.25", "20", "1.00"},
        {0, true, 5, true, "月", "12", "-3", "1.50", "0.25", "4", "0.20"},
        // A sound hides the window and empties it.
        {1, true, -1, false, "", "0", "0", "", "", "20", ""},
        // Back to a picture: shown again.
        {0, true, -1, true, "月", "12", "-3", "1.50", "0.25", "20", "1.00"},
        // Without a motion object: the name and time, zero numbers.
        {2, true, -1, true, "文字", "0", "0", "", "", "20", "1.00"},
        // Nothing selected, or a stale index: hidden.
        {-1, true, -1, false, "", "0", "0", "", "", "20", ""},
        {0, true, -1, true, "月", "12", "-3", "1.50", "0.25", "20", "1.00"},
        {7, true, -1, false, "", "0", "0", "", "", "20", ""},
    };
    // Switches the live refresh on; the cases below depend on it. They also build on each other,
    // since each starts with the window as the last one left it.
    m_dlg.Activate(TRUE);
    int n = 0;
    for (const Case& c : cases) {
        const std::string where = "case " + std::to_string(n++);
        m_source.selected = c.selected;
        m_source.frameView = c.frameView;
        m_dlg.Refresh(c.frame);
        EXPECT_EQ(bool(m_dlg.IsWindowVisible()), c.visible) << where;
        EXPECT_STREQ(Item(m_dlg, IDC_INFO_NAME), c.name) << where;
        EXPECT_STREQ(Item(m_dlg, IDC_INFO_X), c.x) << where;
        EXPECT_STREQ(Item(m_dlg, IDC_INFO_Y), c.y) << where;
        EXPECT_STREQ(Item(m_dlg, IDC_INFO_SCALE_X), c.sx) << where;
        EXPECT_STREQ(Item(m_dlg, IDC_INFO_SCALE_Y), c.sy) << where;
        EXPECT_STREQ(Item(m_dlg, IDC_INFO_FRAME), c.shownFrame) << where;
        EXPECT_STREQ(Item(m_dlg, IDC_INFO_SECONDS), c.seconds) << where;
        if (c.visible) {
            EXPECT_EQ(Rect().left, 300) << where << ": shown at its old place";
            EXPECT_EQ(Rect().top, 200) << where;
        }
    }
    // The source is asked for frame 21 although 20 is displayed: the subtraction of one belongs to
    // the display only.
    EXPECT_EQ(m_source.reads.front(), (std::pair<int, int>{0, 21}));

    // Without the frame view the window stays as it is.
    m_source.selected = 0;
    m_dlg.Refresh();
    m_source.selected = 1;
    m_source.frameView = false;
    m_dlg.Refresh();
    // Index 1 is the sound, which would have hidden the window, so a visible window still naming
    // the picture shows that the refresh left it alone.
    EXPECT_TRUE(m_dlg.IsWindowVisible());
    EXPECT_STREQ(Item(m_dlg, IDC_INFO_NAME), "月");

    m_source.frameView = true;
    m_source.selected = 0;
    m_dlg.Refresh();
    // Lets the window paint before its image is taken; the image is saved only when
    // VEL_SCREENSHOT_DIR is set.
    vel::ProcessPendingEvents();
    if (const char* dir = std::getenv("VEL_SCREENSHOT_DIR"))
        vel::SaveWindowImage(m_dlg.m_hWnd, (std::string(dir) + "/editor-information.png").c_str());
}

TEST_F(InformationDialog, CloseHidesStoresAndStopsTheRefresh)
{
    // All three low bits are set; closing takes out the one worth 4, so 7 becomes 3 and the other
    // two bits survive.
    g_ViewDialogID = 7;
    m_source.selected = 0;
    m_dlg.Activate(TRUE);
    ASSERT_TRUE(m_dlg.IsWindowVisible());
    m_dlg.SendMessage(WM_CLOSE);
    EXPECT_FALSE(m_dlg.IsWindowVisible());
    // WM_CLOSE only hides the window. The handle stays valid, so Activate can show it again below.
    EXPECT_TRUE(::IsWindow(m_dlg.m_hWnd));
    EXPECT_EQ(g_ViewDialogID, 3u);
    EXPECT_EQ(m_profile.App().GetProfileInt("Config", "g_ViewDialogID", -1), 3u);
    EXPECT_EQ(m_profile.App().GetProfileInt("Config", "g_EditViewInfomationDialog left", -1), 300u);
    EXPECT_EQ(m_dlg.m_bLive, 0);
    m_dlg.Refresh();
    EXPECT_FALSE(m_dlg.IsWindowVisible());

    // Destroying clears the bit in memory only.
    m_dlg.Activate(TRUE);
    // Set after Activate, so the destruction starts from 7 whatever activating did to the value.
    g_ViewDialogID = 7;
    m_dlg.DestroyWindow();
    EXPECT_EQ(g_ViewDialogID, 3u);
    EXPECT_EQ(m_profile.App().GetProfileInt("Config", "g_ViewDialogID", -1), 3u);
    EXPECT_EQ(m_dlg.m_bLive, 0);
}

} // namespace
