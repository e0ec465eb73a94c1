// Editing on the workspace view, in the whole editor started on a project of
// its own, with the user's mouse and keys played through the layer's input
// hooks: selecting, moving placements and key points by drag and drop,
// resizing with the handles, nudging, the view's drops, and undo and redo
// walking through a sequence of such edits.
#include "editor/editors/CFrameView.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/editors/MaterialDragData.h"
#include "editor/shell/CMainFrame.h"
#include "editor/shell/CVelmoriaApp.h"
#include "editor/shell/CVelmoriaView.h"
#include "editor/shell/EditorGlobals.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/UndoStore.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CMemBlock.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CProgramData.h"
#include "engine/database/CWorkspaceSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/database/TempFiles.h"
#include "platform/framework/CFileDialog.h"
#include "platform/framework/COleDataObject.h"
#include "platform/framework/COleDataSource.h"
#include "platform/window/Menus.h"
#include "platform/window/ShellDrop.h"
#include "resources/editor/resource.h"
#include "support/MediaFixtures.h"
#include "support/PictureBuilders.h"
#include "support/EditorAppFixture.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using vel::DragStep;

// A picture file of one colour.
void WriteSolidBmp(const std::string& path, int width, int height, picture::Rgb colour)
{
    const picture::Bytes bytes = picture::SolidBmp24(width, height, colour);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The key script of a still picture at (x, y): hidden at frame 0, shown
// from frame 1 and at frame 50.
std::string Still(int x, int y)
{
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "key(0,hide,move(%d.000,%d.000))\r\nkey(1,show,move(%d.000,%d.000),mftion(1.000,1.000))\r\n"
                  "key(50,show,move(%d.000,%d.000),mftion(1.000,1.000))\r\n",
                  x, y, x, y, x, y);
    return buf;
}

std::string Text(const CString& s) { return static_cast<LPCTSTR>(s); }

class WorkspaceEditing : public EditorAppTest {
protected:
    // The project's placements, in drawing order (index 0 on top): "front"
    // (32 x 24) over "back" (48 x 36), both at the world's centre; "side"
    // (32 x 24) at (200, 0); "thin" (1 x 20) at (-200, 100); "random" (32 x
    // 24, random motion).
    enum { kFront, kBack, kSide, kThin, kRandom };
    static constexpr int kFrame = 10;

    void SetUp() override
    {
        EditorAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_project = m_files / "Edit.vlm";
        ASSERT_NO_FATAL_FAILURE(BuildProject(m_project));
        // A file dialog would mean the project did not open: it is cancelled
        // and the start fails.
        vel::FileDialogHook previous = vel::SetFileDialogHook([](const vel::FileDialogRequest&) {
            ::PostQuitMessage(0);
            return vel::FileDialogAnswer();
        });
        const bool started = StartApp(m_project);
        vel::SetFileDialogHook(previous);
        for (const vel::MessageBoxCall& box : m_boxes.Shown())
            if (!started)
                ADD_FAILURE() << Text(box.text);
        ASSERT_TRUE(started);
        m_view = g_pView;
        ASSERT_NE(m_view, nullptr);
        ASSERT_NE(g_pFrameView, nullptr);
        ASSERT_EQ(g_ProgramList.GetSize(), 5);
        ASSERT_EQ(m_view->GetZoom(), 1.0);
        g_pFrameView->SetCurrentFrame(kFrame, 1, 0);
        Paint();
        g_ProjectFlags &= ~kProjectModified;
    }

    const std::string& TempDirOfTest() const override { return ProcessTempDir(); }

    void BuildProject(const std::string& path)
    {
        const std::string back = m_files / "back.bmp", thin = m_files / "thin.bmp";
        WriteSolidBmp(back, 48, 36, {200, 40, 40});
        WriteSolidBmp(thin, 1, 20, {40, 200, 40});
        const CString db(path.c_str());
        CObjectTableSet objects;
        objects.m_strDatabase = db;
        objects.Open();
        auto add = [&](const char* name, const std::string& file, const char* other) {
            ASSERT_TRUE(objects.AddRecord(name, reinterpret_cast<const BYTE*>(file.c_str()), DWORD(file.size() + 1),
                                          other, "bmp"));
        };
        add("front", veltest::MediaFixture("seqbmp/pic1.bmp"), "GraphicMoveType0,");
        add("back", back, "GraphicMoveType0,");
        add("side", veltest::MediaFixture("seqbmp/pic2.bmp"), "GraphicMoveType0,");
        add("thin", thin, "GraphicMoveType0,");
        add("random", veltest::MediaFixture("seqbmp/pic3.bmp"),
            "GraphicMoveType2,RMType0,RML0,RMB0,RMTL-1,RMTB-1,RMNITEMS1");
        objects.Close();
        CWorkspaceSet workspace;
        workspace.m_strDatabase = db;
        workspace.Open();
        workspace.Close();
        // Inserted at the front: the last one is row 0.
        CWorldObjectTableSet world(db);
        world.Open();
        const CByteArray none;
        world.InsertFront("", "random", "", Still(-200, -100).c_str(), none);
        world.InsertFront("", "thin", "", Still(-200, 100).c_str(), none);
        world.InsertFront("", "side", "", Still(200, 0).c_str(), none);
        world.InsertFront("", "back", "", Still(0, 0).c_str(), none);
        world.InsertFront("", "front", "", Still(0, 0).c_str(), none);
        world.Close();
        // The settings row is the editor's default one, written at the open.
    }

    // No tool window over the workspace: a drag finds its target under the
    // pointer.
    void BeforeStart(CWinApp& app) override { app.WriteProfileInt(g_ProfileSection, "g_ViewDialogID", 0); }

    HWND View() const { return m_view->m_hWnd; }

    void Paint()
    {
        ::RedrawWindow(View(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        vel::ProcessPendingEvents();
    }

    // The client position of a world point.
    POINT At(int wx, int wy) const
    {
        const double zoom = m_view->GetZoom();
        return {int((wx + m_view->GetCanvasWidth() / 2) * zoom) - m_view->GetOrigin().x,
                int((wy + m_view->GetCanvasHeight() / 2) * zoom) - m_view->GetOrigin().y};
    }

    static CProgramData* Placement(int i) { return static_cast<CProgramData*>(g_ProgramList[i]); }
    static std::string Lines(int i)
    {
        std::string s;
        for (INT k = 0; k < Placement(i)->GetKeyCount(); ++k)
            s += Text(Placement(i)->GetKeyLines()[k]);
        return s;
    }
    static std::vector<std::string> AllLines()
    {
        std::vector<std::string> all;
        for (int i = 0; i < int(g_ProgramList.GetSize()); ++i)
            all.push_back(Lines(i));
        return all;
    }
    // The placement's stored script (its row of the working copy's table).
    static std::string Row(int i)
    {
        if (!g_pWorldObjectTableSet || !g_pWorldObjectTableSet->SeekID(LONG(Placement(i)->m_nID)))
            return "";
        return Text(g_pWorldObjectTableSet->m_strProgram1);
    }
    // Where the keys put a placement at a frame, and its scale there.
    struct State {
        double x, y, sx, sy;
    };
    static State Evaluated(int i, int frame = kFrame)
    {
        CProgramData copy;
        copy.Copy(*Placement(i));
        copy.ResetState();
        copy.SeekFrame(frame, 0, TRUE);
        return {copy.m_pGraphicMove->GetX(), copy.m_pGraphicMove->GetY(), copy.m_dScaleX, copy.m_dScaleY};
    }
    static std::vector<int> Selection()
    {
        std::vector<int> rows;
        for (DWORD i = 0; g_pSelection && i < g_pSelection->GetCount(); ++i)
            rows.push_back(int(g_pSelection->GetDword(INT(i))));
        return rows;
    }
    static UINT Snapshots() { return GetUndoStoreState().index; }
    static bool Modified() { return (g_ProjectFlags & kProjectModified) != 0; }

    // A press and a release at the same point (a drag that starts ends
    // there without moving).
    void Click(int wx, int wy, UINT modifiers = 0)
    {
        const POINT p = At(wx, wy);
        vel::ScriptDragForTest({DragStep::DropAt(View(), p.x, p.y, modifiers)});
        vel::MouseDownForTest(View(), VK_LBUTTON, p.x, p.y, modifiers);
        if (::GetKeyState(VK_LBUTTON) < 0)
            vel::MouseUpForTest(View(), VK_LBUTTON, p.x, p.y, modifiers);
        vel::ScriptDragForTest({});
        Paint();
    }
    // A press at one world point, the pointer through the others, and the
    // last step of the script.
    void Drag(POINT from, std::vector<POINT> through, DragStep last)
    {
        std::vector<DragStep> steps;
        for (POINT w : through) {
            const POINT p = At(w.x, w.y);
            steps.push_back(DragStep::MoveTo(View(), p.x, p.y));
        }
        steps.push_back(last);
        vel::ScriptDragForTest(steps);
        const POINT p = At(from.x, from.y);
        vel::MouseDownForTest(View(), VK_LBUTTON, p.x, p.y);
        vel::ScriptDragForTest({});
        Paint();
    }
    // A key pressed in the view; the modifiers are let go afterwards (the
    // key state follows the modifiers of the last key event).
    void Key(int vk, UINT modifiers = 0)
    {
        vel::PressKeyForTest(View(), vk, modifiers);
        if (modifiers)
            vel::PressKeyForTest(View(), VK_ESCAPE);
    }
    DragStep DropAt(int wx, int wy) const
    {
        const POINT p = At(wx, wy);
        return DragStep::DropAt(View(), p.x, p.y);
    }
    // The main frame's undo and redo; the reload starts the timeline over,
    // so the current frame is set again.
    void Undo() { Command(ID_EDIT_UNDO); }
    void Redo() { Command(ID_EDIT_REDO); }
    void Command(UINT nID)
    {
        ASSERT_TRUE(vel::ChooseMenuBarItemForTest(g_pMainFrame->m_hWnd, nID));
        ASSERT_EQ(g_ProgramList.GetSize(), 5);
        g_pFrameView->SetCurrentFrame(kFrame, 1, 0);
        Paint();
    }
    void Select(std::vector<int> rows)
    {
        g_pFrameView->SelectProgram(-1, 1, 0, 0);
        for (int r : rows)
            g_pFrameView->SelectProgram(r, 1, 0, 0);
        Paint();
    }
    // Mouse steps of a resize: the pointer rests on the handle, presses,
    // moves to each point and comes up at the last one (or Escape is
    // pressed there).
    void Resize(POINT handle, std::vector<POINT> moves, bool escape = false)
    {
        POINT p = At(handle.x, handle.y);
        vel::MouseMoveForTest(View(), p.x, p.y);
        vel::MouseDownForTest(View(), VK_LBUTTON, p.x, p.y);
        for (POINT w : moves) {
            p = At(w.x, w.y);
            vel::MouseMoveForTest(View(), p.x, p.y);
        }
        if (escape)
            vel::PressKeyForTest(View(), VK_ESCAPE);
        vel::MouseUpForTest(View(), VK_LBUTTON, p.x, p.y);
        Paint();
    }

    CVelmoriaView* m_view = nullptr;
};

TEST_F(WorkspaceEditing, PlainClicksSelectAndWriteNothing)
{
    const std::vector<std::string> lines = AllLines();
    const std::string row = Row(kSide);
    const UINT snapshots = Snapshots();

    // On "side", off its key point: it is selected alone, and again.
    Click(210, 6);
    EXPECT_EQ(Selection(), std::vector<int>({kSide}));
    Click(210, 6);
    EXPECT_EQ(Selection(), std::vector<int>({kSide}));
    // Where "front" lies over "back": the top one.
    Click(10, 6);
    EXPECT_EQ(Selection(), std::vector<int>({kFront}));
    // "back" alone, then where both are: the focused "back" stays although
    // "front" lies over it.
    Click(22, 16);
    EXPECT_EQ(Selection(), std::vector<int>({kBack}));
    Click(10, 6);
    EXPECT_EQ(Selection(), std::vector<int>({kBack}));
    // Where nothing is shown the selection goes.
    Click(100, 100);
    EXPECT_TRUE(Selection().empty());
    // The right button selects as the left one does.
    const POINT p = At(210, 6);
    // It also opens the timeline's menu at the point, whose choice reaches
    // the timeline: the next key of the placement is its frame-50 key.
    vel::ChoosePopupItemForTest(ID_KEY_NEXT);
    vel::MouseDownForTest(View(), VK_RBUTTON, p.x, p.y);
    vel::MouseUpForTest(View(), VK_RBUTTON, p.x, p.y);
    for (int i = 0; i < 5; ++i)
        vel::ProcessPendingEvents();
    vel::ChoosePopupItemForTest(-1);
    EXPECT_EQ(Selection(), std::vector<int>({kSide}));
    EXPECT_EQ(g_pFrameView->GetCurrentFrame(), 50);
    g_pFrameView->SetCurrentFrame(kFrame, 1, 0);

    EXPECT_EQ(AllLines(), lines);
    EXPECT_EQ(Row(kSide), row);
    EXPECT_FALSE(Modified());
    EXPECT_EQ(Snapshots(), snapshots);
}

TEST_F(WorkspaceEditing, CtrlClickAddsEveryPlacementUnderThePointAndAMissKeepsTheSelection)
{
    Click(210, 6);
    ASSERT_EQ(Selection(), std::vector<int>({kSide}));
    // The last index ("random") is not under the point: the selection
    // stays and the two under it join.
    Click(10, 6, MK_CONTROL);
    EXPECT_EQ(Selection(), std::vector<int>({kSide, kFront, kBack}));
    // A Ctrl-click on one already selected adds nothing twice.
    Click(210, 6, MK_CONTROL);
    EXPECT_EQ(Selection(), std::vector<int>({kSide, kFront, kBack}));
    // Shift as well; only a click that hits nothing empties it.
    Click(-200, 100, MK_SHIFT);
    EXPECT_EQ(Selection(), std::vector<int>({kSide, kFront, kBack, kThin}));
    Click(300, 200, MK_CONTROL);
    EXPECT_TRUE(Selection().empty());
    EXPECT_FALSE(Modified());
}

TEST_F(WorkspaceEditing, DroppingTwoDraggedPlacementsTakesOneSnapshotAndWritesBoth)
{
    Select({kSide, kFront});
    const std::string backRow = Row(kBack), backLines = Lines(kBack);
    const UINT snapshots = Snapshots();

    Drag({210, 6}, {{220, 16}, {240, 36}}, DropAt(250, 46));

    EXPECT_EQ(Snapshots(), snapshots + 1);
    EXPECT_TRUE(Modified());
    const State side = Evaluated(kSide), front = Evaluated(kFront);
    EXPECT_EQ(side.x, 240);
    EXPECT_EQ(side.y, 40);
    EXPECT_EQ(front.x, 40);
    EXPECT_EQ(front.y, 40);
    // The new key at the current frame is in both rows; the frames before
    // it keep their own.
    EXPECT_NE(Row(kSide).find("key(10,show,move(240.000,40.000)"), std::string::npos) << Row(kSide);
    EXPECT_NE(Row(kFront).find("key(10,show,move(40.000,40.000)"), std::string::npos) << Row(kFront);
    EXPECT_EQ(Evaluated(kSide, 1).x, 200);
    EXPECT_EQ(Row(kBack), backRow);
    EXPECT_EQ(Lines(kBack), backLines);
}

TEST_F(WorkspaceEditing, CancelledDragsPutEverythingBack)
{
    Select({kSide, kFront});
    const std::vector<std::string> lines = AllLines();
    const std::string row = Row(kSide);
    const UINT snapshots = Snapshots();
    struct Case {
        const char* name;
        bool escape;
        POINT end;
    } cases[] = {
        {"Escape", true, {240, 36}},
        {"back where it began", false, {210, 6}},
    };
    for (const Case& c : cases) {
        const DragStep last = c.escape ? DragStep::PressEscape(View()) : DropAt(c.end.x, c.end.y);
        Drag({210, 6}, {{230, 26}, c.end}, last);
        EXPECT_EQ(AllLines(), lines) << c.name;
        EXPECT_EQ(Row(kSide), row) << c.name;
        EXPECT_EQ(Evaluated(kSide).x, 200) << c.name;
        EXPECT_FALSE(Modified()) << c.name;
        EXPECT_EQ(Snapshots(), snapshots) << c.name;
        EXPECT_EQ(Selection(), std::vector<int>({kSide, kFront})) << c.name;
    }
}

TEST_F(WorkspaceEditing, KeyPointDragMovesOnlyThatKey)
{
    Select({kSide});
    const UINT snapshots = Snapshots();
    // Key 2 (frame 50) of "side" lies at (200, 0) as well; the current
    // frame 10 has no key. A press within 4 of it drags the key.
    Drag({203, -3}, {{213, 7}, {233, 27}}, DropAt(243, 37));
    EXPECT_EQ(Snapshots(), snapshots + 1);
    EXPECT_TRUE(Modified());
    const std::string row = Row(kSide);
    // The last key that hits wins: key 2, frame 50.
    EXPECT_NE(row.find("key(50,show,move(240.000,40.000)"), std::string::npos) << row;
    EXPECT_NE(row.find("key(1,show,move(200.000,0.000),mftion(1.000,1.000))"), std::string::npos) << row;
    EXPECT_EQ(row.find("key(10,"), std::string::npos) << row;
    EXPECT_EQ(Placement(kSide)->GetKeyCount(), 3);

    // Cancelled: the key stays where it is.
    Drag({240, 40}, {{250, 50}}, DragStep::PressEscape(View()));
    EXPECT_EQ(Row(kSide), row);
    EXPECT_EQ(Snapshots(), snapshots + 1);
}

TEST_F(WorkspaceEditing, ResizingFollowsTheHandleAcrossTheCentreWithinItsLimits)
{
    // "side": bounding rectangle (184, -12) .. (216, 12); the right-centre
    // handle (4) is at x 215 .. 220, y -2 .. 3.
    Select({kSide});
    struct Case {
        int x;
        double scale;
    } cases[] = {
        {232, 2.0},     // (200 - 232) / (16 * -1)
        {200, 0.001},   // at the centre
        {192, -0.5},    // beyond it the picture mirrors
        {2000, 50.0},   // never beyond 50
        {-2000, -50.0},
    };
    for (const Case& c : cases) {
        Select({kSide});
        const UINT snapshots = Snapshots();
        Resize({217, 1}, {{(217 + c.x) / 2, 1}, {c.x, 1}});
        const State after = Evaluated(kSide);
        EXPECT_DOUBLE_EQ(after.sx, c.scale) << c.x;
        EXPECT_DOUBLE_EQ(after.sy, 1.0) << c.x;
        EXPECT_EQ(after.x, 200) << c.x;
        EXPECT_EQ(Snapshots(), snapshots + 1) << c.x;
        // Back to scale 1 for the next case.
        Undo();
    }
}

TEST_F(WorkspaceEditing, EscapeDuringAResizeAndAPressOnAHandleChangeNothing)
{
    Select({kSide});
    const std::vector<std::string> lines = AllLines();
    const UINT snapshots = Snapshots();
    // Bottom-right handle (5), dragged out and abandoned with Escape.
    Resize({218, 14}, {{240, 30}, {260, 50}}, true);
    // A press and release on a handle without moving.
    Resize({218, 14}, {});
    EXPECT_EQ(AllLines(), lines);
    const State side = Evaluated(kSide);
    EXPECT_EQ(side.sx, 1.0);
    EXPECT_EQ(side.sy, 1.0);
    EXPECT_FALSE(Modified());
    EXPECT_EQ(Snapshots(), snapshots);
    EXPECT_EQ(m_view->m_nHandleState & CVelmoriaView::handleResizing, 0);
    EXPECT_EQ(m_view->m_pResizeBackup, nullptr);
}

TEST_F(WorkspaceEditing, OnePixelMediumKeepsTheAxisItCannotScale)
{
    // "thin" (1 x 20 at (-200, 100)): its top-left handle would scale both
    // axes, but the medium has no half width.
    Select({kThin});
    Resize({-202, 88}, {{-206, 84}, {-210, 80}});
    const State thin = Evaluated(kThin);
    EXPECT_EQ(thin.sx, 1.0);
    EXPECT_DOUBLE_EQ(thin.sy, 2.0);  // (100 - 80) / 10
    EXPECT_TRUE(Modified());
}

TEST_F(WorkspaceEditing, RandomMotionHasNoHandles)
{
    Select({kRandom});
    const std::vector<std::string> lines = AllLines();
    RECT rc;
    Placement(kRandom)->GetBoundingRect(rc);
    const POINT p = At(rc.right + 2, rc.bottom + 2);
    vel::MouseMoveForTest(View(), p.x, p.y);
    EXPECT_EQ(m_view->m_nHandleState, 0);
    EXPECT_EQ(AllLines(), lines);
}

TEST_F(WorkspaceEditing, NudgesMoveEverySelectedPlacementOnceASnapshot)
{
    Select({kSide, kFront});
    struct Case {
        int vk;
        UINT modifiers;
        int dx, dy;
    } cases[] = {
        {VK_RIGHT, 0, 1, 0},
        {VK_LEFT, MK_CONTROL, -5, 0},
        {VK_RIGHT, MK_CONTROL | MK_SHIFT, 10, 0},
        {VK_UP, 0, 0, -1},
        {VK_DOWN, MK_CONTROL, 0, 5},
        {VK_UP, MK_CONTROL | MK_SHIFT, 0, -10},
    };
    ::SetFocus(View());
    for (const Case& c : cases) {
        const State side = Evaluated(kSide), front = Evaluated(kFront);
        const UINT snapshots = Snapshots();
        Key(c.vk, c.modifiers);
        const State side2 = Evaluated(kSide), front2 = Evaluated(kFront);
        EXPECT_EQ(side2.x - side.x, c.dx) << c.vk << " " << c.modifiers;
        EXPECT_EQ(side2.y - side.y, c.dy) << c.vk << " " << c.modifiers;
        EXPECT_EQ(front2.x - front.x, c.dx) << c.vk << " " << c.modifiers;
        EXPECT_EQ(front2.y - front.y, c.dy) << c.vk << " " << c.modifiers;
        EXPECT_EQ(Snapshots(), snapshots + 1) << c.vk << " " << c.modifiers;
        char key[64];
        std::snprintf(key, sizeof key, "key(10,show,move(%.3f,%.3f)", side2.x, side2.y);
        EXPECT_NE(Row(kSide).find(key), std::string::npos) << Row(kSide);
    }
    EXPECT_TRUE(Modified());
}

TEST_F(WorkspaceEditing, UndoAndRedoWalkThroughTheEdits)
{
    // Three edits of "side": a nudge, a drag, a resize.
    std::vector<State> states = {Evaluated(kSide)};
    Select({kSide});
    ::SetFocus(View());
    Key(VK_RIGHT, MK_CONTROL | MK_SHIFT);
    states.push_back(Evaluated(kSide));
    Drag({216, 6}, {{226, 16}, {246, 36}}, DropAt(256, 46));
    states.push_back(Evaluated(kSide));
    Select({kSide});
    Resize({250 + 17, 41}, {{290, 41}});
    states.push_back(Evaluated(kSide));
    ASSERT_EQ(states[1].x, 210);
    ASSERT_EQ(states[2].x, 250);
    ASSERT_EQ(states[2].y, 40);
    ASSERT_DOUBLE_EQ(states[3].sx, 2.5);

    // The placement where the workspace shows it: its keys at the current
    // frame, and its picture in the window.
    auto expectShown = [&](const State& s, const char* what, int step) {
        const State now = Evaluated(kSide);
        EXPECT_EQ(now.x, s.x) << what << step;
        EXPECT_EQ(now.y, s.y) << what << step;
        EXPECT_DOUBLE_EQ(now.sx, s.sx) << what << step;
        const POINT p = At(int(s.x + 8 * s.sx), int(s.y) + 4);
        DWORD* bits = nullptr;
        int w = 0, h = 0, pitch = 0;
        ASSERT_TRUE(vel::GetWindowBackImage(View(), &bits, &w, &h, &pitch));
        ASSERT_TRUE(p.x >= 0 && p.x < w && p.y >= 0 && p.y < h);
        // The picture's colour (0x207840) in the project's 16-bit mode.
        const DWORD shown = bits[size_t(p.y) * size_t(pitch / 4) + size_t(p.x)];
        EXPECT_NEAR(int((shown >> 16) & 0xFF), 0x20, 8) << what << step;
        EXPECT_NEAR(int((shown >> 8) & 0xFF), 0x78, 8) << what << step;
        EXPECT_NEAR(int(shown & 0xFF), 0x40, 8) << what << step;
    };
    for (int i = 3; i > 0; --i) {
        Undo();
        expectShown(states[size_t(i - 1)], "undo to ", i - 1);
    }
    for (int i = 1; i <= 3; ++i) {
        Redo();
        expectShown(states[size_t(i)], "redo to ", i);
    }
}

TEST_F(WorkspaceEditing, KeyTableCommandsReachTheMainFrame)
{
    // Ctrl+Z in the view is the main frame's undo.
    Select({kSide});
    ::SetFocus(View());
    Key(VK_RIGHT, MK_CONTROL);
    ASSERT_EQ(Evaluated(kSide).x, 205);
    Key('Z', MK_CONTROL);
    EXPECT_EQ(Evaluated(kSide).x, 200);
    Key('Y', MK_CONTROL);
    EXPECT_EQ(Evaluated(kSide).x, 205);
}

TEST_F(WorkspaceEditing, MaterialsDraggedOverTheViewAddNothingAndFilesDroppedOpenAProject)
{
    // A material of the materials list dragged over the view: a copy is
    // answered, and nothing joins the world on the drop.
    ASSERT_GT(g_ObjectList.GetSize(), 0);
    COleDataSource source;
    source.CacheGlobalData(static_cast<CLIPFORMAT>(GetMaterialDragFormat()),
                           MakeMaterialDragBlock(static_cast<CObjectData*>(g_ObjectList[0])));
    COleDataObject data;
    data.AttachSource(&source);
    const POINT p = At(50, 50);
    EXPECT_EQ(m_view->OnDragOver(&data, 0, CPoint(p.x, p.y)), DROPEFFECT_COPY);
    EXPECT_TRUE(m_view->OnDrop(&data, DROPEFFECT_COPY, CPoint(p.x, p.y)));
    EXPECT_EQ(g_ProgramList.GetSize(), 5);
    EXPECT_FALSE(Modified());
    // Data of the view's own formats without a drag of the view's: nothing.
    COleDataSource foreign;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
    foreign.CacheGlobalData(static_cast<CLIPFORMAT>(m_view->m_nObjectFormat), block);
    COleDataObject other;
    other.AttachSource(&foreign);
    EXPECT_EQ(m_view->OnDragOver(&other, 0, CPoint(p.x, p.y)), DROPEFFECT_NONE);

    // A project file dropped from a file manager is opened.
    const std::string copy = m_files / "Dropped.vlm";
    {
        std::ifstream in(m_project, std::ios::binary);
        std::ofstream(copy, std::ios::binary) << in.rdbuf();
    }
    vel::DropFilesForTest(View(), {copy}, At(0, 0));
    vel::ProcessPendingEvents();
    EXPECT_EQ(Text(g_DBFileName), copy);
}

} // namespace

namespace {

// The picture of the window while the drag below runs.
std::string g_dragShot;
bool g_dragShotTaken = false;
HWND g_dragShotWindow = nullptr;

void TakeDragShot(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    g_dragShotTaken = vel::SaveWindowImage(g_dragShotWindow, g_dragShot.c_str());
}

TEST_F(WorkspaceEditing, ScreenshotOfASelectionWithItsHandlesWhileItIsDragged)
{
    // Half-way through a drag of "side" the window's picture is taken: the
    // placement where the pointer has it, its checked frame, its eight
    // handles and its motion path.
    const char* dir = std::getenv("VEL_SCREENSHOT_DIR");
    g_dragShot = dir ? std::string(dir) + "/workspace-drag.png" : m_files / "workspace-drag.png";
    g_dragShotTaken = false;
    g_dragShotWindow = View();
    m_view->SetZoom(2.0);
    Select({kSide});
    const POINT via = At(150, 60);
    vel::ScriptDragForTest({DragStep::MoveTo(View(), via.x - 20, via.y - 20), DragStep::MoveTo(View(), via.x, via.y),
                            DragStep::WaitFor(400), DragStep::PressEscape(View())});
    ::SetTimer(nullptr, 0, 200, TakeDragShot);
    const POINT p = At(210, 6);
    vel::MouseDownForTest(View(), VK_LBUTTON, p.x, p.y);
    vel::ScriptDragForTest({});
    EXPECT_TRUE(g_dragShotTaken);
    // Cancelled: nothing moved.
    EXPECT_EQ(Evaluated(kSide).x, 200);
    EXPECT_FALSE(Modified());
}

} // namespace
