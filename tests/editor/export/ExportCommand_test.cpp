// The export commands of the main frame, run in-process on a copy of the
// sample project: the save dialog, the play settings, the progress window
// over disabled main windows, the file written and the message of every
// ending.
#include "editor/editors/CMaintainObjectsDialog.h"
#include "editor/editors/PlayRange.h"
#include "editor/export/COutputProgressDialog.h"
#include "editor/export/OutputScreenSaver.h"
#include "editor/shell/ToolWindows.h"
#include "engine/database/AppendedData.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/OwnSaverFile.h"
#include "engine/database/PackFile.h"
#include "resources/editor/resource.h"
#include "support/SurfacePng.h"
#include "tests/editor/export/EditorExportFixture.h"
#include "tools/x11/XServer.h"

#include <gtest/gtest.h>

namespace {

// The message texts the tests compare with, byte for byte; the blank that opens kFailed is part of
// the message.
const char kDone[] = "正常に出力しました。";
const char kEnded[] = "出力を、終了します。";
const char kFailed[] = " データ作成に失敗しました。";

// Starts the editor on a copy of the sample project and answers the dialogs by hooks, so that a
// test needs only to queue a file name and send the command. The report hook runs inside the
// export at each progress report, which is the one place where a test can look at the disabled
// windows or press Cancel halfway.
class ExportCommand : public EditorExportTest {
protected:
    void SetUp() override
    {
        EditorExportTest::SetUp();
        if (IsSkipped())
            return;
        // The remembered path outlasts a single export, so it is emptied here and in TearDown;
        // otherwise the first save dialog would propose a file of an earlier test.
        RememberedOutputPath().Empty();
        SetSaverTemplatePathForTest(VEL_SAVER_PROGRAM);
        m_project = m_files / "Project.vlm";
        // The editor works in the temporary folder, so the sample itself is never opened for
        // writing.
        m_files.Write("Project.vlm", TempFolder::Read(VEL_SAMPLE_PROJECT));
        ASSERT_TRUE(Start(m_project));
        m_working = static_cast<LPCTSTR>(g_DBWorkFileName);
        // Kept to prove after the exports that the working copy has not changed by a single byte.
        m_workingBytes = TempFolder::Read(m_working);
        // The play settings are confirmed as they open, unless a test says
        // otherwise.
        vel::SetModalDialogHook([this](UINT id, CDialog* d) {
            m_modal.push_back(id);
            // Cancel is pressed only in the play settings and only when m_cancelSettings is set;
            // any other modal dialog gets OK.
            Click(d, id == IDD_PLAY_SETTINGS && m_cancelSettings ? IDCANCEL : IDOK);
        });
        SetExportReportHookForTest([this](COutputProgressDialog* p) {
            ++m_reports;
            // Once false this stays false, so a single report with an enabled main window or a
            // hidden progress window fails the test.
            m_disabledDuring = m_disabledDuring && !::IsWindowEnabled(Frame()) &&
                               !::IsWindowEnabled(g_pMaintainObjectsDialog->m_hWnd) && ::IsWindowVisible(p->m_hWnd);
            char caption[64] = {};
            ::GetWindowText(p->m_hWnd, caption, sizeof caption);
            m_caption = caption;
            // Reports count from 1, so the initial m_cancelAt of 0 never cancels.
            if (m_reports == m_cancelAt)
                Click(p, IDCANCEL);
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it goes before the base class closes the editor and
        // the fixture ends.
        SetExportReportHookForTest(nullptr);
        SetSaverTemplatePathForTest(nullptr);
        RememberedOutputPath().Empty();
        EditorExportTest::TearDown();
    }

    // The export database inside an exported file.
    std::string Payload(const std::string& file)
    {
        // Two steps: the packed block is cut out of the exported file, then unpacked into a
        // database. The packed file is removed again, while the database stays for the caller to
        // open.
        const std::string packed = m_files / "payload.pack", restored = m_files / "payload.db";
        EXPECT_EQ(ExtractAppendedPayload(file.c_str(), packed.c_str()), APPEND_OK);
        EXPECT_EQ(UnpackFile(packed.c_str(), restored.c_str(), nullptr, 0, 0), PACK_OK);
        std::filesystem::remove(packed);
        return restored;
    }
    bool MainWindowsEnabled() const
    {
        return ::IsWindowEnabled(Frame()) && ::IsWindowEnabled(g_pMaintainObjectsDialog->m_hWnd);
    }

    std::string m_working, m_workingBytes;
    std::vector<UINT> m_modal;
    // Read when the dialog opens, so a test may change it between two commands.
    bool m_cancelSettings = false;
    int m_reports = 0, m_cancelAt = 0;
    bool m_disabledDuring = true;
    std::string m_caption;
};

// Exports twice in one editor session, first as a saver and then as a player file, so the second
// run also shows what the first one left behind: the remembered path and windows that are enabled
// again.
TEST_F(ExportCommand, WritesTheSaverAndThePlayerFileUnderTheProgressWindow)
{
    // The answer must be queued before the command, which opens the save dialog while it runs.
    m_dialogs.m_answers = {m_files / "Sky.scr"};
    ASSERT_TRUE(Command(ID_FILE_EXPORT_SAVER));
    EXPECT_EQ(Said(), std::vector<std::string>{kDone});

    // The save dialog proposes the project's name with the mode's extension
    // and filter; the play settings come next, in export mode.
    ASSERT_EQ(m_dialogs.m_requests.size(), 1u);
    EXPECT_FALSE(m_dialogs.m_requests[0].open);
    EXPECT_EQ(m_dialogs.m_requests[0].initialPath, m_files / "Project.scr");
    EXPECT_NE(m_dialogs.m_requests[0].hostFilter.find("*.scr"), std::string::npos);
    EXPECT_EQ(m_modal, std::vector<UINT>{IDD_PLAY_SETTINGS});
    EXPECT_EQ(g_nPlayStartFrame, 0);

    // The main window and the tool windows stay disabled while the
    // progress window reports, and come back afterwards.
    EXPECT_GT(m_reports, 5);
    EXPECT_TRUE(m_disabledDuring);
    EXPECT_EQ(m_caption, "スクリーンセーバ 出力中");
    EXPECT_TRUE(MainWindowsEnabled());
    EXPECT_EQ(g_pOutputProgressDialog, nullptr);

    const std::string saver = m_files / "Sky.scr";
    EXPECT_TRUE(IsOwnSaverFile(saver.c_str()));
    {
        // The inner block closes the database before the second export starts.
        const std::string db = Payload(saver);
        CEnvironmentSet settings(db.c_str());
        settings.Open();
        EXPECT_EQ(settings.GetRecordCount(), 1);
        EXPECT_EQ(settings.m_lID, 1);
        // The exported frame count is the last key's frame in the project.
        EXPECT_EQ(settings.m_lFrameCount, GetLastKeyFrame());
        settings.Close();
    }
    EXPECT_TRUE(TempFolder::Read(m_working) == m_workingBytes) << "the working copy is only read";
    // The export's intermediate files must be gone from the temporary folder after success too.
    EXPECT_EQ(Names(m_temp.Path()).count("tempout.lll"), 0u);
    EXPECT_EQ(Names(m_temp.Path()).count("DataTemp.tmp"), 0u);

    // The player file starts from the remembered path; it is the block
    // alone.
    Forget();
    m_dialogs.m_answers = {m_files / "Sky.orv"};
    ASSERT_TRUE(Command(ID_FILE_EXPORT_PLAYER));
    EXPECT_EQ(Said(), std::vector<std::string>{kDone});
    ASSERT_EQ(m_dialogs.m_requests.size(), 2u);
    // The path remembered from the first export, Sky.scr, comes back with the extension of the new
    // mode.
    EXPECT_EQ(m_dialogs.m_requests[1].initialPath, m_files / "Sky.orv");
    EXPECT_NE(m_dialogs.m_requests[1].hostFilter.find("*.orv"), std::string::npos);
    EXPECT_EQ(m_caption, "Orvanta ﾌｧｲﾙ 出力中");
    const std::string player = TempFolder::Read(m_files / "Sky.orv");
    // An assertion and not an expectation, because substr below would throw if the file were too
    // short.
    ASSERT_GT(player.size(), 156u);
    EXPECT_EQ(player.substr(0, APPENDED_MARKER_SIZE), std::string(AppendedDataMarker, APPENDED_MARKER_SIZE));
    // The length is given because the text holds zero bytes; as a plain C string it would end at
    // the first one.
    EXPECT_EQ(player.substr(player.size() - 7), std::string("\0\0\0\0END", 7));
    EXPECT_TRUE(MainWindowsEnabled());
}

// Runs one export for each way of not finishing and checks the messages, the files in both folders
// and the windows after each. The number of reports is measured first, so that cancelling can be
// tried at every one of them, the last included.
TEST_F(ExportCommand, EveryOtherEndingKeepsTheOldOutputAndLeavesNoTemporaryFile)
{
    // How many reports a whole export makes.
    m_dialogs.m_answers = {m_files / "Count.scr"};
    ASSERT_TRUE(Command(ID_FILE_EXPORT_SAVER));
    const int reports = m_reports;
    ASSERT_GT(reports, 5);
    // The measuring run's output is removed, so each case starts with the same files.
    std::filesystem::remove(m_files / "Count.scr");

    const std::string output = m_files / "Sky.scr";
    const std::string templateCopy = m_files.Write("Saver.dat", TempFolder::Read(VEL_SAVER_PROGRAM));
    // Cancelling either dialog names the kind of output in front of the message, while cancelling
    // during the export gives the message alone.
    const std::string cancelledDialogs = std::string("スクリーンセーバ ") + kEnded;
    struct Case {
        std::string what;
        std::string answer;  // the save dialog's; "" cancels it
        bool cancelSettings;
        int cancelAt;
        std::vector<std::string> said;
    };
    // The last three outputs would overwrite a file the export itself reads from or belongs to, so
    // they are refused with two messages, the failure and then the end.
    std::vector<Case> cases = {
        {"save dialog cancelled", "", false, 0, {cancelledDialogs}},
        {"play settings cancelled", output, true, 0, {cancelledDialogs}},
        {"output is the template", templateCopy, false, 0, {kFailed, kEnded}},
        {"output is the project", m_project, false, 0, {kFailed, kEnded}},
        {"output is the working copy", m_working, false, 0, {kFailed, kEnded}},
    };
    // If a whole export makes 12 reports, this adds 12 cases, with k from 1 to 12.
    for (int k = 1; k <= reports; ++k)
        cases.push_back({"cancel at report " + std::to_string(k), output, false, k, {kEnded}});

    for (const Case& c : cases) {
        m_files.Write("Sky.scr", "the old saver");
        // A cancelled save dialog names no file, so the old saver stands in as the file to
        // compare.
        const std::string target = c.answer.empty() ? output : c.answer;
        const std::string before = TempFolder::Read(target);
        // Listed after the old saver is written, so a leftover file and a missing one both show up
        // as a difference.
        const std::set<std::string> files = Names(m_files.Path()), temps = Names(m_temp.Path());
        m_dialogs.m_answers = {c.answer};
        // The template named in the dialog stands beside the program.
        SetSaverTemplatePathForTest(c.answer == templateCopy ? templateCopy.c_str() : VEL_SAVER_PROGRAM);
        m_cancelSettings = c.cancelSettings;
        m_cancelAt = c.cancelAt;
        // m_cancelAt counts within one export; without the reset, the count of earlier cases would
        // already be past k.
        m_reports = 0;
        Forget();
        ASSERT_TRUE(Command(ID_FILE_EXPORT_SAVER)) << c.what;
        EXPECT_EQ(Said(), c.said) << c.what;
        // The file named in the dialog may be the project, the working copy or the template, so it
        // is checked apart from the old saver.
        EXPECT_TRUE(TempFolder::Read(target) == before) << c.what;
        EXPECT_EQ(TempFolder::Read(output), "the old saver") << c.what;
        EXPECT_EQ(Names(m_files.Path()), files) << c.what;
        EXPECT_EQ(Names(m_temp.Path()), temps) << c.what;
        EXPECT_TRUE(MainWindowsEnabled()) << c.what;
        EXPECT_EQ(g_pOutputProgressDialog, nullptr) << c.what;
    }
    EXPECT_TRUE(TempFolder::Read(m_working) == m_workingBytes);
}

} // namespace

namespace {

// Copies pixel by pixel through the iterators, since uint32_t and DWORD need not be the same type.
std::vector<DWORD> Screen(XServer& x)
{
    const std::vector<uint32_t> pixels = x.GrabScreen();
    return std::vector<DWORD>(pixels.begin(), pixels.end());
}

// The progress window over the editor, as a person sees it halfway through
// an export.
TEST_F(ExportCommand, ScreenshotOfTheProgressWindowOverTheEditor)
{
    const char* dir = std::getenv("VEL_SCREENSHOT_DIR");
    bool grabbed = false;
    // Takes the place of the hook set in SetUp, so the checks for disabled windows and m_cancelAt
    // do not apply in this test.
    SetExportReportHookForTest([&](COutputProgressDialog* p) {
        // Acts once, at the eighth report; an export with fewer reports leaves grabbed false and
        // fails the test.
        if (++m_reports != 8 || grabbed)
            return;
        grabbed = true;
        ::RedrawWindow(p->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // The export is still running and waits for this hook, so painting has to be pumped here
        // before the image is taken.
        vel::ProcessPendingEvents();
        // Without a folder to write to, the test still proves that the export passes this point
        // and ends normally.
        if (!dir)
            return;
        vel::SaveWindowImage(p->m_hWnd, (std::string(dir) + "/export-progress.png").c_str());
        XServer x;
        // If the X server cannot be reached, only the image of the progress window itself is
        // saved.
        if (x.IsOpen())
            WriteFileBytes(std::string(dir) + "/export-progress-over-editor.png",
                           EncodePng(Screen(x), x.ScreenWidth(), x.ScreenHeight()));
    });
    m_dialogs.m_answers = {m_files / "Shot.scr"};
    ASSERT_TRUE(Command(ID_FILE_EXPORT_SAVER));
    EXPECT_TRUE(grabbed);
    EXPECT_EQ(Said(), std::vector<std::string>{kDone});
}

} // namespace
