#include "editor/editors/CFrameView.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/GdiText.h"
#include "editor/editors/TimelineFixture.h"

namespace {

class FrameViewTest : public TimelineFixture {
protected:
    int RowY(int line) const { return m_pView->m_nHeaderBaseHeight + 2 + line * (m_pView->m_nRowHeight + 1) + 5; }
    int FrameX(int column) const
    {
        return m_pView->m_nNameColumnWidth + (column - 1) * m_pView->m_nFrameColumnWidth + 3;
    }
};

TEST_F(FrameViewTest, SetCurrentFrameWrapsAndScrolls)
{
    AddPlacements(3);
    CFrameView* v = MakeView(600, 200);
    const int vis = v->m_nVisibleColumns;
    ASSERT_GE(vis, 4);
    struct Case {
        int startPos, frame, mode;
        int wantFrame, wantPos;
    } cases[] = {
        // Out of range at either end: frame 1 at the start of the timeline.
        {10, 0, 0, 1, 0},
        {10, 100, 0, 1, 0},
        {10, 250, 1, 1, 0},
        // Mode 0 centres a frame out of view, keeps one in view.
        {0, 60, 0, 60, 60 - vis / 2},
        {0, 5, 0, 5, 0},
        // Mode 1 keeps three columns of margin on either side.
        {0, vis - 2, 1, vis - 2, 1},
        {20, 21, 1, 21, 18},
        // Mode 3 (clicks) leaves the position.
        {7, 70, 3, 70, 7},
    };
    for (const Case& c : cases) {
        v->m_nHPos = c.startPos;
        v->SetCurrentFrame(1, 0, 3);
        v->m_nHPos = c.startPos;
        v->SetCurrentFrame(c.frame, 0, c.mode);
        EXPECT_EQ(v->GetCurrentFrame(), c.wantFrame) << c.frame << " mode " << c.mode;
        EXPECT_EQ(v->m_nHPos, c.wantPos) << c.frame << " mode " << c.mode;
    }
    // The keys wrap at both ends.
    v->SetCurrentFrame(1, 0, 0);
    EXPECT_TRUE(v->OnKey(VK_LEFT));
    EXPECT_EQ(v->GetCurrentFrame(), 99);
    EXPECT_TRUE(v->OnKey(VK_RIGHT));
    EXPECT_EQ(v->GetCurrentFrame(), 1);
    v->StepBack();
    EXPECT_EQ(v->GetCurrentFrame(), 99);
    v->StepForward();
    EXPECT_EQ(v->GetCurrentFrame(), 1);
}

TEST_F(FrameViewTest, ClickSelectionRules)
{
    AddPlacements(8);
    CFrameView* v = MakeView(600, 400);
    struct Case {
        const char* what;
        std::vector<int> before;
        int line;   // -1: the header line
        UINT flags;
        std::vector<int> after;
    } cases[] = {
        {"plain click selects alone", {1, 2}, 3, 0, {3}},
        {"control adds", {1}, 3, CFrameView::clickControl, {1, 3}},
        {"control toggles off", {1, 3}, 1, CFrameView::clickControl, {3}},
        {"shift adds the range, clicked row focused", {2}, 5, CFrameView::clickShift, {2, 3, 4, 5}},
        {"shift upwards", {5}, 2, CFrameView::clickShift, {5, 3, 4, 2}},
        {"shift without a selection selects alone", {}, 4, CFrameView::clickShift, {4}},
        {"right click on a multi-selection keeps it", {1, 2}, 6, CFrameView::clickRight, {1, 2}},
        {"right click on one selects alone", {1}, 6, CFrameView::clickRight, {6}},
        {"right click with control adds", {1, 2}, 6, CFrameView::clickRight | CFrameView::clickControl, {1, 2, 6}},
        {"header click clears", {1, 2}, -1, 0, {}},
        {"header click with control keeps", {1, 2}, -1, CFrameView::clickControl, {1, 2}},
    };
    for (const Case& c : cases) {
        Select(c.before);
        int y = c.line < 0 ? 3 : RowY(c.line);
        UINT bits = v->ClickAt(FrameX(2), y, c.flags);
        EXPECT_EQ(Selection(), c.after) << c.what;
        EXPECT_TRUE(bits & CFrameView::hitFrame) << c.what;
        EXPECT_EQ((bits & CFrameView::hitHeader) != 0, c.line < 0) << c.what;
    }
    // The name column and a frame past the last one.
    int frame = 0, row = 0;
    EXPECT_EQ(v->HitTest(10, RowY(0), frame, row), UINT(CFrameView::hitName | CFrameView::hitRow));
    EXPECT_EQ(row, 0);
    v->m_nHPos = 95;
    EXPECT_EQ(v->HitTest(FrameX(10), RowY(0), frame, row), UINT(CFrameView::hitRow));
}

// With the rows scrolled to the end there is room below the last row: a
// click there selects nothing.
TEST_F(FrameViewTest, ClickBelowTheLastRowOfAScrolledTimeline)
{
    AddPlacements(6);
    CFrameView* v = MakeView(600, 150);
    v->SelectProgram(5, 1, 1, 0);
    ASSERT_GT(v->m_nVPos, 0);
    const int lastLine = 5 - v->m_nVPos;
    Select({1});
    int frame = 0, row = -2;
    UINT bits = v->HitTest(FrameX(1), RowY(lastLine + 1), frame, row);
    EXPECT_FALSE(bits & CFrameView::hitRow);
    EXPECT_EQ(row, -1);
    v->ClickAt(FrameX(1), RowY(lastLine + 1), CFrameView::clickRedraw);
    EXPECT_EQ(Selection(), std::vector<int>{1});
    // The last row itself is still hit.
    v->ClickAt(FrameX(1), RowY(lastLine), CFrameView::clickRedraw);
    EXPECT_EQ(Selection(), std::vector<int>{5});
}

TEST_F(FrameViewTest, RowKeysOnAnEmptyTimelineSelectNothing)
{
    CFrameView* v = MakeView(400, 200);
    EXPECT_TRUE(v->OnKey(VK_DOWN));
    EXPECT_TRUE(v->OnKey(VK_UP));
    v->ExtendDown();
    v->ExtendUp();
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(v->GetSelectedProgram(), -1);
    UpdateWindow(v->GetSafeHwnd());
}

TEST_F(FrameViewTest, RowKeysWrapAndExtend)
{
    AddPlacements(3);
    CFrameView* v = MakeView(400, 300);
    v->OnKey(VK_UP);
    EXPECT_EQ(Selection(), std::vector<int>{2});
    v->OnKey(VK_DOWN);
    EXPECT_EQ(Selection(), std::vector<int>{0});
    v->ExtendUp();
    EXPECT_EQ(Selection(), (std::vector<int>{0, 2}));
    v->ExtendDown();
    EXPECT_EQ(Selection(), (std::vector<int>{0, 2}));  // row 0 is already in it
}

// One stored frame leaves no valid frame: the timeline keeps frame 1 and
// painting does not go round between the frame and the redraw.
TEST_F(FrameViewTest, FrameCountOfOne)
{
    AddPlacements(2);
    g_nFrameCount = 1;
    CFrameView* v = MakeView(400, 200);
    int redraws = 0;
    g_FrameViewHooks.redrawWorkspace = [&] { ++redraws; };
    EXPECT_EQ(v->GetCurrentFrame(), 1);
    v->SetCurrentFrame(5, 1, 0);
    EXPECT_EQ(v->GetCurrentFrame(), 1);
    v->RedrawWindow();
    EXPECT_LE(redraws, 2);
    EXPECT_TRUE(v->OnKey(VK_RIGHT));
    EXPECT_EQ(v->GetCurrentFrame(), 1);
}

TEST_F(FrameViewTest, NumberFieldGrowsAtOneHundredPlacements)
{
    AddPlacements(99);
    CFrameView* v = MakeView(400, 200);
    v->PaintBuffer();
    const int two = v->m_nNumberFieldWidth;
    EXPECT_GE(two, 16);
    AddPlacements(1);
    v->UpdateLayout(1, 0);
    v->PaintBuffer();
    EXPECT_GE(v->m_nNumberFieldWidth, 24);
    EXPECT_GT(v->m_nNumberFieldWidth, two);
}

// Each row keeps its evaluation copy across paints and frame changes; a
// reload of the rows takes new ones.
TEST_F(FrameViewTest, RowsKeepTheirCopiesAcrossPaints)
{
    AddPlacements(4);
    const int before = static_cast<CProgramData*>(g_ProgramList[0])->m_nCurrentFrame;
    CFrameView* v = MakeView(600, 300);
    v->PaintBuffer();
    const int copies = v->m_nCopiesMade;
    EXPECT_EQ(copies, 4);
    for (int f = 2; f < 30; f += 7) {
        v->SetCurrentFrame(f, 1, 0);
        v->PaintBuffer();
    }
    EXPECT_EQ(v->m_nCopiesMade, copies);
    v->InvalidateRows();
    v->PaintBuffer();
    EXPECT_EQ(v->m_nCopiesMade, copies + 4);
    // The real placements were not moved by the painting.
    EXPECT_EQ(static_cast<CProgramData*>(g_ProgramList[0])->m_nCurrentFrame, before);
}

// A key's marker is an 8 x 8 image at the top-left of its frame cell.
TEST_F(FrameViewTest, KeyMarkerIsEightPixels)
{
    AddPlacement(0, "key(0,hide,move(0,0))\r\nkey(4,show,move(0,0))\r\n");
    CFrameView* v = MakeView(600, 200);
    v->SetCurrentFrame(20, 0, 3);
    v->PaintBuffer();
    HDC dc = v->GetBufferDC();
    const int x = v->m_nNameColumnWidth + 3 * v->m_nFrameColumnWidth;  // frame 4 is column 4
    const int y = v->m_nHeaderBaseHeight + 2;
    // The key icon's diamond is yellow inside; below its 8 rows the cell
    // shows the state bar or the row's background, never yellow.
    bool yellowInside = false;
    for (int dy = 0; dy < 8; ++dy)
        for (int dx = 0; dx < 8; ++dx)
            yellowInside = yellowInside || ::GetPixel(dc, x + dx, y + dy) == RGB(255, 255, 0);
    EXPECT_TRUE(yellowInside);
    for (int dy = 8; dy < 32; ++dy)
        for (int dx = 0; dx < 16; ++dx)
            ASSERT_NE(::GetPixel(dc, x + dx, y + dy), RGB(255, 255, 0)) << dx << "," << dy;
}

TEST_F(FrameViewTest, ScreenshotOfRowsWithKeys)
{
    AddPlacements(5);
    CFrameView* v = MakeView(640, 220);
    Select({1, 3});
    v->SetCurrentFrame(12, 1, 0);
    v->RedrawWindow();
    vel::ProcessPendingEvents();
    SaveScreenshot(v->GetSafeHwnd(), "timeline.png");
}

TEST(FitTextWithEllipsis, ShortensWithoutSplittingDoubleByteCharacters)
{
    if (!vel::EnsureApplication())
        GTEST_SKIP() << "no display";
    HDC dc = CreateCompatibleDC(nullptr);
    SIZE one = {0, 0};
    GetTextExtentPoint32(dc, "あ", 2, &one);
    EXPECT_EQ(FitTextWithEllipsis(dc, "", 1, 0), CString(""));
    EXPECT_EQ(FitTextWithEllipsis(dc, "あい", 1000, 0), CString("あい"));
    CString fitted = FitTextWithEllipsis(dc, "あいうえおかきく", one.cx * 4, 0);
    ASSERT_GE(fitted.GetLength(), 5);
    EXPECT_EQ(fitted.Right(3), CString("..."));
    EXPECT_EQ((fitted.GetLength() - 3) % 2, 0) << "a double-byte character was split";
    // One character at least stays.
    EXPECT_EQ(FitTextWithEllipsis(dc, "あいう", 1, 0), CString("あ..."));
    DeleteDC(dc);
}

} // namespace

#include "engine/database/CObjectTableSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "support/RecordFileBuilder.h"
#include "support/TempFolder.h"

namespace {

using namespace recordfile;

// A placement whose material has no row is dropped from the project on the
// reload; one whose material still has its row (its loading stopped early)
// keeps its row.
TEST_F(FrameViewTest, ReloadDropsOnlyPlacementsWhoseMaterialRowIsGone)
{
    auto material = [](int id, const char* name) { return Record({L(id), T(name), B("x"), T("bmp"), T("")}); };
    auto placement = [](int id, const char* name) {
        return Record({L(id), T(name), T(name), T(CWorldObjectTableSet::kPositionText), T("key(0,show)\r\n"), B("")});
    };
    TempFolder folder;
    std::string path = folder.Write(
        "p.db", File({{CObjectTableSet::kTableName, {material(0, "picture"), material(1, "lost")}},
                      {CWorldObjectTableSet::kTableName,
                       {placement(0, "picture"), placement(1, "lost"), placement(2, "gone"), placement(3, "movie")}}}));
    CObjectTableSet objects;
    objects.m_strDatabase = path.c_str();
    objects.Open();
    CWorldObjectTableSet world(path.c_str());
    world.Open();
    g_pObjectTableSet = &objects;
    g_pWorldObjectTableSet = &world;
    CFrameView* v = MakeView(600, 300);
    v->ReloadPrograms();
    std::vector<std::string> names;
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i)
        names.push_back(std::string(static_cast<CProgramData*>(g_ProgramList[i])->m_strObjectName));
    EXPECT_EQ(names, (std::vector<std::string>{"picture", "movie"}));
    EXPECT_EQ(v->m_nRowCount, 2);
    std::vector<std::string> rows;
    for (world.MoveFirst(); !world.IsEOF(); world.MoveNext())
        rows.push_back(std::string(world.m_strObjectName));
    EXPECT_EQ(rows, (std::vector<std::string>{"picture", "lost", "movie"}));
    g_pObjectTableSet = nullptr;
    g_pWorldObjectTableSet = nullptr;
}

} // namespace

#include "support/ScriptedMessageBoxes.h"

#include <fstream>

namespace {

// A placements table that cannot be read ends the program after its
// message, with a failure status.
TEST_F(FrameViewTest, UnreadableTableEndsTheProgramAsAFailure)
{
    TempFolder folder;
    std::string path = folder.Write(
        "p.db", recordfile::File({{CWorldObjectTableSet::kTableName,
                                   {recordfile::Record({recordfile::L(0), recordfile::T("a"), recordfile::T("a"),
                                                        recordfile::T(""), recordfile::T(""), recordfile::B("")})}}}));
    CWorldObjectTableSet world(path.c_str());
    world.Open();
    std::ofstream(path, std::ios::trunc).close();
    g_pWorldObjectTableSet = &world;
    ScriptedMessageBoxes boxes;
    CFrameView* v = MakeView(400, 200);
    v->ReloadPrograms();
    g_pWorldObjectTableSet = nullptr;
    EXPECT_EQ(boxes.Shown().size(), 1u);
    MSG msg;
    ASSERT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_NE(msg.wParam, WPARAM(0));
}

// Placements of one material load without a word whatever their event
// names (named apart from the material, or after it).
TEST_F(FrameViewTest, ReloadOfPlacementsSharingAMaterialShowsNoError)
{
    using namespace recordfile;
    const std::vector<std::vector<const char*>> cases = {{"月", "星", "雲"}, {"picture", "picture"}};
    CFrameView* v = MakeView(400, 200);
    for (const auto& events : cases) {
        std::vector<std::string> records;
        for (size_t i = 0; i < events.size(); ++i)
            records.push_back(Record({L(static_cast<int>(i)), T(events[i]), T("picture"),
                                      T(CWorldObjectTableSet::kPositionText), T("key(0,show)\r\n"), B("")}));
        TempFolder folder;
        std::string path = folder.Write("p.db", File({{CWorldObjectTableSet::kTableName, records}}));
        CWorldObjectTableSet world(path.c_str());
        world.Open();
        g_pWorldObjectTableSet = &world;
        ScriptedMessageBoxes boxes;
        v->ReloadPrograms();
        g_pWorldObjectTableSet = nullptr;
        EXPECT_EQ(g_ProgramList.GetSize(), static_cast<INT_PTR>(events.size()));
        EXPECT_TRUE(boxes.Shown().empty()) << events[0];
    }
}

} // namespace

namespace {

// The list-style colour messages set the plain rows' colours.
TEST_F(FrameViewTest, ColourMessagesSetThePlainRows)
{
    AddPlacements(2);
    CFrameView* v = MakeView(600, 200);
    EXPECT_TRUE(v->SendMessage(0x1000 + 38, 0, 0x00FF00));  // text background
    v->SetCurrentFrame(50, 0, 3);
    v->PaintBuffer();
    const int y = v->m_nHeaderBaseHeight + 2 + 12;
    EXPECT_EQ(::GetPixel(v->GetBufferDC(), 140, y), COLORREF(0x00FF00));
    Select({0});
    v->PaintBuffer();
    EXPECT_EQ(::GetPixel(v->GetBufferDC(), 140, y), COLORREF(0xFFA0A0)) << "a selected row";
}

} // namespace

namespace {

// Scrolling: the horizontal unit is one frame and a page half the visible
// columns; the range ends where the last frame is the last column.
TEST_F(FrameViewTest, ScrollBarsStepInFramesAndRows)
{
    AddPlacements(10);
    CFrameView* v = MakeView(600, 200);
    const int vis = v->m_nVisibleColumns;
    v->SendMessage(WM_HSCROLL, SB_LINEDOWN);
    EXPECT_EQ(v->m_nHPos, 1);
    v->SendMessage(WM_HSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(v->m_nHPos, 1 + int(vis * 0.5));
    v->SendMessage(WM_HSCROLL, SB_BOTTOM);
    EXPECT_EQ(v->m_nHPos, g_nFrameCount - vis);
    v->SendMessage(WM_HSCROLL, SB_LINEDOWN);
    EXPECT_EQ(v->m_nHPos, g_nFrameCount - vis);
    v->SendMessage(WM_HSCROLL, SB_TOP);
    EXPECT_EQ(v->m_nHPos, 0);
    v->SendMessage(WM_HSCROLL, SB_LINEUP);
    EXPECT_EQ(v->m_nHPos, 0);
    v->SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(v->m_nVPos, 1);
    v->SendMessage(WM_VSCROLL, SB_BOTTOM);
    const int rowsArea = v->m_cyClient - v->m_nRowHeight;
    EXPECT_EQ(v->m_nVPos, 10 - rowsArea / v->m_nRowHeight);
}

} // namespace
