// Frames from one resource id: the menu bar, accelerators, icon and title;
// command routing and update handlers for menu items and tool-bar buttons;
// the status bar's prompts and lock indicators; the idle passes of the
// message loop; the wait cursor.
#include "platform/framework/CPaintDC.h"
#include "support/DocFrameTest.h"
#include "support/ScriptedMessageBoxes.h"

#include "support/PrivateXServer.h"
#include "support/SurfacePng.h"
#include "tools/x11/XServer.h"

#include <algorithm>
#include <cstdio>

#include <cstdlib>
#include <string>

namespace {

class FrameBarsTest : public DocFrameShownTest {
protected:
    void SetUp() override
    {
        DocFrameShownTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_frame = m_app.Frame();
    }
    std::string MessagePane() { return static_cast<LPCTSTR>(m_frame->m_wndStatusBar.GetPaneText(0)); }

    ScriptedMessageBoxes m_boxes;
    CDocFrameFrame* m_frame = nullptr;
};

TEST_F(FrameBarsTest, FrameTakesMenuAcceleratorsIconAndTitleFromItsResourceId)
{
    std::vector<std::string> titles = vel::MenuBarTitlesForTest(m_frame->m_hWnd);
    EXPECT_EQ(titles, (std::vector<std::string>{"ファイル(&F)", "表示(&V)", "ヘルプ(&H)"}));
    CMenu* menu = m_frame->GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuItemCount(), 3u);
    EXPECT_NE(m_frame->SendMessage(WM_QUERYDRAGICON), 0);
    CString title;
    m_frame->GetWindowText(title);
    EXPECT_EQ(std::string(title), "無題 - ドキュメント");

    // Ctrl+G of the frame's table reaches the view's handler.
    CDocFrameView* view = m_app.View();
    ASSERT_NE(view, nullptr);
    vel::PressKeyForTest(view->m_hWnd, 'G', MK_CONTROL);
    EXPECT_TRUE(view->m_grid);

    // Tool bar on top, status bar at the bottom, the view between them, all
    // below the menu bar.
    CRect client, bar, status, pane;
    m_frame->GetClientRect(&client);
    m_frame->m_wndToolBar.GetWindowRect(&bar);
    m_frame->m_wndStatusBar.GetWindowRect(&status);
    view->GetWindowRect(&pane);
    m_frame->ScreenToClient(&bar);
    m_frame->ScreenToClient(&status);
    m_frame->ScreenToClient(&pane);
    EXPECT_EQ(bar.top, 0);
    EXPECT_EQ(pane.top, bar.bottom);
    EXPECT_EQ(pane.bottom, status.top);
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(pane.Width(), client.Width());
    CRect outer;
    m_frame->GetWindowRect(&outer);
    CPoint origin(0, 0);
    m_frame->ClientToScreen(&origin);
    EXPECT_GT(origin.y - outer.top, 10);  // the menu bar is above the client area

    // SetMenu(null) takes the bar away and gives its height to the client.
    HMENU kept = ::GetMenu(m_frame->m_hWnd);
    m_frame->SetMenu(nullptr);
    CRect larger;
    m_frame->GetClientRect(&larger);
    EXPECT_GT(larger.Height(), client.Height());
    EXPECT_TRUE(vel::MenuBarTitlesForTest(m_frame->m_hWnd).empty());
    ::SetMenu(m_frame->m_hWnd, kept);
    EXPECT_EQ(vel::MenuBarTitlesForTest(m_frame->m_hWnd).size(), 3u);
    // A changed menu shows once the bar is drawn again.
    menu->AppendMenu(MF_STRING, ID_DOC_APPONLY, "直接(&D)");
    m_frame->DrawMenuBar();
    EXPECT_EQ(vel::MenuBarTitlesForTest(m_frame->m_hWnd).back(), "直接(&D)");
    EXPECT_TRUE(vel::ChooseMenuBarItemForTest(m_frame->m_hWnd, ID_DOC_APPONLY));
    EXPECT_EQ(m_app.m_appOnlyCount, 1);
}

TEST_F(FrameBarsTest, ToolTipsAndFlyByPromptsFollowTheBarStyle)
{
    CToolBar* bar = &m_frame->m_wndToolBar;
    bar->SetBarStyle(bar->GetBarStyle() & ~static_cast<DWORD>(CBRS_TOOLTIPS | CBRS_FLYBY));
    std::string tip = "x";
    ASSERT_TRUE(vel::ToolBarButtonForTest(bar, ID_FILE_OPEN, nullptr, nullptr, &tip));
    EXPECT_EQ(tip, "");
    ASSERT_TRUE(vel::HoverToolBarButtonForTest(bar, ID_FILE_OPEN, true));
    EXPECT_EQ(MessagePane(), "レディ");
    bar->SetBarStyle(bar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    ASSERT_TRUE(vel::ToolBarButtonForTest(bar, ID_FILE_OPEN, nullptr, nullptr, &tip));
    EXPECT_EQ(tip, "開く");
    ASSERT_TRUE(vel::HoverToolBarButtonForTest(bar, ID_FILE_OPEN, true));
    EXPECT_EQ(MessagePane(), "既存のファイルを開きます");
}

TEST_F(FrameBarsTest, MenuItemsFollowTheirUpdateHandlersAlongTheRoute)
{
    CDocFrameDoc* doc = m_app.Doc();
    CDocFrameView* view = m_app.View();
    HWND frame = m_frame->m_hWnd;
    bool enabled = false, checked = false;
    // A command nobody handles keeps the menu's state while the frame does
    // not disable such items.
    m_frame->m_bAutoMenuEnable = FALSE;
    ASSERT_TRUE(vel::MenuBarItemForTest(frame, ID_DOC_NOHANDLER, &enabled, nullptr, nullptr));
    EXPECT_TRUE(enabled);
    m_frame->m_bAutoMenuEnable = TRUE;

    // The document's handler disables Play: the item is grey and a choice
    // or a WM_COMMAND does not run it.
    ASSERT_TRUE(vel::MenuBarItemForTest(frame, ID_DOC_PLAY, &enabled, nullptr, nullptr));
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(vel::ChooseMenuBarItemForTest(frame, ID_DOC_PLAY));
    m_frame->SendMessage(WM_COMMAND, ID_DOC_PLAY, 0);
    EXPECT_EQ(doc->m_playCount, 0);
    doc->m_canPlay = TRUE;
    EXPECT_TRUE(vel::ChooseMenuBarItemForTest(frame, ID_DOC_PLAY));
    EXPECT_EQ(doc->m_playCount, 1);

    // A pop-up of the frame's own (a context menu) is updated the same way.
    CMenu* viewMenu = m_frame->GetMenu()->GetSubMenu(1);
    ASSERT_NE(viewMenu, nullptr);
    doc->m_canPlay = FALSE;
    vel::ChoosePopupItemForTest(ID_DOC_PLAY);
    EXPECT_EQ(viewMenu->TrackPopupMenu(TPM_RETURNCMD, 0, 0, m_frame), FALSE);
    doc->m_canPlay = TRUE;
    EXPECT_EQ(static_cast<UINT>(viewMenu->TrackPopupMenu(TPM_RETURNCMD, 0, 0, m_frame)), static_cast<UINT>(ID_DOC_PLAY));
    vel::ChoosePopupItemForTest(-1);

    // The view's handler checks Grid.
    ASSERT_TRUE(vel::MenuBarItemForTest(frame, ID_DOC_GRID, &enabled, &checked, nullptr));
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(checked);
    EXPECT_TRUE(vel::ChooseMenuBarItemForTest(frame, ID_DOC_GRID));
    ASSERT_TRUE(vel::MenuBarItemForTest(frame, ID_DOC_GRID, &enabled, &checked, nullptr));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(view->m_grid);

    // The application's own command is enabled and runs; the one nobody
    // handles is disabled now that the frame disables such items.
    EXPECT_TRUE(vel::ChooseMenuBarItemForTest(frame, ID_DOC_APPONLY));
    EXPECT_EQ(m_app.m_appOnlyCount, 1);
    ASSERT_TRUE(vel::MenuBarItemForTest(frame, ID_DOC_NOHANDLER, &enabled, nullptr, nullptr));
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(vel::ChooseMenuBarItemForTest(frame, ID_DOC_NOHANDLER));
}

TEST_F(FrameBarsTest, ToolBarButtonsFollowTheirUpdateHandlersAtIdleTime)
{
    CDocFrameDoc* doc = m_app.Doc();
    CToolBar* bar = &m_frame->m_wndToolBar;
    EXPECT_EQ(bar->GetCount(), 7);
    EXPECT_EQ(bar->GetItemID(3), static_cast<UINT>(ID_SEPARATOR));
    m_app.OnIdle(0);
    bool enabled = true, checked = true;
    std::string tip;
    struct Expect {
        UINT id;
        bool enabled;
        const char* tip;
    };
    // A button without any handler is disabled, whatever the menus do.
    m_frame->m_bAutoMenuEnable = FALSE;
    m_app.OnIdle(0);
    const Expect before[] = {{ID_FILE_NEW, true, "新規作成"}, {ID_FILE_SAVE, true, "上書き保存"},
                             {ID_DOC_PLAY, false, "再生"}, {ID_DOC_NOHANDLER, false, "未対応"}};
    for (const Expect& e : before) {
        ASSERT_TRUE(vel::ToolBarButtonForTest(bar, e.id, &enabled, &checked, &tip)) << e.id;
        EXPECT_EQ(enabled, e.enabled) << e.id;
        EXPECT_EQ(tip, e.tip);
    }
    EXPECT_FALSE(vel::ClickToolBarButtonForTest(bar, ID_DOC_PLAY));
    EXPECT_EQ(doc->m_playCount, 0);

    doc->m_canPlay = TRUE;
    ASSERT_TRUE(vel::ToolBarButtonForTest(bar, ID_DOC_PLAY, &enabled, nullptr, nullptr));
    EXPECT_FALSE(enabled);  // not before the next idle pass
    m_app.OnIdle(0);
    ASSERT_TRUE(vel::ToolBarButtonForTest(bar, ID_DOC_PLAY, &enabled, nullptr, nullptr));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(vel::ClickToolBarButtonForTest(bar, ID_DOC_PLAY));
    EXPECT_EQ(doc->m_playCount, 1);

    // The grid button is checked by the view's handler.
    EXPECT_TRUE(vel::ClickToolBarButtonForTest(bar, ID_DOC_GRID));
    m_app.OnIdle(0);
    ASSERT_TRUE(vel::ToolBarButtonForTest(bar, ID_DOC_GRID, nullptr, &checked, nullptr));
    EXPECT_TRUE(checked);
}

// Counts the idle passes; the first finished pass posts a command, the
// second ends the loop.
class IdleCountingApp : public CDocFrameApp {
public:
    int m_calls = 0;
    int m_passes = 0;
    BOOL OnIdle(LONG lCount) override
    {
        ++m_calls;
        BOOL more = CDocFrameApp::OnIdle(lCount);
        if (!more && ++m_passes == 1)
            m_pMainWnd->PostMessage(WM_COMMAND, ID_DOC_GRID);
        else if (!more)
            ::PostQuitMessage(0);
        return more;
    }
};

TEST_F(FrameBarsTest, MessageLoopRunsTheIdlePassesOnceTheQueueIsEmpty)
{
    // A second application with its own frame takes over the loop.
    m_app.Frame()->DestroyWindow();
    vel::ResetQuitState();
    IdleCountingApp app;
    ASSERT_TRUE(app.InitInstance());
    CCommandLineInfo info;
    ASSERT_TRUE(app.ProcessShellCommand(info));
    app.Frame()->ShowWindow(SW_SHOW);
    app.Doc()->m_canPlay = TRUE;
    app.Run();
    // Two passes of two steps each: none while nothing happens.
    EXPECT_EQ(app.m_passes, 2);
    EXPECT_EQ(app.m_calls, 4);
    EXPECT_TRUE(app.View()->m_grid);
    // The second pass showed the command's effect on the bar.
    bool enabled = false, checked = false;
    ASSERT_TRUE(vel::ToolBarButtonForTest(&app.Frame()->m_wndToolBar, ID_DOC_PLAY, &enabled, nullptr, nullptr));
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(vel::ToolBarButtonForTest(&app.Frame()->m_wndToolBar, ID_DOC_GRID, nullptr, &checked, nullptr));
    EXPECT_TRUE(checked);
    app.Frame()->DestroyWindow();
}

TEST_F(FrameBarsTest, StatusBarShowsPromptsOfMenuItemsAndButtonsThenTheIdleText)
{
    CStatusBar* status = &m_frame->m_wndStatusBar;
    ASSERT_EQ(status->GetCount(), 5);
    EXPECT_EQ(MessagePane(), "レディ");  // from the start

    ASSERT_TRUE(vel::HoverMenuBarItemForTest(m_frame->m_hWnd, ID_DOC_GRID));
    EXPECT_EQ(MessagePane(), "中央線を表示します");
    m_frame->SendMessage(WM_MENUSELECT, MAKELONG(0, 0xFFFF), 0);  // the menus close
    EXPECT_EQ(MessagePane(), "レディ");

    ASSERT_TRUE(vel::HoverToolBarButtonForTest(&m_frame->m_wndToolBar, ID_FILE_OPEN, true));
    EXPECT_EQ(MessagePane(), "既存のファイルを開きます");
    ASSERT_TRUE(vel::HoverToolBarButtonForTest(&m_frame->m_wndToolBar, ID_FILE_OPEN, false));
    EXPECT_EQ(MessagePane(), "レディ");

    m_frame->SetMessageText("任意の文");
    EXPECT_EQ(MessagePane(), "任意の文");
}

// The user presses and releases Caps Lock on that server.
bool PressCapsLock(const std::string& display)
{
    XServer x(display.c_str());
    bool pressed = x.IsOpen() && x.PressKey(0xFFE5);
    x.Sync();
    return pressed;
}

TEST_F(FrameBarsTest, LockIndicatorsShowTheKeyboardStateOfTheServer)
{
    // The lock is pressed on a server of the test's own, so that tests
    // typing beside it are not touched.
    PrivateXServer server(320, 240);
    ASSERT_FALSE(server.Display().empty());
    vel::SetLockKeyDisplayForTest(server.Display().c_str());
    CStatusBar* status = &m_frame->m_wndStatusBar;
    int caps = status->CommandToIndex(ID_INDICATOR_CAPS);
    int num = status->CommandToIndex(ID_INDICATOR_NUM);
    int kana = status->CommandToIndex(ID_INDICATOR_KANA);
    ASSERT_GT(caps, 0);
    m_app.OnIdle(0);
    EXPECT_EQ(std::string(status->GetPaneText(caps)), "");
    ASSERT_TRUE(PressCapsLock(server.Display()));
    vel::SetLockKeyDisplayForTest(server.Display().c_str());
    m_app.OnIdle(0);
    EXPECT_EQ(std::string(status->GetPaneText(caps)), "CAP");
    EXPECT_EQ(std::string(status->GetPaneText(num)), "");
    EXPECT_EQ(std::string(status->GetPaneText(kana)), "");
    ASSERT_TRUE(PressCapsLock(server.Display()));
    vel::SetLockKeyDisplayForTest(server.Display().c_str());
    m_app.OnIdle(0);
    EXPECT_EQ(std::string(status->GetPaneText(caps)), "");
    vel::SetLockKeyDisplayForTest(nullptr);
}

// A frame with a menu that paints its whole client area red.
class PaintedFrame : public CFrameWnd {
public:
    void OnPaint()
    {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc.GetSafeHdc(), &r, red);
        DeleteObject(red);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintedFrame, CFrameWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(FrameBarsTest, FramePaintsItsClientAreaBelowTheMenuBar)
{
    auto* frame = new PaintedFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_DOCFRAME, WS_OVERLAPPEDWINDOW));
    frame->MoveWindow(700, 0, 300, 200);
    frame->ShowWindow(SW_SHOW);
    frame->RedrawWindow();
    vel::ProcessPendingEvents();
    CRect outer;
    frame->GetWindowRect(&outer);
    CPoint origin(0, 0);
    frame->ClientToScreen(&origin);
    int barHeight = origin.y - outer.top;
    ASSERT_GT(barHeight, 10);
    XServer x;
    ASSERT_TRUE(x.IsOpen());
    std::vector<uint32_t> pixels = x.Grab(vel::GetNativeWindowId(frame->m_hWnd), {0, 0, outer.Width(), outer.Height()});
    ASSERT_EQ(pixels.size(), static_cast<size_t>(outer.Width() * outer.Height()));
    auto at = [&](int px, int py) { return pixels[static_cast<size_t>(py) * outer.Width() + px] & 0xFFFFFF; };
    EXPECT_NE(at(150, barHeight / 2), 0xFF0000u);           // the bar shows its titles
    EXPECT_EQ(at(150, barHeight + 3), 0xFF0000u);
    EXPECT_EQ(at(150, outer.Height() - 3), 0xFF0000u);      // down to the bottom
    frame->DestroyWindow();
}

class WaitDialog : public CDialog {
public:
    WaitDialog() : CDialog(IDD_DOCFRAME_WAIT) {}
    bool m_ownerWaits = false;
    bool m_dialogWaits = true;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        ShowWindow(SW_SHOW);
        m_ownerWaits = vel::ShowsWaitCursorForTest(AfxGetMainWnd()->m_hWnd);
        m_dialogWaits = vel::ShowsWaitCursorForTest(m_hWnd);
        PostMessage(WM_COMMAND, IDOK);
        return TRUE;
    }
};

TEST_F(FrameBarsTest, WaitCursorCoversTheFrameButNotAModalDialogShownMeanwhile)
{
    EXPECT_FALSE(vel::ShowsWaitCursorForTest(m_frame->m_hWnd));
    {
        CWaitCursor wait;
        EXPECT_TRUE(vel::ShowsWaitCursorForTest(m_frame->m_hWnd));
        m_frame->BeginWaitCursor();  // nested
        WaitDialog dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(dialog.m_ownerWaits);
        EXPECT_FALSE(dialog.m_dialogWaits);
        m_frame->EndWaitCursor();
        EXPECT_TRUE(vel::ShowsWaitCursorForTest(m_frame->m_hWnd));
    }
    EXPECT_FALSE(vel::ShowsWaitCursorForTest(m_frame->m_hWnd));
}

TEST_F(FrameBarsTest, ScreenshotOfTheApplication)
{
    // A file on the recent list, the File menu open as the user opens it.
    std::string path = m_fixture.Files() / "画面の確認.dtx";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ASSERT_NE(m_app.OpenDocumentFile(path.c_str()), nullptr);
    m_app.OnIdle(0);
    m_frame->SetMessageText("ステータスバーの表示");
    m_app.View()->RedrawWindow();
    vel::ProcessPendingEvents();
    const char* out = std::getenv("VEL_SCREENSHOT_DIR");
    std::string dir = out ? out : "/tmp";
    EXPECT_TRUE(vel::SaveWindowImage(m_frame->m_hWnd, (dir + "/docframe.png").c_str()));

    CMenu* file = m_frame->GetMenu()->GetSubMenu(0);
    UINT itemsBefore = file->GetMenuItemCount();
    ASSERT_TRUE(vel::ShowMenuBarPopupForTest(m_frame->m_hWnd, 0));
    for (int i = 0; i < 5; ++i)
        vel::ProcessPendingEvents();
    // The real opening updated the menu: the recent file took the item's place.
    std::string text;
    ASSERT_TRUE(vel::MenuBarItemForTest(m_frame->m_hWnd, ID_FILE_MRU_FILE1, nullptr, nullptr, &text));
    EXPECT_NE(text.find("画面の確認.dtx"), std::string::npos);
    EXPECT_EQ(file->GetMenuItemCount(), itemsBefore);
    XServer x;
    if (x.IsOpen()) {
        CRect r;
        m_frame->GetWindowRect(&r);
        std::vector<uint32_t> screen = x.GrabScreen();
        std::vector<DWORD> part;
        int w = std::min(700, x.ScreenWidth()), h = std::min(520, x.ScreenHeight());
        for (int y = 0; y < h; ++y)
            for (int px = 0; px < w; ++px)
                part.push_back(screen[static_cast<size_t>(y) * x.ScreenWidth() + px]);
        EXPECT_TRUE(WriteFileBytes(dir + "/docframe_menu.png", EncodePng(part, w, h)));
    }
    vel::CloseMenuBarForTest(m_frame->m_hWnd);
}

} // namespace
