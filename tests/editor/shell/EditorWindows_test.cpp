/*
 * Creates the editor's about box, splash window, information window and options dialog one at a
 * time and checks their texts, styles, positions and layout. The dialogs are built from resources
 * that the shared fixture holds before a test begins. The options tests add a profile with known
 * values and a scripted file chooser, both in place before the dialog is created. They then follow
 * a value from the profile into a field, through browsing or typing, and back to the profile on OK
 * or not on Cancel.
 */
#include "editor/shell/CInformationDialog.h"
#include "editor/shell/COptionsDialog.h"
#include "editor/shell/CSplashWindow.h"
#include "editor/shell/CVelmoriaAboutDialog.h"
#include "editor/shell/EditorGlobals.h"
#include "platform/framework/CFileDialog.h"
#include "resources/editor/resource.h"
#include "support/DialogLayout.h"
#include "support/ProgramResources.h"
#include "support/TestProfile.h"
#include "support/WindowTest.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

CString Text(HWND h)
{
    // Zero-filled, so a window without text gives an empty string; a text of more than 511 bytes
    // is cut.
    char buf[512] = {};
    ::GetWindowText(h, buf, sizeof buf);
    return CString(buf);
}

CString Item(CWnd& dlg, int id) { return Text(::GetDlgItem(dlg.m_hWnd, id)); }

void SaveScreenshot(HWND h, const char* name)
{
    // Without VEL_SCREENSHOT_DIR in the environment no image is written, so the pictures never
    // decide a test's result.
    if (const char* dir = std::getenv("VEL_SCREENSHOT_DIR"))
        vel::SaveWindowImage(h, (std::string(dir) + "/" + name).c_str());
}

class EditorWindows : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be tested here
        // before going on.
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_res.Loaded());
    }
    ProgramResources m_res{VEL_EDITOR_RES};
};

TEST_F(EditorWindows, AboutBoxShowsIconNameAndOk)
{
    CVelmoriaAboutDialog about;
    ASSERT_TRUE(about.Create(IDD_ABOUTBOX));
    about.ShowWindow(SW_SHOW);
    EXPECT_STREQ(Text(about.m_hWnd), "Velmoriaのﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_STREQ(Item(about, IDOK), "OK");
    bool version = false;
    // Walks the direct children instead of asking for a control id; one child whose whole text
    // matches is enough.
    for (HWND c = ::GetWindow(about.m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        version = version || Text(c) == CString("Velmoria Version 2.1");
    EXPECT_TRUE(version);
    ExpectNoOverlaps(about.m_hWnd);
    vel::ProcessPendingEvents();
    SaveScreenshot(about.m_hWnd, "editor-about.png");
    about.DestroyWindow();
}

TEST_F(EditorWindows, SplashIsTheBitmapCentredAndGoesAway)
{
    // The switch is tested in its off state first: ShowSplashScreen must then create nothing.
    CSplashWindow::EnableSplashScreen(FALSE);
    CSplashWindow::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashWindow::GetSplashWindow(), nullptr);

    CSplashWindow::EnableSplashScreen(TRUE);
    CSplashWindow::ShowSplashScreen(nullptr);
    CSplashWindow* splash = CSplashWindow::GetSplashWindow();
    ASSERT_NE(splash, nullptr);
    CSplashWindow::ShowSplashScreen(nullptr);  // one at a time
    EXPECT_EQ(CSplashWindow::GetSplashWindow(), splash);
    // The handle is copied now because GetSplashWindow returns null after the hide, and the test
    // still has to ask whether the window is gone.
    HWND h = splash->m_hWnd;
    EXPECT_TRUE(::IsWindowVisible(h));
    RECT r;
    ::GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 360);
    EXPECT_EQ(r.bottom - r.top, 200);
    // Centred by integer division: on a 1024 x 768 screen the left edge is (1024 - 360) / 2 = 332
    // and the top is (768 - 200) / 2 = 284.
    EXPECT_EQ(r.left, (::GetSystemMetrics(SM_CXSCREEN) - 360) / 2);
    EXPECT_EQ(r.top, (::GetSystemMetrics(SM_CYSCREEN) - 200) / 2);
    vel::ProcessPendingEvents();
    SaveScreenshot(h, "editor-splash.png");

    CSplashWindow::HideSplashScreen();
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(CSplashWindow::GetSplashWindow(), nullptr);
    // The switch is static and outlives this test, so it is left off for whatever runs next in the
    // process.
    CSplashWindow::EnableSplashScreen(FALSE);
}

TEST_F(EditorWindows, InformationWindowIsAHiddenToolWindowWithoutOverlaps)
{
    CInformationDialog info;
    ASSERT_TRUE(info.Create(IDD_INFORMATION));
    EXPECT_FALSE(info.IsWindowVisible());
    EXPECT_TRUE(::GetWindowLong(info.m_hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_STREQ(Text(info.m_hWnd), "情報");
    for (int id : {IDC_INFO_NAME, IDC_INFO_X, IDC_INFO_Y, IDC_INFO_SCALE_X, IDC_INFO_SCALE_Y, IDC_INFO_FRAME,
                   IDC_INFO_SECONDS})
        EXPECT_TRUE(::GetWindowLong(::GetDlgItem(info.m_hWnd, id), GWL_STYLE) & ES_READONLY) << id;
    ExpectNoOverlaps(info.m_hWnd);
    info.DestroyWindow();
}

// Opens the options dialog on a known profile. The application flag and the file dialog hook are
// global, so both are saved in SetUp and put back in TearDown.
class OptionsDialog : public EditorWindows {
protected:
    void SetUp() override
    {
        EditorWindows::SetUp();
        if (IsSkipped())
            return;
        m_oldAppFlag = g_AppFlag;
        // Only the graphic and movie programs are stored; the sound entry stays unset, so its
        // field must come up empty.
        App().WriteProfileString("Config", "Edit Exe Graphic", "/opt/paint/paint");
        App().WriteProfileString("Config", "Edit Exe Movie", "/opt/cut/cut");
        App().WriteProfileInt("Config", "App Flag", 1);
        // The flag lives in the profile and in this global. Both start at 1, so bit 0 is set and
        // the reopen box shows as checked.
        g_AppFlag = 1;
        // Stands in for the file chooser: it records each request and answers with m_answer, where
        // an empty string means cancelled. It captures this, so it must not stay installed after
        // the test.
        m_oldHook = vel::SetFileDialogHook([this](const vel::FileDialogRequest& r) {
            m_requests.push_back(r);
            vel::FileDialogAnswer a;
            a.ok = !m_answer.empty();
            if (a.ok)
                a.paths.push_back(m_answer);
            return a;
        });
        ASSERT_TRUE(m_dlg.Create(IDD_OPTIONS));
        m_dlg.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed, and then the dialog may have no window.
        if (m_dlg.m_hWnd)
            m_dlg.DestroyWindow();
        vel::SetFileDialogHook(m_oldHook);
        g_AppFlag = m_oldAppFlag;
        EditorWindows::TearDown();
    }
    CWinApp& App() { return m_profile.App(); }
    // The default tells a missing entry from one stored as an empty string.
    CString Profile(const char* name) { return App().GetProfileString("Config", name, "<none>"); }

    TestProfile m_profile;
    COptionsDialog m_dlg;
    vel::FileDialogHook m_oldHook;
    std::vector<vel::FileDialogRequest> m_requests;
    std::string m_answer;
    DWORD m_oldAppFlag = 0;
};

TEST_F(OptionsDialog, ShowsTheStoredProgramsAndBrowsesForAnyFile)
{
    EXPECT_STREQ(Text(m_dlg.m_hWnd), "オプション");
    EXPECT_STREQ(Item(m_dlg, IDC_OPTIONS_GRAPHIC), "/opt/paint/paint");
    EXPECT_STREQ(Item(m_dlg, IDC_OPTIONS_MOVIE), "/opt/cut/cut");
    EXPECT_STREQ(Item(m_dlg, IDC_OPTIONS_SOUND), "");
    EXPECT_EQ(::SendMessage(::GetDlgItem(m_dlg.m_hWnd, IDC_OPTIONS_REOPEN), BM_GETCHECK, 0, 0), BST_CHECKED);
    ExpectNoOverlaps(m_dlg.m_hWnd);
    vel::ProcessPendingEvents();
    SaveScreenshot(m_dlg.m_hWnd, "editor-options.png");

    // A typed field survives browsing for another one.
    vel::TypeText(::GetDlgItem(m_dlg.m_hWnd, IDC_OPTIONS_SOUND), "/opt/wave");
    // The space in the path checks that field and profile keep it as one value.
    m_answer = "/usr/local/bin/midi edit";
    vel::ClickControl(::GetDlgItem(m_dlg.m_hWnd, IDC_OPTIONS_MIDI_BROWSE));
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].title, "音声 MIDI ファイルの編集ソフト？");
    // The filter must not be limited to "*.exe", as programs here usually have no such ending.
    EXPECT_EQ(m_requests[0].hostFilter.find("*.exe"), std::string::npos) << m_requests[0].hostFilter;
    EXPECT_NE(m_requests[0].hostFilter.find('*'), std::string::npos) << m_requests[0].hostFilter;
    EXPECT_STREQ(Item(m_dlg, IDC_OPTIONS_MIDI), "/usr/local/bin/midi edit");
    EXPECT_STREQ(Item(m_dlg, IDC_OPTIONS_SOUND), "/opt/wave");

    // Cancelling the chooser keeps the field; it started at the field's path.
    m_answer.clear();
    vel::ClickControl(::GetDlgItem(m_dlg.m_hWnd, IDC_OPTIONS_GRAPHIC_BROWSE));
    ASSERT_EQ(m_requests.size(), 2u);
    EXPECT_NE(m_requests[1].initialPath.find("/opt/paint/paint"), std::string::npos) << m_requests[1].initialPath;
    EXPECT_STREQ(Item(m_dlg, IDC_OPTIONS_GRAPHIC), "/opt/paint/paint");

    // OK writes the four programs and the start-up flag.
    ::SendMessage(::GetDlgItem(m_dlg.m_hWnd, IDC_OPTIONS_REOPEN), BM_SETCHECK, BST_UNCHECKED, 0);
    // SendMessage returns after the command was handled, so the profile can be read at once.
    m_dlg.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_STREQ(Profile("Edit Exe Graphic"), "/opt/paint/paint");
    EXPECT_STREQ(Profile("Edit Exe Sound"), "/opt/wave");
    EXPECT_STREQ(Profile("Edit Exe Sound MIDI"), "/usr/local/bin/midi edit");
    EXPECT_EQ(g_AppFlag & 1, 0u);
    // The default 9 is neither 0 nor 1, so a missing entry fails the check.
    EXPECT_EQ(App().GetProfileInt("Config", "App Flag", 9), 0u);
}

TEST_F(OptionsDialog, CancelAfterBrowsingWritesNothing)
{
    m_answer = "/opt/other/draw";
    vel::ClickControl(::GetDlgItem(m_dlg.m_hWnd, IDC_OPTIONS_GRAPHIC_BROWSE));
    EXPECT_STREQ(Item(m_dlg, IDC_OPTIONS_GRAPHIC), "/opt/other/draw");
    ::SendMessage(::GetDlgItem(m_dlg.m_hWnd, IDC_OPTIONS_REOPEN), BM_SETCHECK, BST_UNCHECKED, 0);
    m_dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    // The chooser's remembered folder is not the program's value.
    EXPECT_STREQ(Profile("Edit Exe Graphic"), "/opt/paint/paint");
    // Browsing itself stores the folder, and Cancel does not take it back: "/opt/other/draw"
    // leaves "/opt/other/", with the closing slash.
    EXPECT_STREQ(Profile("Edit Exe Graphic Folder"), "/opt/other/");
    EXPECT_EQ(App().GetProfileInt("Config", "App Flag", 9), 1u);
    EXPECT_EQ(g_AppFlag & 1, 1u);
}

} // namespace
