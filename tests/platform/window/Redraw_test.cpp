// Redrawing at once (a window repainted from inside another window's paint),
// WM_SETREDRAW, and the frame of a live window following its style.
#include "platform/window/WinUser.h"
#include "support/WindowTest.h"

#include "platform/gdi/Gdi.h"

namespace {

// The window procedures are plain functions with no object behind them, so the fixture and tests
// share these counters and colours with them as globals.
int g_viewPaints = 0;
COLORREF g_viewColour = RGB(255, 0, 0);
HWND g_view = nullptr;
int g_timelinePaints = 0;

// BeginPaint validates the update region, which stops WM_PAINT from repeating. Only the invalid
// rectangle is filled, so the whole window changes colour only when all of it was invalidated.
void Fill(HWND h, COLORREF colour)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &ps.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(h, &ps);
}

// The workspace stand-in: paints its colour.
LRESULT ViewProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        ++g_viewPaints;
        Fill(h, g_viewColour);
        return 0;
    }
    return DefWindowProc(h, msg, wParam, lParam);
}

// The timeline stand-in: while it paints it moves the frame, which redraws
// the workspace at once.
LRESULT TimelineProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        ++g_timelinePaints;
        Fill(h, RGB(0, 0, 255));
        g_viewColour = RGB(0, 255, 0);
        // RDW_UPDATENOW makes ViewProc run before this call returns, nested in the timeline's own
        // WM_PAINT. The colour is changed first so that the nested paint already uses green.
        RedrawWindow(g_view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        return 0;
    }
    return DefWindowProc(h, msg, wParam, lParam);
}

// Reads one pixel as 0xRRGGBB, the reverse byte order of a COLORREF: a fill with RGB(0, 0, 255)
// reads as 0x0000FF. Without an image it returns 0xFFFFFFFF, which no masked pixel can equal.
DWORD Pixel(HWND h, int x, int y)
{
    DWORD* bits = nullptr;
    int width = 0, height = 0, pitch = 0;
    if (!vel::GetWindowBackImage(h, &bits, &width, &height, &pitch))
        return 0xFFFFFFFF;
    return bits[y * (pitch / 4) + x] & 0xFFFFFF;
}

class Redraw : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A skip in the base class ends only its own SetUp, so this one has to leave as well
        // before it creates windows.
        if (IsSkipped())
            return;
        WNDCLASS wc = {};
        wc.lpfnWndProc = ViewProc;
        wc.lpszClassName = "RedrawTestView";
        RegisterClass(&wc);
        wc.lpfnWndProc = TimelineProc;
        wc.lpszClassName = "RedrawTestTimeline";
        RegisterClass(&wc);
        g_viewPaints = g_timelinePaints = 0;
        g_viewColour = RGB(255, 0, 0);
        // The view must exist before the timeline, whose first paint already redraws g_view.
        g_view = CreateWindowEx(0, "RedrawTestView", "view", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr,
                                nullptr, nullptr);
        m_timeline = CreateWindowEx(0, "RedrawTestTimeline", "timeline", WS_POPUP | WS_VISIBLE, 100, 0, 60, 40,
                                    nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(g_view, nullptr);
        ASSERT_NE(m_timeline, nullptr);
        // Both have shown themselves once.
        for (int i = 0; i < 200 && (g_viewPaints == 0 || g_timelinePaints == 0); ++i)
            vel::ProcessPendingEvents();
        // The first paints have raised the counters, and the timeline's has turned the view's
        // colour green. Resetting both lets each test count from zero with red as the next colour.
        g_viewPaints = g_timelinePaints = 0;
        g_viewColour = RGB(255, 0, 0);
    }
    void TearDown() override
    {
        // The timeline goes first because its paint uses g_view.
        DestroyWindow(m_timeline);
        DestroyWindow(g_view);
        g_view = nullptr;
        WindowTest::TearDown();
    }
    HWND m_timeline = nullptr;
};

TEST_F(Redraw, UpdateNowFromInsideAnotherWindowsPaintRepaintsItThere)
{
    // The host paints the timeline; inside that paint the view is drawn.
    InvalidateRect(m_timeline, nullptr, TRUE);
    // Waits only for the timeline; the view's count must have risen within that same paint.
    for (int i = 0; i < 200 && g_timelinePaints == 0; ++i)
        vel::ProcessPendingEvents();
    ASSERT_EQ(g_timelinePaints, 1);
    EXPECT_EQ(g_viewPaints, 1);
    // Green can only come from the colour TimelineProc sets; SetUp left it red.
    EXPECT_EQ(Pixel(g_view, 5, 5), 0x00FF00u);
    // The host then shows that image without painting it again.
    for (int i = 0; i < 20; ++i)
        vel::ProcessPendingEvents();
    EXPECT_EQ(g_viewPaints, 1);

    // An invalidation after the immediate paint is painted again.
    UpdateWindow(g_view);
    EXPECT_EQ(g_viewPaints, 2);
    InvalidateRect(g_view, nullptr, TRUE);
    for (int i = 0; i < 200 && g_viewPaints == 2; ++i)
        vel::ProcessPendingEvents();
    EXPECT_EQ(g_viewPaints, 3);
}

TEST_F(Redraw, NothingIsPaintedWhileRedrawingIsOff)
{
    const DWORD before = Pixel(g_view, 5, 5);
    // If the pixel were already blue, finding it unchanged later would prove nothing.
    ASSERT_NE(before, 0x0000FFu);
    SendMessage(g_view, WM_SETREDRAW, FALSE, 0);
    g_viewColour = RGB(0, 0, 255);
    // Tries an immediate redraw, then an update, then ordinary event handling. None of them may
    // reach ViewProc while redrawing is off.
    RedrawWindow(g_view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    UpdateWindow(g_view);
    for (int i = 0; i < 20; ++i)
        vel::ProcessPendingEvents();
    EXPECT_EQ(g_viewPaints, 0);
    EXPECT_EQ(Pixel(g_view, 5, 5), before);

    SendMessage(g_view, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(g_view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Exactly one paint, from the explicit redraw above; the attempts made while redrawing was off
    // add none.
    EXPECT_EQ(g_viewPaints, 1);
    EXPECT_EQ(Pixel(g_view, 5, 5), 0x0000FFu);
}

TEST_F(Redraw, TheCaptionGoesAndComesBackOnALiveWindow)
{
    HWND h = CreateWindowEx(0, "RedrawTestView", "frame editor", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                            200, 100, 240, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    vel::ProcessPendingEvents();
    ASSERT_TRUE(vel::HasCaptionForTest(h));
    RECT client = {};
    GetClientRect(h, &client);

    const LONG style = GetWindowLong(h, GWL_STYLE);
    // WS_CAPTION is made of two style bits, and both are cleared here.
    SetWindowLong(h, GWL_STYLE, style & ~(WS_CAPTION | WS_DISABLED));
    // Position, size and stacking order are left alone; the call is there for SWP_FRAMECHANGED,
    // which has the new style applied to the frame.
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    vel::ProcessPendingEvents();
    EXPECT_FALSE(vel::HasCaptionForTest(h));
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_TRUE(IsWindowVisible(h));
    RECT now = {};
    GetClientRect(h, &now);
    // Only the frame goes: the client area is expected to keep the size it had with the caption.
    EXPECT_EQ(now.right, client.right);
    EXPECT_EQ(now.bottom, client.bottom);

    // No SetWindowPos follows this time, so changing the style must be enough to bring the caption
    // back.
    SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) | WS_CAPTION);
    vel::ProcessPendingEvents();
    EXPECT_TRUE(vel::HasCaptionForTest(h));
    // Compares with the full mask, because a non-zero result could come from just one of its two
    // bits.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_TRUE(IsWindowVisible(h));
    DestroyWindow(h);
}

} // namespace
