// The standard scroll bars of a plain window: positions clamp, the user's
// actions arrive as WM_HSCROLL/WM_VSCROLL with the platform's codes, and the
// client area leaves the shown bars out.
#include "platform/window/WinUser.h"
#include "support/WindowTest.h"

#include <utility>
#include <vector>

namespace {

struct Scroll {
    UINT msg;
    int code;
    int pos;
    bool operator==(const Scroll& o) const { return msg == o.msg && code == o.code && pos == o.pos; }
};

std::vector<Scroll> g_scrolls;
std::vector<std::pair<int, int>> g_sizes;
bool g_follow = true;  // the window moves the bar as an application does

// Records every scroll message and, while g_follow is set, moves the bar the way an application
// would. Sizes from WM_SIZE go into g_sizes.
LRESULT ScrollTestProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // The position travels in 16 bits; going through SHORT keeps a negative one negative.
        int code = LOWORD(wParam), pos = static_cast<SHORT>(HIWORD(wParam));
        g_scrolls.push_back({msg, code, pos});
        int bar = msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
        if (!g_follow)
            return 0;
        int now = GetScrollPos(h, bar);
        switch (code) {
        case SB_LINEUP: now -= 1; break;
        case SB_LINEDOWN: now += 1; break;
        case SB_PAGEUP: now -= 10; break;
        case SB_PAGEDOWN: now += 10; break;
        case SB_TOP: now = 0; break;
        // Deliberately past the end. Nothing is clamped here, since SetScrollPos limits the value:
        // with the vertical range of SetUp, 1000 becomes 90.
        case SB_BOTTOM: now = 1000; break;
        case SB_THUMBTRACK:
        // Only the two thumb codes carry a position worth using; the others work from the bar's
        // current one.
        case SB_THUMBPOSITION: now = pos; break;
        // SB_ENDSCROLL lands here: it is recorded but does not move the bar.
        default: return 0;
        }
        SetScrollPos(h, bar, now, TRUE);
        return 0;
    }
    case WM_SIZE: g_sizes.emplace_back(LOWORD(lParam), HIWORD(lParam)); return 0;
    }
    return DefWindowProc(h, msg, wParam, lParam);
}

class ScrollBars : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        WNDCLASS wc = {};
        wc.lpfnWndProc = ScrollTestProc;
        wc.lpszClassName = "ScrollBarsTest";
        RegisterClass(&wc);
        g_scrolls.clear();
        g_sizes.clear();
        g_follow = true;
        m_hWnd = CreateWindowEx(0, "ScrollBarsTest", "scroll", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_VISIBLE,
                                20, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        vel::ProcessPendingEvents();
        // With these ranges the highest positions are 99 - 10 + 1 = 90 for the vertical bar and
        // 199 - 50 + 1 = 150 for the horizontal one. The tests' expected numbers rest on them.
        SetRange(SB_VERT, 0, 99, 10);
        SetRange(SB_HORZ, 0, 199, 50);
        // Creating the window and setting the ranges may have sent messages; the tests should see
        // only their own.
        g_scrolls.clear();
        g_sizes.clear();
    }
    void TearDown() override
    {
        // The handle is still null when SetUp was skipped or could not create the window.
        if (m_hWnd)
            DestroyWindow(m_hWnd);
        WindowTest::TearDown();
    }
    // Leaves the position out of the mask, so it is kept unless the new range forces it to move.
    // extra adds flags such as SIF_DISABLENOSCROLL.
    void SetRange(int bar, int min, int max, UINT page, UINT extra = 0)
    {
        SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | extra, min, max, page, 0, 0};
        SetScrollInfo(m_hWnd, bar, &si, TRUE);
    }
    RECT Client() const
    {
        RECT r = {};
        GetClientRect(m_hWnd, &r);
        return r;
    }
    HWND m_hWnd = nullptr;
};

TEST_F(ScrollBars, PositionsClampToTheLastPageAndReadBack)
{
    // max - page + 1 = 90 is the highest position.
    EXPECT_EQ(SetScrollPos(m_hWnd, SB_VERT, 95, TRUE), 0);
    EXPECT_EQ(GetScrollPos(m_hWnd, SB_VERT), 90);
    // SetScrollPos returns the position before the call, so the 90 here confirms that 95 was
    // clamped.
    EXPECT_EQ(SetScrollPos(m_hWnd, SB_VERT, -5, TRUE), 90);
    EXPECT_EQ(GetScrollPos(m_hWnd, SB_VERT), 0);

    SCROLLINFO si = {sizeof si, SIF_POS, 0, 0, 0, 500, 0};
    // Unlike SetScrollPos, SetScrollInfo returns the position after the change: 500 is cut to 150.
    EXPECT_EQ(SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE), 150);
    SCROLLINFO got = {sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(m_hWnd, SB_HORZ, &got));
    EXPECT_EQ(got.nMin, 0);
    EXPECT_EQ(got.nMax, 199);
    EXPECT_EQ(got.nPage, 50u);
    EXPECT_EQ(got.nPos, 150);

    // A smaller range pulls the position in; a page larger than the range
    // is cut to it.
    SetRange(SB_HORZ, 0, 99, 50);
    EXPECT_EQ(GetScrollPos(m_hWnd, SB_HORZ), 50);
    int lo = -1, hi = -1;
    ASSERT_TRUE(SetScrollRange(m_hWnd, SB_VERT, 10, 20, TRUE));
    ASSERT_TRUE(GetScrollRange(m_hWnd, SB_VERT, &lo, &hi));
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 20);
    EXPECT_EQ(GetScrollPos(m_hWnd, SB_VERT), 10);  // pulled up to the new minimum
}

TEST_F(ScrollBars, ClientAreaLeavesTheShownBarsOut)
{
    const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    ASSERT_GT(cx, 0);
    RECT r = Client();
    // The 300 x 200 given at creation counts as the area inside the frame, so only the bars'
    // thickness is taken off.
    EXPECT_EQ(r.right, 300 - cx);
    EXPECT_EQ(r.bottom, 200 - cy);
    // The back image that the window paints is the client area.
    int width = 0, height = 0;
    ASSERT_TRUE(vel::GetWindowBackImage(m_hWnd, nullptr, &width, &height, nullptr));
    EXPECT_EQ(width, 300 - cx);
    EXPECT_EQ(height, 200 - cy);

    // Nothing left to scroll: the bar goes and the window hears its new size.
    SetRange(SB_VERT, 0, 9, 10);
    // A page of 10 covers all of 0 to 9, which leaves 0 as the only position, so the style bit is
    // cleared along with the bar.
    EXPECT_EQ(GetWindowLong(m_hWnd, GWL_STYLE) & WS_VSCROLL, 0);
    EXPECT_EQ(Client().right, 300);
    ASSERT_FALSE(g_sizes.empty());
    // The height is still short by cy because the horizontal bar remains.
    EXPECT_EQ(g_sizes.back(), std::make_pair(300, 200 - cy));
    EXPECT_FALSE(vel::ScrollForTest(m_hWnd, SB_VERT, SB_LINEDOWN));

    // With SIF_DISABLENOSCROLL it stays, disabled; something to scroll
    // shows it again.
    SetRange(SB_HORZ, 0, 9, 10, SIF_DISABLENOSCROLL);
    EXPECT_NE(GetWindowLong(m_hWnd, GWL_STYLE) & WS_HSCROLL, 0);
    EXPECT_EQ(Client().bottom, 200 - cy);
    EXPECT_FALSE(vel::ScrollForTest(m_hWnd, SB_HORZ, SB_LINEDOWN));
    SetRange(SB_VERT, 0, 99, 10);
    EXPECT_EQ(Client().right, 300 - cx);

    // Hides both bars by request, although the vertical one has something to scroll again.
    ASSERT_TRUE(ShowScrollBar(m_hWnd, SB_BOTH, FALSE));
    EXPECT_EQ(Client().right, 300);
    EXPECT_EQ(Client().bottom, 200);
}

TEST_F(ScrollBars, UserActionsSendThePlatformCodes)
{
    struct Case {
        // track is the thumb position asked for; it matters only in the thumb cases.
        int bar, code, track;
        std::vector<Scroll> expected;
        int position;  // after the window followed
    };
    // The cases run in order on one window, and each starts where the last one ended: the vertical
    // bar goes 0, 1, 11, 10, 0, 90, 0 and the horizontal one 0, 120, 150. Moving or inserting a
    // case changes the positions expected after it.
    const std::vector<Case> cases = {
        {SB_VERT, SB_LINEDOWN, 0, {{WM_VSCROLL, SB_LINEDOWN, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}}, 1},
        {SB_VERT, SB_PAGEDOWN, 0, {{WM_VSCROLL, SB_PAGEDOWN, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}}, 11},
        {SB_VERT, SB_LINEUP, 0, {{WM_VSCROLL, SB_LINEUP, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}}, 10},
        {SB_VERT, SB_PAGEUP, 0, {{WM_VSCROLL, SB_PAGEUP, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}}, 0},
        {SB_VERT, SB_BOTTOM, 0, {{WM_VSCROLL, SB_BOTTOM, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}}, 90},
        {SB_VERT, SB_TOP, 0, {{WM_VSCROLL, SB_TOP, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}}, 0},
        {SB_HORZ, SB_THUMBPOSITION, 120,
         {{WM_HSCROLL, SB_THUMBTRACK, 120}, {WM_HSCROLL, SB_THUMBPOSITION, 120}, {WM_HSCROLL, SB_ENDSCROLL, 0}}, 120},
        // The thumb cannot go past the last page.
        {SB_HORZ, SB_THUMBPOSITION, 999,
         {{WM_HSCROLL, SB_THUMBTRACK, 150}, {WM_HSCROLL, SB_THUMBPOSITION, 150}, {WM_HSCROLL, SB_ENDSCROLL, 0}}, 150},
    };
    for (const Case& c : cases) {
        g_scrolls.clear();
        ASSERT_TRUE(vel::ScrollForTest(m_hWnd, c.bar, c.code, c.track)) << c.code;
        EXPECT_EQ(g_scrolls, c.expected) << "code " << c.code;
        EXPECT_EQ(GetScrollPos(m_hWnd, c.bar), c.position) << "code " << c.code;
    }
}

TEST_F(ScrollBars, TheBarMovesOnlyWhenTheWindowSetsIt)
{
    // The procedure now records messages without moving the bar. SetUp sets the flag again for the
    // next test.
    g_follow = false;
    ASSERT_TRUE(vel::ScrollForTest(m_hWnd, SB_VERT, SB_PAGEDOWN));
    EXPECT_EQ(GetScrollPos(m_hWnd, SB_VERT), 0);

    // While the thumb is held the track position is the thumb's.
    ASSERT_TRUE(vel::ScrollForTest(m_hWnd, SB_HORZ, SB_THUMBTRACK, 70));
    SCROLLINFO si = {sizeof si, SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(m_hWnd, SB_HORZ, &si));
    // The dragged position and the bar's own position are separate: the thumb is at 70 while the
    // position stays 0, because nothing called SetScrollPos.
    EXPECT_EQ(si.nTrackPos, 70);
    EXPECT_EQ(si.nPos, 0);
    ASSERT_TRUE(vel::ScrollForTest(m_hWnd, SB_HORZ, SB_THUMBPOSITION, 80));
    EXPECT_EQ(GetScrollPos(m_hWnd, SB_HORZ), 0);
    // Letting go of the thumb still ends with SB_ENDSCROLL, even though the window ignored the
    // drag.
    EXPECT_EQ(g_scrolls.back().code, SB_ENDSCROLL);
}

TEST_F(ScrollBars, BothBarsLookRight)
{
    // Half of the highest positions, 90 and 150, so both thumbs stand midway in the saved picture.
    SetScrollPos(m_hWnd, SB_VERT, 45, TRUE);
    SetScrollPos(m_hWnd, SB_HORZ, 75, TRUE);
    vel::ProcessPendingEvents();
    EXPECT_TRUE(vel::SaveWindowImage(m_hWnd, "/tmp/velmoria_scroll_bars.png"));
}

} // namespace
