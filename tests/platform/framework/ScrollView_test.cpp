// The scroll view: bars after the total size and the client area, positions
// clamped to the total size less the client size, the user's bar actions and
// the contents moving with the position.
#include "support/DocFrameTest.h"

#include <cstring>
#include <vector>

namespace {

class ScrollViewTest : public DocFrameShownTest {
protected:
    void SetUp() override
    {
        DocFrameShownTest::SetUp();
        // A failed ASSERT or a skip in the base SetUp returns only from that function, and m_app
        // may not be usable then.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_view = m_app.View();
        ASSERT_NE(m_view, nullptr);
        m_view->GetClientRect(&m_client);
    }
    // The largest scroll position for a total size of 2000 x 1500. With a client area of 300 x 200
    // it would be (1700, 1300).
    CPoint Max() const { return CPoint(2000 - m_client.Width(), 1500 - m_client.Height()); }

    CDocFrameView* m_view = nullptr;
    CRect m_client;
};

TEST_F(ScrollViewTest, PositionsAreClampedToTheTotalLessTheClientArea)
{
    // 2000 x 1500 in a smaller view: both bars, the client area without them.
    EXPECT_TRUE(m_view->GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(m_view->GetStyle() & WS_VSCROLL);
    CRect outer;
    m_view->GetWindowRect(&outer);
    // The window rectangle includes the bars and the client area does not, so the width must
    // differ.
    EXPECT_LT(m_client.Width(), outer.Width());
    EXPECT_EQ(m_view->GetScrollPosition(), CPoint(0, 0));

    m_view->ScrollToPosition(CPoint(5000, 5000));
    EXPECT_EQ(m_view->GetScrollPosition(), Max());
    EXPECT_EQ(m_view->GetScrollPos(SB_HORZ), Max().x);
    EXPECT_EQ(m_view->GetScrollPos(SB_VERT), Max().y);
    // At the end a further step moves nothing.
    EXPECT_FALSE(m_view->OnScrollBy(CSize(10, 10)));
    // Moves one axis only; y has to stay at its end.
    EXPECT_TRUE(m_view->OnScrollBy(CSize(-30, 0)));
    EXPECT_EQ(m_view->GetScrollPosition(), CPoint(Max().x - 30, Max().y));
    m_view->ScrollToPosition(CPoint(-5, -5));
    EXPECT_EQ(m_view->GetScrollPosition(), CPoint(0, 0));
    // Asked only, OnScrollBy does not move.
    EXPECT_TRUE(m_view->OnScrollBy(CSize(0, 40), FALSE));
    EXPECT_EQ(m_view->GetScrollPosition(), CPoint(0, 0));
}

// One action of the user and the position expected after it. The cases build on each other, so
// their order matters. `track` is the thumb position and counts only for the two thumb codes.
struct BarCase {
    int bar;
    int code;
    int track;
    int x, y;  // expected position; -1: the end
};

TEST_F(ScrollViewTest, BarActionsOfTheUserMoveByLinePageThumbAndEnd)
{
    // Vertically a line is 15 and a page 150: 0, 15, 165, 150, 0, 150. The horizontal cases must
    // then leave y at 150 until SB_TOP sets it to 0.
    const BarCase cases[] = {
        {SB_VERT, SB_LINEDOWN, 0, 0, 15},
        {SB_VERT, SB_PAGEDOWN, 0, 0, 165},
        {SB_VERT, SB_LINEUP, 0, 0, 150},
        {SB_VERT, SB_PAGEUP, 0, 0, 0},
        {SB_VERT, SB_PAGEDOWN, 0, 0, 150},
        {SB_HORZ, SB_THUMBTRACK, 700, 700, 150},
        {SB_HORZ, SB_THUMBPOSITION, 710, 710, 150},
        {SB_HORZ, SB_BOTTOM, 0, -1, 150},
        {SB_HORZ, SB_LINEUP, 0, -20, 150},
        {SB_VERT, SB_TOP, 0, -20, 0},
    };
    for (const BarCase& c : cases) {
        ASSERT_TRUE(vel::ScrollForTest(m_view->m_hWnd, c.bar, c.code, c.track)) << c.code;
        // The right end depends on the client width, so the table holds marks for it: -1 is the
        // end and -20 is one horizontal line of 20 before it. Other values are taken as they
        // stand.
        int x = c.x == -1 ? Max().x : c.x == -20 ? Max().x - 20 : c.x;
        EXPECT_EQ(m_view->GetScrollPosition(), CPoint(x, c.y)) << "bar " << c.bar << " code " << c.code;
        EXPECT_EQ(m_view->GetScrollPos(SB_HORZ), x);
        EXPECT_EQ(m_view->GetScrollPos(SB_VERT), c.y);
    }
}

TEST_F(ScrollViewTest, SizeThatFitsHasNoBarsAndStartsAtTheOrigin)
{
    // Scrolls away first, so that the return to the origin below is a real change.
    m_view->ScrollToPosition(CPoint(300, 300));
    m_view->SetScrollSizes(MM_TEXT, CSize(100, 80));
    EXPECT_FALSE(m_view->GetStyle() & WS_HSCROLL);
    EXPECT_FALSE(m_view->GetStyle() & WS_VSCROLL);
    EXPECT_EQ(m_view->GetScrollPosition(), CPoint(0, 0));
    CRect client;
    m_view->GetClientRect(&client);
    // m_client was measured with both bars showing, so the area must be wider once they are gone.
    EXPECT_GT(client.Width(), m_client.Width());
    EXPECT_FALSE(m_view->OnScrollBy(CSize(10, 10)));
    // Only one axis too large: one bar.
    m_view->SetScrollSizes(MM_TEXT, CSize(100, 5000));
    EXPECT_FALSE(m_view->GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(m_view->GetStyle() & WS_VSCROLL);
}

TEST_F(ScrollViewTest, ScrollStepMovesThePixelsAlreadyDrawn)
{
    // Draws everything first, so the rows read below hold finished pixels.
    m_view->RedrawWindow();
    DWORD* bits = nullptr;
    int width = 0, height = 0, pitch = 0;
    ASSERT_TRUE(vel::GetWindowBackImage(m_view->m_hWnd, &bits, &width, &height, &pitch));
    ASSERT_GT(height, 150);
    // The pitch is in bytes, so the row offset is added before the cast to DWORD. The result is a
    // copy, which keeps `before` intact when the scroll changes the image in place.
    auto row = [&](int y) {
        const DWORD* p = reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(bits) + static_cast<size_t>(y) * pitch);
        return std::vector<DWORD>(p, p + width);
    };
    std::vector<DWORD> before = row(120), beforeColumn;
    for (int y = 0; y < 50; ++y)
        beforeColumn.push_back(row(y)[130]);
    ASSERT_TRUE(m_view->OnScrollBy(CSize(0, 15)));
    // Scrolling down by 15 moves the contents up by 15, so old row 120 is now row 105.
    EXPECT_EQ(row(105), before);
    // The vertical steps cancel out and x is now 30, so old column 130 appears at column 100. The
    // top 15 rows had left the view in the first step, so they must be drawn again before they are
    // compared.
    ASSERT_TRUE(m_view->OnScrollBy(CSize(30, -15)));
    for (int y = 0; y < 50; ++y)
        EXPECT_EQ(row(y)[100], beforeColumn[static_cast<size_t>(y)]) << y;
}

TEST_F(ScrollViewTest, ViewDrawsInItsOwnCoordinatesAtTheScrollPosition)
{
    // Squares of 100 pixels, blue where (x / 100 + y / 100) is even.
    m_view->ScrollToPosition(CPoint(250, 200));
    m_view->RedrawWindow();
    DWORD* bits = nullptr;
    int width = 0, height = 0, pitch = 0;
    ASSERT_TRUE(vel::GetWindowBackImage(m_view->m_hWnd, &bits, &width, &height, &pitch));
    auto at = [&](int x, int y) {
        // The mask drops the top byte, which is no part of the colour.
        return reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(bits) + static_cast<size_t>(y) * pitch)[x] & 0xFFFFFF;
    };
    const DWORD blue = 0x3C5AC8, white = 0xFFFFFF;
    // The column and row numbers of the squares are added: 2 + 2 = 4 is even, so blue. The next
    // two points give 3 + 2 = 5, white, and 3 + 3 = 6, blue.
    EXPECT_EQ(at(0, 0), blue);     // view (250, 200)
    EXPECT_EQ(at(60, 0), white);   // view (310, 200)
    EXPECT_EQ(at(60, 110), blue);  // view (310, 310)
}

} // namespace
