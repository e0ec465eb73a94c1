/*
 * Sends commands, notifications, timers and posted messages to real windows and checks which
 * message map entry handled them. Handlers append a number to m_log, and the tests compare the
 * whole vector, so a wrong order, a missing call and an extra call all fail. CDerivedWnd's map
 * passes what it lacks on to CBaseWnd's map. Further tests cover the message queue, a quit met by
 * a nested pump, and controls that take their own notifications before the parent's map sees them.
 */
#include "engine/database/PumpMessages.h"
#include "platform/framework/CWnd.h"
#include "platform/kernel/Kernel.h"
#include "support/WindowTest.h"

#include <vector>

namespace {

class CBaseWnd : public CWnd {
public:
    std::vector<int> m_log;
    BOOL m_enable101 = TRUE;
    void OnBase() { m_log.push_back(100); }
    void On101() { m_log.push_back(101); }
    // The framework asks this handler before it runs command 101, so m_enable101 decides whether
    // On101 is reached at all. The check mark gives the test a second value to read back from
    // CCmdUI.
    void OnUpdate101(CCmdUI* pCmdUI) { pCmdUI->Enable(m_enable101); pCmdUI->SetCheck(1); }
    // The offset keeps timers apart from command numbers: timer 7 is logged as 1007.
    void OnTimer(UINT_PTR id) { m_log.push_back(static_cast<int>(1000 + id)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_COMMAND(100, OnBase)
    ON_COMMAND(101, On101)
    ON_UPDATE_COMMAND_UI(101, OnUpdate101)
    ON_WM_TIMER()
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
public:
    void OnDerived() { m_log.push_back(102); }
    void OnButton() { m_log.push_back(6); }
    // The 9 has to come back as the return value of the WM_NOTIFY send, which shows that *result
    // is passed through.
    void OnClick(NMHDR* hdr, LRESULT* result) { m_log.push_back(static_cast<int>(hdr->code)); *result = 9; }
    // Returning FALSE says the notification was not handled, so routing goes on although the call
    // has been logged.
    BOOL OnAnyTip(UINT, NMHDR*, LRESULT*) { m_log.push_back(-520); return FALSE; }
    // Logs first and pumps afterwards, so 77 stands before anything the nested pump dispatches.
    // Only 77 posts the quit, with exit code 3.
    LRESULT OnPrivate(WPARAM w, LPARAM) { m_log.push_back(static_cast<int>(w)); if (w == 77) { PostQuitMessage(3); PumpMessages(); } return 0; }
    DECLARE_MESSAGE_MAP()
};

// An id without an entry here is looked up in CBaseWnd's map next. The range entry accepts every
// control id from 0 to 0xFFFF, as a tooltip's sender id is not known beforehand.
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
    ON_COMMAND(102, OnDerived)
    ON_BN_CLICKED(6, OnButton)
    ON_NOTIFY(NM_CLICK, 5, OnClick)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnAnyTip)
    ON_MESSAGE(WM_APP, OnPrivate)
END_MESSAGE_MAP()

class MessageMapTest : public WindowTest {};

TEST_F(MessageMapTest, CommandsNotificationsAndUpdateHandlersDispatchUpTheBases)
{
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "VelTest", "maps", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    // For a child window the menu argument carries the control id. Id 6 here and 5 below are the
    // ones the map entries of CDerivedWnd name.
    HWND button = CreateWindowEx(0, WC_BUTTON, "押す", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 40, 20, wnd.m_hWnd,
                                 reinterpret_cast<HMENU>(6), nullptr, nullptr);
    HWND list = CreateWindowEx(0, WC_STATIC, "", WS_CHILD, 0, 0, 4, 4, wnd.m_hWnd, reinterpret_cast<HMENU>(5), nullptr, nullptr);
    ASSERT_TRUE(button && list);

    wnd.SendMessage(WM_COMMAND, 100);          // found in the base's map
    wnd.SendMessage(WM_COMMAND, 102);          // in the class's own
    wnd.SendMessage(WM_COMMAND, 101);          // enabled by its update handler
    wnd.m_enable101 = FALSE;
    wnd.SendMessage(WM_COMMAND, 101);          // disabled: never runs
    EXPECT_EQ(wnd.SendMessage(WM_COMMAND, 555), 0);  // nobody: default processing
    vel::ClickControl(button);                 // a real click gives BN_CLICKED
    NMHDR hdr = {list, 5, NM_CLICK};
    EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&hdr)), 9);
    NMHDR tip = {nullptr, reinterpret_cast<UINT_PTR>(button), TTN_NEEDTEXTA};
    EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip)), 0);  // the handler declined
    // The entries follow the order of the sends. 101 stands there once, for the enabled send only,
    // and 555 left no trace.
    EXPECT_EQ(wnd.m_log, (std::vector<int>{100, 102, 101, 6, static_cast<int>(NM_CLICK), -520}));

    CCmdUI state;
    state.m_nID = 101;
    // The earlier part left the command disabled, so it is enabled again before its state is asked
    // for.
    wnd.m_enable101 = TRUE;
    // TRUE asks for the item to be disabled if nobody handles the command. The return value tells
    // whether an update handler ran.
    EXPECT_TRUE(state.DoUpdate(&wnd, TRUE));
    EXPECT_TRUE(state.m_bEnabled);
    EXPECT_EQ(state.m_nCheck, 1);
    CCmdUI orphan;
    orphan.m_nID = 4242;                       // no handler at all: disabled
    EXPECT_FALSE(orphan.DoUpdate(&wnd, TRUE));
    EXPECT_FALSE(orphan.m_bEnabled);
    CCmdUI plain;
    plain.m_nID = 100;                         // a command handler keeps it enabled
    plain.DoUpdate(&wnd, TRUE);
    EXPECT_TRUE(plain.m_bEnabled);

    HWND h = wnd.m_hWnd;
    EXPECT_EQ(CWnd::FromHandle(h), &wnd);
    // Destroying the parent destroys its child windows too, and the handle must no longer lead to
    // the object afterwards.
    wnd.DestroyWindow();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(IsWindow(button));
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
}

TEST_F(MessageMapTest, TimersArriveAsWmTimerUntilKilled)
{
    CBaseWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "VelTest", "timer", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(wnd.SetTimer(7, 15), 7u);
    MSG msg;
    // The size is tested before GetMessage, so the loop stops at the third tick without waiting
    // for, or logging, a fourth.
    while (wnd.m_log.size() < 3 && GetMessage(&msg, nullptr, 0, 0))
        DispatchMessage(&msg);
    EXPECT_EQ(wnd.m_log, (std::vector<int>{1007, 1007, 1007}));
    EXPECT_TRUE(wnd.KillTimer(7));
    EXPECT_FALSE(wnd.KillTimer(7));
    wnd.m_log.clear();
    PostMessage(wnd.m_hWnd, WM_NULL, 0, 0);
    // 60 ms of pumping with no timer left.
    for (int i = 0; i < 6; ++i) {
        // Six waits of 10 ms cover about four periods of the 15 ms timer, enough for one that was
        // still running to show in the log.
        Sleep(10);
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    EXPECT_TRUE(wnd.m_log.empty());
    wnd.DestroyWindow();
}

TEST_F(MessageMapTest, PeekMessageFiltersAndAStaleHandleIsRefused)
{
    CBaseWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "VelTest", "peek", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    PostMessage(wnd.m_hWnd, WM_APP, 1, 0);
    PostMessage(wnd.m_hWnd, WM_CLOSE, 0, 0);
    MSG msg;
    // Minimum and maximum are equal, so the filter reaches past the older WM_APP to WM_CLOSE.
    // PM_NOREMOVE leaves it queued, which the next call proves by finding it again.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    // WM_CLOSE was removed but never dispatched, so the window still exists and the skipped WM_APP
    // is next.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    HWND stale = wnd.m_hWnd;
    wnd.DestroyWindow();
    EXPECT_FALSE(IsWindow(stale));
    EXPECT_FALSE(PostMessage(stale, WM_APP, 0, 0));
    // A live window titled "peek" would answer 4, so 0 shows that the send did not reach one.
    EXPECT_EQ(SendMessage(stale, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(MessageMapTest, AQuitMetInsideANestedPumpStillEndsTheLoop)
{
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "VelTest", "pump", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // The handler of 77 posts the quit and pumps; 78 waits behind it.
    PostMessage(wnd.m_hWnd, WM_APP, 77, 0);
    // Queued before the loop starts, so the nested pump inside the handler of 77 finds it and
    // dispatches it there.
    PostMessage(wnd.m_hWnd, WM_APP, 78, 0);
    MSG msg;
    int rounds = 0;
    // GetMessage returns 0 at WM_QUIT. The nested pump meets the quit first, and it must still
    // reach this loop, or GetMessage would wait on an empty queue. The limit of 100 only stops a
    // loop that keeps receiving messages.
    while (GetMessage(&msg, nullptr, 0, 0) && ++rounds < 100)
        DispatchMessage(&msg);
    EXPECT_LT(rounds, 100);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // The exit code given to PostQuitMessage travels in wParam.
    EXPECT_EQ(msg.wParam, 3u);
    // The pump dispatched what was waiting, then stopped at the quit.
    EXPECT_EQ(wnd.m_log, (std::vector<int>{77, 78}));
    wnd.DestroyWindow();
}

} // namespace

#include "platform/framework/CButton.h"
#include "platform/framework/CListCtrl.h"

namespace {

class CReflectingList : public CListCtrl {
public:
    int m_drags = 0;
    void OnBeginDrag(NMHDR* hdr, LRESULT* result)
    {
        // Counts the drag only if the item number arrived intact, so the reflected header must
        // still be the full NMLISTVIEW.
        m_drags += reinterpret_cast<NMLISTVIEW*>(hdr)->iItem == 2;
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingList, CListCtrl)
    ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
END_MESSAGE_MAP()

class CReflectingButton : public CButton {
public:
    int m_clicks = 0;
    void OnClicked() { ++m_clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, ControlsTakeTheirReflectedNotificationsBeforeTheParent)
{
    CDerivedWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "VelTest", "reflect", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CReflectingList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_ICON, CRect(0, 0, 100, 60), &parent, 5));
    CReflectingButton button;
    // Ids 5 and 6 also have entries in the parent's map. A click that got past the button would
    // therefore log a 6 there.
    ASSERT_TRUE(button.Create("押す", WS_CHILD | WS_VISIBLE, CRect(100, 0, 150, 20), &parent, 6));
    NMLISTVIEW nm = {};
    nm.hdr = {list.m_hWnd, 5, LVN_BEGINDRAG};
    nm.iItem = 2;
    // Sent to the parent, as a control does with its notifications; the parent has to hand it back
    // to the window named in hwndFrom.
    parent.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(list.m_drags, 1);
    NMHDR click = {list.m_hWnd, 5, NM_CLICK};  // not reflected: the parent's map
    parent.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&click));
    vel::ClickControl(button.m_hWnd);
    EXPECT_EQ(button.m_clicks, 1);
    EXPECT_EQ(parent.m_log, (std::vector<int>{static_cast<int>(NM_CLICK)}));  // the button's click stayed with it
    // Takes the child windows down while the list and button objects still exist; both leave scope
    // before parent does.
    parent.DestroyWindow();
}

} // namespace
