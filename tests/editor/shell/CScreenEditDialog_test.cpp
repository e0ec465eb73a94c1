// The project settings dialog on a project of its own: what it shows, the
// play time, the frame-count cut of the key scripts, the packed settings
// text it writes, and the frame-limit raise that goes without a window.
#include "editor/shell/CScreenEditDialog.h"

#include "editor/shell/FrameLimit.h"
#include "editor/shell/ProjectFiles.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/ProjectGlobals.h"
#include "platform/framework/CFileDialog.h"
#include "support/DialogLayout.h"
#include "support/MaterialEditorTest.h"
#include "support/RecordFileBuilder.h"
#include "support/TempFolder.h"
#include "support/TestProfile.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace recordfile;

struct Settings {
    int32_t frames = 1001;
    std::string mode;   // empty: the display's first mode
    std::string speed = "20";
    int32_t frameByFrame = 0;
    std::string author = "製作者名";
    std::string appInfo = "説明";
    std::string packed;
};

class ScreenEditDialogTest : public MaterialEditorTest {
protected:
    void SetUp() override
    {
        MaterialEditorTest::SetUp();
        if (IsSkipped())
            return;
        m_saved = {g_nFrameCount, g_dFramesPerSecond, g_dFrameTime, g_nProjectWidth, g_nProjectHeight,
                   g_nProjectBits, g_bFrameByFrame, g_ProjectFlags};
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            if (m_dlg.m_hWnd)
                m_dlg.DestroyWindow();
            CloseProject();
            g_nFrameCount = m_saved.frames;
            g_dFramesPerSecond = m_saved.fps;
            g_dFrameTime = m_saved.frameTime;
            g_nProjectWidth = m_saved.width;
            g_nProjectHeight = m_saved.height;
            g_nProjectBits = m_saved.bits;
            g_bFrameByFrame = m_saved.frameByFrame;
            g_ProjectFlags = m_saved.flags;
        }
        MaterialEditorTest::TearDown();
    }

    // A project file of the settings row and one placement per script, its
    // tables open as the editor keeps them.
    void OpenProject(const Settings& s, const std::vector<std::string>& scripts = {})
    {
        CloseProject();
        std::string mode = s.mode.empty() ? FirstMode() : s.mode;
        std::vector<std::string> placements;
        for (size_t i = 0; i < scripts.size(); ++i)
            placements.push_back(Record({L(int32_t(i)), T("p" + std::to_string(i)), T("p" + std::to_string(i)),
                                         T(CWorldObjectTableSet::kPositionText), T(scripts[i]), B("")}));
        m_path = m_folder.Write("project" + std::to_string(++m_projects) + ".vlm",
                                File({{CEnvironmentSet::kTableName,
                              {Record({L(0), L(s.frames), T(mode), T(s.speed), L(s.frameByFrame), T(s.author),
                                       T(s.appInfo), T(s.packed)})}},
                                      {CWorldObjectTableSet::kTableName, placements}}));
        m_env = std::make_unique<CEnvironmentSet>();
        m_env->m_strDatabase = m_path.c_str();
        g_pEnvironmentSet = m_env.get();
        m_env->Open();
        m_world = std::make_unique<CWorldObjectTableSet>(m_path.c_str());
        m_world->Open();
        g_pWorldObjectTableSet = m_world.get();
    }
    void CloseProject()
    {
        g_pEnvironmentSet = nullptr;
        g_pWorldObjectTableSet = nullptr;
        m_env.reset();
        m_world.reset();
    }
    static std::string FirstMode()
    {
        CEnvironmentSet probe;
        TempFolder folder;
        probe.m_strDatabase = (folder / "probe.db").c_str();
        probe.Open();
        return std::string(probe.m_DisplayModes[0]);
    }

    // The settings row and the scripts as the file holds them now.
    CEnvironmentSet& StoredRow()
    {
        m_stored = std::make_unique<CEnvironmentSet>();
        m_stored->m_strDatabase = m_path.c_str();
        m_stored->Open();
        return *m_stored;
    }
    std::vector<std::string> StoredScripts()
    {
        CWorldObjectTableSet world(m_path.c_str());
        world.Open();
        std::vector<std::string> scripts;
        for (world.MoveFirst(); !world.IsEOF(); world.MoveNext())
            scripts.push_back(std::string(world.m_strProgram1));
        return scripts;
    }

    bool OpenDialog() { return Open(m_dlg, IDD_SCREEN_EDIT); }
    bool Checked(int id) { return ::IsDlgButtonChecked(m_dlg.m_hWnd, id) == BST_CHECKED; }
    void Ok() { m_dlg.SendMessage(WM_COMMAND, MAKELONG(IDC_SCREEN_OK, BN_CLICKED), 0); }
    std::string SelectedMode()
    {
        HWND list = Item(m_dlg, IDC_SCREEN_MODE);
        const int sel = int(::SendMessage(list, CB_GETCURSEL, 0, 0));
        if (sel < 0)
            return "<none>";
        char buf[256] = {};
        ::SendMessage(list, CB_GETLBTEXT, WPARAM(sel), LPARAM(buf));
        return buf;
    }

    struct Saved {
        int frames;
        double fps, frameTime;
        int width, height, bits;
        BYTE frameByFrame;
        DWORD flags;
    } m_saved = {};
    TempFolder m_folder;
    TestProfile m_profile;
    std::string m_path;
    int m_projects = 0;
    std::unique_ptr<CEnvironmentSet> m_env, m_stored;
    std::unique_ptr<CWorldObjectTableSet> m_world;
    CScreenEditDialog m_dlg;
};

TEST_F(ScreenEditDialogTest, ShowsTheRowAndThePlayTimeOfTheTypedFrameCount)
{
    Settings s;
    s.frameByFrame = 1;
    s.packed = "\n&&ICONPath&&/icons/a.ico\n&&ExitKeyCheck&&1";
    OpenProject(s);
    ASSERT_TRUE(OpenDialog());
    char caption[64] = {};
    ::GetWindowText(m_dlg.m_hWnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "ﾌﾟﾛｼﾞｪｸﾄ 設定");
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_FRAMES), "1000");
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_RATE), "20");
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_DURATION), "50.05秒");
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_AUTHOR), "製作者名");
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_APP_INFO), "説明");
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_ICON), "/icons/a.ico");
    EXPECT_TRUE(Checked(IDC_SCREEN_EXIT_KEY));
    EXPECT_TRUE(Checked(IDC_SCREEN_NO_SYNC));
    EXPECT_FALSE(Checked(IDC_SCREEN_SYNC));
    EXPECT_EQ(SelectedMode(), FirstMode());
    EXPECT_GT(::SendMessage(Item(m_dlg, IDC_SCREEN_MODE), CB_GETCOUNT, 0, 0), 1);
    EXPECT_TRUE(::IsWindowEnabled(Item(m_dlg, IDC_SCREEN_ICON)));
    ExpectNoOverlaps(m_dlg.m_hWnd, true);
    Screenshot(m_dlg, "editor-project-settings.png");

    // The typed number is the last frame; the rate is the stored one.
    vel::TypeText(Item(m_dlg, IDC_SCREEN_FRAMES), "1000");
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_DURATION), "50.00秒");
    vel::TypeText(Item(m_dlg, IDC_SCREEN_RATE), "10");
    vel::TypeText(Item(m_dlg, IDC_SCREEN_FRAMES), "0");
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_DURATION), "0.00秒");

    // The tooltips of three fields.
    CString tip;
    EXPECT_TRUE(tip.LoadString(IDC_SCREEN_MODE) && tip == "スクリーンの設定");
    EXPECT_TRUE(tip.LoadString(IDC_SCREEN_FRAMES) && tip == "アニメーション数");
    EXPECT_TRUE(tip.LoadString(IDC_SCREEN_RATE) &&
                tip == "１秒間の移動するフレームの数。マシーンの性能により必ずしもこの値では動かない。");
}

// A stored rate that reads as 0 plays at 20 frames a second, and shows so; a
// stored mode that the list lacks gives the list's first, which OK stores.
TEST_F(ScreenEditDialogTest, RateOfZeroAndAnUnlistedModeShowWhatThePlayUses)
{
    Settings s;
    s.speed = "0";
    OpenProject(s);
    // The row holds a mode no entry begins with (as a project of another
    // machine may).
    m_env->m_strPixelFormat = "横9999, 縦7777, 色ビット8";
    ASSERT_TRUE(OpenDialog());
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_RATE), "20");
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_DURATION), "50.05秒");
    vel::TypeText(Item(m_dlg, IDC_SCREEN_FRAMES), "200");
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_DURATION), "10.00秒");
    EXPECT_EQ(SelectedMode(), FirstMode());
    EXPECT_EQ(CScreenEditDialog::FormatDuration(1001, 0), "50.05秒");
    EXPECT_EQ(CScreenEditDialog::FormatDuration(1001, -5), "50.05秒");

    Ok();
    EXPECT_TRUE(Closed(m_dlg));
    CEnvironmentSet& row = StoredRow();
    EXPECT_STREQ(row.m_strSpeed, "20");
    EXPECT_EQ(std::string(row.m_strPixelFormat), FirstMode());
    EXPECT_EQ(row.m_lFrameCount, 201);
}

TEST(ScreenEditCut, KeepsTheStatementsBeforeTheFirstOneAtTheCount)
{
    struct Case {
        const char* script;
        LONG count;
        const char* kept;
    };
    const Case cases[] = {
        // Ascending, CR LF: the statements at or beyond the count go.
        {"key(0,show)\r\nkey(500,hide)\r\nkey(501,show)\r\n", 501, "key(0,show)\r\nkey(500,hide)\r\n"},
        // Out of order: the scan stops at the first one beyond the count.
        {"key(0,a)\r\nkey(300,b)\r\nkey(600,c)\r\nkey(200,d)\r\n", 501, "key(0,a)\r\nkey(300,b)\r\n"},
        // Line feeds alone: every character of the statement stays.
        {"key(0,show)\nkey(300,move(1,2))\nkey(900,hide)\n", 501, "key(0,show)\r\nkey(300,move(1,2))\r\n"},
        {"key(0,show)\r\nkey(3,hide)\nkey(4,show)\r\n", 10, "key(0,show)\r\nkey(3,hide)\r\nkey(4,show)\r\n"},
        // The last statement without a line end gets one.
        {"key(0,show)\r\nkey(5,hide)", 10, "key(0,show)\r\nkey(5,hide)\r\n"},
        {"key(7,text(\"表示\"))", 10, "key(7,text(\"表示\"))\r\n"},
        // Nothing to keep.
        {"key(20,show)\r\n", 10, ""},
        {"", 10, ""},
        {"hide\r\nshow\r\n", 10, ""},
        // A frame too large for any number is beyond every count.
        {"key(0,a)\r\nkey(99999999999,b)\r\n", 2147483647, "key(0,a)\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(CScreenEditDialog::CutKeyScript(c.script, c.count)), c.kept) << c.script;
}

TEST_F(ScreenEditDialogTest, OkWritesThePackedSettingsTextAndTheOtherFields)
{
    struct Case {
        const char* icon;
        bool exitKey;
        const char* packed;
    };
    const Case cases[] = {
        {"/icons/saver.ico", true, "\n&&ICONPath&&/icons/saver.ico\n&&ExitKeyCheck&&1"},
        {"", false, "\n&&ICONPath&&\n&&ExitKeyCheck&&0"},
    };
    for (const Case& c : cases) {
        OpenProject(Settings(), {"key(0,show)\r\n"});
        ASSERT_TRUE(OpenDialog());
        SetText(m_dlg, IDC_SCREEN_ICON, c.icon);
        ::SendMessage(Item(m_dlg, IDC_SCREEN_EXIT_KEY), BM_SETCHECK, c.exitKey ? BST_CHECKED : BST_UNCHECKED, 0);
        vel::ClickControl(Item(m_dlg, IDC_SCREEN_NO_SYNC));
        vel::TypeText(Item(m_dlg, IDC_SCREEN_AUTHOR), "別の人");
        vel::TypeText(Item(m_dlg, IDC_SCREEN_RATE), "30");
        Ok();
        EXPECT_TRUE(Closed(m_dlg));
        EXPECT_TRUE(m_boxes.Shown().empty());
        CEnvironmentSet& row = StoredRow();
        EXPECT_EQ(std::string(row.m_strPackedSettings), c.packed);
        EXPECT_STREQ(row.m_strAuthor, "別の人");
        EXPECT_STREQ(row.m_strSpeed, "30");
        EXPECT_EQ(row.m_lFrameByFrame, 1);
        EXPECT_EQ(row.m_lFrameCount, 1001);
        EXPECT_EQ(g_dFramesPerSecond, 30.0);
        EXPECT_TRUE(g_ProjectFlags & kProjectModified);
        m_dlg.DestroyWindow();
    }
}

// The one dialog object serves every project: a project without the icon
// marker shows no icon and no exit-key option, whatever the one before had,
// and OK stores none into it.
TEST_F(ScreenEditDialogTest, IconAndExitKeyDoNotPassFromOneProjectToTheNext)
{
    Settings withIcon;
    withIcon.packed = "\n&&ICONPath&&/icons/first.ico\n&&ExitKeyCheck&&1";
    OpenProject(withIcon);
    ASSERT_TRUE(OpenDialog());
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_ICON), "/icons/first.ico");
    m_dlg.SendMessage(WM_COMMAND, MAKELONG(IDC_SCREEN_CANCEL, BN_CLICKED), 0);
    m_dlg.DestroyWindow();

    OpenProject(Settings());
    ASSERT_TRUE(OpenDialog());
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_ICON), "");
    EXPECT_FALSE(Checked(IDC_SCREEN_EXIT_KEY));
    Ok();
    EXPECT_EQ(std::string(StoredRow().m_strPackedSettings), "\n&&ICONPath&&\n&&ExitKeyCheck&&0");
    m_dlg.DestroyWindow();

    // An icon without the exit-key part: the option is off.
    OpenProject(withIcon);
    ASSERT_TRUE(OpenDialog());
    m_dlg.DestroyWindow();
    Settings iconOnly;
    iconOnly.packed = "\n&&ICONPath&&/icons/second.ico";
    OpenProject(iconOnly);
    ASSERT_TRUE(OpenDialog());
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_ICON), "/icons/second.ico");
    EXPECT_FALSE(Checked(IDC_SCREEN_EXIT_KEY));
}

TEST_F(ScreenEditDialogTest, ASmallerCountIsAskedFirstAndCutsTheKeys)
{
    const std::vector<std::string> scripts = {"key(0,a)\r\nkey(300,b)\r\nkey(600,c)\r\nkey(200,d)\r\n",
                                              "key(0,a)\nkey(500,b)\nkey(501,c)\n", "key(10,a)"};
    OpenProject(Settings(), scripts);

    // Refused: the count stays and no script is cut, the rest is stored.
    ASSERT_TRUE(OpenDialog());
    vel::TypeText(Item(m_dlg, IDC_SCREEN_FRAMES), "500");
    vel::TypeText(Item(m_dlg, IDC_SCREEN_AUTHOR), "誰か");
    m_boxes.Answer(IDCANCEL);
    Ok();
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_STREQ(m_boxes.Shown()[0].text, "アニメーション数で少なくなる分は、削除されますが、よろしいですか。");
    EXPECT_EQ(m_boxes.Shown()[0].type & 0xF, UINT(MB_OKCANCEL));
    EXPECT_TRUE(Closed(m_dlg));
    EXPECT_EQ(StoredRow().m_lFrameCount, 1001);
    EXPECT_STREQ(StoredRow().m_strAuthor, "誰か");
    EXPECT_EQ(StoredScripts(), scripts);
    m_dlg.DestroyWindow();

    // Accepted: the count is stored and the keys at or beyond it go.
    ASSERT_TRUE(OpenDialog());
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_FRAMES), "1000");
    vel::TypeText(Item(m_dlg, IDC_SCREEN_FRAMES), "500");
    m_boxes.Answer(IDOK);
    Ok();
    EXPECT_EQ(m_boxes.Shown().size(), 2u);
    EXPECT_EQ(StoredRow().m_lFrameCount, 501);
    EXPECT_EQ(g_nFrameCount, 501);
    EXPECT_EQ(StoredScripts(),
              (std::vector<std::string>{"key(0,a)\r\nkey(300,b)\r\n", "key(0,a)\r\nkey(500,b)\r\n", "key(10,a)\r\n"}));
    m_dlg.DestroyWindow();

    // A larger count asks nothing.
    ASSERT_TRUE(OpenDialog());
    vel::TypeText(Item(m_dlg, IDC_SCREEN_FRAMES), "800");
    Ok();
    EXPECT_EQ(m_boxes.Shown().size(), 2u);
    EXPECT_EQ(StoredRow().m_lFrameCount, 801);
}

TEST_F(ScreenEditDialogTest, RefusedFieldsKeepTheDialogOpenAndTheMembersAsTheyWere)
{
    OpenProject(Settings());
    ASSERT_TRUE(OpenDialog());
    vel::TypeText(Item(m_dlg, IDC_SCREEN_RATE), "0");
    Ok();
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_STREQ(m_boxes.Shown()[0].text, "1 から 100 までの整数を入力してください。");
    EXPECT_FALSE(Closed(m_dlg));
    EXPECT_EQ(m_dlg.m_nFrameCount, 1001);
    EXPECT_EQ(m_dlg.m_nFrameRate, 20);
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_FRAMES), "1000");
    EXPECT_EQ(StoredRow().m_strSpeed, CString("20"));
    EXPECT_FALSE(g_ProjectFlags & kProjectModified);
}

TEST_F(ScreenEditDialogTest, CancelAfterBrowsingStoresNothing)
{
    OpenProject(Settings());
    ASSERT_TRUE(OpenDialog());
    std::vector<vel::FileDialogRequest> requests;
    vel::FileDialogHook previous = vel::SetFileDialogHook([&](const vel::FileDialogRequest& r) {
        requests.push_back(r);
        vel::FileDialogAnswer a;
        a.ok = true;
        a.paths.push_back("/icons/chosen.ico");
        return a;
    });
    Click(m_dlg, IDC_SCREEN_BROWSE);
    vel::SetFileDialogHook(previous);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].hostFilter.find("*.ico"), std::string::npos) << requests[0].hostFilter;
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_ICON), "/icons/chosen.ico");
    m_dlg.SendMessage(WM_COMMAND, MAKELONG(IDC_SCREEN_CANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(Closed(m_dlg));
    EXPECT_EQ(std::string(StoredRow().m_strPackedSettings), "");
}

// Enter goes to the hidden default button: it never closes the dialog, and
// in the application information it makes a new line.
TEST_F(ScreenEditDialogTest, EnterNeverClosesTheDialog)
{
    OpenProject(Settings());
    ASSERT_TRUE(OpenDialog());
    for (int id : {IDC_SCREEN_FRAMES, IDC_SCREEN_AUTHOR, IDC_SCREEN_NO_SYNC, IDC_SCREEN_EXIT_KEY, IDC_SCREEN_APP_INFO,
                   IDC_SCREEN_MODE}) {
        ::SetFocus(Item(m_dlg, id));
        vel::PressKeyForTest(Item(m_dlg, id), VK_RETURN);
        vel::ProcessPendingEvents();
        EXPECT_FALSE(Closed(m_dlg)) << id;
    }
    EXPECT_NE(Text(m_dlg, IDC_SCREEN_APP_INFO).find('\n'), std::string::npos);
    // The mode list's drop-down goes again before the dialog does.
    ::SendMessage(Item(m_dlg, IDC_SCREEN_MODE), CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_TRUE(m_boxes.Shown().empty());
    EXPECT_FALSE(g_ProjectFlags & kProjectModified);
}

// The timeline raises the limit, mostly while the dialog has no window: the
// count is stored without a question, and every script is rewritten at it.
TEST_F(ScreenEditDialogTest, RaiseStoresTheCountWithOrWithoutAWindowAndNeverLowersIt)
{
    OpenProject(Settings(), {"key(0,a)\nkey(1500,b)", "key(0,a)\r\n"});
    ASSERT_EQ(g_ScreenEditDialog.m_hWnd, nullptr);
    EXPECT_TRUE(RaiseFrameLimit(2000));
    EXPECT_TRUE(m_boxes.Shown().empty());
    EXPECT_EQ(StoredRow().m_lFrameCount, 2000);
    EXPECT_EQ(g_nFrameCount, 2000);
    EXPECT_TRUE(g_ProjectFlags & kProjectModified);
    EXPECT_EQ(StoredScripts(), (std::vector<std::string>{"key(0,a)\r\nkey(1500,b)\r\n", "key(0,a)\r\n"}));

    EXPECT_FALSE(RaiseFrameLimit(1500));
    EXPECT_FALSE(RaiseFrameLimit(2000));
    EXPECT_TRUE(m_boxes.Shown().empty());
    EXPECT_EQ(StoredRow().m_lFrameCount, 2000);

    // While the dialog is open, the raise shows the new count and leaves
    // what is typed in the other fields.
    ASSERT_TRUE(OpenDialog());
    vel::TypeText(Item(m_dlg, IDC_SCREEN_AUTHOR), "入力中");
    EXPECT_TRUE(m_dlg.StoreMaxFrame(3000));
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_FRAMES), "2999");
    EXPECT_EQ(Text(m_dlg, IDC_SCREEN_AUTHOR), "入力中");
    EXPECT_EQ(StoredRow().m_lFrameCount, 3000);

    // The dialog's own path does nothing without a window.
    g_ScreenEditDialog.m_nFrameCount = 10;
    g_ScreenEditDialog.ApplyMaxFrame(0);
    EXPECT_EQ(StoredRow().m_lFrameCount, 3000);
    EXPECT_TRUE(m_boxes.Shown().empty());
}

} // namespace
