/*
 * Checks how a window's position and size are derived from four stored edges. The table test
 * passes plain numbers for a 1024 by 768 screen to PlaceStoredRect, while the fixture test goes
 * through the profile with a real window. That second test is one sequence: each step relies on
 * the profile entries, the creation parameters and the window as the step before left them, so its
 * blocks cannot be reordered.
 */
#include "editor/shell/WindowRect.h"
#include "platform/framework/CWnd.h"
#include "support/TestProfile.h"
#include "support/WindowTest.h"

namespace {

const int M = -5000;  // a value that is not in the profile
const WindowPlacement kDefaults = {100, 50, 400, 300};

// The input is four edges but the expected result is a position and a size: edges 10, 20, 610, 420
// become 10, 20, 600, 400.
struct PlaceCase {
    const char* what;
    int left, top, right, bottom;
    bool clampOrigin;
    WindowPlacement expected;
};

TEST(WindowRectRules, StoredRectOnA1024By768Screen)
{
    // The screen limit lies at 30 pixels: left 994 leaves 1024 - 994 = 30 and is kept, while 995
    // leaves 29 and takes the created position with the stored width 1200 - 995 = 205. With
    // clampOrigin, left -200 is raised to 0 before the width is taken, giving 300; without it the
    // width is 300 + 200 = 500.
    const PlaceCase cases[] = {
        {"stored rect kept", 10, 20, 610, 420, true, {10, 20, 600, 400}},
        {"right missing: created position and size", 10, 20, M, 420, true, kDefaults},
        {"bottom missing", 10, 20, 610, M, false, kDefaults},
        {"left missing when restoring", M, 20, 610, 420, false, kDefaults},
        {"left beyond the screen: created position, saved size", 3000, 20, 3500, 420, true, {100, 50, 500, 400}},
        {"top beyond the screen", 10, 750, 610, 1000, true, {100, 50, 600, 250}},
        {"30 pixels left on screen", 994, 20, 1200, 420, true, {994, 20, 206, 400}},
        {"29 pixels left on screen", 995, 20, 1200, 420, true, {100, 50, 205, 400}},
        {"negative left becomes 0, width from 0", -200, 20, 300, 420, true, {0, 20, 300, 400}},
        {"negative top becomes 0", 10, -40, 610, 420, true, {10, 0, 600, 420}},
        {"negative left kept when restoring", -200, 20, 300, 420, false, {-200, 20, 500, 400}},
        {"too narrow: created position and size", 10, 20, 30, 420, true, kDefaults},
        {"inverted: created position and size", 10, 20, 5, 10, false, kDefaults},
    };
    for (const PlaceCase& c : cases) {
        WindowPlacement p = PlaceStoredRect(c.left, c.top, c.right, c.bottom, kDefaults, 1024, 768, c.clampOrigin);
        EXPECT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_EQ(p.y, c.expected.y) << c.what;
        EXPECT_EQ(p.cx, c.expected.cx) << c.what;
        EXPECT_EQ(p.cy, c.expected.cy) << c.what;
    }
}

class WindowRectProfile : public WindowTest {
protected:
    TestProfile m_profile;
};

TEST_F(WindowRectProfile, SavedRectComesBackInCreationParametersAndOnTheWindow)
{
    CREATESTRUCT cs = {};
    cs.x = 40, cs.y = 30, cs.cx = 320, cs.cy = 240;
    // Nothing is stored under this name yet, so the creation parameters must come through
    // untouched.
    LoadWindowRect("Frame Editer Dialog", cs);
    EXPECT_EQ(cs.x, 40);
    EXPECT_EQ(cs.cx, 320);

    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "#32770", "rect", WS_POPUP | WS_CAPTION, 120, 110, 300, 200, nullptr, nullptr));
    RECT rc;
    wnd.GetWindowRect(&rc);
    SaveWindowRect("Frame Editer Dialog", &wnd);
    CWinApp& app = m_profile.App();
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("Config", "Frame Editer Dialog left", 0)), rc.left);
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("Config", "Frame Editer Dialog bottom", 0)), rc.bottom);

    LoadWindowRect("Frame Editer Dialog", cs);
    EXPECT_EQ(cs.x, rc.left);
    EXPECT_EQ(cs.y, rc.top);
    EXPECT_EQ(cs.cx, rc.right - rc.left);
    EXPECT_EQ(cs.cy, rc.bottom - rc.top);

    // The window is moved to the stored place; without the size flag it
    // keeps its own size.
    app.WriteProfileInt("Config", "Frame Editer Dialog left", 60);
    app.WriteProfileInt("Config", "Frame Editer Dialog top", 70);
    app.WriteProfileInt("Config", "Frame Editer Dialog right", 60 + 350);
    app.WriteProfileInt("Config", "Frame Editer Dialog bottom", 70 + 260);
    // The size is noted before the move because the stored one, 350 by 260, differs from the 300
    // by 200 the window was created with.
    RECT before;
    wnd.GetWindowRect(&before);
    RestoreWindowRect("Frame Editer Dialog", cs, &wnd, false, false);
    wnd.GetWindowRect(&rc);
    EXPECT_EQ(rc.left, 60);
    EXPECT_EQ(rc.top, 70);
    EXPECT_EQ(rc.right - rc.left, before.right - before.left);
    EXPECT_FALSE(wnd.IsWindowVisible());

    // With both flags set the window also takes the stored size, 410 - 60 by 330 - 70, and is
    // shown.
    RestoreWindowRect("Frame Editer Dialog", cs, &wnd, true, true);
    wnd.GetWindowRect(&rc);
    EXPECT_EQ(rc.right - rc.left, 350);
    EXPECT_EQ(rc.bottom - rc.top, 260);
    EXPECT_TRUE(wnd.IsWindowVisible());
    wnd.DestroyWindow();
}

} // namespace
