// The material creation window in the running editor (in-process, on a copy
// of the sample project): each button makes a material of its kind through
// its editor and places it once at the current frame; the material command
// of a placement edits its material.
#include "editor/editors/CCreateDialog.h"
#include "editor/editors/CFrameEditerDialog.h"
#include "editor/editors/CFrameView.h"
#include "editor/editors/CMaintainObjectsDialog.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/editors/FrameViewHooks.h"
#include "editor/editors/MaterialEditCommands.h"
#include "editor/shell/CMainFrame.h"
#include "editor/shell/CVelmoriaApp.h"
#include "editor/shell/EditorGlobals.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/ToolWindows.h"
#include "editor/shell/UndoStore.h"
#include "engine/database/CMemBlock.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CProgramData.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CClockSurface.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CTextSurface.h"
#include "platform/framework/CDialog.h"
#include "platform/resources/Resources.h"
#include "platform/window/Menus.h"
#include "resources/editor/resource.h"
#include "support/MediaFixtures.h"
#include "support/EditorAppFixture.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reads in binary mode so that files can be compared byte for byte. A file that cannot be opened
// gives an empty string and no error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes a copy of the text, so a value read from a record stays the same when the table moves on
// to another row.
std::string Str(const CString& s) { return static_cast<LPCTSTR>(s); }

struct Row {
    std::string name, kind;
};

// Starts the whole editor on a copy of the sample project for each test. Press and Edit answer the
// modal editors through a hook, and the static helpers read the result both from the tables and
// from the lists in memory.
class CreateWindowTest : public EditorAppTest {
protected:
    void SetUp() override
    {
        EditorAppTest::SetUp();
        // A fatal failure or a skip in the base class only leaves that function, so it has to be
        // checked here before the application is started.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_project = CopySampleProject("Sample.vlm");
        ASSERT_TRUE(StartApp(m_project));
        // The tests use these two globals without a check of their own, so a start that did not
        // create the windows must stop here.
        ASSERT_NE(g_pCreateDialog, nullptr);
        ASSERT_NE(g_pFrameView, nullptr);
    }

    const std::string& TempDirOfTest() const override { return ProcessTempDir(); }

    HWND Button(int id) const { return ::GetDlgItem(g_pCreateDialog->m_hWnd, id); }

    // Presses the creation window's button; the editor that opens is
    // answered by the function (it must end the dialog).
    void Press(int id, std::function<void(CDialog*)> answer)
    {
        // Emptied first, so that afterwards the list holds just the editors opened by this press,
        // and stays empty if none was opened.
        m_editors.clear();
        vel::SetModalDialogHook([this, answer](UINT nID, CDialog* pDialog) {
            m_editors.push_back(nID);
            answer(pDialog);
        });
        // The click runs into the modal editor, where the hook notes the dialog's number and
        // answers it. The hook is taken away afterwards so that no later dialog gets this answer.
        vel::ClickControl(Button(id));
        vel::ProcessPendingEvents();
        vel::SetModalDialogHook(nullptr);
    }
    // The same for the material command of a placement.
    void Edit(int index, std::function<void(CDialog*)> answer)
    {
        m_editors.clear();
        vel::SetModalDialogHook([this, answer](UINT nID, CDialog* pDialog) {
            m_editors.push_back(nID);
            answer(pDialog);
        });
        // Calls the command directly with the placement's row, 0 being the topmost, and so needs
        // no menu or selection.
        Action_CObjectEditDialog(index);
        vel::ProcessPendingEvents();
        vel::SetModalDialogHook(nullptr);
    }

    static void SetText(CDialog* d, int id, const std::string& text) { ::SetDlgItemText(d->m_hWnd, id, text.c_str()); }
    static void Click(CDialog* d, int id) { vel::ClickControl(::GetDlgItem(d->m_hWnd, id)); }
    // An editor answered with a file (or none), a name (or none) and OK.
    static std::function<void(CDialog*)> Ok(const std::string& path, const std::string& name = "")
    {
        // An empty path or name leaves the field as the editor filled it, so this helper cannot be
        // used to clear a field. The strings are captured by value because the answer runs later.
        return [path, name](CDialog* d) {
            if (!path.empty())
                SetText(d, IDC_MAT_PATH, path);
            if (!name.empty())
                SetText(d, IDC_MAT_NAME, name);
            Click(d, IDOK);
        };
    }
    static std::function<void(CDialog*)> Cancel()
    {
        return [](CDialog* d) { Click(d, IDCANCEL); };
    }

    static std::vector<Row> MaterialRows()
    {
        std::vector<Row> rows;
        CObjectTableSet* t = g_pObjectTableSet;
        // Walks the editor's own table object and so moves its current row. Names and kinds are
        // copied out at each step.
        for (t->MoveFirst(); !t->IsEOF(); t->MoveNext())
            rows.push_back({Str(t->m_strName), Str(t->m_strKind)});
        return rows;
    }
    // The placement rows by ID: object name, event name and script.
    struct Placement {
        std::string object, event, script;
    };
    static std::vector<Placement> PlacementRows()
    {
        std::vector<Placement> rows;
        CWorldObjectTableSet* t = g_pWorldObjectTableSet;
        // IDs are tried from 0 upwards until one is not found, so the list is complete only while
        // the IDs have no gap, and the index in the result is the ID.
        for (LONG id = 0; t->SeekID(id); ++id)
            rows.push_back({Str(t->m_strObjectName), Str(t->m_strEventName), Str(t->m_strProgram1)});
        return rows;
    }
    static std::vector<std::string> PlacedNames()
    {
        std::vector<std::string> names;
        // Reads the list in memory that the frame view works with, whereas PlacementRows reads the
        // table. The tests compare both to see that they agree.
        for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i)
            names.push_back(Str(static_cast<CProgramData*>(g_ProgramList[i])->m_strObjectName));
        return names;
    }
    static std::vector<int> Selection()
    {
        std::vector<int> rows;
        // While no selection object exists the result is empty, the same as when nothing is
        // selected.
        for (DWORD i = 0; g_pSelection && i < g_pSelection->GetCount(); ++i)
            rows.push_back(int(g_pSelection->GetDword(INT(i))));
        return rows;
    }
    // Boxes are counted from m_base on, so Box(0) is the first one after that point and not the
    // first in the whole list.
    size_t BoxCount() const { return m_boxes.Shown().size() - m_base; }
    std::string Box(size_t i) const { return Str(m_boxes.Shown()[m_base + i].text); }

    // A picture material made through the window, named as asked.
    void MakePicture(const std::string& name)
    {
        Press(IDC_CREATE_PICTURE, Ok(veltest::MediaFixture("seqbmp/pic1.bmp"), name));
        // A new placement is put at row 0, so its name is the first. A failed ASSERT leaves only
        // this helper, and the calling test goes on.
        ASSERT_EQ(PlacedNames().at(0), name);
    }

    std::vector<UINT> m_editors;
};

TEST_F(CreateWindowTest, IsAToolWindowOfSevenIconButtonsWithTooltipsShownByItsCommand)
{
    HWND h = g_pCreateDialog->m_hWnd;
    // Shown at start-up (bit 0 of the tool-window flags).
    EXPECT_TRUE(::IsWindowVisible(h));
    EXPECT_TRUE(::GetWindowLong(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    char caption[64] = {};
    ::GetWindowText(h, caption, sizeof caption);
    EXPECT_STREQ(caption, "素材生成");

    // Listed in the order in which the buttons stand from left to right, since the loop compares
    // each one with the button before it.
    const struct {
        int id;
        const char* tip;
    } buttons[] = {{IDC_CREATE_PICTURE, "画像 素材作成"}, {IDC_CREATE_PICTURES, "連続画像 素材作成"},
                   {IDC_CREATE_TEXT, "文字 素材作成"},    {IDC_CREATE_CLOCK, "時計 素材作成"},
                   {IDC_CREATE_MOVIE, "動画 素材作成"},   {IDC_CREATE_SOUND, "音声 素材作成"},
                   {IDC_CREATE_BACKGROUND, "背景 の編集"}};
    // Starts at zero, so the first button only has to lie at or right of the screen's left edge.
    RECT previous = {};
    for (const auto& b : buttons) {
        HWND button = Button(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_TRUE(::IsWindowVisible(button)) << b.id;
        // BM_GETIMAGE gives 0 for a button without an icon.
        EXPECT_NE(::SendMessage(button, BM_GETIMAGE, IMAGE_ICON, 0), 0) << b.id;
        std::string tip;
        ASSERT_TRUE(vel::ToolTipTextForTest(button, tip)) << b.id;
        EXPECT_EQ(tip, b.tip);
        // Left to right, side by side, and wide enough for the icon.
        RECT r;
        ::GetWindowRect(button, &r);
        EXPECT_GE(r.left, previous.right) << b.id;
        EXPECT_GE(r.right - r.left, 34) << b.id;
        EXPECT_GE(r.bottom - r.top, 34) << b.id;
        previous = r;
    }
    for (int hidden : {IDC_CREATE_BUTTON1, IDC_CREATE_CHARACTER})
        EXPECT_FALSE(::IsWindowVisible(Button(hidden))) << hidden;
    vel::ProcessPendingEvents();
    // The picture is saved only when the environment names a folder, so a normal run writes no
    // image.
    if (const char* dir = std::getenv("VEL_SCREENSHOT_DIR"))
        vel::SaveWindowImage(h, (std::string(dir) + "/editor-create-window.png").c_str());

    // The command hides and shows it, with its check mark and the profile.
    bool enabled = false, checked = false;
    ASSERT_TRUE(vel::MenuBarItemForTest(g_pMainFrame->m_hWnd, ID_VIEW_CREATE_DIALOG, &enabled, &checked, nullptr));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(checked);
    ::SendMessage(g_pMainFrame->m_hWnd, WM_COMMAND, ID_VIEW_CREATE_DIALOG, 0);
    EXPECT_FALSE(::IsWindowVisible(h));
    // The default of -1 is what a missing entry would give, so the test can tell a recorded 0 from
    // nothing recorded.
    EXPECT_EQ(m_app->GetProfileInt(g_ProfileSection, "CreateDialog View", -1), 0u);
    ASSERT_TRUE(vel::MenuBarItemForTest(g_pMainFrame->m_hWnd, ID_VIEW_CREATE_DIALOG, &enabled, &checked, nullptr));
    EXPECT_FALSE(checked);
    ::SendMessage(g_pMainFrame->m_hWnd, WM_COMMAND, ID_VIEW_CREATE_DIALOG, 0);
    EXPECT_TRUE(::IsWindowVisible(h));
    EXPECT_EQ(m_app->GetProfileInt(g_ProfileSection, "CreateDialog View", -1), 1u);

    // Closing it records that, and where it was.
    ::SetWindowPos(h, nullptr, 120, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    vel::ProcessPendingEvents();
    // The position is read back instead of taking 120 and 140 for granted, as the window system
    // may place the window a little differently.
    RECT r;
    ::GetWindowRect(h, &r);
    ::SendMessage(h, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(h));
    EXPECT_EQ(m_app->GetProfileInt(g_ProfileSection, "CreateDialog View", -1), 0u);
    // GetProfileInt returns an unsigned value, and a window's left edge can be negative, hence the
    // cast to int. The default of -5000 stands out if the entry was not written.
    EXPECT_EQ(int(m_app->GetProfileInt(g_ProfileSection, "CreateDialog View left", -5000)), r.left);
    EXPECT_EQ(int(m_app->GetProfileInt(g_ProfileSection, "CreateDialog View top", -5000)), r.top);
}

TEST_F(CreateWindowTest, PlayHidesItAndShowsItAgainWhereItWas)
{
    HWND h = g_pCreateDialog->m_hWnd;
    ::SetWindowPos(h, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Lets the move take effect before the position is taken as the one to come back to.
    vel::ProcessPendingEvents();
    RECT before;
    ::GetWindowRect(h, &before);
    ASSERT_TRUE(g_FrameViewHooks.isCreateWindowVisible());
    // Goes through the same hooks as the frame view, so no play has to be started to test the
    // hiding.
    g_FrameViewHooks.showCreateWindow(FALSE);
    EXPECT_FALSE(::IsWindowVisible(h));
    EXPECT_FALSE(g_FrameViewHooks.isCreateWindowVisible());
    g_FrameViewHooks.showCreateWindow(TRUE);
    EXPECT_TRUE(::IsWindowVisible(h));
    RECT after;
    ::GetWindowRect(h, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    // The play's hiding is not the user's: the visibility that the start-up
    // recorded stays.
    EXPECT_EQ(m_app->GetProfileInt(g_ProfileSection, "CreateDialog View", -1), 1u);
}

// Writes the entry before the application starts, because the start-up is what reads it and
// decides whether the window is shown.
class CreateWindowClosedBefore : public CreateWindowTest {
protected:
    void BeforeStart(CWinApp& app) override { app.WriteProfileInt(g_ProfileSection, "CreateDialog View", 0); }
};

TEST_F(CreateWindowClosedBefore, StaysHiddenAtStartUpUntilItsCommand)
{
    EXPECT_FALSE(::IsWindowVisible(g_pCreateDialog->m_hWnd));
    ::SendMessage(g_pMainFrame->m_hWnd, WM_COMMAND, ID_VIEW_CREATE_DIALOG, 0);
    EXPECT_TRUE(::IsWindowVisible(g_pCreateDialog->m_hWnd));
}

TEST_F(CreateWindowTest, EachKindGivesItsRowAndAPlacementAtRowZeroWithItsScriptAtTheCurrentFrame)
{
    // The %d is filled with the current frame further down. At frame 3 the second key reads
    // key(3,show,...), while the first always hides the object at frame 0.
    const std::string show = "key(0,hide,move(0,0))\r\nkey(%d,show,move(0,0),mftion(1.0,1.0))\r\n";
    // The button, the editor it must open, the stored kind, the base of the proposed name, the
    // file to enter (none for text and clock) and the script. Movies also play in their second
    // key, and sounds have only stop and play.
    const struct {
        int button;
        UINT editor;
        const char* kind;
        const char* base;
        std::string path;
        std::string script;
    } cases[] = {
        {IDC_CREATE_PICTURE, IDD_OBJECT_BMP_EDIT, "bmp", "画像", veltest::MediaFixture("seqbmp/pic1.bmp"), show},
        {IDC_CREATE_PICTURES, IDD_OBJECT_GRAPHICS_EDIT, "連続画像", "連続画像", veltest::MediaFixture("seq/") + "*.png",
         show},
        {IDC_CREATE_TEXT, IDD_OBJECT_TEXT_EDIT, "strings", "テキスト", "", show},
        {IDC_CREATE_CLOCK, IDD_OBJECT_CLOCK_EDIT, "watch", "時計", "", show},
        {IDC_CREATE_MOVIE, IDD_OBJECT_MOVIE_EDIT, "avi", "動画", veltest::MediaFixture("movie.avi"),
         "key(0,hide,move(0,0))\r\nkey(%d,show,play,move(0,0),mftion(1.0,1.0))\r\n"},
        {IDC_CREATE_SOUND, IDD_OBJECT_WAVE_EDIT, "wav", "効果音", veltest::MediaFixture("mono.wav"),
         "key(0,stop)\r\nkey(%d,play)\r\n"},
    };
    // The frame rises by 4 with each kind, giving 3, 7, 11, 15, 19 and 23, so a script with a
    // fixed or stale frame would be noticed.
    int frame = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        g_pFrameView->SetCurrentFrame(frame, 1, 0);
        // Asked before the press. Afterwards the name would be in use, and the same call would
        // give a different one.
        const std::string name = Str(MakeUniqueObjectName(c.base, nullptr, nullptr));
        const std::vector<Row> rowsBefore = MaterialRows();
        std::vector<std::string> placedBefore = PlacedNames();
        const UINT snapshots = GetUndoStoreState().index;
        // Cleared for each kind, so that the flag found after the press was set by this press and
        // not by an earlier one.
        g_ProjectFlags &= ~kProjectModified;

        // No name is entered, so the editor's own proposal is stored, which must equal the name
        // worked out above.
        Press(c.button, Ok(c.path));

        ASSERT_EQ(m_editors, std::vector<UINT>{c.editor});
        const std::vector<Row> rows = MaterialRows();
        ASSERT_EQ(rows.size(), rowsBefore.size() + 1);
        // The material row is added at the end of its table, while the placement goes to the front
        // of its own.
        EXPECT_EQ(rows.back().name, name);
        EXPECT_EQ(rows.back().kind, c.kind);
        // The new placement is row 0 and selected; the others keep their
        // order one row down.
        placedBefore.insert(placedBefore.begin(), name);
        // Comparing the full list also shows that no other placement was lost, renamed or moved
        // out of order.
        EXPECT_EQ(PlacedNames(), placedBefore);
        const std::vector<Placement> placements = PlacementRows();
        ASSERT_FALSE(placements.empty());
        EXPECT_EQ(placements[0].object, name);
        EXPECT_EQ(placements[0].event, name);
        CString script;
        script.Format(c.script.c_str(), frame);
        EXPECT_EQ(placements[0].script, Str(script));
        EXPECT_EQ(Selection(), std::vector<int>{0});
        // The new placement shows its material.
        auto* placed = static_cast<CProgramData*>(g_ProgramList[0]);
        ASSERT_NE(placed->m_pObject, nullptr);
        EXPECT_EQ(Str(placed->m_pObject->m_strName), name);
        // The material is loaded at once, and a load result of 0 goes with the contents checked
        // below.
        EXPECT_EQ(placed->m_pObject->m_nLoadResult, 0);
        const std::string kind = c.kind;
        if (kind == "strings") {
            ASSERT_NE(placed->m_pObject->m_pText, nullptr);
            EXPECT_EQ(Str(placed->m_pObject->m_pText->m_Text), "ここに、テキストを入力して下さい。");
        } else if (kind == "watch") {
            ASSERT_NE(placed->m_pObject->m_pClock, nullptr);
            EXPECT_EQ(placed->m_pObject->m_pClock->m_Format, 0);
        } else if (kind == "連続画像") {
            EXPECT_EQ(placed->m_pObject->m_bSubFolders, 1);
            ASSERT_NE(placed->m_pObject->m_pContinuousPicture, nullptr);
            // More than one picture shows that the *.png mask was expanded and not taken as the
            // name of a single file.
            EXPECT_GT(placed->m_pObject->m_pContinuousPicture->GetSize(), 1);
        } else if (kind != "wav") {
            EXPECT_GT(placed->m_pObject->GetMediaWidth(), 0);
        }
        // One snapshot, taken before the rows were written.
        EXPECT_TRUE(g_ProjectFlags & kProjectModified);
        // Exactly one undo step for the material and its placement together, so a single undo
        // covers both.
        EXPECT_EQ(GetUndoStoreState().index, snapshots + 1);
        EXPECT_EQ(BoxCount(), 0u);
        frame += 4;
    }
    // The sound has no motion; the text keeps the default text.
    CObjectData* sound = static_cast<CProgramData*>(g_ProgramList[0])->m_pObject;
    // The sound was the last case and is therefore at row 0 here.
    EXPECT_EQ(sound->m_pGraphicMove, nullptr);
    const std::vector<Placement> rows = PlacementRows();
    // Table and list in memory must still hold the same number of placements after all six
    // additions.
    EXPECT_EQ(rows.size(), size_t(g_ProgramList.GetSize()));
}

TEST_F(CreateWindowTest, ANameInUseIsMadeUniqueWithAMessage)
{
    MakePicture("試験画像");
    ASSERT_EQ(BoxCount(), 0u);
    // The same name a second time. The editor appends a number, starting with 0, and tells the
    // user in one box.
    Press(IDC_CREATE_PICTURE, Ok(veltest::MediaFixture("seqbmp/pic1.bmp"), "試験画像"));
    ASSERT_EQ(BoxCount(), 1u);
    EXPECT_EQ(Box(0), "オブジェクトの名前「試験画像」は「試験画像0」になります。");
    EXPECT_EQ(MaterialRows().back().name, "試験画像0");
    // The placement has to carry the changed name too, since it finds its material by name.
    EXPECT_EQ(PlacedNames().at(0), "試験画像0");
    EXPECT_EQ(PlacedNames().at(1), "試験画像");
}

TEST_F(CreateWindowTest, CancelStoresNothingAndTakesNoSnapshot)
{
    // The whole work file is kept, so that any write shows, whichever table it goes to.
    const std::string work = ReadFile(Str(g_DBWorkFileName));
    const std::vector<std::string> placed = PlacedNames();
    const UINT snapshots = GetUndoStoreState().index;
    g_ProjectFlags = 0;
    for (int button : {IDC_CREATE_PICTURE, IDC_CREATE_TEXT, IDC_CREATE_SOUND}) {
        Press(button, Cancel());
        // Proves that an editor was really opened and cancelled. Otherwise a button that does
        // nothing would pass as well.
        EXPECT_EQ(m_editors.size(), 1u);
    }
    EXPECT_EQ(ReadFile(Str(g_DBWorkFileName)), work);
    EXPECT_EQ(PlacedNames(), placed);
    EXPECT_EQ(GetUndoStoreState().index, snapshots);
    EXPECT_EQ(g_ProjectFlags, 0u);
}

TEST_F(CreateWindowTest, EditingWithoutAChangeWritesNothingAndMinusOneDoesNothing)
{
    MakePicture("無変更");
    // Made after the picture, so the text is now row 0 and the picture has moved down to row 1.
    // The edits below rely on this order.
    Press(IDC_CREATE_TEXT, Ok("", "無変更文字"));
    ASSERT_EQ(PlacedNames().at(0), "無変更文字");
    // Taken once both materials are stored, so only the edits that follow could change the file.
    const std::string work = ReadFile(Str(g_DBWorkFileName));
    const UINT snapshots = GetUndoStoreState().index;
    g_ProjectFlags = 0;

    Edit(0, Ok(""));
    EXPECT_EQ(m_editors, std::vector<UINT>{IDD_OBJECT_TEXT_EDIT});
    Edit(1, Ok(""));
    EXPECT_EQ(m_editors, std::vector<UINT>{IDD_OBJECT_BMP_EDIT});
    // An index of -1 stands for no placement, so no editor may open and the answer is never
    // called.
    Edit(-1, Ok(""));
    EXPECT_TRUE(m_editors.empty());

    EXPECT_EQ(ReadFile(Str(g_DBWorkFileName)), work);
    EXPECT_EQ(GetUndoStoreState().index, snapshots);
    EXPECT_EQ(g_ProjectFlags, 0u);

    // A change is written, after one snapshot.
    Edit(1, [](CDialog* d) {
        Click(d, IDC_MAT_BLACK);
        Click(d, IDOK);
    });
    // The count is compared with the value from before the three edits without a change, so it
    // also shows that they added nothing.
    EXPECT_EQ(GetUndoStoreState().index, snapshots + 1);
    EXPECT_TRUE(g_ProjectFlags & kProjectModified);
    auto* placed = static_cast<CProgramData*>(g_ProgramList[1]);
    // Looked up again at row 1, which shows that the change reached the loaded material and that
    // editing did not move the placement.
    EXPECT_TRUE(placed->m_pObject->m_nFlags & CObjectData::flagBlackTransparent);
    EXPECT_EQ(PlacedNames().at(1), "無変更");
}

TEST_F(CreateWindowTest, RenamingASharedMaterialKeepsEveryPlacementThroughAReload)
{
    MakePicture("共有");
    // A second placement of the same material.
    g_pWorldObjectTableSet->InsertFront("共有", "共有", "", "key(0,hide,move(0,0))\r\nkey(9,show,move(0,0))\r\n",
                                         CByteArray());
    // The row was put straight into the table, so the list in memory has to be rebuilt before it
    // shows there. The new placement comes first and the original is now row 1.
    g_pFrameEditerDialog->RefreshFrameView();
    ASSERT_EQ(PlacedNames().at(0), "共有");
    ASSERT_EQ(PlacedNames().at(1), "共有");
    const size_t count = PlacedNames().size();

    // Renames through the original placement at row 1. The one at row 0 was not edited and must
    // follow, because it refers to the material by name.
    Edit(1, Ok("", "改名"));
    EXPECT_EQ(PlacedNames().at(0), "改名");
    EXPECT_EQ(PlacedNames().at(1), "改名");
    const std::vector<Placement> rows = PlacementRows();
    EXPECT_EQ(rows.at(0).object, "改名");
    EXPECT_EQ(rows.at(1).object, "改名");
    EXPECT_EQ(rows.at(1).event, "改名");
    // The second placement keeps its own keys.
    EXPECT_NE(rows.at(0).script.find("key(9,"), std::string::npos);
    bool renamed = false;
    for (const Row& r : MaterialRows())
        renamed = renamed || r.name == "改名";
    EXPECT_TRUE(renamed);
    // The materials list shows the new name.
    CMaintainListCtrlTN& list = g_pMaintainObjectsDialog->m_List;
    // The materials list is a separate window with its own copy of the names, and would go on
    // showing the old one if the rename did not reach it.
    bool listed = false;
    for (int i = 0; i < list.GetItemCount(); ++i)
        listed = listed || Str(list.GetItemText(i, 0)) == "改名";
    EXPECT_TRUE(listed);

    // A reload finds the material for both.
    g_pFrameEditerDialog->RefreshFrameView();
    // The reload rebuilds the list from the tables. A reference left on the old name would come to
    // light here, although the list in memory looked right before.
    EXPECT_EQ(PlacedNames().size(), count);
    EXPECT_EQ(PlacedNames().at(0), "改名");
    EXPECT_EQ(PlacedNames().at(1), "改名");

    // Another change that keeps the name keeps it, though two placements
    // carry it.
    Edit(0, [](CDialog* d) {
        Click(d, IDC_MAT_BLACK);
        Click(d, IDOK);
    });
    EXPECT_EQ(PlacedNames().at(0), "改名");
    EXPECT_EQ(PlacedNames().at(1), "改名");
    // Neither the rename nor the later change may bring up the message about a name made unique.
    EXPECT_EQ(BoxCount(), 0u);
}

} // namespace
