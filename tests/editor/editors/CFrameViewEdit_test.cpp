// The timeline's editing on a small project whose tables are real files:
// adding placements, the key clipboard, deleting, moving rows and keys, and
// moving between keys.
#include "editor/editors/CFrameView.h"
#include "editor/editors/MaterialDragData.h"
#include "editor/editors/TimelineBlocks.h"
#include "editor/editors/TimelineFixture.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/media/CMovieClip.h"
#include "engine/media/CSoundClip.h"
#include "engine/media/CTextSurface.h"
#include "platform/framework/COleDataObject.h"
#include "platform/framework/COleDataSource.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Menus.h"
#include "support/FinishProcess.h"
#include "support/EnvVariable.h"
#include "support/PrivateXServer.h"
#include "support/RecordFileBuilder.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/SelfProcess.h"
#include "support/TempFolder.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace recordfile;

struct Row {
    std::string event;   // event name
    int material;        // 0 picture, 1 movie, 2 sound
    std::string script;
};

const char kPictureKeys[] = "key(0,hide,move(0,0))\r\nkey(5,show,move(0,0))\r\nkey(30,hide,move(0,0))\r\n";
const char kSoundKeys[] = "key(0,stop)\r\nkey(3,play,volume(0))\r\nkey(40,stop)\r\n";

class TimelineEditTest : public TimelineFixture {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        if (IsSkipped())
            return;
        vel::SetProcessLocalClipboard(true);
        m_savedSize = {g_nProjectWidth, g_nProjectHeight};
    }
    void TearDown() override
    {
        if (m_started) {
            DestroyView();
            DeleteAllPrograms();
            CloseTables();
            g_nProjectWidth = m_savedSize.cx;
            g_nProjectHeight = m_savedSize.cy;
            COleDataSource::FlushClipboard();
            vel::SetProcessLocalClipboard(false);
        }
        TimelineFixture::TearDown();
    }

    // The project's tables closed, and the globals that name them cleared.
    void CloseTables()
    {
        g_pWorldObjectTableSet = nullptr;
        g_pObjectTableSet = nullptr;
        g_pEnvironmentSet = nullptr;
        m_world.reset();
        m_objects.reset();
        m_env.reset();
    }

    // The project: the fixture's three materials and these placements, the
    // first row ID 0; the timeline shows them.
    void OpenProject(const std::vector<Row>& rows, bool withSettings = false)
    {
        CloseTables();
        std::vector<std::string> materials, world;
        for (int i = 0; i < g_ObjectList.GetSize(); ++i) {
            CObjectData* m = Material(i);
            std::string path = m->m_pSourcePath ? std::string(*m->m_pSourcePath) : std::string();
            materials.push_back(Record({L(i), T(std::string(m->m_strName)), B(path + '\0'),
                                        T(std::string(m->m_strKind)), T("")}));
        }
        for (size_t i = 0; i < rows.size(); ++i)
            world.push_back(Record({L(int(i)), T(rows[i].event), T(std::string(Material(rows[i].material)->m_strName)),
                                    T(CWorldObjectTableSet::kPositionText), T(rows[i].script), B("")}));
        m_path = m_folder.Write("p.db", File({{CObjectTableSet::kTableName, materials},
                                              {CWorldObjectTableSet::kTableName, world}}));
        m_objects = std::make_unique<CObjectTableSet>();
        m_objects->m_strDatabase = m_path.c_str();
        m_objects->Open();
        m_world = std::make_unique<CWorldObjectTableSet>(m_path.c_str());
        m_world->Open();
        g_pObjectTableSet = m_objects.get();
        g_pWorldObjectTableSet = m_world.get();
        if (withSettings) {
            m_env = std::make_unique<CEnvironmentSet>(m_path.c_str());
            g_pEnvironmentSet = m_env.get();
            m_env->Open();
        }
        MakeView(900, 400);
        m_pView->ReloadPrograms();
    }
    // Five placements p0..p4 of the picture.
    void OpenFive()
    {
        std::vector<Row> rows;
        for (int i = 0; i < 5; ++i)
            rows.push_back({"p" + std::to_string(i), 0, kPictureKeys});
        OpenProject(rows);
    }

    // The placements table by ID: event names and scripts.
    std::vector<std::string> WorldEvents()
    {
        std::vector<std::string> names;
        for (LONG id = 0; m_world->SeekID(id); ++id)
            names.push_back(std::string(m_world->m_strEventName));
        return names;
    }
    std::string WorldScript(LONG id) { return m_world->SeekID(id) ? std::string(m_world->m_strProgram1) : ""; }
    static std::vector<std::string> ListEvents()
    {
        std::vector<std::string> names;
        for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i)
            names.push_back(std::string(static_cast<CProgramData*>(g_ProgramList[i])->m_strEventName));
        return names;
    }
    static CProgramData* Program(int i) { return static_cast<CProgramData*>(g_ProgramList[i]); }
    static std::vector<int> Keys(const CProgramData* p)
    {
        return std::vector<int>(p->GetKeyFrames(), p->GetKeyFrames() + p->GetKeyCount());
    }

    int RowY(int row) const { return m_pView->m_nHeaderBaseHeight + 2 + row * (m_pView->m_nRowHeight + 1) + 10; }
    int FrameX(int frame) const
    {
        return m_pView->m_nNameColumnWidth + (frame - m_pView->m_nHPos - 1) * m_pView->m_nFrameColumnWidth + 3;
    }

    // Puts a block of the key format on the clipboard as another writer
    // would.
    void PutKeyBlock(const std::vector<BYTE>& bytes)
    {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        ASSERT_NE(SetClipboardData(RegisterClipboardFormat(kKeyClipFormatName), h), nullptr);
        CloseClipboard();
    }

    TempFolder m_folder;
    std::string m_path;
    std::unique_ptr<CObjectTableSet> m_objects;
    std::unique_ptr<CWorldObjectTableSet> m_world;
    std::unique_ptr<CEnvironmentSet> m_env;
    SIZE m_savedSize = {0, 0};
};

// A new placement gets its kind's key script at the current frame, comes
// first in the table and on the timeline, and is selected; no word about
// the IDs it moved up.
TEST_F(TimelineEditTest, NewPlacementsGetTheirKindsScript)
{
    const LONG movieLength = Material(1)->m_pMovie ? Material(1)->m_pMovie->m_Length : 0;
    const LONG soundLength = Material(2)->m_pSound ? Material(2)->m_pSound->m_Length : 0;
    ASSERT_GT(movieLength, 0);
    ASSERT_GT(soundLength, 0);
    struct Case {
        int material;
        std::string script;
    } cases[] = {
        {0, "key(0,hide,move(0,0))\r\nkey(10,priority(3),show,move(40,25),mftion(1.0,1.0),)\r\n"},
        {1, "key(0,hide,move(0,0))\r\nkey(10,priority(3),play(0," + std::to_string(movieLength) +
                "),show,move(40,25),mftion(1.0,1.0),)\r\n"},
        {2, "key(0,stop)\r\nkey(10,play(0," + std::to_string(soundLength) + "))\r\n"},
    };
    for (const Case& c : cases) {
        OpenProject({{"a", 0, kPictureKeys}, {"b", 1, kPictureKeys}, {"c", 2, kSoundKeys}});
        ScriptedMessageBoxes boxes;
        m_pView->SetCurrentFrame(10, 1, 0);
        m_pView->AddNewProgramAndSelect(Material(c.material), 40, 25, 2);
        EXPECT_TRUE(boxes.Shown().empty()) << c.material;
        EXPECT_EQ(WorldScript(0), c.script);
        EXPECT_EQ(WorldEvents(), (std::vector<std::string>{std::string(Material(c.material)->m_strName), "a", "b", "c"}));
        ASSERT_EQ(g_ProgramList.GetSize(), 4);
        EXPECT_EQ(Program(0)->m_pObject, Material(c.material));
        EXPECT_EQ(Selection(), (std::vector<int>{0}));
        DestroyView();
        DeleteAllPrograms();
    }
}

// A text placed on the workspace at (40, 25) is hidden at frame 0 and shown
// there from the current frame on.
TEST_F(TimelineEditTest, ATextPlacedOnTheWorkspaceShowsFromTheCurrentFrame)
{
    LOGFONT lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    CTextSurface surface;
    surface.SetText("文字", &lf, RGB(255, 0, 0), 0, 0);
    CByteArray blob;
    surface.Serialize(blob);
    g_ObjectList.Add(new CObjectData(nullptr, DWORD(g_ObjectList.GetSize()), "text", blob, "strings", ""));
    ASSERT_NE(Material(3)->m_pText, nullptr);
    OpenProject({{"a", 0, kPictureKeys}});
    m_pView->SetCurrentFrame(7, 1, 0);
    m_pView->AddNewProgramAndSelect(Material(3), 40, 25, 2);
    ASSERT_EQ(g_ProgramList.GetSize(), 2);
    CProgramData* p = Program(0);
    p->ResetState();
    p->SeekFrame(0, 0, TRUE);
    EXPECT_FALSE(p->m_nStateFlags & CProgramData::stateShown);
    p->SeekFrame(7, 0, TRUE);
    EXPECT_TRUE(p->m_nStateFlags & CProgramData::stateShown);
    POINT pt = {0, 0};
    p->GetPosition(pt);
    EXPECT_EQ(pt.x, 40);
    EXPECT_EQ(pt.y, 25);
}

// A file added while the timeline shows other frames still gets its
// placement, and the timeline goes to the current frame.
TEST_F(TimelineEditTest, AddWhileScrolledAwayStillAdds)
{
    OpenProject({{"a", 0, kPictureKeys}});
    m_pView->SetCurrentFrame(10, 1, 0);
    m_pView->SetCurrentFrame(90, 1, 0);
    m_pView->SetPlayFrame(10);
    ASSERT_GT(m_pView->m_nHPos, 10);
    m_pView->AddNewProgram(Material(0), 0, 0, 2);
    m_pView->ReloadPrograms();
    ASSERT_EQ(g_ProgramList.GetSize(), 2);
    EXPECT_EQ(Keys(Program(0)), (std::vector<int>{0, 10}));
    EXPECT_LT(m_pView->m_nHPos, 10);
    EXPECT_GT(m_pView->m_nHPos + m_pView->m_nVisibleColumns - 1, 10);
}

// A drop on the timeline beyond the project's end asks first: Cancel adds
// nothing, OK makes the project long enough for the frame and no shorter.
TEST_F(TimelineEditTest, DropBeyondTheLastFrameAsksToLengthenTheProject)
{
    OpenProject({{"a", 0, kPictureKeys}}, true);
    LONG count = 20;
    ASSERT_EQ(m_env->SetFrameCount(count), 0);
    ASSERT_EQ(g_nFrameCount, 20);
    m_pView->UpdateLayout(0, 1);
    {
        ScriptedMessageBoxes boxes;
        boxes.Answer(IDCANCEL);
        m_pView->AddNewProgram(Material(0), FrameX(25), RowY(0), 0);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(std::string(boxes.Shown()[0].caption), std::string("注意"));
        EXPECT_EQ(g_ProgramList.GetSize(), 1);
        EXPECT_EQ(g_nFrameCount, 20);
    }
    {
        ScriptedMessageBoxes boxes;
        boxes.Answer(IDOK);
        m_pView->AddNewProgram(Material(0), FrameX(25), RowY(0), 0);
        EXPECT_EQ(g_nFrameCount, 26);
        m_pView->ReloadPrograms();
        ASSERT_EQ(g_ProgramList.GetSize(), 2);
        EXPECT_EQ(Keys(Program(0)), (std::vector<int>{0, 25}));
    }
    // Inside the project nothing is asked.
    ScriptedMessageBoxes boxes;
    m_pView->AddNewProgram(Material(0), FrameX(7), RowY(0), 0);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(g_nFrameCount, 26);
}

// A key copied from a sound placement pastes into a picture placement and
// is written again from what the picture does there; cut removes it.
TEST_F(TimelineEditTest, KeyCopyCutAndPasteAcrossKinds)
{
    OpenProject({{"sound", 2, kSoundKeys}, {"picture", 0, kPictureKeys}});
    Select({0});
    m_pView->SetCurrentFrame(4, 1, 0);
    EXPECT_FALSE(m_pView->CanCopyKey());
    m_pView->OnKeyCut();   // no key here: nothing happens
    EXPECT_EQ(Keys(Program(0)), (std::vector<int>{0, 3, 40}));
    m_pView->SetCurrentFrame(3, 1, 0);
    ASSERT_TRUE(m_pView->CanCopyKey());
    m_pView->OnKeyCopy();
    Select({1});
    EXPECT_TRUE(m_pView->CanPasteKey());
    m_pView->SetCurrentFrame(12, 1, 0);
    {
        ScriptedMessageBoxes boxes;
        m_pView->OnKeyPaste();
        EXPECT_TRUE(boxes.Shown().empty());
    }
    EXPECT_EQ(Keys(Program(1)), (std::vector<int>{0, 5, 12, 30}));
    const std::string pasted = std::string(Program(1)->GetKeyLines()[2]);
    EXPECT_EQ(pasted.rfind("key(12,", 0), 0u) << pasted;
    EXPECT_EQ(pasted.find("volume"), std::string::npos) << pasted;
    EXPECT_NE(WorldScript(1).find("key(12,"), std::string::npos);

    // Onto a key: asked first; Cancel keeps the old key.
    m_pView->SetCurrentFrame(5, 1, 0);
    const std::string before = std::string(Program(1)->GetKeyLines()[1]);
    {
        ScriptedMessageBoxes boxes;
        boxes.Answer(IDCANCEL);
        m_pView->OnKeyPaste();
        EXPECT_EQ(boxes.Shown().size(), 1u);
    }
    EXPECT_EQ(std::string(Program(1)->GetKeyLines()[1]), before);

    // Cut takes the key off the sound placement and keeps it to paste.
    Select({0});
    m_pView->SetCurrentFrame(3, 1, 0);
    m_pView->OnKeyCut();
    EXPECT_EQ(Keys(Program(0)), (std::vector<int>{0, 40}));
    EXPECT_EQ(WorldScript(0).find("key(3,"), std::string::npos);
    EXPECT_TRUE(m_pView->CanPasteKey());
}

// Only a whole key block of 520 bytes whose line ends inside it is pasted.
TEST_F(TimelineEditTest, MalformedKeyBlocksAreRefused)
{
    OpenProject({{"picture", 0, kPictureKeys}});
    ScriptedMessageBoxes boxes;
    Select({0});
    m_pView->SetCurrentFrame(12, 1, 0);
    auto block = [](size_t size, uint32_t first, const std::string& line) {
        std::vector<BYTE> b(size, 0);
        std::memcpy(b.data(), &first, std::min<size_t>(4, size));
        if (size > 8)
            std::memcpy(b.data() + 8, line.data(), std::min(line.size(), size - 8));
        return b;
    };
    const std::string good = "key(3,show,move(5,5))\r\n";
    std::vector<BYTE> unterminated = block(520, 520, std::string(512, 'k'));
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        bool pasted;
    } cases[] = {
        {"whole", block(520, 520, good), true},
        {"short", block(519, 520, good), false},
        {"long", block(521, 520, good), false},
        {"tiny", block(4, 520, ""), false},
        {"first word", block(520, 519, good), false},
        {"no end in 512 bytes", unterminated, false},
        {"two lines", block(520, 520, "key(3,show)\r\nkey(9,hide)\r\n"), false},
    };
    for (const Case& c : cases) {
        PutKeyBlock(c.bytes);
        EXPECT_EQ(bool(m_pView->CanPasteKey()), c.pasted) << c.what;
        const int keys = Program(0)->GetKeyCount();
        m_pView->OnKeyPaste();
        EXPECT_EQ(Program(0)->GetKeyCount(), keys + (c.pasted ? 1 : 0)) << c.what;
        if (c.pasted) {
            m_pView->OnDeleteKey();   // the default answer: OK
        }
    }
}

// A whole, well-made key block that another program put on the clipboard
// is not pasted. The writer and the reader are helper processes on an X
// server of the test's own (the clipboard there is the host's).
TEST_F(TimelineEditTest, AKeyBlockOfAnotherProgramIsRefused)
{
    if (std::getenv("VEL_TIMELINE_ROLE"))
        GTEST_SKIP() << "a helper process";
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::strcmp(platform, "xcb") != 0)
        GTEST_SKIP() << "needs the X clipboard";
    PrivateXServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no X server of its own";
    const std::string ready = m_folder / "ready";
    EnvVariable display("DISPLAY", server.Display());
    EnvVariable role("VEL_TIMELINE_ROLE", "1");
    PROCESS_INFORMATION writer = {}, reader = {};
    ASSERT_TRUE(StartRole("TimelineClipboardRole.Write", {ready}, &writer));
    bool written = WaitUntil([&] { return std::ifstream(ready).good(); });
    ASSERT_TRUE(written) << "the writer did not put its block on the clipboard";
    ASSERT_TRUE(StartRole("TimelineEditTest.PasteRole", {}, &reader));
    const DWORD code = FinishSelf(reader, 60000);
    TerminateProcess(writer.hProcess, 0);
    FinishSelf(writer);
    EXPECT_EQ(code, 0u) << "1 no block seen, 2 the foreign block was taken";
}

// The writer: a valid key block on the host's clipboard, held until it is
// ended.
TEST(TimelineClipboardRole, Write)
{
    if (!std::getenv("VEL_TIMELINE_ROLE"))
        GTEST_SKIP() << "runs only as a helper process";
    if (!vel::EnsureApplication())
        ExitProcess(10);
    HGLOBAL block = MakeKeyClipBlock(0, "key(3,show,move(5,5))\r\n");
    if (!OpenClipboard(nullptr))
        ExitProcess(11);
    EmptyClipboard();
    const bool put = SetClipboardData(RegisterClipboardFormat(kKeyClipFormatName), block) != nullptr;
    CloseClipboard();
    if (!put)
        ExitProcess(12);
    std::ofstream(RoleArguments().at(0)).put('1');
    for (int i = 0; i < 3000; ++i) {
        vel::ProcessPendingEvents();
        Sleep(10);
    }
    ExitProcess(13);
}

// The reader: a timeline that sees the block and does not paste it.
TEST_F(TimelineEditTest, PasteRole)
{
    if (!std::getenv("VEL_TIMELINE_ROLE"))
        GTEST_SKIP() << "runs only as a helper process";
    vel::SetProcessLocalClipboard(false);
    OpenProject({{"picture", 0, kPictureKeys}});
    Select({0});
    m_pView->SetCurrentFrame(12, 1, 0);
    const UINT format = RegisterClipboardFormat(kKeyClipFormatName);
    bool seen = WaitUntil([&] {
        vel::ProcessPendingEvents();
        return IsClipboardFormatAvailable(format) != FALSE;
    });
    if (!seen)
        ExitProcess(1);
    m_pView->OnKeyPaste();
    ExitProcess(!m_pView->CanPasteKey() && Program(0)->GetKeyCount() == 3 ? 0 : 2);
}

// Deleting stops at a placement whose row is gone; the ones deleted before
// it leave the list and the tables, and the timeline goes on without them.
TEST_F(TimelineEditTest, DeleteStopsAtAMissingRowAndKeepsTheListSound)
{
    OpenProject({{"p0", 0, kPictureKeys}, {"p1", 1, kPictureKeys}, {"p2", 2, kSoundKeys}});
    // The row of p1 goes behind the timeline's back.
    ASSERT_TRUE(m_world->SeekID(1));
    m_world->Delete();
    Select({0, 1, 2});
    ScriptedMessageBoxes boxes;
    m_pView->OnDeleteMaterial();
    EXPECT_EQ(ListEvents(), (std::vector<std::string>{"p0", "p1"}));
    EXPECT_EQ(WorldEvents(), (std::vector<std::string>{"p0"}));
    EXPECT_EQ(g_ObjectList.GetSize(), 2);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(m_pView->m_nRowCount, 2);
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i)
        EXPECT_EQ(Program(int(i))->m_nID, DWORD(i));
    // Drawn again from the list: nothing of the deleted placement is used.
    m_pView->PaintBuffer();
    m_pView->OnKeyCopy();
}

// Rows dropped on a row move after it when they move down and before it
// when they move up; the table is written in the new order.
TEST_F(TimelineEditTest, RowDropsReorderThePlacements)
{
    struct Case {
        std::vector<int> selected;
        int target;
        std::vector<std::string> order;
        std::vector<int> selection;
    } cases[] = {
        {{1, 2}, 4, {"p0", "p3", "p4", "p1", "p2"}, {3, 4}},
        {{3, 4}, 0, {"p3", "p4", "p0", "p1", "p2"}, {0, 1}},
    };
    for (const Case& c : cases) {
        OpenFive();
        Select(c.selected);
        EXPECT_FALSE(m_pView->IsRowDropAllowed(CPoint(20, RowY(c.selected[0]))));
        ASSERT_TRUE(m_pView->DropRows(CPoint(60, RowY(c.target))));
        EXPECT_EQ(ListEvents(), c.order);
        EXPECT_EQ(WorldEvents(), c.order);
        EXPECT_EQ(Selection(), c.selection);
        DestroyView();
        DeleteAllPrograms();
    }
}

// The same through the drag loop: a press on the selected rows' names, a
// move and a release over row 4.
TEST_F(TimelineEditTest, RowDragThroughTheDragLoop)
{
    OpenFive();
    Select({1, 2});
    HWND h = m_pView->m_hWnd;
    vel::ScriptDragForTest({vel::DragStep::MoveTo(h, 60, RowY(3)), vel::DragStep::MoveTo(h, 62, RowY(4)),
                            vel::DragStep::DropAt(h, 62, RowY(4))});
    for (int i = 0; i < 5; ++i)
        vel::ProcessPendingEvents();
    vel::MouseDownForTest(h, VK_LBUTTON, 60, RowY(1));
    vel::MouseUpForTest(h, VK_LBUTTON, 62, RowY(4));
    EXPECT_EQ(WorldEvents(), (std::vector<std::string>{"p0", "p3", "p4", "p1", "p2"}));
    EXPECT_EQ(m_pView->m_hDragPicture, nullptr);
    EXPECT_EQ(m_pView->m_hDragImage, nullptr);
    // A selection with a gap starts no drag.
    Select({1, 3});
    EXPECT_FALSE(m_pView->TryStartDrag(CFrameView::hitName | CFrameView::hitRow, CPoint(60, RowY(1))));
}

// The drag blocks are this process's and this drag's only.
TEST(TimelineBlocks, DragBlocksOfOtherDragsAreRefused)
{
    HGLOBAL h = MakeRowDragBlock(33, 16, 7);
    ASSERT_NE(h, nullptr);
    std::vector<BYTE> bytes(kTimelineDragBlockSize);
    std::memcpy(bytes.data(), GlobalLock(h), bytes.size());
    GlobalUnlock(h);
    TimelineDrag drag;
    ASSERT_TRUE(ReadRowDragBlock(h, drag));
    EXPECT_EQ(drag.a, 33u);
    EXPECT_EQ(drag.b, 16u);
    EXPECT_EQ(drag.serial, 7u);
    EXPECT_FALSE(ReadKeyDragBlock(h, drag));
    GlobalFree(h);
    auto changed = [&](size_t at, BYTE v) {
        std::vector<BYTE> b = bytes;
        b[at] = v;
        return b;
    };
    TimelineDrag out;
    EXPECT_FALSE(ParseRowDragBlock(changed(8, BYTE(bytes[8] + 1)).data(), bytes.size(), out));   // process
    EXPECT_FALSE(ParseRowDragBlock(changed(16, 'X').data(), bytes.size(), out));                 // tag
    EXPECT_FALSE(ParseRowDragBlock(changed(600, 1).data(), bytes.size(), out));                  // stray byte
    EXPECT_FALSE(ParseRowDragBlock(bytes.data(), bytes.size() - 1, out));
    EXPECT_TRUE(ParseRowDragBlock(bytes.data(), bytes.size(), out));
}

// A key dragged onto a frame with a key asks first; Cancel leaves both.
TEST_F(TimelineEditTest, KeyDropOntoAKeyAsksFirst)
{
    OpenProject({{"picture", 0, kPictureKeys}});
    Select({0});
    m_pView->SetCurrentFrame(5, 1, 0);
    {
        ScriptedMessageBoxes boxes;
        boxes.Answer(IDCANCEL);
        EXPECT_FALSE(m_pView->DropKey(CPoint(FrameX(30), RowY(0))));
        EXPECT_EQ(boxes.Shown().size(), 1u);
    }
    EXPECT_EQ(Keys(Program(0)), (std::vector<int>{0, 5, 30}));
    ASSERT_TRUE(m_pView->DropKey(CPoint(FrameX(8), RowY(0))));
    EXPECT_EQ(Keys(Program(0)), (std::vector<int>{0, 8, 30}));
    EXPECT_EQ(m_pView->GetCurrentFrame(), 8);
    EXPECT_NE(WorldScript(0).find("key(8,"), std::string::npos);
}

// A key dragged through the drag loop: the press on the key at the current
// frame of the focused row, the release over another frame of that row.
TEST_F(TimelineEditTest, KeyDragThroughTheDragLoop)
{
    OpenProject({{"picture", 0, kPictureKeys}});
    Select({0});
    m_pView->SetCurrentFrame(5, 1, 0);
    HWND h = m_pView->m_hWnd;
    for (int i = 0; i < 5; ++i)
        vel::ProcessPendingEvents();
    vel::ScriptDragForTest({vel::DragStep::MoveTo(h, FrameX(7), RowY(0)), vel::DragStep::MoveTo(h, FrameX(9), RowY(0)),
                            vel::DragStep::DropAt(h, FrameX(9), RowY(0))});
    vel::MouseDownForTest(h, VK_LBUTTON, FrameX(5), RowY(0));
    vel::MouseUpForTest(h, VK_LBUTTON, FrameX(9), RowY(0));
    EXPECT_EQ(Keys(Program(0)), (std::vector<int>{0, 9, 30}));
    EXPECT_EQ(m_pView->GetCurrentFrame(), 9);
    EXPECT_EQ(m_pView->m_hDragImage, nullptr);
}

// While a drag image is shown, a scroll request of the drag is one step:
// five frames sideways, one row up or down.
TEST_F(TimelineEditTest, DragScrollingStepsFiveFrames)
{
    std::vector<Row> rows(20, Row{"p", 0, kPictureKeys});
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].event = "p" + std::to_string(i);
    OpenProject(rows);
    m_pView->m_hDragImage = ImageList_Create(8, 8, ILC_COLOR24, 1, 1);
    m_pView->OnScrollBy(CSize(3, 0));
    EXPECT_EQ(m_pView->m_nHPos, 5);
    m_pView->OnScrollBy(CSize(-1, 0));
    EXPECT_EQ(m_pView->m_nHPos, 0);
    m_pView->OnScrollBy(CSize(0, 7));
    EXPECT_EQ(m_pView->m_nVPos, 1);
    m_pView->OnScrollBy(CSize(0, -7));
    EXPECT_EQ(m_pView->m_nVPos, 0);
    ImageList_Destroy(m_pView->m_hDragImage);
    m_pView->m_hDragImage = nullptr;
}

// The name column's edge is dragged to a new width, never below the
// number field and the thumbnail.
TEST_F(TimelineEditTest, NameColumnEdgeResizes)
{
    OpenFive();
    const int edge = m_pView->m_nNameColumnWidth;
    m_pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(edge, RowY(1)));
    EXPECT_EQ(m_pView->m_bResizing, 1);
    m_pView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(220, RowY(1)));
    EXPECT_EQ(m_pView->m_nNameColumnWidth, 220);
    m_pView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, RowY(1)));
    EXPECT_EQ(m_pView->m_nNameColumnWidth, m_pView->m_nNumberFieldWidth + m_pView->m_nRowHeight);
    m_pView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, RowY(1)));
    EXPECT_EQ(m_pView->m_bResizing, 0);
    EXPECT_TRUE(Selection().empty()) << "a press on the edge selects nothing";
}

// Next and previous key skip the frame-0 key, wrap, and never choose a key
// beyond the last frame.
TEST_F(TimelineEditTest, NextAndPreviousKeyWrap)
{
    OpenProject({{"picture", 0, "key(0,hide)\r\nkey(5,show)\r\nkey(30,hide)\r\nkey(120,show)\r\n"}});
    Select({0});
    struct Case {
        bool next;
        int from, to;
    } cases[] = {
        {true, 1, 5},  {true, 5, 30},   {true, 30, 5},  {true, 60, 5},
        {false, 5, 30}, {false, 31, 30}, {false, 30, 5}, {false, 60, 30}, {false, 3, 30},
    };
    for (const Case& c : cases) {
        m_pView->SetCurrentFrame(c.from, 1, 0);
        if (c.next)
            m_pView->OnNextKey();
        else
            m_pView->OnPrevKey();
        EXPECT_EQ(m_pView->GetCurrentFrame(), c.to) << (c.next ? "next from " : "previous from ") << c.from;
    }
}

// The context menu keeps only what applies.
TEST_F(TimelineEditTest, ContextMenuItemsFollowTheState)
{
    OpenProject({{"picture", 0, kPictureKeys}});
    Select({});
    EXPECT_TRUE(m_pView->ContextMenuItems().empty());
    Select({0});
    m_pView->SetCurrentFrame(4, 1, 0);
    EXPECT_EQ(m_pView->ContextMenuItems(),
              (std::vector<UINT>{ID_MATERIAL_DELETE, ID_KEY_PREVIOUS, ID_KEY_NEXT, ID_KEY_EDIT, ID_MATERIAL_EDIT,
                                 ID_EDITOR_LAUNCH}));
    m_pView->SetCurrentFrame(5, 1, 0);
    m_pView->OnKeyCopy();
    EXPECT_EQ(m_pView->ContextMenuItems(),
              (std::vector<UINT>{ID_KEY_COPY, ID_KEY_CUT, ID_KEY_PASTE, ID_KEY_DELETE, ID_MATERIAL_DELETE,
                                 ID_KEY_PREVIOUS, ID_KEY_NEXT, ID_KEY_EDIT, ID_MATERIAL_EDIT, ID_EDITOR_LAUNCH}));
}

// Control-click toggles a row in and out of the selection.
TEST_F(TimelineEditTest, ControlClickToggles)
{
    OpenFive();
    Select({0});
    m_pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(60, RowY(2)));
    EXPECT_EQ(Selection(), (std::vector<int>{0, 2}));
    m_pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(60, RowY(0)));
    EXPECT_EQ(Selection(), (std::vector<int>{2}));
}

// The timeline's key table: letters and control keys reach its commands.
TEST_F(TimelineEditTest, KeyTableReachesTheCommands)
{
    OpenProject({{"picture", 0, kPictureKeys}});
    Select({0});
    HWND view = m_pView->m_hWnd;
    ::SetFocus(view);
    m_pView->SetCurrentFrame(1, 1, 0);
    struct Case {
        UINT key, modifiers;
        int frame;
    } moves[] = {{'N', 0, 5}, {'N', 0, 30}, {'B', 0, 5}, {VK_RIGHT, MK_CONTROL, 30}, {VK_LEFT, MK_CONTROL, 5}};
    for (const Case& c : moves) {
        vel::PressKeyForTest(view, c.key, c.modifiers);
        EXPECT_EQ(m_pView->GetCurrentFrame(), c.frame) << c.key;
    }
    vel::PressKeyForTest(view, 'C', MK_CONTROL);
    EXPECT_TRUE(m_pView->CanPasteKey());
    ScriptedMessageBoxes boxes;
    boxes.Answer(IDCANCEL);
    vel::PressKeyForTest(view, VK_DELETE);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(std::string(boxes.Shown()[0].text), std::string("このキーを削除します。"));
    EXPECT_EQ(Keys(Program(0)), (std::vector<int>{0, 5, 30}));
}

// A material dragged from the materials list onto a frame gets a placement
// there, selected; a row block while no row drag of this view runs is
// refused.
TEST_F(TimelineEditTest, MaterialDroppedOnAFrameIsPlacedThere)
{
    OpenProject({{"a", 0, kPictureKeys}});
    COleDataSource source;
    source.CacheGlobalData(static_cast<CLIPFORMAT>(GetMaterialDragFormat()), MakeMaterialDragBlock(Material(2)));
    COleDataObject data;
    data.AttachSource(&source);
    const CPoint at(FrameX(12), RowY(0));
    EXPECT_EQ(m_pView->OnDragOver(&data, 0, at), DROPEFFECT(DROPEFFECT_COPY));
    EXPECT_TRUE(m_pView->OnDrop(&data, DROPEFFECT_COPY, at));
    ASSERT_EQ(g_ProgramList.GetSize(), 2);
    EXPECT_EQ(Program(0)->m_pObject, Material(2));
    EXPECT_EQ(Keys(Program(0)), (std::vector<int>{0, 12}));
    EXPECT_EQ(Selection(), std::vector<int>{0});

    COleDataSource rows;
    rows.CacheGlobalData(static_cast<CLIPFORMAT>(RegisterClipboardFormat(kRowDragFormatName)),
                         MakeRowDragBlock(1, 1, m_pView->m_nDragSerial));
    COleDataObject rowData;
    rowData.AttachSource(&rows);
    Select({1});
    EXPECT_EQ(m_pView->OnDragEnter(&rowData, 0, CPoint(60, RowY(0))), DROPEFFECT(DROPEFFECT_NONE));
    EXPECT_FALSE(m_pView->OnDrop(&rowData, DROPEFFECT_COPY, CPoint(60, RowY(0))));
    EXPECT_EQ(ListEvents(), (std::vector<std::string>{std::string(Material(2)->m_strName), "a"}));
}

// A right click selects the row and opens the context menu, whose choice
// runs at once.
TEST_F(TimelineEditTest, RightClickOpensTheContextMenu)
{
    OpenFive();
    m_pView->SetCurrentFrame(1, 1, 0);
    vel::ChoosePopupItemForTest(ID_KEY_NEXT);
    vel::MouseDownForTest(m_pView->m_hWnd, VK_RBUTTON, 60, RowY(2));
    vel::MouseUpForTest(m_pView->m_hWnd, VK_RBUTTON, 60, RowY(2));
    for (int i = 0; i < 5; ++i)
        vel::ProcessPendingEvents();
    vel::ChoosePopupItemForTest(-1);
    EXPECT_EQ(Selection(), std::vector<int>{2});
    EXPECT_EQ(m_pView->GetCurrentFrame(), 5);
}

// Pictures for a person to look at, when asked for: the context menu with
// every item, and rows being dragged. Both run loops of their own, so the
// screen is grabbed by a second process while they are open.
TEST_F(TimelineEditTest, ScreenshotsOfTheContextMenuAndARowDrag)
{
    const char* dir = std::getenv("VEL_SCREENSHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "no screenshots asked for";
    OpenFive();
    auto grabLater = [&](const std::string& name, bool escape) {
        std::string script = std::string("sleep 1; ") + VEL_GRAB_SCREEN_TOOL + " '" + dir + "/" + name + "'";
        if (escape)
            script += std::string("; ") + VEL_SEND_KEY_TOOL + " Escape";
        PROCESS_INFORMATION pi = {};
        EXPECT_TRUE(vel::CreateProcessWithArgs("/bin/sh", {"sh", "-c", script}, &pi));
        return pi;
    };
    Select({0});
    m_pView->SetCurrentFrame(5, 1, 0);
    m_pView->OnKeyCopy();
    PROCESS_INFORMATION grab = grabLater("timeline-context-menu.png", true);
    m_pView->ShowContextMenu(200, RowY(0));
    FinishProcess(grab, 20000);

    Select({1, 2});
    m_pView->SetCurrentFrame(1, 1, 0);
    HWND h = m_pView->m_hWnd;
    vel::ScriptDragForTest({vel::DragStep::MoveTo(h, 60, RowY(3)), vel::DragStep::MoveTo(h, 70, RowY(4) + 6),
                            vel::DragStep::WaitFor(2500), vel::DragStep::DropAt(h, 70, RowY(4))});
    grab = grabLater("timeline-row-drag.png", false);
    vel::MouseDownForTest(h, VK_LBUTTON, 60, RowY(1));
    vel::MouseUpForTest(h, VK_LBUTTON, 70, RowY(4));
    FinishProcess(grab, 20000);
}

} // namespace
