/*
 * Checks the system menu, a menu loaded from resources and popup tracking without a person at the
 * screen. A test first arms the item to be picked with ChoosePopupItemForTest, then opens a menu
 * and looks at the return value or at the commands the window recorded. The armed choice is shared
 * state, so it must be set before each menu opens and is reset after each test.
 */
#include "platform/framework/CWnd.h"
#include "platform/resources/data/TestResourceIds.h"
#include "platform/window/Menus.h"
#include "support/WindowTest.h"

#include <vector>

namespace {

class CMenuWnd : public CWnd {
public:
    std::vector<UINT> m_sys;
    std::vector<UINT> m_commands;
    void OnSysCommand(UINT nID, LPARAM lParam)
    {
        // The low four bits of a system command are reserved for the system and are masked off
        // before comparing. Anything but 0x10 goes to the base class; without that, SC_CLOSE would
        // not close the window.
        if ((nID & 0xFFF0) == 0x10)
            m_sys.push_back(nID);
        else
            CWnd::OnSysCommand(nID, lParam);
    }
    void OnPlay() { m_commands.push_back(ID_TEST_PLAY); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMenuWnd, CWnd)
    ON_WM_SYSCOMMAND()
    ON_COMMAND(ID_TEST_PLAY, OnPlay)
END_MESSAGE_MAP()

class MenusTest : public WindowTest {
protected:
    void TearDown() override
    {
        // A test that stops early could otherwise leave its choice armed for the next one.
        vel::ChoosePopupItemForTest(-1);
        WindowTest::TearDown();
    }
};

TEST_F(MenusTest, SystemMenuItemsAddedByTheProgramArriveAsSysCommands)
{
    CMenuWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "VelTest", "設定", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 80, 60, nullptr, nullptr));
    HMENU sys = GetSystemMenu(wnd.m_hWnd, FALSE);
    ASSERT_TRUE(sys);
    int before = GetMenuItemCount(sys);
    AppendMenu(sys, MF_SEPARATOR, 0, nullptr);
    AppendMenu(sys, MF_STRING, 0x10, "&About Saver...");
    EXPECT_EQ(GetMenuItemCount(sys), before + 2);
    // Asking again with FALSE must give the same handle, so the appended items stay in the menu
    // that opens.
    EXPECT_EQ(GetSystemMenu(wnd.m_hWnd, FALSE), sys);
    vel::ChoosePopupItemForTest(0x10);
    vel::PressKeyForTest(wnd.m_hWnd, VK_SPACE, 0x20);  // Alt+Space
    EXPECT_EQ(wnd.m_sys, (std::vector<UINT>{0x10}));
    vel::ChoosePopupItemForTest(SC_CLOSE);             // the platform's own item
    vel::OpenSystemMenu(wnd.m_hWnd);
    // Passes if the object's handle was cleared or if it no longer names a window.
    EXPECT_FALSE(IsWindow(wnd.m_hWnd) && wnd.m_hWnd);  // closed and destroyed
}

TEST_F(MenusTest, MenusFromTheResourcesKeepTheirStatesAndReportTheChoice)
{
    HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_TEST_MENU));
    ASSERT_TRUE(bar);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(GetMenuItemID(file, 0), static_cast<UINT>(ID_TEST_OPEN));
    EXPECT_TRUE(GetMenuState(bar, ID_TEST_GRID, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(bar, ID_TEST_PLAY, MF_BYCOMMAND) & MF_GRAYED);
    // The return value is the state before the change, hence MF_CHECKED although the item is being
    // unchecked.
    EXPECT_EQ(CheckMenuItem(bar, ID_TEST_GRID, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_FALSE(GetMenuState(bar, ID_TEST_GRID, MF_BYCOMMAND) & MF_CHECKED);
    EnableMenuItem(bar, ID_TEST_PLAY, MF_ENABLED);
    EXPECT_FALSE(GetMenuState(bar, ID_TEST_PLAY, MF_BYCOMMAND) & MF_GRAYED);
    char text[64] = {};
    GetMenuString(bar, ID_TEST_OPEN, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "開く(&O)...\tCtrl+O");

    CMenuWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "VelTest", "menu", WS_POPUP, 0, 0, 80, 60, nullptr, nullptr));
    vel::ChoosePopupItemForTest(ID_TEST_PLAY);
    // With TPM_RETURNCMD the id comes back as the result and no command is sent. Without it the
    // result only reports success and the command arrives through the queue, so the messages are
    // dispatched before m_commands is checked.
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, wnd.m_hWnd, nullptr), ID_TEST_PLAY);
    EXPECT_TRUE(wnd.m_commands.empty());
    EXPECT_TRUE(TrackPopupMenu(file, 0, 0, 0, 0, wnd.m_hWnd, nullptr));
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_EQ(wnd.m_commands, (std::vector<UINT>{ID_TEST_PLAY}));
    vel::ChoosePopupItemForTest(0);
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, wnd.m_hWnd, nullptr), 0);
    EXPECT_TRUE(DestroyMenu(bar));
    // Destroying the bar destroys its submenus too, so file must not be used after this.
    EXPECT_FALSE(IsMenu(file));
    wnd.DestroyWindow();
}

} // namespace
