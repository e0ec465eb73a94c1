#include "editor/editors/CFrameEditerDialog.h"
#include "editor/editors/PlayRange.h"
#include "editor/editors/TimelineFixture.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/ShellDrop.h"
#include "support/TempFolder.h"

#include <functional>
#include <memory>

namespace {

class FrameEditerTest : public TimelineFixture {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_savedRange = {g_bAutoPlayRange, g_bPlayFromCurrent, g_nPlayStartFrame, g_nPlayEndFrame, g_bFrameByFrame};
        ASSERT_TRUE(m_host.CreateEx(0, "FrameEditerTestHost", "main", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                    nullptr));
        m_dlg = std::make_unique<CFrameEditerDialog>(&m_host);
        ASSERT_TRUE(m_dlg->Create(&m_host));
        m_dlg->SetWindowPos(nullptr, 40, 60, 640, 260, SWP_NOZORDER);
        m_dlg->ShowWindow(SW_SHOW);
        vel::ProcessPendingEvents();
        g_FrameViewHooks.redrawWorkspace = [this] { OnPass(); };
        g_FrameViewHooks.enableMainWindows = [this](BOOL b) { m_enables.push_back(b); };
    }
    void TearDown() override
    {
        vel::ClearTickCountOverride();
        if (m_dlg) {
            m_dlg->DestroyWindow();
            m_dlg.reset();
        }
        if (m_started) {
            g_bAutoPlayRange = m_savedRange.autoRange;
            g_bPlayFromCurrent = m_savedRange.fromCurrent;
            g_nPlayStartFrame = m_savedRange.start;
            g_nPlayEndFrame = m_savedRange.end;
            g_bFrameByFrame = m_savedRange.frameByFrame;
        }
        TimelineFixture::TearDown();
    }

    CFrameView* View() { return m_dlg->m_pFrameView; }

    // Every pass of the play loop redraws the workspace once: the frame it
    // shows is recorded, and the test's step runs.
    void OnPass()
    {
        // The redraw after the play (the timeline set to where it stopped)
        // is no pass.
        if (!m_playing || !m_dlg->m_bPlaying)
            return;
        m_frames.push_back(View()->m_nCurrentFrame);
        if (m_step)
            m_step(static_cast<int>(m_frames.size()) - 1);
        if (m_frames.size() >= 400)
            m_dlg->OnStop();
    }
    std::vector<int> Play()
    {
        m_frames.clear();
        m_playing = true;
        m_dlg->OnPlay();
        m_playing = false;
        return m_frames;
    }
    void ManualRange(int start, int end, int current)
    {
        g_bAutoPlayRange = 0;
        g_bPlayFromCurrent = 1;
        g_nPlayStartFrame = start;
        g_nPlayEndFrame = end;
        View()->SetCurrentFrame(current, 0, 0);
    }

    struct {
        BYTE autoRange, fromCurrent;
        int start, end;
        BYTE frameByFrame;
    } m_savedRange = {};
    std::unique_ptr<CFrameEditerDialog> m_dlg;
    std::function<void(int)> m_step;
    std::vector<int> m_frames;
    std::vector<BOOL> m_enables;
    bool m_playing = false;
};

// The frame follows the tick count from the last wrap; the ticks of each
// pass are set by the test (one frame time a pass), and a stop lets the
// pass finish: the timeline ends on the frame it computed. Near the end of
// the tick count's range the arithmetic wraps with it.
TEST_F(FrameEditerTest, TimeModePlaysTheRangeAndWraps)
{
    AddPlacements(3);
    RefreshFrameViewRows();
    for (DWORD t0 : {DWORD(5000), DWORD(0xFFFFFF00u)}) {
        ManualRange(10, 20, 15);
        g_bFrameByFrame = 0;
        vel::SetTickCountOverride(t0, 0);
        m_step = [&](int pass) {
            vel::SetTickCountOverride(t0 + DWORD(pass + 1) * 50u, 0);
            if (pass == 6)
                m_dlg->OnStop();
        };
        EXPECT_EQ(Play(), (std::vector<int>{15, 17, 18, 19, 10, 12, 13})) << t0;
        EXPECT_EQ(View()->GetCurrentFrame(), 14) << t0;
    }
}

TEST_F(FrameEditerTest, FrameByFrameShowsEveryFrame)
{
    AddPlacements(3);
    RefreshFrameViewRows();
    for (DWORD t0 : {DWORD(5000), DWORD(0xFFFFFFF0u)}) {
        ManualRange(10, 20, 15);
        g_bFrameByFrame = 1;
        vel::SetTickCountOverride(t0, 10);
        m_step = [&](int pass) {
            if (pass == 7)
                m_dlg->OnStop();
        };
        EXPECT_EQ(Play(), (std::vector<int>{15, 16, 17, 18, 19, 10, 11, 12})) << t0;
        EXPECT_EQ(View()->GetCurrentFrame(), 13) << t0;
    }
}

// The automatic range ends at the last key frame; without keys past frame 1
// the whole timeline plays. A manual end left above a lowered frame count
// stops at the count.
TEST_F(FrameEditerTest, RangeRules)
{
    AddPlacements(3);
    RefreshFrameViewRows();
    EXPECT_EQ(GetLastKeyFrame(), 40);
    g_bFrameByFrame = 1;
    vel::SetTickCountOverride(1000, 25);
    struct Case {
        const char* what;
        BYTE autoRange, fromCurrent;
        int start, end, current, passes;
        std::vector<int> want;
    } cases[] = {
        {"automatic from 1", 1, 0, -1, -1, 30, 41, {}},
        {"manual from the current frame", 0, 1, 10, 20, 15, 7, {15, 16, 17, 18, 19, 10, 11}},
        {"current frame past the end starts at the start", 0, 1, 10, 20, 25, 3, {10, 11, 12}},
        {"end above the frame count", 0, 1, 90, 150, 97, 5, {97, 98, 99, 90, 91}},
        {"unset manual range plays everything", 0, 0, -1, -1, 50, 3, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        g_bAutoPlayRange = c.autoRange;
        g_bPlayFromCurrent = c.fromCurrent;
        g_nPlayStartFrame = c.start;
        g_nPlayEndFrame = c.end;
        View()->SetCurrentFrame(c.current, 0, 0);
        m_step = [&](int pass) {
            if (pass + 1 == c.passes)
                m_dlg->OnStop();
        };
        std::vector<int> frames = Play();
        if (c.want.empty()) {
            std::vector<int> want;
            for (int f = 1; f < 40; ++f)
                want.push_back(f);
            want.push_back(1);
            want.push_back(2);
            EXPECT_EQ(frames, want) << c.what;
        } else {
            EXPECT_EQ(frames, c.want) << c.what;
        }
    }
    // No placements: the whole timeline.
    DeleteAllPrograms();
    RefreshFrameViewRows();
    EXPECT_EQ(GetLastKeyFrame(), g_nFrameCount);
}

// While playing the caption, the selection and every button but play and
// stop are gone and the other windows are disabled; afterwards all of it is
// back, the window's rectangle exactly.
TEST_F(FrameEditerTest, WindowsAreRestoredAfterPlay)
{
    AddPlacements(3);
    RefreshFrameViewRows();
    Select({2, 0});
    CRect before;
    m_dlg->GetWindowRect(&before);
    HWND back = ::GetDlgItem(m_dlg->m_hWnd, IDC_FE_BACK);
    HWND stop = ::GetDlgItem(m_dlg->m_hWnd, IDC_FE_STOP);
    HWND settings = ::GetDlgItem(m_dlg->m_hWnd, ID_FE_PLAYSETTINGS);
    ::EnableWindow(settings, FALSE);  // a button that was disabled stays so
    g_bFrameByFrame = 1;
    vel::SetTickCountOverride(1000, 25);
    bool checked = false;
    m_step = [&](int pass) {
        if (pass == 1) {
            EXPECT_FALSE(m_dlg->GetStyle() & WS_CAPTION);
            EXPECT_TRUE(m_dlg->IsWindowEnabled());
            EXPECT_FALSE(::IsWindowEnabled(back));
            EXPECT_TRUE(::IsWindowEnabled(stop));
            EXPECT_FALSE(View()->IsWindowEnabled());
            EXPECT_TRUE(Selection().empty());
            EXPECT_EQ(m_enables, std::vector<BOOL>{FALSE});
            // A second play while playing is ignored.
            m_dlg->OnPlay();
            checked = true;
            m_dlg->OnStop();
        }
    };
    Play();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(m_dlg->GetStyle() & WS_CAPTION);
    EXPECT_TRUE(::IsWindowEnabled(back));
    EXPECT_FALSE(::IsWindowEnabled(settings));
    EXPECT_TRUE(View()->IsWindowEnabled());
    EXPECT_EQ(Selection(), (std::vector<int>{2, 0}));
    EXPECT_EQ(m_enables, (std::vector<BOOL>{FALSE, TRUE}));
    CRect after;
    m_dlg->GetWindowRect(&after);
    EXPECT_EQ(after, before);
    SaveScreenshot(m_dlg->m_hWnd, "frame-editor.png");
}

// Escape, the window's close and a quit end the play; the window stays
// shown (hiding it would leave the others disabled with no stop button),
// and a quit is left for the application's loop.
TEST_F(FrameEditerTest, EscapeCloseAndQuitStopPlay)
{
    AddPlacements(2);
    RefreshFrameViewRows();
    g_bFrameByFrame = 1;
    vel::SetTickCountOverride(1000, 25);
    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"escape", [&] { vel::PressKeyForTest(View()->m_hWnd, VK_ESCAPE); }},
        {"close", [&] { m_dlg->PostMessage(WM_CLOSE); }},
        {"quit", [&] { ::PostQuitMessage(3); }},
    };
    for (const Case& c : cases) {
        vel::ResetQuitState();
        m_step = [&](int pass) {
            if (pass == 2)
                c.act();
        };
        std::vector<int> frames = Play();
        EXPECT_LT(frames.size(), 10u) << c.what;
        EXPECT_TRUE(m_dlg->IsWindowVisible()) << c.what;
        EXPECT_EQ(m_enables.back(), TRUE) << c.what;
    }
    MSG msg;
    EXPECT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(3));
}

TEST_F(FrameEditerTest, LabelShowsFramesOrSeconds)
{
    m_dlg->m_nSeconds = 1;
    m_dlg->UpdateTimeLabel(40);
    char text[32] = {};
    ::GetDlgItemText(m_dlg->m_hWnd, IDC_FE_TIME, text, sizeof text);
    EXPECT_STREQ(text, "2.00秒");
    m_dlg->m_nSeconds = 0;
    m_dlg->UpdateTimeLabel(-3);
    ::GetDlgItemText(m_dlg->m_hWnd, IDC_FE_TIME, text, sizeof text);
    EXPECT_STREQ(text, "0");
}

// A press of a step button gives one step at once; the click its release
// sends gives none.
TEST_F(FrameEditerTest, StepButtonsStepOncePerPress)
{
    AddPlacements(1);
    RefreshFrameViewRows();
    View()->SetCurrentFrame(10, 0, 0);
    m_dlg->OnFrameForward();  // not pressed: the release's click
    EXPECT_EQ(View()->GetCurrentFrame(), 10);
    HWND forward = ::GetDlgItem(m_dlg->m_hWnd, IDC_FE_FORWARD);
    vel::MouseForTest(forward, VK_LBUTTON, 4, 4);
    vel::ProcessPendingEvents();
    EXPECT_EQ(View()->GetCurrentFrame(), 11);
    HWND back = ::GetDlgItem(m_dlg->m_hWnd, IDC_FE_BACK);
    View()->SetCurrentFrame(1, 0, 0);
    vel::MouseForTest(back, VK_LBUTTON, 4, 4);
    vel::ProcessPendingEvents();
    EXPECT_EQ(View()->GetCurrentFrame(), 99);
}

TEST_F(FrameEditerTest, SecondsDisplayIsStoredAndShown)
{
    View()->SetCurrentFrame(41, 0, 0);
    m_dlg->CheckDlgButton(IDC_FE_SECONDS, BST_CHECKED);
    m_dlg->OnHeadTimeViewCheck();
    EXPECT_EQ(g_bHeadTimeView, 1);
    char text[32] = {};
    ::GetDlgItemText(m_dlg->m_hWnd, IDC_FE_TIME, text, sizeof text);
    EXPECT_STREQ(text, "2.00秒");
    EXPECT_EQ(m_profile.App().GetProfileInt(FrameViewProfileSection(), "OnHeadTimeViewCheck", 0), 1u);
    m_dlg->CheckDlgButton(IDC_FE_SECONDS, BST_UNCHECKED);
    m_dlg->OnHeadTimeViewCheck();
    EXPECT_EQ(g_bHeadTimeView, 0);
    EXPECT_EQ(m_profile.App().GetProfileInt(FrameViewProfileSection(), "OnHeadTimeViewCheck", 1), 0u);
}

// The close box only hides the window, records its rectangle and tells the
// main frame.
TEST_F(FrameEditerTest, CloseHidesAndStoresTheRectangle)
{
    int closed = 0;
    g_FrameViewHooks.frameEditorClosed = [&] { ++closed; };
    CRect rc;
    m_dlg->GetWindowRect(&rc);
    m_dlg->SendMessage(WM_CLOSE);
    EXPECT_FALSE(m_dlg->IsWindowVisible());
    EXPECT_TRUE(::IsWindow(m_dlg->m_hWnd));
    EXPECT_EQ(closed, 1);
    CWinApp& app = m_profile.App();
    EXPECT_EQ(int(app.GetProfileInt("Config", "Frame Editer Dialog left", -5000)), rc.left);
    EXPECT_EQ(int(app.GetProfileInt("Config", "Frame Editer Dialog top", -5000)), rc.top);
    EXPECT_EQ(int(app.GetProfileInt("Config", "Frame Editer Dialog right", -5000)), rc.right);
    EXPECT_EQ(int(app.GetProfileInt("Config", "Frame Editer Dialog bottom", -5000)), rc.bottom);
}

// Dropped files go to the materials unless the drop is one file that is
// no material.
TEST_F(FrameEditerTest, DroppedFilesGoToTheMaterials)
{
    std::vector<std::vector<std::string>> received;
    g_FrameViewHooks.dropFiles = [&](HDROP h, int source) {
        EXPECT_EQ(source, 1);
        std::vector<std::string> files;
        UINT n = ::DragQueryFile(h, 0xFFFFFFFFu, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            char path[MAX_PATH] = {};
            ::DragQueryFile(h, i, path, sizeof path);
            files.push_back(path);
        }
        ::DragFinish(h);
        received.push_back(files);
    };
    const std::string picture = veltest::MediaFixture("seqbmp/pic1.bmp");
    TempFolder folder;
    const std::string text = folder.Write("notes.txt", "x");
    vel::DropFilesForTest(m_dlg->m_hWnd, {text}, POINT{100, 60});
    vel::ProcessPendingEvents();
    EXPECT_TRUE(received.empty());
    vel::DropFilesForTest(m_dlg->m_hWnd, {picture}, POINT{100, 60});
    vel::ProcessPendingEvents();
    vel::DropFilesForTest(m_dlg->m_hWnd, {picture, text}, POINT{100, 60});
    vel::ProcessPendingEvents();
    EXPECT_EQ(received, (std::vector<std::vector<std::string>>{{picture}, {picture, text}}));
}

// The timeline's keys while it has the focus: arrows move the frame and
// the focused row, shift with an arrow extends the selection, F5 plays.
TEST_F(FrameEditerTest, KeysOfTheTimeline)
{
    AddPlacements(3);
    RefreshFrameViewRows();
    HWND view = View()->m_hWnd;
    ::SetFocus(view);
    View()->SetCurrentFrame(10, 0, 0);
    vel::PressKeyForTest(view, VK_RIGHT);
    EXPECT_EQ(View()->GetCurrentFrame(), 11);
    vel::PressKeyForTest(view, VK_LEFT);
    vel::PressKeyForTest(view, VK_LEFT);
    EXPECT_EQ(View()->GetCurrentFrame(), 9);
    vel::PressKeyForTest(view, VK_DOWN);
    EXPECT_EQ(Selection(), std::vector<int>{0});
    vel::PressKeyForTest(view, VK_DOWN, MK_SHIFT);
    EXPECT_EQ(Selection(), (std::vector<int>{0, 1}));
    g_bFrameByFrame = 1;
    vel::SetTickCountOverride(1000, 25);
    m_step = [&](int) { m_dlg->OnStop(); };
    m_playing = true;
    m_frames.clear();
    vel::PressKeyForTest(view, VK_F5);
    m_playing = false;
    EXPECT_EQ(m_frames.size(), 1u) << "F5 plays";
}

} // namespace
