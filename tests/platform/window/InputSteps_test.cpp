/*
 * Plays synthetic mouse input into a real window and compares the messages that arrive, in order,
 * with expected lines of text. The message map routes each event to a handler, and the handlers
 * log through one function that records the message's flags, the client position and the keys
 * GetKeyState reports down. Flags and key state are read separately, so a line shows whether the
 * two agree.
 */
#include "platform/framework/CWnd.h"
#include "support/WindowTest.h"

#include <string>
#include <vector>

namespace {

class CMouseWnd : public CWnd {
public:
    std::vector<std::string> m_log;

    void Note(const char* what, UINT flags, CPoint p)
    {
        // Negative means the key is down. This has to be read during the handler, since the
        // modifiers are up again after the event.
        std::string keys;
        if (GetKeyState(VK_SHIFT) < 0) keys += "S";
        if (GetKeyState(VK_CONTROL) < 0) keys += "C";
        if (GetKeyState(VK_MENU) < 0) keys += "A";
        // Left is 1, right 2, Shift 4 and Control 8, so left with Shift logs 5. The mask drops
        // 0x20, which shows only as the A.
        m_log.push_back(std::string(what) + " " + std::to_string(flags & (MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL)) +
                        " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + keys);
    }
    void OnLButtonDown(UINT f, CPoint p) { Note("ldown", f, p); }
    void OnLButtonUp(UINT f, CPoint p) { Note("lup", f, p); }
    void OnLButtonDblClk(UINT f, CPoint p) { Note("ldbl", f, p); }
    void OnRButtonDown(UINT f, CPoint p) { Note("rdown", f, p); }
    void OnMouseMove(UINT f, CPoint p) { Note("move", f, p); }
    LRESULT OnWheel(WPARAM wParam, LPARAM lParam)
    {
        // Wheel messages carry screen coordinates, unlike the button and move messages; the signed
        // casts keep negative positions intact.
        POINT p = {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        ScreenToClient(&p);
        // Without the signed cast a turn of -120 would log as 65416.
        Note(("wheel " + std::to_string(static_cast<SHORT>(HIWORD(wParam)))).c_str(), LOWORD(wParam), CPoint(p.x, p.y));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMouseWnd, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSEWHEEL, OnWheel)
END_MESSAGE_MAP()

class InputStepsTest : public WindowTest {};

TEST_F(InputStepsTest, MouseStepsCarryButtonsAndHeldModifiers)
{
    CMouseWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "VelTest", "mouse", WS_POPUP | WS_VISIBLE, 40, 40, 120, 80, nullptr, nullptr));
    vel::ProcessPendingEvents();
    vel::MouseDownForTest(wnd.m_hWnd, VK_LBUTTON, 5, 6, MK_SHIFT);
    vel::MouseMoveForTest(wnd.m_hWnd, 30, 7, MK_SHIFT);
    vel::MouseMoveForTest(wnd.m_hWnd, 31, 8, MK_CONTROL | 0x20);
    vel::MouseUpForTest(wnd.m_hWnd, VK_LBUTTON, 31, 8);
    vel::MouseMoveForTest(wnd.m_hWnd, 32, 9);
    vel::MouseDownForTest(wnd.m_hWnd, VK_RBUTTON, 1, 2, 0x20);
    vel::MouseUpForTest(wnd.m_hWnd, VK_RBUTTON, 1, 2);
    std::vector<std::string> expected = {
        "ldown 5 5,6 S",
        "move 5 30,7 S",     // the button stays down while the pointer moves
        "move 9 31,8 CA",
        "lup 0 31,8 ",
        "move 0 32,9 ",
        "rdown 2 1,2 A",
    };
    EXPECT_EQ(wnd.m_log, expected);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "modifiers are let go after their event";
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    wnd.DestroyWindow();
}

TEST_F(InputStepsTest, DoubleClickAndWheelArriveAsThePlatformSendsThem)
{
    CMouseWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "VelTest", "mouse", WS_POPUP | WS_VISIBLE, 40, 40, 120, 80, nullptr, nullptr));
    vel::ProcessPendingEvents();
    vel::DoubleClickForTest(wnd.m_hWnd, VK_LBUTTON, 10, 11, MK_CONTROL);
    vel::WheelForTest(wnd.m_hWnd, -WHEEL_DELTA, 12, 13, MK_SHIFT);
    // The second press arrives as a double click in place of a down. Releases log 8, Control
    // alone, because the button is already up.
    std::vector<std::string> expected = {
        "ldown 9 10,11 C", "lup 8 10,11 C", "ldbl 9 10,11 C", "lup 8 10,11 C",
        "wheel -120 4 12,13 S",
    };
    EXPECT_EQ(wnd.m_log, expected);
    wnd.DestroyWindow();
}

} // namespace
