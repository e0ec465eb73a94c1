/*
 * Runs a real CVelmoriaView inside a frame window and checks its canvas size, scrolling, zoom and
 * painted pixels. The fixture points the program's globals at objects it owns, so a test sets up a
 * scene by changing the project size, the placement list and the fake timeline link, then paints.
 * Paint() calls the view's own drawing code on a memory bitmap, and the tests probe single pixels
 * of it or compare it with what ComposeFrame() makes. A change of project or screen size reaches
 * the canvas through RecreateSurfaces(), which therefore comes before CenterView() and any pixel
 * check. TearDown() puts the globals back, since they outlive each test.
 */
#include "editor/shell/CVelmoriaView.h"

#include "editor/shell/TimelineLink.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"
#include "engine/database/CWorkspaceSet.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CWorkSurface.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/window/WinUser.h"
#include "saver/ComposeFrame.h"
#include "support/DisplayFixture.h"
#include "support/MediaFixtures.h"
#include "support/ProgramResources.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/SurfacePng.h"
#include "support/TestProfile.h"
#include "tools/x11/XServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Takes the timeline's place behind g_pTimelineLink. Tests write m_frame and m_selection directly,
// and the next paint sees the new values. A selection entry is an index into g_ProgramList, so {0}
// picks the first placement made by Place().
class TestLink : public CTimelineLink {
public:
    INT GetCurrentFrame() const override { return m_frame; }
    INT_PTR GetSelectionCount() const override { return INT_PTR(m_selection.size()); }
    // There is no range check: i must be below GetSelectionCount(). The value handed back may
    // itself lie outside the placement list, which the "bad index" case relies on.
    INT GetSelectedIndex(INT_PTR i) const override { return m_selection[size_t(i)]; }
    INT m_frame = 1;
    std::vector<INT> m_selection;
};

class WorkspaceDoc : public CDocument {
public:
    // The document is a member of the fixture. With auto-delete left on, the framework would
    // delete it when its last view closes, and the fixture's destructor would then destroy it a
    // second time.
    WorkspaceDoc() { m_bAutoDelete = FALSE; }
};

// A window's pixels drawn by the view's OnDraw into memory, as 0x00RRGGBB.
struct Pixels {
    int width = 0, height = 0;
    std::vector<DWORD> bits;
    // Rows are stored top to bottom without padding, so in a bitmap 600 wide At(10, 10) reads
    // element 6010. The mask drops the top byte, which keeps alpha out of comparisons. Coordinates
    // are not checked, so a probe has to lie inside the client area.
    DWORD At(int x, int y) const { return bits[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
};

class VelmoriaViewTest : public DisplayFixture {
protected:
    // Left edge of the frame. The widest client area asked for is 1000, so the right edge stays
    // near -3000 and passes the check in MakeView().
    static const int kOffScreen = -4000;

    void SetUp() override
    {
        DisplayFixture::SetUp();
        ASSERT_TRUE(vel::EnsureApplication());
        ASSERT_TRUE(m_resources.Loaded());
        // Has to come before the assignments below, which overwrite these globals. The values
        // follow the member order of m_saved: w, h, b, frames.
        m_saved = {g_nProjectWidth, g_nProjectHeight, g_nProjectBits, g_nFrameCount};
        m_screenW = GetDeviceCaps(nullptr, HORZRES);
        m_screenH = GetDeviceCaps(nullptr, VERTRES);
        g_pEnvironmentSet = &m_environment;
        g_pWorkspaceSet = &m_workspace;
        g_pTimelineLink = &m_link;
        // Longer than any scene here: the last key is at frame 1201 and the latest frame painted
        // is 1500.
        g_nFrameCount = 2001;
        SetProject(640, 480);
        vel::SetScreenMetrics(1024, 768, 32);
    }
    void TearDown() override
    {
        // DestroyWindow() also frees the frame object, because a CFrameWnd deletes itself once its
        // window is gone. The window goes first, and its pending events are handled, while the
        // globals it may read still point at live objects.
        if (m_frame)
            m_frame->DestroyWindow();
        vel::ProcessPendingEvents();
        // The list holds plain pointers into m_programs, so it is emptied before their owner. The
        // placements in turn were given pointers to materials, so they go before m_materials.
        g_ProgramList.RemoveAll();
        m_programs.clear();
        m_materials.clear();
        delete g_pBackground;
        g_pBackground = nullptr;
        g_pEnvironmentSet = nullptr;
        g_pWorkspaceSet = nullptr;
        g_pTimelineLink = nullptr;
        g_bBmpOutputRunning = 0;
        g_nProjectWidth = m_saved.w;
        g_nProjectHeight = m_saved.h;
        g_nProjectBits = m_saved.b;
        g_nFrameCount = m_saved.frames;
        vel::SetScreenMetrics(m_screenW, m_screenH, 32);
        DisplayFixture::TearDown();
    }

    // Changes the globals only. A view that already exists takes up the new size at its next
    // RecreateSurfaces().
    static void SetProject(int w, int h)
    {
        g_nProjectWidth = w;
        g_nProjectHeight = h;
        g_nProjectBits = 32;
    }

    // The view in a plain frame, its client area clientW x clientH.
    CVelmoriaView* MakeView(int clientW, int clientH)
    {
        CCreateContext context;
        // The frame creates the view itself from this class while its own window is being created,
        // so the test never constructs one.
        context.m_pNewViewClass = RUNTIME_CLASS(CVelmoriaView);
        context.m_pCurrentDoc = &m_doc;
        // Not held by a smart pointer: destroying the window in TearDown() frees it.
        m_frame = new CFrameWnd;
        // Off the screen, so that it covers no window that a test beside it
        // looks at.
        EXPECT_TRUE(m_frame->Create(nullptr, "Workspace", WS_OVERLAPPEDWINDOW,
                                    CRect(kOffScreen, 0, kOffScreen + clientW, clientH), nullptr, nullptr, 0, &context));
        // Create() does not return the view it made, so it is picked up from the global.
        CVelmoriaView* view = g_pView;
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        // Hidden windows are not told their size.
        m_frame->ShowWindow(SW_SHOW);
        SizeClient(view, clientW, clientH);
        CRect where;
        m_frame->GetWindowRect(&where);
        EXPECT_LT(where.right, 0);
        EXPECT_NE(g_pViewBackBuffer, nullptr);
        return view;
    }

    // The frame lays its view out over its own client area: size the frame
    // until the view has the size asked for.
    void SizeClient(CVelmoriaView* view, int clientW, int clientH)
    {
        // Each pass adds what the client area lacks to the outer size: with 600 wanted, 580
        // present and an outer width of 600, the frame becomes 620 wide. One pass may not be
        // enough, because a resize can bring or remove scroll bars and so change the client area
        // again. Events are handled first so that the measurement sees the last move.
        for (int i = 0; i < 3; ++i) {
            vel::ProcessPendingEvents();
            CRect client, outer;
            view->GetClientRect(&client);
            if (client.Width() == clientW && client.Height() == clientH)
                break;
            m_frame->GetWindowRect(&outer);
            m_frame->MoveWindow(outer.left, outer.top, outer.Width() + clientW - client.Width(),
                                outer.Height() + clientH - client.Height());
        }
        CRect client;
        view->GetClientRect(&client);
        EXPECT_EQ(client.Width(), clientW);
        EXPECT_EQ(client.Height(), clientH);
    }

    static void SetBackground(COLORREF colour)
    {
        // A COLORREF has red in its lowest byte, so RGB(0, 0, 200) is stored as the bytes 0, 0,
        // 200, 0. The global owns its object, hence the delete before it is replaced.
        CByteArray bytes;
        for (int i = 0; i < 4; ++i)
            bytes.Add(BYTE(colour >> (8 * i)));
        delete g_pBackground;
        g_pBackground = new CBKObjectData(CBKObjectData::kKindColour, bytes);
    }

    // The fixture keeps the material, and the returned pointer is good until TearDown(). Several
    // placements may share one material.
    CObjectData* Picture(const char* fixture)
    {
        auto m = std::make_unique<CObjectData>();
        m->m_nKindCode = CObjectData::kindPicture;
        m->m_pPicture = new CDrawSurface(veltest::MediaFixture(fixture).c_str(), 32);
        m->m_pGraphicMove = new CGraphicMove();
        m->m_pGraphicMove->SetMotionText("GraphicMoveType0,");
        m->m_pGraphicMove->Rebuild();
        m_materials.push_back(std::move(m));
        return m_materials.back().get();
    }

    // Adds a placement to the end of g_ProgramList, with its position as the number passed first
    // to SetData(). The first one placed is therefore index 0, the value used in m_selection. The
    // list does not own it; m_programs does.
    CProgramData* Place(CObjectData* material, const char* script)
    {
        auto p = std::make_unique<CProgramData>();
        p->SetData(DWORD(m_programs.size()), "", "", "", script, CByteArray(), material);
        g_ProgramList.Add(p.get());
        m_programs.push_back(std::move(p));
        return m_programs.back().get();
    }

    // What a paint of the view puts in its client area.
    static Pixels Paint(CVelmoriaView* view)
    {
        CRect client;
        view->GetClientRect(&client);
        Pixels out;
        out.width = client.Width();
        out.height = client.Height();
        // The fill is a marker colour: a pixel that OnDraw() leaves alone still reads 0x123456
        // afterwards.
        out.bits.assign(size_t(out.width) * size_t(out.height), 0x123456);
        HDC hdc = vel::CreateSurfaceDC(out.bits.data(), out.width, out.height, out.width * 4, 32, 0, 0, 0);
        CDC dc;
        dc.Attach(hdc);
        // The same order the framework uses for a real paint, so OnDraw() gets a device context
        // that has already been prepared.
        view->OnPrepareDC(&dc);
        view->OnDraw(&dc);
        // Without the Detach(), the CDC destructor would delete the handle again after DeleteDC().
        dc.Detach();
        DeleteDC(hdc);
        return out;
    }

    // The client position of a canvas pixel at zoom 1.
    static POINT ClientOf(CVelmoriaView* view, int canvasX, int canvasY)
    {
        // A canvas smaller than the client area is centred and has a negative origin, so the
        // subtraction then moves the point right and down. Tests at other zooms multiply the
        // canvas position by the zoom first and do not use this helper.
        return {canvasX - view->GetOrigin().x, canvasY - view->GetOrigin().y};
    }

    // The world point under the middle of the client area.
    static POINT CentreWorld(CVelmoriaView* view)
    {
        CRect client;
        view->GetClientRect(&client);
        POINT pt = {client.Width() / 2, client.Height() / 2};
        // Converts in place, and despite its name gives world coordinates, whose zero is the
        // middle of the canvas: canvas pixel (640, 480) of a 1280 x 960 canvas becomes (0, 0).
        view->ClientToCanvas(pt);
        return pt;
    }

    TestProfile m_profile;
    ProgramResources m_resources{VEL_EDITOR_RES};
    CEnvironmentSet m_environment;
    CWorkspaceSet m_workspace;
    TestLink m_link;
    WorkspaceDoc m_doc;
    CFrameWnd* m_frame = nullptr;
    std::vector<std::unique_ptr<CObjectData>> m_materials;
    std::vector<std::unique_ptr<CProgramData>> m_programs;
    struct {
        int w, h, b, frames;
    } m_saved;
    int m_screenW = 0, m_screenH = 0;
};

TEST_F(VelmoriaViewTest, CanvasIsTwiceTheProjectScreenButAtLeastTheDesktop)
{
    // Width and height are decided separately. In the third row twice 800 is 1600, less than the
    // 1700 of the screen, so the screen's width wins, while twice 600 is 1200, more than 1000, so
    // the project's height wins.
    struct Case {
        int projectW, projectH, screenW, screenH, canvasW, canvasH;
    } cases[] = {
        {640, 480, 1024, 768, 1280, 960},
        {640, 480, 1600, 1200, 1600, 1200},
        {800, 600, 1700, 1000, 1700, 1200},
        {1920, 1080, 1280, 1024, 3840, 2160},
    };
    CVelmoriaView* view = MakeView(600, 400);
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        SetProject(c.projectW, c.projectH);
        vel::SetScreenMetrics(c.screenW, c.screenH, 32);
        // The new project and screen sizes are only globals until this call rebuilds the canvas
        // from them.
        view->RecreateSurfaces();
        EXPECT_EQ(view->GetCanvasWidth(), c.canvasW) << c.projectW << "x" << c.projectH;
        EXPECT_EQ(view->GetCanvasHeight(), c.canvasH) << c.projectW << "x" << c.projectH;
        ASSERT_NE(g_pViewCanvas, nullptr);
        EXPECT_EQ(int(g_pViewCanvas->GetWidth()), c.canvasW);
        EXPECT_EQ(int(g_pViewCanvas->GetHeight()), c.canvasH);
    }
}

TEST_F(VelmoriaViewTest, ZoomKeepsTheWorldPointUnderTheClientCentre)
{
    // Chosen so that the 1280 x 960 canvas is larger than the window at zoom 1 and smaller, 640 x
    // 480, at zoom 0.5. The test thus passes through both the scrolled and the centred layout.
    CVelmoriaView* view = MakeView(1000, 900);
    ASSERT_NE(view, nullptr);
    view->RecreateSurfaces();
    view->CenterView();
    CRect client;
    view->GetClientRect(&client);
    // The client size is read back instead of taken as 1000 x 900, since scroll bars may have
    // narrowed it.
    EXPECT_EQ(view->GetScrollXY().x, 640 - client.Width() / 2);
    EXPECT_EQ(view->GetScrollXY().y, 480 - client.Height() / 2);

    // Half size fits the window: no scroll bars, the canvas centred.
    view->SetZoom(0.5);
    // The scroll bars go away at half size and the client area grows, so the frame is fitted
    // again. The exact numbers below need a client area of 1000 x 900.
    SizeClient(view, 1000, 900);
    view->UpdateLayout();
    // The canvas is 640 wide here and its middle, 320, belongs under client x 500. An origin of
    // -180 puts the canvas's left edge 180 pixels into the window.
    EXPECT_EQ(view->GetOrigin().x, 320 - 500);
    EXPECT_EQ(view->GetOrigin().y, 240 - 450);
    EXPECT_EQ(view->GetScrollXY().x, 0);
    EXPECT_FALSE(view->GetStyle() & (WS_HSCROLL | WS_VSCROLL));

    // Back to 1: the centre comes from the origin of the centred canvas
    // (scrolled to 140 of 280), not from the scroll position of 0.
    view->SetZoom(1.0);
    // Origin -180 plus 500 is 320 at half size, which is 640 at zoom 1; less 500 that gives 140.
    // Starting from the scroll position of 0 instead would take 500 as the middle and end up
    // elsewhere.
    EXPECT_EQ(view->GetScrollXY().x, 140);
    EXPECT_EQ(view->GetOrigin().x, 140);

    // Scroll bars that come with zoom 1 move the client centre by half a
    // bar, which the larger zoom keeps.
    auto slack = [](double) { return GetSystemMetrics(SM_CXVSCROLL) / 2 + 1; };
    // Takes single and double steps in both directions and ends at 1.0, the zoom that the
    // scrolling below starts from.
    for (double zoom : {2.0, 1.0, 0.5, 2.0, 0.5, 1.0}) {
        view->SetZoom(zoom);
        POINT centre = CentreWorld(view);
        EXPECT_LE(std::abs(centre.x), slack(zoom)) << zoom;
        EXPECT_LE(std::abs(centre.y), slack(zoom)) << zoom;
    }
    // Off centre: a world point scrolled under the centre stays there.
    view->OnHScroll(SB_PAGEDOWN, 0, nullptr);
    view->OnVScroll(SB_LINEUP, 0, nullptr);
    const POINT before = CentreWorld(view);
    // The page down is stopped by the canvas's right edge. The centre is then at world 640 less
    // half the client width, at least 140 with a client area no wider than 1000.
    EXPECT_GT(before.x, 100);
    view->SetZoom(2.0);
    EXPECT_EQ(CentreWorld(view).x, before.x);
    EXPECT_EQ(CentreWorld(view).y, before.y);
}

TEST_F(VelmoriaViewTest, ClientToCanvasGivesWorldCoordinates)
{
    CVelmoriaView* view = MakeView(600, 400);
    ASSERT_NE(view, nullptr);
    view->RecreateSurfaces();
    view->CenterView();
    for (double zoom : {0.5, 1.0, 2.0}) {
        view->SetZoom(zoom);
        // The client position of world (10, -20).
        const POINT origin = view->GetOrigin();
        // World (10, -20) is canvas (650, 460). At zoom 0.5 that is (325, 230), so the products
        // are whole numbers at all three zooms and the casts lose nothing.
        POINT pt = {int((640 + 10) * zoom) - origin.x, int((480 - 20) * zoom) - origin.y};
        view->ClientToCanvas(pt);
        EXPECT_EQ(pt.x, 10) << zoom;
        EXPECT_EQ(pt.y, -20) << zoom;
    }
}

TEST_F(VelmoriaViewTest, ScrollingMovesTheOriginWithinTheCanvas)
{
    CVelmoriaView* view = MakeView(600, 400);
    ASSERT_NE(view, nullptr);
    view->RecreateSurfaces();
    CRect client;
    view->GetClientRect(&client);
    // The furthest scroll position: canvas width less the visible width, which is read back
    // because a vertical scroll bar takes part of the 600.
    const int maxX = 1280 - client.Width();
    // The steps build on each other, starting from 0 because CenterView() is not called. A line is
    // 10 pixels and a page half the client area; going past either end stops at 0 or maxX. The
    // horizontal scroll codes have the same values as the vertical ones, so SB_LINEDOWN also means
    // one line right.
    struct Step {
        bool horizontal;
        UINT code;
        int expected;
    } steps[] = {
        {true, SB_LINEDOWN, 10},
        {true, SB_PAGEDOWN, 10 + client.Width() / 2},
        {true, SB_LINEUP, client.Width() / 2},
        {true, SB_BOTTOM, maxX},
        {true, SB_LINEDOWN, maxX},
        {true, SB_TOP, 0},
        {true, SB_LINEUP, 0},
        {false, SB_PAGEDOWN, client.Height() / 2},
    };
    for (const Step& s : steps) {
        if (s.horizontal)
            view->OnHScroll(s.code, 0, nullptr);
        else
            view->OnVScroll(s.code, 0, nullptr);
        const POINT scroll = view->GetScrollXY(), origin = view->GetOrigin();
        EXPECT_EQ(s.horizontal ? scroll.x : scroll.y, s.expected) << s.code;
        // At zoom 1 the canvas is larger than the client area both ways, so nothing is centred and
        // the origin equals the scroll position.
        EXPECT_EQ(s.horizontal ? origin.x : origin.y, s.expected) << s.code;
        EXPECT_EQ(view->GetScrollPosition().x, scroll.x);
        EXPECT_EQ(view->GetScrollPosition().y, scroll.y);
    }
    // A drag near the edge scrolls a line at a time, whatever it asks.
    EXPECT_TRUE(view->OnScrollBy(CSize(0, -70)));
    EXPECT_EQ(view->GetScrollXY().y, client.Height() / 2 - 10);
    EXPECT_TRUE(view->OnScrollBy(CSize(45, 0)));
    EXPECT_EQ(view->GetScrollXY().x, 10);
}

TEST_F(VelmoriaViewTest, CanvasThatCannotBeMadeIsReportedAndTheEditorKeepsRunning)
{
    ScriptedMessageBoxes boxes;
    CVelmoriaView* view = MakeView(600, 400);
    ASSERT_NE(view, nullptr);
    // Set only after MakeView(), which needs surfaces of its own, and lifted straight after the
    // call under test so that the later RecreateSurfaces() can succeed.
    DDTestFail(DDTEST_FACTORY_CREATE, E_OUTOFMEMORY, 0, -1);
    view->RecreateSurfaces();
    DDTestFail(DDTEST_FACTORY_CREATE, S_OK, 0, 0);
    EXPECT_EQ(g_pViewCanvas, nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(std::string(boxes.Shown()[0].text.GetString()).find("保存"), std::string::npos);
    EXPECT_FALSE(vel::IsQuitPosted());
    EXPECT_NE(g_pBackground, nullptr);
    // Painting without a canvas leaves the window alone.
    Pixels p = Paint(view);
    EXPECT_EQ(p.At(10, 10), 0x123456u);
    // The next layout makes it.
    view->RecreateSurfaces();
    EXPECT_NE(g_pViewCanvas, nullptr);
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_F(VelmoriaViewTest, PaintShowsTheSaversComposedFrame)
{
    // Twice 64 x 48 is 128 x 96, more than the 100 x 80 screen, so the canvas gets exactly the
    // size of the client area asked for. The origin is then (0, 0), and canvas and client
    // positions are the same.
    SetProject(64, 48);
    vel::SetScreenMetrics(100, 80, 32);
    CObjectData* a = Picture("seqbmp/pic1.bmp");
    CObjectData* b = Picture("seq/frame3.png");
    Place(a, "key(0,hide)\r\nkey(1,show,move(-20,-10))\r\nkey(11,show,move(20,10),mftion(1.5,1.0))\r\n");
    Place(b, "key(0,hide)\r\nkey(1,show,move(30,20),opacity(0.5))\r\nkey(21,show,move(-30,0))\r\n");
    Place(a, "key(0,show,move(0,0))\r\nkey(5,hide)\r\n");

    CVelmoriaView* view = MakeView(128, 96);
    ASSERT_NE(view, nullptr);
    // The guide bands invert pixels inside the compared area, and ComposeFrame() is compared
    // without them.
    view->m_GridLineVisibleFlag = 0;
    view->RecreateSurfaces();
    SetBackground(RGB(0, 0, 200));
    ASSERT_EQ(view->GetCanvasWidth(), 128);
    ASSERT_EQ(view->GetOrigin().x, 0);
    ASSERT_EQ(view->GetOrigin().y, 0);

    CDrawSurface composed(64, 48, 32);
    // Frames 1 and 4 still have the third placement, which hides at 5; 8 is after that with both
    // others moving; 15 is past the first one's last key at 11 while the second moves until 21.
    // Going back to 3 would expose anything left over from a later frame.
    for (int frame : {1, 4, 8, 15, 3}) {
        m_link.m_frame = frame;
        Pixels p = Paint(view);
        ASSERT_EQ(ComposeFrame(&composed, frame), 0);
        int differing = 0;
        // The project screen lies in the middle of the canvas, so composed pixel (0, 0) is at (32,
        // 24): (128 - 64) / 2 and (96 - 48) / 2.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if ((GetPixel(composed, x, y) & 0xFFFFFF) != p.At(32 + x, 24 + y)) {
                    // Prints the first three differences of a frame only; a shifted picture would
                    // otherwise give thousands of lines.
                    if (differing < 3)
                        ADD_FAILURE() << x << "," << y << " " << std::hex << GetPixel(composed, x, y) << " " << p.At(32 + x, 24 + y);
                    ++differing;
                }
        EXPECT_EQ(differing, 0) << "frame " << frame;
    }
}

TEST_F(VelmoriaViewTest, GuideBandsInvertAndCancelWhereTheyCross)
{
    CVelmoriaView* view = MakeView(1000, 900);
    ASSERT_NE(view, nullptr);
    view->RecreateSurfaces();
    // On black, a pixel inverted once is white and one inverted twice is black again, so one
    // colour check tells a band from a crossing.
    SetBackground(RGB(0, 0, 0));
    view->CenterView();
    // Zoom 1: canvas 1280 x 960, project screen 640 x 480 from (320, 240).
    Pixels p = Paint(view);
    auto at = [&](int cx, int cy) {
        POINT c = ClientOf(view, cx, cy);
        return p.At(c.x, c.y);
    };
    EXPECT_EQ(at(640, 100), 0xFFFFFFu);   // vertical centre line
    EXPECT_EQ(at(641, 100), 0u);
    EXPECT_EQ(at(400, 480), 0xFFFFFFu);   // horizontal centre line
    EXPECT_EQ(at(640, 480), 0u);          // both: cancelled
    EXPECT_EQ(at(320, 300), 0xFFFFFFu);   // left border
    EXPECT_EQ(at(960, 300), 0xFFFFFFu);   // right border
    EXPECT_EQ(at(400, 239), 0xFFFFFFu);   // top border, above the screen
    EXPECT_EQ(at(400, 720), 0xFFFFFFu);   // bottom border
    EXPECT_EQ(at(640, 239), 0u);          // centre line across the top border
    EXPECT_EQ(at(500, 300), 0u);

    // Half size: the bands are two canvas pixels, one window pixel.
    view->SetZoom(0.5);
    p = Paint(view);
    // Read after SetZoom(), which changes the origin. Positions are now canvas positions halved:
    // the vertical centre line at 640 is found at 320, the horizontal one at 480 is found at 240.
    const POINT o = view->GetOrigin();
    EXPECT_EQ(p.At(320 - o.x, 100 - o.y), 0xFFFFFFu);
    EXPECT_EQ(p.At(200 - o.x, 240 - o.y), 0xFFFFFFu);
    EXPECT_EQ(p.At(10, 10), 0u);  // around the centred canvas

    view->OnCentreLines();
    view->OnScreenBorder();
    EXPECT_EQ(view->m_GridLineVisibleFlag, 0);
    // The default passed here is 3, so a result of 0 can only come from a value that was really
    // stored.
    EXPECT_EQ(AfxGetApp()->GetProfileInt("Config", "CVelmoriaView::m_GridLineVisibleFlag", 3), 0u);
    p = Paint(view);
    EXPECT_EQ(p.At(320 - o.x, 100 - o.y), 0u);
}

class VelmoriaViewMarksTest : public VelmoriaViewTest {
protected:
    // One picture (32 x 24) moving from (-400, 0) to (600, 0) over 1000
    // frames, then to (600, 200) where it hides.
    CVelmoriaView* MakeScene()
    {
        CObjectData* pic = Picture("seqbmp/pic1.bmp");
        // The picture moves one pixel a frame, so up to frame 1001 its world x is the frame number
        // less 401: -400 at frame 1, 0 at frame 401. The tests take their probe positions from
        // this.
        Place(pic, "key(0,hide)\r\nkey(1,show,move(-400,0))\r\nkey(1001,show,move(600,0))\r\n"
                   "key(1201,hide,move(600,200))\r\n");
        CVelmoriaView* view = MakeView(1000, 900);
        if (!view)
            return nullptr;
        // The horizontal centre line would run along world y 0, right over the path, and its white
        // could be taken for a handle.
        view->m_GridLineVisibleFlag = 0;
        view->RecreateSurfaces();
        SetBackground(RGB(0, 0, 0));
        view->CenterView();
        m_link.m_selection = {0};
        return view;
    }
};

TEST_F(VelmoriaViewMarksTest, SelectedPlacementGetsFrameHandlesPathAndKeyMarks)
{
    CVelmoriaView* view = MakeScene();
    ASSERT_NE(view, nullptr);
    g_SViewMarkID = CVelmoriaView::markMotionPath | CVelmoriaView::markKeys;
    Pixels p = Paint(view);
    // Captures p by reference and asks for the origin on each call, so it stays right after the
    // view is scrolled, provided p is painted again.
    auto at = [&](int wx, int wy) {  // world coordinates
        POINT c = ClientOf(view, 640 + wx, 480 + wy);
        return p.At(c.x, c.y);
    };
    // Bounding rectangle (-416, -12) .. (-384, 12), grown by one: the
    // handles are 5 x 5 white squares around its corners and middles.
    const int l = -417, t = -13, r = -383, b = 13;
    // The top left handle covers l - 3 to l + 1, that is x -420 to -416; the first two points are
    // its opposite corners.
    for (POINT h : {POINT{l - 3, t - 3}, POINT{l + 1, t + 1}, POINT{r + 2, b + 2}, POINT{l - 3, 0}, POINT{-400, b}})
        EXPECT_EQ(at(h.x, h.y), 0xFFFFFFu) << h.x << "," << h.y;
    // The frame's checks: black and white pixels along the top edge.
    bool white = false, black = false;
    for (int x = l + 4; x < r - 4; ++x) {
        white |= at(x, t) == 0xFFFFFFu;
        black |= at(x, t) == 0u;
    }
    EXPECT_TRUE(white && black);

    // The path samples every 4th frame of the 1000-frame interval: a dot
    // every 4 pixels, gaps between.
    int dots = 0;
    // Starts on a dot, since -300 is 25 steps of 4 from the first key at -400, and stays clear of
    // the handles and the first key mark. The last x tried is 436, which makes 185 positions.
    for (int x = -300; x < 440; x += 4) {
        dots += at(x, 0) == 0xC8C8C8u;
        EXPECT_NE(at(x + 2, 0), 0xC8C8C8u) << x;
    }
    EXPECT_EQ(dots, (440 + 300) / 4);

    // The far end: every frame down to the hidden key, and the key marks
    // of the keys from the second on: shown (yellow) and hidden (a grey
    // outline with an empty middle).
    view->OnHScroll(SB_BOTTOM, 0, nullptr);
    view->OnVScroll(SB_BOTTOM, 0, nullptr);
    p = Paint(view);
    EXPECT_EQ(at(600, 100), 0xC8C8C8u);
    // Counts a colour in the 8 x 8 square around a world point. The limits below are loose, so
    // they check the colour and rough size of a mark and not its exact shape.
    auto count = [&](int wx, int wy, DWORD rgb) {
        int n = 0;
        for (int y = wy - 4; y < wy + 4; ++y)
            for (int x = wx - 4; x < wx + 4; ++x)
                n += at(x, y) == rgb;
        return n;
    };
    EXPECT_GT(count(600, 0, 0xFFFF00), 10);
    EXPECT_EQ(count(600, 200, 0xFFFF00), 0);
    EXPECT_GT(count(600, 200, 0x808080), 6);
}

TEST_F(VelmoriaViewMarksTest, MarksFollowTheirSwitchesAndTheSelection)
{
    CVelmoriaView* view = MakeScene();
    ASSERT_NE(view, nullptr);
    auto at = [&](const Pixels& p, int wx, int wy) {
        POINT c = ClientOf(view, 640 + wx, 480 + wy);
        return p.At(c.x, c.y);
    };
    // Each row is judged by three pixels: the outermost corner of the top left handle at (-420,
    // -16), the path dot of frame 401 at (0, 0), and the middle of the key mark at (-400, 0). Of
    // the mark bits, 1 is the path and 2 the keys.
    struct Case {
        const char* name;
        INT marks;
        std::vector<INT> selection;
        BYTE bmpOutput;
        bool handles, path, keys;
    } cases[] = {
        {"all", 3, {0}, 0, true, true, true},
        {"no path", 2, {0}, 0, true, false, true},
        {"no keys", 1, {0}, 0, true, true, false},
        {"nothing selected", 3, {}, 0, false, false, false},
        {"bad index", 3, {7}, 0, false, false, false},
        {"BMP output", 3, {0}, 1, false, false, false},
    };
    for (const Case& c : cases) {
        g_SViewMarkID = c.marks;
        m_link.m_selection = c.selection;
        g_bBmpOutputRunning = c.bmpOutput;
        Pixels p = Paint(view);
        EXPECT_EQ(at(p, -420, -16) == 0xFFFFFFu, c.handles) << c.name;
        EXPECT_EQ(at(p, 0, 0) == 0xC8C8C8u, c.path) << c.name;
        EXPECT_EQ(at(p, -400, 0) == 0xFFFF00u, c.keys) << c.name;
    }
    // A placement hidden at the current frame has no marks.
    g_bBmpOutputRunning = 0;
    // The last row left output mode on, which hides marks by itself. With all switches back on, a
    // missing path can only come from frame 1500 lying past the hidden key at 1201.
    g_SViewMarkID = 3;
    m_link.m_selection = {0};
    m_link.m_frame = 1500;
    Pixels p = Paint(view);
    EXPECT_NE(at(p, 0, 0), 0xC8C8C8u);
}

TEST_F(VelmoriaViewMarksTest, ScreenshotOfAZoomedSceneWithMarks)
{
    CVelmoriaView* view = MakeScene();
    ASSERT_NE(view, nullptr);
    CObjectData* other = Picture("seq/frame4.png");
    Place(other, "key(0,hide)\r\nkey(1,show,move(-100,-60),mftion(3.0,3.0))\r\n");
    g_SViewMarkID = 3;
    view->m_GridLineVisibleFlag = 3;
    // 300 frames after the first key, so the picture is at world x -400 + 300 = -100.
    m_link.m_frame = 301;
    view->SetZoom(2.0);
    // Brings the start of the path, at 240 * 2 = 480 on the enlarged canvas, into the client area.
    view->OnHScroll(SB_PAGEUP, 0, nullptr);
    CRect outer;
    m_frame->GetWindowRect(&outer);
    // MakeView() put the frame off the screen, where its pixels could not be grabbed.
    m_frame->MoveWindow(0, 0, outer.Width(), outer.Height());
    vel::ProcessPendingEvents();
    view->RedrawWindow();
    vel::ProcessPendingEvents();

    // What the window shows, grabbed from the X server for a person to look
    // at (windows of tests that run beside it may cover it).
    if (const char* dir = std::getenv("VEL_SCREENSHOT_DIR")) {
        // Runs only when the variable is set. The pixel check after this block does not depend on
        // it.
        CRect client, where;
        view->GetClientRect(&client);
        m_frame->GetWindowRect(&where);
        EXPECT_EQ(where.left, 0);
        XServer x;
        ASSERT_TRUE(x.IsOpen());
        std::vector<uint32_t> shown =
            x.Grab(vel::GetNativeWindowId(view->m_hWnd), {0, 0, client.Width(), client.Height()});
        ASSERT_EQ(shown.size(), size_t(client.Width()) * size_t(client.Height()));
        std::vector<DWORD> rgb(shown.begin(), shown.end());
        for (DWORD& v : rgb)
            v &= 0xFFFFFF;
        std::vector<BYTE> png = EncodePng(rgb, client.Width(), client.Height());
        std::ofstream(std::string(dir) + "/workspace-view.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    Pixels p = Paint(view);
    // The white dot of the current frame on the path, at world (-100, 0).
    const POINT o = view->GetOrigin();
    // World (-100, 0) is canvas (540, 480), doubled by the zoom to (1080, 960). Frame 301 is also
    // one of the sampled frames, so the white dot has to win over the grey one.
    EXPECT_EQ(p.At((640 - 100) * 2 - o.x, 480 * 2 - o.y), 0xFFFFFFu);
}

} // namespace
