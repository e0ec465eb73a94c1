// The saver's settings and about dialogs over the saver's own resources: the
// facts they show, the exit-key option and what reaches the profile.
#include "saver/CAboutDialog.h"
#include "saver/CSaverSettingsDialog.h"

#include "engine/database/ProjectGlobals.h"
#include "platform/window/Menus.h"
#include "resources/saver/resource.h"
#include "saver/SaverScene.h"
#include "saver/SaverGlobals.h"
#include "support/ProgramResources.h"
#include "support/TestProfile.h"
#include "support/WindowTest.h"

#include <string>

namespace {

// Creates the settings and about dialogs as modeless windows from the saver's resource templates,
// drives them with sent messages and compares their controls, the option globals and the profile
// entry with expected values. The fixture fills the project globals before a dialog exists,
// because the dialogs take their texts from them, and puts fixed values back afterwards.
// SettingsDialog wraps the tested class to catch the result of its initialisation and to make the
// preview fail. kSection also goes into g_ConfigSection, so the dialog and StoredOption meet at
// the same profile entry.
const char kSection[] = "Saver-Config\\Saver";

// The dialog without a live preview, or with one that cannot be made.
class SettingsDialog : public CSaverSettingsDialog {
public:
    // A null preview lets initialisation succeed even though CreatePreview below returns FALSE; a
    // plain CWnd makes the dialog meet that failure.
    explicit SettingsDialog(bool brokenPreview = false)
        : CSaverSettingsDialog(nullptr, brokenPreview ? new CWnd : nullptr)
    {
    }
    // Starts at -1, neither TRUE nor FALSE, so a dialog whose OnInitDialog did not run fails both
    // comparisons.
    BOOL m_bInitResult = -1;

protected:
    // Keeps the result because Create does not report it: with a broken preview Create still
    // succeeds while this value is FALSE.
    BOOL OnInitDialog() override { return m_bInitResult = CSaverSettingsDialog::OnInitDialog(); }
    BOOL CreatePreview(const CRect&) override { return FALSE; }
};

class SaverSettingsDialogs : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so the derived one has
        // to stop by itself.
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_res.Loaded());
        // With 50 ms a frame, 1001 frames last 50050 ms, which the dialog shows as 50.05; a round
        // 1000 would not exercise the decimals.
        g_nFrameCount = 1001;
        g_dFrameTime = 1000.0 / 20;
        g_nProjectWidth = 800;
        g_nProjectHeight = 600;
        g_nProjectBits = 32;
        g_strAuthor = "山田 花子";
        g_strAppInfo = "春の庭";
        g_ExitKeyForced = 0;
        g_StopKeyCheck = 0;
        g_ConfigSection = kSection;
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped SetUp too, so these are plain assignments that
        // do not depend on how far SetUp came.
        g_nFrameCount = 1001;
        g_dFrameTime = 50;
        g_nProjectWidth = 640;
        g_nProjectHeight = 480;
        g_nProjectBits = 16;
        g_strAuthor.Empty();
        g_strAppInfo.Empty();
        g_ExitKeyForced = g_StopKeyCheck = 0;
        g_ConfigSection.Empty();
        WindowTest::TearDown();
    }

    static std::string Text(CWnd& dlg, int id)
    {
        CString s;
        dlg.GetDlgItemText(id, s);
        return static_cast<LPCTSTR>(s);
    }
    // Reads the control's own style bit. IsWindowVisible would also depend on the dialog being
    // shown, and most tests here leave it as Create made it.
    static bool Shown(CWnd& dlg, int id) { return (dlg.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }
    // The default of -1 means no entry was written, which keeps that case apart from a stored 0.
    int StoredOption() { return static_cast<int>(m_profile.App().GetProfileInt(kSection, "StopKeyCheck", -1)); }

    ProgramResources m_res{VEL_SAVER_RES};
    TestProfile m_profile;
};

TEST_F(SaverSettingsDialogs, SettingsShowTheProjectFactsAndTheOption)
{
    struct {
        BYTE forced, stored;
        bool boxShown;
        UINT checked;
    } cases[] = {
        {0, 0, true, BST_UNCHECKED},
        {0, 1, true, BST_CHECKED},
        {2, 2, false, BST_CHECKED},  // the project forces the option
    };
    for (const auto& c : cases) {
        // Labels a failure with both inputs in one number: forced 2 and stored 2 give 22, forced 0
        // and stored 1 give 1.
        SCOPED_TRACE(static_cast<int>(c.forced) * 10 + c.stored);
        g_ExitKeyForced = c.forced;
        g_StopKeyCheck = c.stored;
        SettingsDialog dlg;
        ASSERT_TRUE(dlg.Create(IDD_SAVER_SETTINGS));
        EXPECT_EQ(dlg.m_bInitResult, TRUE);
        EXPECT_EQ(Text(dlg, IDC_SETTINGS_WIDTH), "800");
        EXPECT_EQ(Text(dlg, IDC_SETTINGS_HEIGHT), "600");
        EXPECT_EQ(Text(dlg, IDC_SETTINGS_BITS), "32");
        EXPECT_EQ(Text(dlg, IDC_SETTINGS_TIME), "50.05");
        EXPECT_EQ(Text(dlg, IDC_SETTINGS_AUTHOR), "山田 花子");
        EXPECT_EQ(Text(dlg, IDC_SETTINGS_INFO), "春の庭");
        // The check box and the text for the forced option exclude each other: exactly one of them
        // carries the visible style.
        EXPECT_EQ(Shown(dlg, IDC_SETTINGS_STOPKEY), c.boxShown);
        EXPECT_EQ(dlg.GetDlgItem(IDC_SETTINGS_STOPKEY)->IsWindowEnabled() != 0, c.boxShown);
        EXPECT_EQ(Shown(dlg, IDC_SETTINGS_STOPKEY_FORCED), !c.boxShown);
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SETTINGS_STOPKEY), c.checked);
        CString caption;
        dlg.GetWindowText(caption);
        EXPECT_STREQ(caption, "unit_tests");
        EXPECT_EQ(dlg.OnQueryDragIcon(), reinterpret_cast<HCURSOR>(dlg.m_hIcon));
        EXPECT_NE(dlg.m_hIcon, nullptr);
        dlg.DestroyWindow();
    }
}

TEST_F(SaverSettingsDialogs, OkStoresTheCheckBoxAndOtherClosesStoreNothing)
{
    for (UINT check : {BST_UNCHECKED, BST_CHECKED}) {
        // 7 is neither BST_UNCHECKED (0) nor BST_CHECKED (1), so both rounds can tell a written
        // value from one left alone.
        m_profile.App().WriteProfileInt(kSection, "StopKeyCheck", 7);
        g_StopKeyCheck = 7;
        SettingsDialog dlg;
        ASSERT_TRUE(dlg.Create(IDD_SAVER_SETTINGS));
        dlg.CheckDlgButton(IDC_SETTINGS_STOPKEY, check);
        // A high word of 0 is BN_CLICKED, so this acts as a click on OK, and SendMessage returns
        // after the handler has stored the value.
        dlg.SendMessage(WM_COMMAND, IDOK);
        EXPECT_EQ(StoredOption(), static_cast<int>(check));
        EXPECT_EQ(g_StopKeyCheck, check);
        dlg.DestroyWindow();
    }

    // The close box and Cancel keep the stored value.
    for (UINT message : {static_cast<UINT>(WM_CLOSE), static_cast<UINT>(WM_COMMAND)}) {
        g_StopKeyCheck = 1;
        m_profile.App().WriteProfileInt(kSection, "StopKeyCheck", 1);
        SettingsDialog dlg;
        ASSERT_TRUE(dlg.Create(IDD_SAVER_SETTINGS));
        // The box now disagrees with the stored 1, so a close that stored it would turn the entry
        // into 0.
        dlg.CheckDlgButton(IDC_SETTINGS_STOPKEY, BST_UNCHECKED);
        dlg.SendMessage(message, message == WM_COMMAND ? IDCANCEL : 0);
        vel::ProcessPendingEvents();
        EXPECT_EQ(StoredOption(), 1);
        EXPECT_EQ(g_StopKeyCheck, 1);
        dlg.DestroyWindow();
    }
}

TEST_F(SaverSettingsDialogs, ForcedOptionLeavesTheProfileUntouched)
{
    g_ExitKeyForced = 1;
    g_StopKeyCheck = 1;
    SettingsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SAVER_SETTINGS));
    dlg.SendMessage(WM_COMMAND, IDOK);
    // The fixture's profile starts without the entry, so -1 shows that OK wrote nothing, not even
    // the unchanged value.
    EXPECT_EQ(StoredOption(), -1);
    EXPECT_EQ(g_StopKeyCheck, 1);
    dlg.DestroyWindow();
}

TEST_F(SaverSettingsDialogs, SystemMenuOffersTheAboutBoxWithAuthorAndInformation)
{
    SettingsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SAVER_SETTINGS));
    // FALSE returns the menu as the dialog changed it; TRUE would reset it to the default and drop
    // the added entry.
    HMENU menu = ::GetSystemMenu(dlg.m_hWnd, FALSE);
    ASSERT_NE(menu, nullptr);
    int count = ::GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_SAVER_ABOUTBOX));
    char item[64] = {};
    ::GetMenuString(menu, IDM_SAVER_ABOUTBOX, item, sizeof item, MF_BYCOMMAND);
    EXPECT_STREQ(item, "&About Saver...");
    dlg.DestroyWindow();

    CAboutDialog about;
    ASSERT_TRUE(about.Create(IDD_SAVER_ABOUT));
    EXPECT_EQ(Text(about, IDC_ABOUT_TEXT), "山田 花子\n春の庭");
    CString caption;
    about.GetWindowText(caption);
    EXPECT_STREQ(caption, "About Screen Saver");
    about.DestroyWindow();
}

TEST_F(SaverSettingsDialogs, APreviewThatCannotBeMadeOrASuspendClosesTheDialog)
{
    {
        SettingsDialog dlg(true);
        ASSERT_TRUE(dlg.Create(IDD_SAVER_SETTINGS));
        EXPECT_EQ(dlg.m_bInitResult, FALSE);
        // Handles pending messages first, so that a close posted during initialisation has taken
        // effect before the style is read.
        vel::ProcessPendingEvents();
        EXPECT_FALSE(dlg.GetStyle() & WS_VISIBLE);
        dlg.DestroyWindow();
    }
    for (WPARAM event : {static_cast<WPARAM>(PBT_APMQUERYSUSPEND), static_cast<WPARAM>(PBT_APMSUSPEND)}) {
        SettingsDialog dlg;
        ASSERT_TRUE(dlg.Create(IDD_SAVER_SETTINGS));
        // The dialog must be visible first, otherwise its hidden state after the suspend would
        // prove nothing.
        dlg.ShowWindow(SW_SHOW);
        EXPECT_EQ(dlg.SendMessage(WM_POWERBROADCAST, event), TRUE);
        // The query leaves the dialog open and the suspend itself hides it. The window still
        // exists in both rounds until DestroyWindow.
        EXPECT_EQ((dlg.GetStyle() & WS_VISIBLE) != 0, event == PBT_APMQUERYSUSPEND);
        dlg.DestroyWindow();
    }
}

} // namespace
