/*
 * Checks how simulated keys, clicks, focus changes, dropped files and owner-draw requests reach
 * framework windows. Most tests create a window whose message handlers write what they receive
 * into a member, drive it with the vel helpers or with focus calls, and compare the record with an
 * expected one. Keys and clicks are checked straight after the helper returns, while dropped files
 * are checked after the message queue has been emptied. The owner-drawn button is judged by a draw
 * count and by one pixel of its back image.
 */
#include "platform/framework/CWnd.h"
#include "support/WindowTest.h"

#include <string>
#include <vector>

namespace {

class CInputWnd : public CWnd {
public:
    std::vector<std::string> m_log;
    HACCEL m_accel = nullptr;
    BOOL m_enableOpen = TRUE;

    // Joins the text and the three numbers with single spaces. The expected strings in the tests
    // depend on this exact layout, for example "down 65 1 0".
    void Note(const char* what, UINT a, UINT b, UINT c)
    {
        m_log.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        // The mask keeps the extended-key bit (0x100, logged as 256) and the Alt context bit
        // (0x2000, logged as 8192). Scan code and previous-state bits are dropped, so the expected
        // strings need not know them.
        Note("down", nChar, nRepCnt, nFlags & 0x2100);
        // A held key sets the top bit of the SHORT result, which makes it negative.
        if (GetKeyState(VK_SHIFT) < 0)
            m_log.push_back("shift held");
        // Translating inside the handler means a matching command runs while the key message is
        // still being handled. The cast is needed because the call takes a non-const MSG.
        if (m_accel)
            TranslateAccelerator(m_hWnd, m_accel, const_cast<MSG*>(GetCurrentMessage()));
    }
    void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { Note("sysdown", nChar, nRepCnt, nFlags & 0x2100); }
    void OnChar(UINT nChar, UINT, UINT) { Note("char", nChar, 0, 0); }
    // Other buttons and modifier keys are masked out of the flags. Coordinates are logged as UINT,
    // so a negative one would appear as a large number; the capture test casts its expected values
    // the same way.
    void OnLButtonDown(UINT nFlags, CPoint point) { Note("lbutton", nFlags & MK_LBUTTON, static_cast<UINT>(point.x), static_cast<UINT>(point.y)); }
    void OnRButtonDown(UINT, CPoint point) { Note("rbutton", 0, static_cast<UINT>(point.x), static_cast<UINT>(point.y)); }
    void OnOpen() { m_log.push_back("open"); }
    void OnUpdateOpen(CCmdUI* pCmdUI) { pCmdUI->Enable(m_enableOpen); }
    void OnEditFocus(UINT id) { m_log.push_back("focus " + std::to_string(id)); }
    void OnEditKill(UINT id) { m_log.push_back("kill " + std::to_string(id)); }
    DECLARE_MESSAGE_MAP()
};

// Ids 10 and 11 belong to the two edit controls of the focus test. The range entries pass the id
// on, so one handler serves both.
BEGIN_MESSAGE_MAP(CInputWnd, CWnd)
    ON_WM_KEYDOWN()
    ON_WM_SYSKEYDOWN()
    ON_WM_CHAR()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_COMMAND(100, OnOpen)
    ON_UPDATE_COMMAND_UI(100, OnUpdateOpen)
    ON_CONTROL_RANGE(EN_SETFOCUS, 10, 11, OnEditFocus)
    ON_CONTROL_RANGE(EN_KILLFOCUS, 10, 11, OnEditKill)
END_MESSAGE_MAP()

class InputTest : public WindowTest {};

TEST_F(InputTest, KeysArriveWithVirtualKeyCodesAndFlags)
{
    CInputWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "VelTest", "keys", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    // The key code is that of the capital letter in either case, but the character that follows is
    // 'a' (97) without Shift and 'B' (66) with it.
    vel::PressKeyForTest(wnd.m_hWnd, 'A');
    vel::PressKeyForTest(wnd.m_hWnd, 'B', MK_SHIFT);
    vel::PressKeyForTest(wnd.m_hWnd, VK_LEFT);
    // OnSysKeyDown does not call the base class, so Alt+F4 is logged without reaching the default
    // handling that would close the window.
    vel::PressKeyForTest(wnd.m_hWnd, VK_F4, 0x20);
    std::vector<std::string> expected = {
        "down 65 1 0", "char 97 0 0",
        "down 66 1 0", "shift held", "char 66 0 0",
        "down 37 1 256",      // an extended key
        "sysdown 115 1 8192",  // Alt held: the context bit
    };
    EXPECT_EQ(wnd.m_log, expected);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // released again
    wnd.DestroyWindow();
}

TEST_F(InputTest, AcceleratorsRunOnlyEnabledCommands)
{
    CInputWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "VelTest", "accel", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    // FVIRTKEY makes 'O' a virtual key code, not a character, so the match does not depend on
    // letter case.
    ACCEL table[] = {{FVIRTKEY | FCONTROL, 'O', 100}};
    wnd.m_accel = CreateAcceleratorTable(table, 1);
    ASSERT_TRUE(wnd.m_accel);
    vel::PressKeyForTest(wnd.m_hWnd, 'O');             // no Control: no command
    vel::PressKeyForTest(wnd.m_hWnd, 'O', MK_CONTROL);
    wnd.m_enableOpen = FALSE;
    vel::PressKeyForTest(wnd.m_hWnd, 'O', MK_CONTROL);  // disabled: never runs
    int opens = 0;
    // The log also holds the "down" lines of the three presses, so only exact "open" entries are
    // counted.
    for (const std::string& e : wnd.m_log)
        opens += e == "open";
    EXPECT_EQ(opens, 1);
    DestroyAcceleratorTable(wnd.m_accel);
    wnd.DestroyWindow();
}

TEST_F(InputTest, MouseGoesToTheCaptureWindowInItsCoordinates)
{
    CInputWnd a, b;
    ASSERT_TRUE(a.CreateEx(0, "VelTest", "a", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50, nullptr, nullptr));
    ASSERT_TRUE(b.CreateEx(0, "VelTest", "b", WS_POPUP | WS_VISIBLE, 300, 100, 50, 50, nullptr, nullptr));
    vel::MouseForTest(b.m_hWnd, VK_LBUTTON, 5, 6);
    EXPECT_EQ(b.m_log, (std::vector<std::string>{"lbutton 1 5 6"}));
    // While a holds the capture, a click aimed at b must arrive at a, with the point converted.
    // With the windows at x 300 and 100 and equal y, (5, 6) in b becomes (205, 6) in a; the test
    // converts through the screen instead of relying on the placement.
    a.SetCapture();
    EXPECT_EQ(GetCapture(), a.m_hWnd);
    vel::MouseForTest(b.m_hWnd, VK_RBUTTON, 5, 6);
    POINT pb = {5, 6};
    b.ClientToScreen(&pb);
    a.ScreenToClient(&pb);
    ASSERT_EQ(a.m_log.size(), 1u);
    EXPECT_EQ(a.m_log[0], "rbutton 0 " + std::to_string(static_cast<UINT>(pb.x)) + " " + std::to_string(static_cast<UINT>(pb.y)));
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    a.DestroyWindow();
    b.DestroyWindow();
}

TEST_F(InputTest, FocusMovesWithKillAndSetNotifications)
{
    CInputWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "VelTest", "focus", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr));
    HWND e1 = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, wnd.m_hWnd, reinterpret_cast<HMENU>(10), nullptr, nullptr);
    HWND e2 = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE, 50, 0, 40, 20, wnd.m_hWnd, reinterpret_cast<HMENU>(11), nullptr, nullptr);
    SetFocus(e1);
    // Giving focus to e1 has already logged an entry, which would spoil the comparison below.
    wnd.m_log.clear();
    EXPECT_EQ(SetFocus(e2), e1);
    EXPECT_EQ(GetFocus(), e2);
    EXPECT_EQ(wnd.m_log, (std::vector<std::string>{"kill 10", "focus 11"}));
    // Destroying the focused control must leave no focus at all; it does not pass back to e1.
    DestroyWindow(e2);
    EXPECT_EQ(GetFocus(), nullptr);
    wnd.DestroyWindow();
}

} // namespace

#include "platform/framework/CButton.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/ShellDrop.h"

namespace {

class CDropWnd : public CWnd {
public:
    std::vector<std::string> m_files;
    // Starts at a value no test drops at, so an unfilled point shows up.
    POINT m_point = {-1, -1};
    void OnDropFiles(HDROP hDrop)
    {
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        UINT n = DragQueryFile(hDrop, 0xFFFFFFFFu, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            char path[MAX_PATH];
            DragQueryFile(hDrop, i, path, sizeof path);
            m_files.push_back(path);
        }
        DragQueryPoint(hDrop, &m_point);
        // Releases the drop handle, so it has to follow every query on it.
        DragFinish(hDrop);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDropWnd, CWnd)
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

class CSelfDrawnButton : public CButton {
public:
    int m_draws = 0;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        // Counts only requests that name a button and carry a device context.
        m_draws += dis->CtlType == ODT_BUTTON && dis->hDC;
        HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        FillRect(dis->hDC, &dis->rcItem, green);
        DeleteObject(green);
    }
};

TEST_F(InputTest, DroppedFilesReachOnlyWindowsThatTakeThem)
{
    CDropWnd taker, other;
    ASSERT_TRUE(taker.CreateEx(WS_EX_ACCEPTFILES, "VelTest", "drop", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    ASSERT_TRUE(other.CreateEx(0, "VelTest", "nodrop", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    std::vector<std::string> files = {"/tmp/素材.bmp", "/tmp/b.wav"};
    vel::DropFilesForTest(taker.m_hWnd, files, {7, 8});
    vel::DropFilesForTest(other.m_hWnd, files, {7, 8});
    MSG msg;
    // PeekMessage returns when the queue is empty, so the loop ends where GetMessage would wait.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_EQ(taker.m_files, files);
    EXPECT_EQ(taker.m_point.x, 7);
    EXPECT_EQ(taker.m_point.y, 8);
    EXPECT_TRUE(other.m_files.empty());
    // Turns on at run time what the first window got from WS_EX_ACCEPTFILES at creation.
    other.DragAcceptFiles(TRUE);
    vel::DropFilesForTest(other.m_hWnd, {"/tmp/c.avi"}, {1, 1});
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_EQ(other.m_files, (std::vector<std::string>{"/tmp/c.avi"}));
    taker.DestroyWindow();
    other.DestroyWindow();
}

TEST_F(InputTest, AnOwnerDrawnButtonObjectDrawsItself)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "VelTest", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 80, 40, nullptr, nullptr));
    CSelfDrawnButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 30, 20), &parent, 5));
    // The first paint may need several rounds of events; the limit turns a missing paint into a
    // failure instead of a hang.
    for (int i = 0; i < 200 && button.m_draws == 0; ++i) {
        vel::ProcessPendingEvents();
        button.UpdateWindow();
    }
    EXPECT_GT(button.m_draws, 0);
    DWORD* bits = nullptr;
    int w = 0, h = 0, pitch = 0;
    ASSERT_TRUE(vel::GetWindowBackImage(button.m_hWnd, &bits, &w, &h, &pitch));
    // The pitch is in bytes, so it is divided by 4 to step through DWORD pixels. The mask drops
    // the top byte, which holds no colour.
    EXPECT_EQ(bits[5 * (pitch / 4) + 5] & 0xFFFFFF, 0x00FF00u);
    parent.DestroyWindow();
}

} // namespace
