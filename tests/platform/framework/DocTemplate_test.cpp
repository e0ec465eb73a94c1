// Documents and the single-document template: new, open, save and save-as
// with the framework's prompts, the recent-file list, a file opened from
// inside the frame's creation, and the command line.
#include "support/DocFrameTest.h"
#include "support/ScriptedMessageBoxes.h"
#include "platform/window/ShellDrop.h"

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

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Title(CWnd* wnd)
{
    CString text;
    wnd->GetWindowText(text);
    return static_cast<LPCTSTR>(text);
}

// The file dialog answers each request with the next path of the script
// (an empty one cancels) and keeps the requests.
class ScriptedFileDialogs {
public:
    explicit ScriptedFileDialogs(std::vector<std::string> answers) : m_answers(std::move(answers))
    {
        m_previous = vel::SetFileDialogHook([this](const vel::FileDialogRequest& request) {
            m_requests.push_back(request);
            vel::FileDialogAnswer answer;
            if (m_next < m_answers.size() && !m_answers[m_next].empty()) {
                answer.ok = true;
                answer.paths.push_back(m_answers[m_next]);
            }
            ++m_next;
            return answer;
        });
    }
    ~ScriptedFileDialogs() { vel::SetFileDialogHook(m_previous); }
    const std::vector<vel::FileDialogRequest>& Requests() const { return m_requests; }

private:
    vel::FileDialogHook m_previous;
    std::vector<std::string> m_answers;
    size_t m_next = 0;
    std::vector<vel::FileDialogRequest> m_requests;
};

class DocTemplateTest : public DocFrameTest {
protected:
    // Started, with the document the empty command line made.
    static void Start(CDocFrameApp& app)
    {
        ASSERT_NO_FATAL_FAILURE(DocFrameTest::Start(app));
        ASSERT_NE(app.Doc(), nullptr);
    }
    std::string PathOf(const char* name) const { return m_fixture.Files() / name; }

    ScriptedMessageBoxes m_boxes;
};

TEST_F(DocTemplateTest, NewOpenSaveAndSaveAsGoThroughThePromptsWithTheOverwriteQuestion)
{
    CDocFrameApp app;
    Start(app);
    CDocFrameFrame* frame = app.Frame();
    EXPECT_EQ(app.Doc()->m_newCalls, 1);
    EXPECT_EQ(Title(frame), "無題 - ドキュメント");

    const std::string a = PathOf("a.dtx"), b = PathOf("b.dtx"), c = PathOf("c.dtx");
    WriteFile(a, "first");
    WriteFile(b, "keep me");
    {
        // File > Open: the open prompt with the template's filter.
        ScriptedFileDialogs dialogs({a});
        ASSERT_TRUE(vel::ChooseMenuBarItemForTest(frame->m_hWnd, ID_FILE_OPEN));
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_TRUE(dialogs.Requests()[0].open);
        EXPECT_EQ(dialogs.Requests()[0].title, "開く");
        EXPECT_NE(dialogs.Requests()[0].hostFilter.find("ドキュメント ファイル (*.dtx) (*.dtx)"), std::string::npos);
        EXPECT_NE(dialogs.Requests()[0].hostFilter.find("すべてのファイル (*.*) (*)"), std::string::npos);
    }
    CDocFrameDoc* doc = app.Doc();
    EXPECT_EQ(doc->m_text, "first");
    EXPECT_EQ(std::string(doc->GetPathName()), a);
    EXPECT_EQ(Title(frame), "a.dtx - ドキュメント");

    // File > Save writes the file under its name without asking.
    doc->m_text = "second";
    doc->SetModifiedFlag();
    {
        ScriptedFileDialogs dialogs({});
        ASSERT_TRUE(vel::ChooseMenuBarItemForTest(frame->m_hWnd, ID_FILE_SAVE));
        EXPECT_TRUE(dialogs.Requests().empty());
    }
    EXPECT_EQ(ReadFile(a), "second");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_commandAtSave, static_cast<UINT>(ID_FILE_SAVE));

    // Save As onto an existing file: "No" to the question brings the prompt
    // back, and the file is untouched; the next name is taken.
    doc->m_text = "third";
    {
        ScriptedFileDialogs dialogs({b, c});
        m_boxes.Answer(IDNO);
        ASSERT_TRUE(vel::ChooseMenuBarItemForTest(frame->m_hWnd, ID_FILE_SAVE_AS));
        ASSERT_EQ(dialogs.Requests().size(), 2u);
        EXPECT_FALSE(dialogs.Requests()[0].open);
        EXPECT_EQ(dialogs.Requests()[0].title, "名前を付けて保存");
        EXPECT_EQ(dialogs.Requests()[1].initialPath, b);
        ASSERT_EQ(m_boxes.Shown().size(), 1u);
        EXPECT_EQ(std::string(m_boxes.Shown()[0].text), "b.dtx は既に存在します。\n上書きしますか?");
        EXPECT_EQ(m_boxes.Shown()[0].type & MB_TYPEMASK, MB_YESNO);
    }
    EXPECT_EQ(doc->m_commandAtSave, static_cast<UINT>(ID_FILE_SAVE_AS));
    EXPECT_EQ(ReadFile(b), "keep me");
    EXPECT_EQ(ReadFile(c), "third");
    EXPECT_EQ(std::string(doc->GetPathName()), c);
    EXPECT_EQ(Title(frame), "c.dtx - ドキュメント");

    // "Yes" replaces it.
    {
        ScriptedFileDialogs dialogs({b});
        m_boxes.Answer(IDYES);
        ASSERT_TRUE(vel::ChooseMenuBarItemForTest(frame->m_hWnd, ID_FILE_SAVE_AS));
    }
    EXPECT_EQ(ReadFile(b), "third");

    // A copy keeps the document's name and asks with its own title; a
    // cancelled prompt saves nothing.
    {
        ScriptedFileDialogs dialogs({PathOf("copy.dtx"), ""});
        EXPECT_TRUE(doc->DoSave(nullptr, FALSE));
        EXPECT_FALSE(doc->DoSave(nullptr, TRUE));
        ASSERT_EQ(dialogs.Requests().size(), 2u);
        EXPECT_EQ(dialogs.Requests()[0].title, "コピーを保存");
    }
    EXPECT_EQ(ReadFile(PathOf("copy.dtx")), "third");
    EXPECT_EQ(std::string(doc->GetPathName()), b);

    // A prompt with a title string of the program's table.
    {
        ScriptedFileDialogs dialogs({""});
        CString name;
        EXPECT_FALSE(app.DoPromptFileName(name, IDS_DOC_NEWNAME, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE,
                                          doc->GetDocTemplate()));
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].title, "新規プロジェクトファイル名");
    }
    frame->DestroyWindow();
    EXPECT_EQ(app.Doc(), nullptr);
}

TEST_F(DocTemplateTest, ModifiedDocumentAsksBeforeAnotherFileReplacesIt)
{
    CDocFrameApp app;
    Start(app);
    const std::string a = PathOf("a.dtx");
    WriteFile(a, "a");
    app.Doc()->SetModifiedFlag();
    m_boxes.Answer(IDCANCEL);
    EXPECT_EQ(app.OpenDocumentFile(a.c_str()), nullptr);
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_EQ(m_boxes.Shown()[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_EQ(app.Doc()->m_openCalls, 0);
    // A file that does not open leaves the document as it was.
    m_boxes.Answer(IDNO);
    EXPECT_EQ(app.OpenDocumentFile(PathOf("missing.dtx").c_str()), nullptr);
    EXPECT_TRUE(app.Doc()->IsModified());
    app.Frame()->DestroyWindow();
}

TEST_F(DocTemplateTest, RecentFilesFillTheMenuReopenAndOutliveTheProgram)
{
    const std::string a = PathOf("a.dtx"), b = PathOf("b&c.dtx"), gone = PathOf("gone.dtx");
    WriteFile(a, "A");
    WriteFile(b, "B");
    WriteFile(gone, "G");
    {
        CDocFrameApp app;
        Start(app);
        HWND frame = app.Frame()->m_hWnd;
        std::string text;
        bool enabled = true;
        ASSERT_TRUE(vel::MenuBarItemForTest(frame, ID_FILE_MRU_FILE1, &enabled, nullptr, &text));
        EXPECT_FALSE(enabled);  // nothing yet: the menu's own item, disabled
        EXPECT_EQ(text, "最近使ったファイル");

        ASSERT_NE(app.OpenDocumentFile(gone.c_str()), nullptr);
        ASSERT_NE(app.OpenDocumentFile(a.c_str()), nullptr);
        ASSERT_NE(app.OpenDocumentFile(b.c_str()), nullptr);
        ASSERT_EQ(app.m_pRecentFileList->GetCount(), 3);
        EXPECT_EQ(std::string((*app.m_pRecentFileList)[0]), b);

        // The latest first, numbered, long paths shortened to their name.
        ASSERT_TRUE(vel::MenuBarItemForTest(frame, ID_FILE_MRU_FILE1, &enabled, nullptr, &text));
        EXPECT_TRUE(enabled);
        EXPECT_EQ(text.substr(0, 3), "&1 ");
        EXPECT_NE(text.find("b&&c.dtx"), std::string::npos);
        ASSERT_TRUE(vel::MenuBarItemForTest(frame, ID_FILE_MRU_FILE3, nullptr, nullptr, &text));
        EXPECT_EQ(text.substr(0, 3), "&3 ");

        ASSERT_TRUE(vel::ChooseMenuBarItemForTest(frame, ID_FILE_MRU_FILE2));
        EXPECT_EQ(std::string(app.Doc()->GetPathName()), a);
        EXPECT_EQ(app.Doc()->m_text, "A");
        EXPECT_EQ(std::string((*app.m_pRecentFileList)[0]), a);

        // An entry whose file is gone leaves the list when chosen.
        std::remove(gone.c_str());
        ASSERT_TRUE(vel::ChooseMenuBarItemForTest(frame, ID_FILE_MRU_FILE3));
        EXPECT_EQ(app.m_pRecentFileList->GetCount(), 2);
        EXPECT_EQ(std::string(app.Doc()->GetPathName()), a);
        app.Frame()->DestroyWindow();
        app.ExitInstance();
    }
    // The next run reads the list the first one saved at its exit.
    CDocFrameApp again;
    ASSERT_TRUE(again.InitInstance());
    ASSERT_EQ(again.m_pRecentFileList->GetCount(), 2);
    EXPECT_EQ(std::string((*again.m_pRecentFileList)[0]), a);
    EXPECT_EQ(std::string((*again.m_pRecentFileList)[1]), b);
}

TEST_F(DocTemplateTest, FileOpenedFromInsideTheFrameCreationKeepsOneFrameAndDocument)
{
    const std::string a = PathOf("start.dtx");
    WriteFile(a, "start");
    // After the frame's view exists (as the editor's frame does it), and
    // before it.
    for (BOOL beforeClient : {FALSE, TRUE}) {
        SCOPED_TRACE(beforeClient ? "before the view" : "after the view");
        CDocFrameFrame::s_openDuringCreate = a.c_str();
        CDocFrameFrame::s_openBeforeClient = beforeClient;
        CDocFrameFrame::s_nestedResult = FALSE;
        CDocFrameFrame::s_pathAfterNestedOpen.Empty();
        int windowsBefore = vel::LiveWindowCount();
        CDocFrameApp app;
        Start(app);
        CDocFrameDoc* doc = app.Doc();
        // The nested open reached the document inside the creation...
        EXPECT_TRUE(CDocFrameFrame::s_nestedResult);
        EXPECT_EQ(std::string(CDocFrameFrame::s_pathAfterNestedOpen), a);
        EXPECT_EQ(doc->m_openCalls, 1);
        // ...and the outer new document came after it, in the same document
        // and frame.
        EXPECT_EQ(doc->m_newCalls, 1);
        EXPECT_EQ(std::string(doc->m_pathAtNew), a);
        EXPECT_TRUE(doc->GetPathName().IsEmpty());
        EXPECT_EQ(doc->m_text, "");
        EXPECT_EQ(app.m_pMainWnd, app.Frame());
        ASSERT_NE(app.View(), nullptr);
        EXPECT_EQ(app.View()->GetDocument(), doc);
        EXPECT_EQ(app.Frame()->GetActiveDocument(), doc);
        // Frame, view, tool bar, status bar: one of each.
        EXPECT_EQ(vel::LiveWindowCount() - windowsBefore, 4);
        app.Frame()->DestroyWindow();
        EXPECT_EQ(app.Doc(), nullptr);
    }
}

TEST_F(DocTemplateTest, SameFileOpenedAgainIsTheOpenDocument)
{
    const std::string a = PathOf("a.dtx");
    WriteFile(a, "a");
    CDocFrameApp app;
    Start(app);
    CDocument* first = app.OpenDocumentFile(a.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app.OpenDocumentFile(a.c_str()), first);
    EXPECT_EQ(app.Doc()->m_openCalls, 1);
    app.Frame()->DestroyWindow();
}

TEST_F(DocTemplateTest, DroppedFileOpens)
{
    const std::string a = PathOf("dropped.dtx");
    WriteFile(a, "dropped");
    CDocFrameApp app;
    Start(app);
    app.Frame()->DragAcceptFiles(TRUE);
    app.Frame()->ShowWindow(SW_SHOW);
    vel::DropFilesForTest(app.Frame()->m_hWnd, {a}, POINT{50, 80});
    vel::ProcessPendingEvents();
    EXPECT_EQ(std::string(app.Doc()->GetPathName()), a);
    EXPECT_EQ(app.Doc()->m_text, "dropped");
    app.Frame()->DestroyWindow();
}

struct CommandLineCase {
    std::vector<const char*> args;
    int command;
    const char* file;
    BOOL splash;
};

TEST(CommandLineInfo, ArgumentsGiveTheShellCommandFileAndSplashFlag)
{
    const CommandLineCase cases[] = {
        {{}, CCommandLineInfo::FileNew, "", TRUE},
        {{"a.vlm"}, CCommandLineInfo::FileOpen, "a.vlm", TRUE},
        {{"/dde"}, CCommandLineInfo::FileDDE, "", TRUE},
        {{"-Embedding"}, CCommandLineInfo::FileNew, "", FALSE},
        {{"/p", "b.vlm"}, CCommandLineInfo::FilePrint, "b.vlm", TRUE},
        {{"a.vlm", "b.vlm"}, CCommandLineInfo::FileOpen, "a.vlm", TRUE},
    };
    for (const CommandLineCase& c : cases) {
        CCommandLineInfo info;
        for (size_t i = 0; i < c.args.size(); ++i) {
            const char* arg = c.args[i];
            bool flag = arg[0] == '/' || arg[0] == '-';
            info.ParseParam(flag ? arg + 1 : arg, flag, i + 1 == c.args.size());
        }
        EXPECT_EQ(info.m_nShellCommand, c.command) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(std::string(info.m_strFileName), c.file);
        EXPECT_EQ(info.m_bShowSplash, c.splash);
    }
}

TEST_F(DocTemplateTest, ShellCommandOfAMissingFileFails)
{
    CDocFrameApp app;
    ASSERT_TRUE(app.InitInstance());
    CCommandLineInfo info;
    info.ParseParam(PathOf("none.dtx").c_str(), FALSE, TRUE);
    EXPECT_FALSE(app.ProcessShellCommand(info));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(app.Doc(), nullptr);
}

} // namespace
