// The editor in-process with its own resources: start-up on the last
// project, open, new, save, save as, close with the save question, a damaged
// project file, the start-up loop and the tool-window commands.
#include "editor/editors/CFrameEditerDialog.h"
#include "editor/editors/CFrameView.h"
#include "editor/editors/CMaintainObjectsDialog.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/shell/CInformationDialog.h"
#include "editor/shell/CMainFrame.h"
#include "editor/shell/CVelmoriaApp.h"
#include "editor/shell/CVelmoriaDoc.h"
#include "editor/shell/EditorGlobals.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/ToolWindows.h"
#include "editor/shell/UndoStore.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CMemBlock.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CDrawSurface.h"
#include "platform/window/Menus.h"
#include "resources/editor/resource.h"
#include "support/EditorAppFixture.h"
#include "support/FileDialogScript.h"
#include "support/PictureBuilders.h"
#include "support/TempFolder.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string Text(const CString& s) { return static_cast<LPCTSTR>(s); }

class EditorProject : public EditorAppTest {
protected:
    void SetUp() override
    {
        EditorAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_project = CopySampleProject("Sample.vlm");
    }

    // The editor started as the program starts it, after an earlier start
    // that left lpszClientProject as the last project.
    bool Start(const std::string& clientProject) { return StartApp(clientProject); }

    std::string Title() const
    {
        char buf[256] = {};
        ::GetWindowText(Frame(), buf, sizeof buf);
        return buf;
    }
    // The first placement that is not a sound (the information window shows
    // nothing for sounds).
    static int FirstPictureRow()
    {
        for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
            auto* p = static_cast<CProgramData*>(g_ProgramList[i]);
            if (p->m_pObject && p->m_pObject->m_nKindCode != CObjectData::kindSound)
                return static_cast<int>(i);
        }
        return 0;
    }
    int ProfileInt(const char* entry, int def) { return static_cast<int>(m_app->GetProfileInt(g_ProfileSection, entry, def)); }
    std::string ClientProject() { return Text(m_app->GetProfileString(g_ProfileSection, "Client Project", "")); }
    // Marks the project modified the way an edit does, with a change in the
    // working copy.
    void Edit(LONG frames)
    {
        ASSERT_NE(g_pEnvironmentSet, nullptr);
        g_ProjectFlags |= kProjectModified;
        ASSERT_EQ(g_pEnvironmentSet->SetFrameCount(frames), 0);
    }
    std::string Shown(size_t i) const
    {
        i += m_base;
        return i < m_boxes.Shown().size() ? std::string(m_boxes.Shown()[i].text) : "";
    }
    size_t ShownCount() const { return m_boxes.Shown().size() - m_base; }

    FileDialogScript m_dialogs;
};

TEST_F(EditorProject, StartsOnTheLastProjectWithItsNameAsTitleAndTheInformationWindow)
{
    ASSERT_TRUE(Start(m_project));
    EXPECT_EQ(Text(g_DBFileName), m_project);
    EXPECT_EQ(Title(), "Sample - Velmoria");
    EXPECT_TRUE(m_dialogs.m_requests.empty());
    // The working copy is a "VPJ" file of the temporary folder.
    EXPECT_EQ(Text(g_DBWorkFileName).rfind(m_temp.Path() + "VPJ", 0), 0u);
    EXPECT_EQ(ReadFile(Text(g_DBWorkFileName)), ReadFile(m_project));
    // The information window is live but shows itself only for a selected
    // placement.
    EXPECT_FALSE(::IsWindowVisible(g_InformationDialog.m_hWnd));
    ASSERT_NE(g_pFrameView, nullptr);
    ASSERT_GT(g_ProgramList.GetSize(), 0);
    g_pFrameView->SelectProgram(FirstPictureRow(), 1, 1, 0);
    g_InformationDialog.Refresh(-1);
    EXPECT_TRUE(::IsWindowVisible(g_InformationDialog.m_hWnd));
    // The ".vlm" type is registered for the program at every start.
    EXPECT_TRUE(Exists(m_profile / "data/mime/packages/velmoria.xml"));
    EXPECT_NE(ReadFile(m_profile / "data/applications/velmoria.desktop").find("application/x-velmoria"), std::string::npos);

    // The information window's command hides and shows it, with its check
    // mark and the profile following.
    bool enabled = false, checked = false;
    ASSERT_TRUE(vel::MenuBarItemForTest(Frame(), ID_VIEW_INFORMATION, &enabled, &checked, nullptr));
    EXPECT_TRUE(checked);
    ASSERT_TRUE(Command(ID_VIEW_INFORMATION));
    EXPECT_FALSE(::IsWindowVisible(g_InformationDialog.m_hWnd));
    EXPECT_EQ(ProfileInt("g_ViewDialogID", -1), 3);
    ASSERT_TRUE(vel::MenuBarItemForTest(Frame(), ID_VIEW_INFORMATION, &enabled, &checked, nullptr));
    EXPECT_FALSE(checked);
    ASSERT_TRUE(Command(ID_VIEW_INFORMATION));
    EXPECT_TRUE(::IsWindowVisible(g_InformationDialog.m_hWnd));
    EXPECT_EQ(ProfileInt("g_ViewDialogID", -1), 7);

    // The frame editor's command works on bit 1 the same way; the materials
    // dialog's follows its visibility and "Maintain Objects Dialog".
    HWND editor = g_pFrameEditerDialog->m_hWnd;
    HWND materials = g_pMaintainObjectsDialog->m_hWnd;
    EXPECT_TRUE(::IsWindowVisible(editor));
    EXPECT_FALSE(::IsWindowVisible(materials));
    ASSERT_TRUE(vel::MenuBarItemForTest(Frame(), ID_VIEW_FRAME_EDITOR, &enabled, &checked, nullptr));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(checked);
    ASSERT_TRUE(Command(ID_VIEW_FRAME_EDITOR));
    EXPECT_FALSE(::IsWindowVisible(editor));
    EXPECT_EQ(ProfileInt("g_ViewDialogID", -1), 5);
    ASSERT_TRUE(vel::MenuBarItemForTest(Frame(), ID_VIEW_FRAME_EDITOR, &enabled, &checked, nullptr));
    EXPECT_FALSE(checked);
    ASSERT_TRUE(Command(ID_VIEW_FRAME_EDITOR));
    EXPECT_TRUE(::IsWindowVisible(editor));
    EXPECT_EQ(ProfileInt("g_ViewDialogID", -1), 7);

    ::SendMessage(Frame(), WM_COMMAND, ID_VIEW_MATERIALS_DIALOG, 0);
    EXPECT_TRUE(::IsWindowVisible(materials));
    EXPECT_EQ(ProfileInt("Maintain Objects Dialog", -1), 1);
    ::SendMessage(Frame(), WM_COMMAND, ID_VIEW_MATERIALS_DIALOG, 0);
    EXPECT_FALSE(::IsWindowVisible(materials));
    EXPECT_EQ(ProfileInt("Maintain Objects Dialog", -1), 0);
    EXPECT_NE(ProfileInt("Maintain Objects Dialog right", -5000), -5000);

    // The view marks flip their bits, stored at once.
    ASSERT_TRUE(Command(ID_VIEW_MOTION_PATH));
    EXPECT_EQ(ProfileInt("g_SViewMarkID", -1), 2);
    ASSERT_TRUE(vel::MenuBarItemForTest(Frame(), ID_VIEW_MOTION_PATH, &enabled, &checked, nullptr));
    EXPECT_FALSE(checked);
    ASSERT_TRUE(Command(ID_VIEW_KEY_MARKS));
    EXPECT_EQ(ProfileInt("g_SViewMarkID", -1), 0);
}

TEST_F(EditorProject, SaveWritesTheProjectAndSaveAsMovesToTheNewName)
{
    ASSERT_TRUE(Start(m_project));
    Edit(300);
    ASSERT_TRUE(Command(ID_FILE_SAVE));
    EXPECT_EQ(g_ProjectFlags & kProjectModified, 0u);
    EXPECT_EQ(ReadFile(m_project), ReadFile(Text(g_DBWorkFileName)));

    const std::string copy = m_files / "Copy.VLM";
    m_dialogs.Answer(copy);
    Edit(400);
    ASSERT_TRUE(Command(ID_FILE_SAVE_AS));
    EXPECT_EQ(Text(g_DBFileName), copy);
    EXPECT_EQ(ReadFile(copy), ReadFile(Text(g_DBWorkFileName)));
    EXPECT_NE(ReadFile(copy), ReadFile(m_project));
    EXPECT_EQ(ClientProject(), copy);
    EXPECT_EQ(Title(), "Copy - Velmoria");
}

TEST_F(EditorProject, FailedSaveAsKeepsTheOldNameAndTheModifiedBit)
{
    ASSERT_TRUE(Start(m_project));
    Edit(300);
    const std::string before = ReadFile(m_project);
    m_dialogs.Answer(m_files / "missing-folder/Other.vlm");
    ASSERT_TRUE(Command(ID_FILE_SAVE_AS));
    EXPECT_EQ(Shown(0), "保存に失敗しました。");
    EXPECT_EQ(Text(g_DBFileName), m_project);
    EXPECT_EQ(Text(g_pDocument->GetPathName()), m_project);
    EXPECT_EQ(Title(), "Sample - Velmoria");
    EXPECT_EQ(ClientProject(), m_project);
    EXPECT_NE(g_ProjectFlags & kProjectModified, 0u);
    EXPECT_EQ(ReadFile(m_project), before);
}

TEST_F(EditorProject, FailedOpenKeepsThePreviousProjectOpenAndSavable)
{
    ASSERT_TRUE(Start(m_project));
    const CString work = g_DBWorkFileName;
    const std::string missing = m_files / "Missing.vlm";
    m_dialogs.Answer(missing);
    m_dialogs.Answer("");  // the open dialog offered again: cancelled
    ASSERT_TRUE(Command(ID_FILE_OPEN));
    vel::ProcessPendingEvents();
    EXPECT_EQ(Shown(0), missing + "\nのＯＰＥＮに失敗しました。");
    EXPECT_EQ(Text(g_DBFileName), m_project);
    EXPECT_EQ(Text(g_DBWorkFileName), Text(work));
    EXPECT_NE(g_pObjectTableSet, nullptr);
    // Saving now writes the project's own data, not an empty file.
    Edit(250);
    ASSERT_TRUE(Command(ID_FILE_SAVE));
    EXPECT_EQ(ReadFile(m_project), ReadFile(Text(work)));
    EXPECT_GT(ReadFile(m_project).size(), 100u);
}

TEST_F(EditorProject, DamagedProjectFileIsReportedAndThePreviousProjectComesBack)
{
    ASSERT_TRUE(Start(m_project));
    const std::string damaged = m_files / "Damaged.vlm";
    WriteFile(damaged, std::string("not a project at all, but long enough to be taken for one"));
    m_dialogs.Answer(damaged);
    m_dialogs.Answer("");
    ASSERT_TRUE(Command(ID_FILE_OPEN));
    vel::ProcessPendingEvents();
    ASSERT_GE(ShownCount(), 1u);
    EXPECT_EQ(Text(g_DBFileName), m_project);
    EXPECT_NE(g_pObjectTableSet, nullptr);
    EXPECT_NE(g_pEnvironmentSet, nullptr);
    EXPECT_EQ(Title(), "Sample - Velmoria");
    EXPECT_EQ(ReadFile(damaged), "not a project at all, but long enough to be taken for one");
}

TEST_F(EditorProject, NewProjectTakesTheDesktopModeOnlyInItsOwnOpen)
{
    ASSERT_TRUE(Start(m_project));
    const std::string fresh = m_files / "Fresh.vlm";
    m_dialogs.Answer(fresh);
    ASSERT_TRUE(Command(ID_FILE_NEW));
    EXPECT_EQ(Text(g_DBFileName), fresh);
    ASSERT_NE(g_pEnvironmentSet, nullptr);
    const CString desktop = CEnvironmentSet::FormatScreenMode(::GetSystemMetrics(SM_CXSCREEN),
                                                              ::GetSystemMetrics(SM_CYSCREEN), g_nProjectBits);
    EXPECT_EQ(Text(g_pEnvironmentSet->m_strPixelFormat).substr(0, Text(desktop).find(',')),
              Text(desktop).substr(0, Text(desktop).find(',')));
    const std::string saved = ReadFile(fresh);
    EXPECT_GT(saved.size(), 4u);
    EXPECT_NE(g_ProjectFlags & kProjectNew, 0u);

    // A later reload (undo) keeps the mode the project has.
    CString mode = "横640, 縦480, 色ビット16";
    ASSERT_EQ(g_pEnvironmentSet->SetPixelFormat(mode), 0);
    ASSERT_EQ(OpenProject(g_DBFileName, 1), 0);
    EXPECT_EQ(Text(g_pEnvironmentSet->m_strPixelFormat), "横640, 縦480, 色ビット16");

    // Opening another project leaves the new-project state behind.
    m_boxes.Answer(IDNO);
    ASSERT_NE(m_app->OpenDocumentFile(m_project.c_str()), nullptr);
    EXPECT_EQ(g_ProjectFlags & kProjectNew, 0u);
}

TEST_F(EditorProject, NewProjectOverAnExistingFileAsksBeforeReplacingIt)
{
    ASSERT_TRUE(Start(m_project));
    const std::string other = m_files / "Other.vlm";
    WriteFile(other, ReadFile(m_project));
    m_dialogs.Answer(other);
    m_dialogs.Answer("");
    m_boxes.Answer(IDNO);
    ASSERT_TRUE(Command(ID_FILE_NEW));
    ASSERT_GE(ShownCount(), 1u);
    EXPECT_NE(Shown(0).find("上書きしますか"), std::string::npos);
    EXPECT_EQ(ReadFile(other), ReadFile(m_project));
    EXPECT_EQ(Text(g_DBFileName), m_project);
}

TEST_F(EditorProject, ClosingAsksOnceAndNoLeavesTheProjectFileAlone)
{
    ASSERT_TRUE(Start(m_project));
    Edit(300);
    const std::string before = ReadFile(m_project);
    m_boxes.Answer(IDNO);
    ::SendMessage(Frame(), WM_CLOSE, 0, 0);
    vel::ProcessPendingEvents();
    ASSERT_EQ(ShownCount(), 1u);
    EXPECT_EQ(Shown(0), m_project + "\n      の変更を保存しますか？");
    EXPECT_EQ(std::string(m_boxes.Shown()[m_base].caption), "警告");
    EXPECT_EQ(ReadFile(m_project), before);
    EXPECT_EQ(g_pMainFrame, nullptr);
}

TEST_F(EditorProject, ClosingWhenBothSavesFailKeepsTheWindowAndTheWorkingCopy)
{
    const std::string folder = m_files / "gone";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string project = folder + "/Gone.vlm";
    WriteFile(project, ReadFile(m_project));
    ASSERT_TRUE(Start(project));
    Edit(300);
    ::unlink(project.c_str());
    ::rmdir(folder.c_str());
    m_boxes.Answer(IDYES);
    m_boxes.Answer(IDOK);
    m_boxes.Answer(IDYES);
    m_boxes.Answer(IDOK);
    ::SendMessage(Frame(), WM_CLOSE, 0, 0);
    EXPECT_EQ(Shown(1), "保存に失敗しました。");
    EXPECT_EQ(Shown(3), "保存に失敗しました。");
    ASSERT_NE(g_pMainFrame, nullptr);
    EXPECT_TRUE(::IsWindow(Frame()));
    EXPECT_TRUE(Exists(Text(g_DBWorkFileName)));
    EXPECT_NE(g_pObjectTableSet, nullptr);
    g_ProjectFlags = 0;
}

TEST_F(EditorProject, StartUpLoopOffersOpenAndNewUntilAProjectIsOpenWithoutLeftoverCommands)
{
    m_dialogs.Answer(m_files / "Wrong.txt");  // open: the wrong type
    m_dialogs.Answer("");                     // new: cancelled
    m_dialogs.Answer(m_project);              // open
    ASSERT_TRUE(Start(m_files / "Missing.vlm"));
    EXPECT_EQ(Text(g_DBFileName), m_project);
    ASSERT_EQ(m_dialogs.m_requests.size(), 3u);
    EXPECT_TRUE(m_dialogs.m_requests[0].open);
    EXPECT_FALSE(m_dialogs.m_requests[1].open);
    EXPECT_EQ(m_dialogs.m_requests[1].title, "新規プロジェクトファイル名");
    // Nothing the loop's failures posted comes up afterwards.
    vel::ProcessPendingEvents();
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    EXPECT_EQ(m_dialogs.m_requests.size(), 3u);
}

TEST_F(EditorProject, StartUpLoopEndsOnceAQuitIsPosted)
{
    // The dialogs cannot be shown: the program is told to end.
    m_dialogs.m_hook = []() { ::PostQuitMessage(0); };
    EXPECT_FALSE(Start(m_files / "Missing.vlm"));
    EXPECT_TRUE(g_DBFileName.IsEmpty());
    EXPECT_LE(m_dialogs.m_requests.size(), 2u);
    EXPECT_NE(m_app->m_nStartFailure, 0);
}

// Saving with the file size limit below the project's size: the copy fails
// part-way, the project file keeps its old bytes and the modified bit stays.
// Runs in a child (the limit stays with it); exits 0 when all held.
void SaveWithTooSmallFileLimit(const std::string& project, const std::string& work)
{
    ScriptedMessageBoxes boxes;
    g_DBFileName = project.c_str();
    g_DBWorkFileName = work.c_str();
    g_ProjectFlags = kProjectModified;
    const std::string before = ReadFile(project);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool failed = SaveProject() == 1;
    const bool kept = ReadFile(project) == before && (g_ProjectFlags & kProjectModified) != 0;
    const bool said = boxes.Shown().size() == 1 && std::string(boxes.Shown()[0].text) == "保存に失敗しました。";
    std::exit(failed && kept && said ? 0 : 1);
}

TEST(EditorProjectSave, SaveThatRunsOutOfSpaceKeepsTheProjectFile)
{
    TempFolder files;
    const std::string project = files / "Project.vlm", work = files / "VPJwork.tmp";
    WriteFile(project, std::string(6000, 'p'));
    WriteFile(work, std::string(9000, 'w'));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SaveWithTooSmallFileLimit(project, work), ::testing::ExitedWithCode(0), "");
    g_DBFileName.Empty();
    g_DBWorkFileName.Empty();
    g_ProjectFlags = 0;
}

// The process end's question comes while the working copy still exists,
// and its Yes saves even with the document gone.
TEST(EditorProjectSave, CloseAtExitSavesThroughTheWorkingCopyWithoutADocument)
{
    TempFolder files;
    ScriptedMessageBoxes boxes;
    const std::string project = files / "Project.vlm", work = files / "VPJwork.tmp";
    WriteFile(project, "old");
    WriteFile(work, "new state");
    g_DBFileName = project.c_str();
    g_DBWorkFileName = work.c_str();
    g_ProjectFlags = kProjectModified;
    boxes.Answer(IDYES);
    CloseProjectAtExit();
    EXPECT_EQ(ReadFile(project), "new state");
    EXPECT_EQ(g_ProjectFlags & kProjectModified, 0u);
    g_DBFileName.Empty();
    g_DBWorkFileName.Empty();
    g_ProjectFlags = 0;
}

} // namespace

namespace {

TEST_F(EditorProject, UndoAndRedoReloadTheProjectThroughTheDocument)
{
    ASSERT_TRUE(Start(m_project));
    const LONG before = g_pEnvironmentSet->m_lFrameCount;
    ASSERT_TRUE(SaveUndoSnapshot("edit", "1", "2"));
    Edit(before + 50);
    ASSERT_TRUE(Command(ID_EDIT_UNDO));
    ASSERT_NE(g_pEnvironmentSet, nullptr);
    EXPECT_EQ(g_pEnvironmentSet->m_lFrameCount, before);
    EXPECT_NE(g_ProjectFlags & kProjectModified, 0u);
    ASSERT_TRUE(Command(ID_EDIT_REDO));
    EXPECT_EQ(g_pEnvironmentSet->m_lFrameCount, before + 50);
    // The project file itself is untouched until a save.
    EXPECT_EQ(ReadFile(m_project), ReadFile(VEL_SAMPLE_PROJECT));
}

} // namespace

namespace {

// The first start asks for the two shortcuts and welcomes the user once the
// frame is built; "Yes" for the programs menu writes its entry there.
TEST_F(EditorProject, FirstStartAsksForShortcutsAndWelcomes)
{
    std::vector<std::string> asked;
    vel::MessageBoxSink previous = vel::SetMessageBoxSink([&asked](const vel::MessageBoxCall& call) {
        const std::string text = static_cast<LPCTSTR>(call.text);
        asked.push_back(text);
        if ((call.type & MB_TYPEMASK) == MB_YESNO)
            return text == "ﾌﾟﾛｸﾞﾗﾑにｼｮｰﾄｶｯﾄを作成しますか？" ? IDYES : IDNO;
        return vel::DefaultMessageBoxAnswer(call.type);
    });
    // The sample beside the test program is not there: the open dialog
    // gives the project.
    m_dialogs.Answer(m_project);
    m_app = std::make_unique<CVelmoriaApp>();
    m_app->SetRegistryKey("Velmoria");
    const bool started = m_app->InitInstance() != FALSE;
    vel::SetMessageBoxSink(previous);
    ASSERT_TRUE(started);
    EXPECT_EQ(Text(g_DBFileName), m_project);
    EXPECT_EQ(ProfileInt("SaverFurstStartUp", -1), 0);
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(std::find(asked.begin(), asked.end(), "ﾌﾟﾛｸﾞﾗﾑにｼｮｰﾄｶｯﾄを作成しますか？"), asked.end());
    EXPECT_EQ(asked.back(), "DownLoadありがとう御座います。\nはじめは フレーム エディタ の再生ボタンを押してください。");
    EXPECT_TRUE(Exists(m_profile / "data/applications/Velmoria Ver2.1.desktop"));
}

} // namespace

TEST_F(EditorProject, OpenLoadsTheMaterialsAndRowsAndAReopenResetsTheTimeline)
{
    ASSERT_TRUE(Start(m_project));
    // Every placement of the table is a row bound to its loaded material.
    ASSERT_GT(g_ObjectList.GetSize(), 0);
    ASSERT_NE(g_pFrameView, nullptr);
    ASSERT_NE(g_pWorldObjectTableSet, nullptr);
    EXPECT_EQ(g_ProgramList.GetSize(), g_pWorldObjectTableSet->GetRecordCount());
    ASSERT_GT(g_ProgramList.GetSize(), 0);
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i)
        EXPECT_NE(static_cast<CProgramData*>(g_ProgramList[i])->m_pObject, nullptr) << i;
    EXPECT_EQ(g_pFrameView->GetCurrentFrame(), 1);
    // No unexpected message boxes during the open (a damaged-table warning
    // among them).
    EXPECT_EQ(m_boxes.Shown().size(), m_base);

    // The tool bar's frame step commands drive the frame editor.
    ::SendMessage(Frame(), WM_COMMAND, ID_FRAME_FORWARD, 0);
    EXPECT_EQ(g_pFrameView->GetCurrentFrame(), 2);
    ::SendMessage(Frame(), WM_COMMAND, ID_FRAME_BACK, 0);
    EXPECT_EQ(g_pFrameView->GetCurrentFrame(), 1);

    // The key commands are enabled for exactly one selected placement.
    bool enabled = true, checked = false;
    ASSERT_TRUE(vel::MenuBarItemForTest(Frame(), ID_KEY_EDIT, &enabled, &checked, nullptr));
    EXPECT_FALSE(enabled);
    g_pFrameView->SelectProgram(0, 1, 1, 0);
    ASSERT_TRUE(vel::MenuBarItemForTest(Frame(), ID_KEY_EDIT, &enabled, &checked, nullptr));
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(vel::MenuBarItemForTest(Frame(), ID_PLAY_SETTINGS, &enabled, &checked, nullptr));
    EXPECT_TRUE(enabled);

    // Opening a project starts the timeline over: frame 1, nothing selected,
    // the rows of the new open.
    g_pFrameView->SetCurrentFrame(5, 1, 0);
    const INT_PTR materials = g_ObjectList.GetSize();
    const std::string copy = m_files / "Copy.vlm";
    WriteFile(copy, ReadFile(m_project));
    ASSERT_NE(m_app->OpenDocumentFile(copy.c_str()), nullptr);
    EXPECT_EQ(Text(g_DBFileName), copy);
    EXPECT_EQ(g_pFrameView->GetCurrentFrame(), 1);
    EXPECT_TRUE(!g_pSelection || g_pSelection->GetCount() == 0);
    EXPECT_EQ(g_ObjectList.GetSize(), materials);
    EXPECT_EQ(g_ProgramList.GetSize(), g_pWorldObjectTableSet->GetRecordCount());
}

namespace {

// Ctrl+W's command runs the project settings dialog modally; a reload while
// it is open shows the reloaded count, and its OK is one undo step.
TEST_F(EditorProject, ProjectSettingsCommandRunsTheDialogAsOneUndoStep)
{
    ASSERT_TRUE(Start(m_project));
    const LONG frames = g_pEnvironmentSet->m_lFrameCount;
    const std::string speed = Text(g_pEnvironmentSet->m_strSpeed);
    ASSERT_NE(speed, "10");
    bool enabled = false, checked = false;
    ASSERT_TRUE(vel::MenuBarItemForTest(Frame(), ID_PROJECT_SETTINGS, &enabled, &checked, nullptr));
    EXPECT_TRUE(enabled);

    UINT shownId = 0;
    std::string shownFrames, reloadedFrames;
    auto field = [](CDialog* dlg, int id) {
        char buf[64] = {};
        ::GetDlgItemText(dlg->m_hWnd, id, buf, sizeof buf);
        return std::string(buf);
    };
    vel::ModalDialogHook previous = vel::SetModalDialogHook([&](UINT id, CDialog* dlg) {
        shownId = id;
        shownFrames = field(dlg, IDC_SCREEN_FRAMES);
        LONG count = 301;
        g_pEnvironmentSet->SetFrameCount(count);
        OpenProject(g_DBFileName, 1);
        reloadedFrames = field(dlg, IDC_SCREEN_FRAMES);
        vel::TypeText(::GetDlgItem(dlg->m_hWnd, IDC_SCREEN_RATE), "10");
        ::SendMessage(dlg->m_hWnd, WM_COMMAND, MAKELONG(IDC_SCREEN_OK, BN_CLICKED), 0);
    });
    const bool chosen = Command(ID_PROJECT_SETTINGS);
    vel::SetModalDialogHook(previous);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(shownId, UINT(IDD_SCREEN_EDIT));
    EXPECT_EQ(shownFrames, std::to_string(frames - 1));
    EXPECT_EQ(reloadedFrames, "300");
    ASSERT_NE(g_pEnvironmentSet, nullptr);
    EXPECT_EQ(Text(g_pEnvironmentSet->m_strSpeed), "10");
    EXPECT_EQ(g_dFramesPerSecond, 10.0);
    EXPECT_EQ(ShownCount(), 0u);

    ASSERT_TRUE(Command(ID_EDIT_UNDO));
    EXPECT_EQ(Text(g_pEnvironmentSet->m_strSpeed), speed);
}

} // namespace

namespace {

// A 24-bit BMP of one colour.
std::string OneColourBmp(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    const picture::Bytes bytes = picture::SolidBmp24(width, height, {r, g, b});
    return std::string(bytes.begin(), bytes.end());
}

// The reload command reads the selected placement's material file again:
// every material made from that file takes the new picture, and each
// placement shows its own material's new picture.
TEST_F(EditorProject, ReloadingASelectedMaterialRebuildsEveryMaterialOfItsFile)
{
    ASSERT_TRUE(Start(m_project));
    // A placed picture material and another picture material.
    std::vector<CObjectData*> pictures;
    int row = -1;
    for (INT_PTR i = 0; i < g_ProgramList.GetSize() && row < 0; ++i) {
        CObjectData* m = static_cast<CProgramData*>(g_ProgramList[i])->m_pObject;
        if (m && m->m_nKindCode == CObjectData::kindPicture && m->m_pPicture) {
            row = static_cast<int>(i);
            pictures.push_back(m);
        }
    }
    ASSERT_GE(row, 0);
    for (INT_PTR i = 0; i < g_ObjectList.GetSize() && pictures.size() < 2; ++i) {
        auto* m = static_cast<CObjectData*>(g_ObjectList[i]);
        if (m != pictures[0] && m->m_nKindCode == CObjectData::kindPicture && m->m_pPicture)
            pictures.push_back(m);
    }
    ASSERT_EQ(pictures.size(), 2u);
    // Both materials made from one file.
    const std::string file = m_files / "shared.bmp";
    WriteFile(file, OneColourBmp(4, 4, 255, 0, 0));
    for (CObjectData* m : pictures) {
        ASSERT_NE(m->m_pSourcePath, nullptr);
        *m->m_pSourcePath = file.c_str();
    }
    g_pFrameView->SelectProgram(row, 1, 1, 0);

    WriteFile(file, OneColourBmp(6, 3, 0, 255, 0));
    ASSERT_TRUE(Command(ID_MATERIAL_RELOAD));
    for (CObjectData* m : pictures) {
        ASSERT_NE(m->m_pPicture, nullptr);
        EXPECT_EQ(m->m_pPicture->GetWidth(), 6u) << m->m_strName;
    }
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
        auto* p = static_cast<CProgramData*>(g_ProgramList[i]);
        if (p->m_pObject == pictures[0] || p->m_pObject == pictures[1])
            EXPECT_EQ(p->m_pPicture, p->m_pObject->m_pPicture) << i;
    }
    // Nothing selected: the command is off.
    g_pFrameView->SelectProgram(-1, 1, 0, 0);
    bool enabled = true, checked = false;
    ASSERT_TRUE(vel::MenuBarItemForTest(Frame(), ID_MATERIAL_RELOAD, &enabled, &checked, nullptr));
    EXPECT_FALSE(enabled);
}

} // namespace
