// Children follow their own WS_VISIBLE style, not only their parent's.
#include "platform/framework/CWnd.h"
#include "support/WindowTest.h"

namespace {

class Visibility : public WindowTest {};

TEST_F(Visibility, ChildCreatedWithoutVisibleStyleStaysHiddenWhenItsParentShows)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "VelTest", "parent", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr));
    HWND hidden = CreateWindowEx(0, WC_STATIC, "", WS_CHILD, 0, 0, 40, 20, parent.m_hWnd, nullptr, nullptr, nullptr);
    HWND shown = CreateWindowEx(0, WC_STATIC, "", WS_CHILD | WS_VISIBLE, 50, 0, 40, 20, parent.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(shown, nullptr);
    // Showing the parent must leave each child's own style bit alone. IsWindowVisible also depends
    // on every ancestor being visible, so the checks below read the WS_VISIBLE bit of the hidden
    // child as well.
    parent.ShowWindow(SW_SHOW);
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(GetWindowLong(hidden, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_TRUE(IsWindowVisible(shown));

    // With the parent already on screen, setting the child's own bit is all that was missing.
    ShowWindow(hidden, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(hidden));
    parent.DestroyWindow();
}

} // namespace
