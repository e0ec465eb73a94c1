/*
 * Shows the scene at the timeline's current frame and keeps zoom, scrolling and guide lines. The
 * scene is drawn unscaled on a canvas with the project at its centre; the visible part goes,
 * scaled by m_dZoom, to a back buffer of the client size and from there to the window.
 * UpdateLayout derives the canvas size and, for each axis, an origin: the zoomed canvas position
 * at the client's top left, negative where the canvas is smaller than the window. Drawing, zooming
 * and mouse conversion all use that origin, so it must be kept in step with the scroll bars.
 */
#include "editor/shell/CVelmoriaView.h"

#include "editor/shell/TimelineLink.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"
#include "engine/database/ProgramList.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CWorkSurface.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CRgn.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Icons.h"
#include "resources/editor/resource.h"

#include <algorithm>
#include <cstdlib>

CVelmoriaView* g_pView = nullptr;
// The canvas is made by RecreateSurfaces and stays null if that fails; OnDraw then draws nothing.
// The back buffer is made anew by each OnSize. The view's destructor deletes both.
CWorkSurface* g_pViewCanvas = nullptr;
CWorkSurface* g_pViewBackBuffer = nullptr;
INT g_SViewMarkID = CVelmoriaView::markMotionPath | CVelmoriaView::markKeys;
// While set, OnDraw clears and draws the whole canvas instead of the visible part and leaves out
// the selection marks.
BYTE g_bBmpOutputRunning = 0;

namespace {

const char kProfileSection[] = "Config";
// These strings are the keys under which the settings are stored, so a changed string would lose
// the user's saved choice.
const char kGridEntry[] = "CVelmoriaView::m_GridLineVisibleFlag";
const char kMarkEntry[] = "g_SViewMarkID";
// One scroll line, and the step of a drag that scrolls the view.
const int kLineStep = 10;
// Samples of the motion path per key interval, at most.
const int kPathSamples = 250;

int ProfileInt(const char* entry, int nDefault)
{
    CWinApp* app = AfxGetApp();
    // Without an application object the default is returned, so the view can be made without one.
    return app ? int(app->GetProfileInt(kProfileSection, entry, nDefault)) : nDefault;
}

void WriteProfile(const char* entry, int value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(kProfileSection, entry, value);
}

// Rounds toward zero, also for negative values: -80.5 gives -80.
int Trunc(double v) { return int(v); }

// A surface's device context, given back at the end of the scope.
class SurfaceDC {
public:
    // A null surface or a failed GetDC leaves Get null and gives the destructor nothing to
    // release.
    explicit SurfaceDC(CDrawSurface* s) : m_surface(s), m_dc(s ? s->GetDC() : nullptr) {}
    ~SurfaceDC()
    {
        if (m_dc)
            m_surface->ReleaseDC(m_dc);
    }
    // A copy would release the same device context twice.
    SurfaceDC(const SurfaceDC&) = delete;
    SurfaceDC& operator=(const SurfaceDC&) = delete;
    CDC* Get() const { return m_dc; }

private:
    CDrawSurface* m_surface;
    CDC* m_dc;
};

// A dotted line: every pixel along the longer axis counts, and those whose
// count has bit 1 set are drawn once more than four steps were taken.
void DottedLine(CDC* dc, POINT from, POINT to, COLORREF colour)
{
    const int dx = to.x - from.x, dy = to.y - from.y;
    // With equal points steps is 0, so the loop and its division are never entered.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    int counter = 0;
    POINT last = from;
    for (int i = 1; i <= steps; ++i) {
        // The product is formed in 64 bits, because dx * i could overflow an int on a long line.
        POINT pt = {from.x + int((long long)dx * i / steps), from.y + int((long long)dy * i / steps)};
        if (pt.x != last.x || pt.y != last.y) {
            ++counter;
            last = pt;
        }
        // On a straight line of 12 steps the pixels 6, 7, 10 and 11 are set. Points fewer than six
        // steps apart get no pixel at all.
        if ((counter & 2) && i > 4)
            dc->SetPixel(pt, colour);
    }
}

} // namespace

bool CVelmoriaView::IsShownForEditing(const CProgramData& p)
{
    // The object and its movement are tested for null before the type is read. The shown flag
    // reflects the frame the placement was last moved to, so SeekFrame has to come first.
    return p.m_pObject && p.m_pObject->m_pGraphicMove &&
           p.m_pObject->m_pGraphicMove->GetType() != CGraphicMove::kRandom &&
           (p.m_nStateFlags & CProgramData::stateShown);
}

IMPLEMENT_DYNCREATE(CVelmoriaView, CScrollView)

BEGIN_MESSAGE_MAP(CVelmoriaView, CScrollView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_COMMAND(ID_VIEW_ZOOM_HALF, OnZoomHalf)
    ON_COMMAND(ID_VIEW_ZOOM_ONE, OnZoomOne)
    ON_COMMAND(ID_VIEW_ZOOM_TWO, OnZoomTwo)
    ON_COMMAND(ID_VIEW_CENTER_LINE, OnCentreLines)
    ON_UPDATE_COMMAND_UI(ID_VIEW_CENTER_LINE, OnUpdateCentreLines)
    ON_COMMAND(ID_VIEW_SCREEN_BORDER, OnScreenBorder)
    ON_UPDATE_COMMAND_UI(ID_VIEW_SCREEN_BORDER, OnUpdateScreenBorder)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_SETCURSOR()
    ON_WM_DROPFILES()
    ON_COMMAND_RANGE(ID_VIEW_NUDGE_DOWN5, ID_VIEW_NUDGE_RIGHT5, OnNudgeCommand)
    ON_COMMAND(ID_KEY_EDIT, OnKeyEdit)
    ON_COMMAND(ID_KEY_DELETE, OnKeyDelete)
    ON_COMMAND(ID_MATERIAL_DELETE, OnMaterialDelete)
    ON_COMMAND(ID_MATERIAL_EDIT, OnMaterialEdit)
    ON_COMMAND(ID_EDITOR_LAUNCH, OnEditorLaunch)
END_MESSAGE_MAP()

CVelmoriaView::CVelmoriaView()
{
    // A view without a stored setting starts with both the centre lines and the screen border.
    m_GridLineVisibleFlag = ProfileInt(kGridEntry, gridCentreLines | gridScreenBorder);
    // The first view keeps the global; a further one does not replace it.
    if (!g_pView)
        g_pView = this;
}

CVelmoriaView::~CVelmoriaView()
{
    // The window goes while the object is still a whole CVelmoriaView, so messages sent during
    // destruction reach its own handlers and members.
    if (m_hWnd)
        DestroyWindow();
    if (g_pView == this)
        g_pView = nullptr;
    delete g_pViewCanvas;
    g_pViewCanvas = nullptr;
    delete g_pViewBackBuffer;
    g_pViewBackBuffer = nullptr;
    if (m_hShownKeyIcon)
        DestroyIcon(m_hShownKeyIcon);
    if (m_hHiddenKeyIcon)
        DestroyIcon(m_hHiddenKeyIcon);
    delete m_pResizeBackup;
}

int CVelmoriaView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CScrollView::OnCreate(lpcs) == -1)
        return -1;
    // Provisional sizes: the scroll view needs a mapping mode and sizes before its first paint,
    // and LayoutForClient sets the real ones once a project is open.
    SetScrollSizes(MM_TEXT, CSize(30000, 30000), CSize(10, 10), CSize(100, 100));
    m_DropTarget.Register(this);
    DragAcceptFiles(TRUE);
    // Formats registered under the same name have the same number in all programs of the session,
    // so copying works between editors.
    m_nObjectFormat = RegisterClipboardFormat("CVelmoriaView Object");
    m_nKeyFormat = RegisterClipboardFormat("CVelmoriaView Object Key");
    m_hShownKeyIcon = LoadIcon(nullptr, MAKEINTRESOURCE(IDI_VIEW_KEY_SHOWN));
    m_hHiddenKeyIcon = LoadIcon(nullptr, MAKEINTRESOURCE(IDI_VIEW_KEY_HIDDEN));
    // Replaces the initial value of the global with the stored choice of marks.
    g_SViewMarkID = ProfileInt(kMarkEntry, markMotionPath | markKeys);
    return 0;
}

void CVelmoriaView::OnSize(UINT nType, int cx, int cy)
{
    CScrollView::OnSize(nType, cx, cy);
    delete g_pViewBackBuffer;
    // The scroll bars can change the client size during UpdateLayout; the nested OnSize still
    // makes a fitting buffer here, while its own UpdateLayout call returns at once.
    g_pViewBackBuffer = new CWorkSurface(this, cx, cy);
    if (g_pWorkspaceSet)
        UpdateLayout();
}

// OnDraw covers the client area from the back buffer, so erasing it first would only make it
// flicker.
BOOL CVelmoriaView::OnEraseBkgnd(CDC*) { return TRUE; }

void CVelmoriaView::Redraw()
{
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CVelmoriaView::RecreateSurfaces()
{
    if (!g_pWorkspaceSet)
        return;
    // Has to come first: it works out the canvas size used in the next lines.
    UpdateLayout();
    // The old canvas is freed before the new one is made, so the two never take up memory
    // together.
    delete g_pViewCanvas;
    g_pViewCanvas = new CWorkSurface(this, m_nCanvasWidth, m_nCanvasHeight);
    if (g_pViewCanvas->m_Result != 0) {
        // Without a canvas the view shows nothing, but the project stays
        // open and can be saved.
        delete g_pViewCanvas;
        g_pViewCanvas = nullptr;
        AfxMessageBox(IDS_VIEW_CANVAS_FAILED, MB_OK | MB_ICONEXCLAMATION);
    } else {
        g_pViewCanvas->Fill(0);
    }
    delete g_pBackground;
    g_pBackground = new CBKObjectData(0);
    Redraw();
}

void CVelmoriaView::UpdateLayout(LPARAM)
{
    if (m_bInLayout)
        return;  // scroll bars that come or go resize the window meanwhile
    m_bInLayout = true;
    // Without an environment the project and canvas sizes of the last layout stay in use.
    if (g_pEnvironmentSet) {
        m_nProjectWidth = g_nProjectWidth;
        m_nProjectHeight = g_nProjectHeight;
        m_nProjectBits = g_nProjectBits;
        // At least twice the project, so that objects outside its screen can still be seen and
        // reached: a project 640 wide gets a canvas of 1280, or the screen's width if that is
        // larger.
        m_nCanvasWidth = std::max(2 * m_nProjectWidth, ::GetDeviceCaps(nullptr, HORZRES));
        m_nCanvasHeight = std::max(2 * m_nProjectHeight, ::GetDeviceCaps(nullptr, VERTRES));
    }
    // Laid out again for the client size the scroll bars leave.
    for (int pass = 0; pass < 3; ++pass) {
        // Showing or hiding a scroll bar changes the client area, which can in turn change whether
        // the canvas fits. The loop ends when a pass leaves the size unchanged, and after three
        // passes in any case, so two states cannot alternate for ever.
        CRect client;
        GetClientRect(&client);
        LayoutForClient(client.Width(), client.Height());
        CRect after;
        GetClientRect(&after);
        if (after.Width() == client.Width() && after.Height() == client.Height())
            break;
    }
    m_bInLayout = false;
}

void CVelmoriaView::LayoutForClient(int cw, int ch)
{
    const double zoomedW = m_nCanvasWidth * m_dZoom, zoomedH = m_nCanvasHeight * m_dZoom;
    int offX = 0, offY = 0;
    const bool fitsX = cw >= zoomedW, fitsY = ch >= zoomedH;
    // A canvas that fits is centred through a negative origin. With 1280 pixels at zoom 0.5 and a
    // client 800 wide, 320 - 400 gives -80: the canvas starts 80 pixels from the left edge.
    if (fitsX) {
        m_nScrollX = 0;
        offX = Trunc(zoomedW * 0.5 - cw / 2);
    }
    if (fitsY) {
        m_nScrollY = 0;
        offY = Trunc(zoomedH * 0.5 - ch / 2);
    }
    const CSize line(std::max(1, cw / 2), std::max(1, ch / 2));
    SetScrollSizes(MM_TEXT, CSize(Trunc(zoomedW), Trunc(zoomedH)), CSize(10, 10), line);
    ScrollToPosition(CPoint(m_nScrollX, m_nScrollY));
    // Read back because the scroll view may have limited the requested position to its range.
    CPoint pos = GetScrollPosition();
    m_nScrollX = pos.x;
    m_nScrollY = pos.y;

    m_nOriginX = fitsX ? offX : m_nScrollX;
    m_nOriginY = fitsY ? offY : m_nScrollY;
    // An axis that fits gets size 0 and so no scroll bar. The position is set and read back again
    // because the range has changed.
    SetScrollSizes(MM_TEXT, CSize(fitsX ? 0 : Trunc(zoomedW), fitsY ? 0 : Trunc(zoomedH)), CSize(10, 10), line);
    ScrollToPosition(CPoint(m_nScrollX, m_nScrollY));
    pos = GetScrollPosition();
    m_nScrollX = pos.x;
    m_nScrollY = pos.y;
    // Only a scrolled axis takes its origin from the scroll position; a centred one keeps its
    // negative offset.
    if (!fitsX)
        m_nOriginX = m_nScrollX;
    if (!fitsY)
        m_nOriginY = m_nScrollY;
}

void CVelmoriaView::CenterView()
{
    CRect client;
    GetClientRect(&client);
    // With a canvas of 1280 at zoom 1 and a client 800 wide the position is 640 - 400 = 240. A
    // negative result means the canvas fits on that axis, where the layout has already centred it.
    const int px = Trunc(m_nCanvasWidth * m_dZoom * 0.5 - client.Width() / 2);
    const int py = Trunc(m_nCanvasHeight * m_dZoom * 0.5 - client.Height() / 2);
    if (px >= 0)
        SetAxisPosition(SB_HORZ, px);
    if (py >= 0)
        SetAxisPosition(SB_VERT, py);
    Redraw();
}

void CVelmoriaView::ClientToCanvas(POINT& pt) const
{
    // ox and oy are the client position of the canvas centre, so the result counts from that
    // centre and not from the canvas corner. With a canvas of 1280 at zoom 2 and origin 880, ox is
    // 400, and the client point 500 becomes (500 - 400) / 2 = 50.
    const int ox = Trunc(m_nCanvasWidth * m_dZoom * 0.5 - m_nOriginX);
    const int oy = Trunc(m_nCanvasHeight * m_dZoom * 0.5 - m_nOriginY);
    pt.x = Trunc((pt.x - ox) / m_dZoom);
    pt.y = Trunc((pt.y - oy) / m_dZoom);
}

void CVelmoriaView::SetZoom(double dZoom)
{
    // The origin, not the scroll position: a centred canvas has no scroll
    // position, and its centre must stay in the middle all the same.
    CRect client;
    GetClientRect(&client);
    // The ratio is old zoom to new zoom, so dividing by it scales a zoomed position to the new
    // zoom. dZoom must not be 0.
    const double r = m_dZoom / dZoom;
    const int hx = client.Width() / 2, hy = client.Height() / 2;
    // Keeps the canvas point in the middle of the window where it is. From zoom 1 to 2 with origin
    // 240 and half width 400, the middle moves from 640 to 1280, so the new origin is 1280 - 400 =
    // 880.
    m_nScrollX = Trunc(m_nOriginX / r + hx / r - hx);
    m_nScrollY = Trunc(m_nOriginY / r + hy / r - hy);
    m_nOriginX = m_nScrollX;
    m_nOriginY = m_nScrollY;
    // Set before RecreateSurfaces, whose layout already works with the new zoom and limits the
    // positions computed above.
    m_dZoom = dZoom;
    RecreateSurfaces();
}

void CVelmoriaView::OnZoomHalf() { SetZoom(0.5); }
void CVelmoriaView::OnZoomOne() { SetZoom(1.0); }
void CVelmoriaView::OnZoomTwo() { SetZoom(2.0); }

void CVelmoriaView::ToggleGrid(int nBit)
{
    // nBit has to be a single flag, since each bit given is flipped. The new value is stored at
    // once, so it lasts without an orderly exit.
    m_GridLineVisibleFlag ^= nBit;
    WriteProfile(kGridEntry, m_GridLineVisibleFlag);
    Redraw();
}

void CVelmoriaView::OnCentreLines() { ToggleGrid(gridCentreLines); }
void CVelmoriaView::OnScreenBorder() { ToggleGrid(gridScreenBorder); }

void CVelmoriaView::OnUpdateCentreLines(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck((m_GridLineVisibleFlag & gridCentreLines) ? 1 : 0);
}

void CVelmoriaView::OnUpdateScreenBorder(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck((m_GridLineVisibleFlag & gridScreenBorder) ? 1 : 0);
}

void CVelmoriaView::SetAxisPosition(int nBar, int nPos)
{
    SetScrollPos(nBar, nPos);
    // The bar may have limited the position, so all three members of the axis take the value read
    // back. They have to agree: OnDraw picks the canvas part by the origin and places it in the
    // window by the scroll position.
    const int pos = GetScrollPos(nBar);
    if (nBar == SB_HORZ) {
        m_pos.x = pos;
        m_nScrollX = m_nOriginX = pos;
    } else {
        m_pos.y = pos;
        m_nScrollY = m_nOriginY = pos;
    }
}

void CVelmoriaView::ScrollAxis(int nBar, UINT nSBCode, UINT nPos)
{
    CRect client;
    GetClientRect(&client);
    const bool horz = nBar == SB_HORZ;
    const int total = horz ? m_totalDev.cx : m_totalDev.cy;
    const int half = (horz ? client.Width() : client.Height()) / 2;
    const int current = horz ? m_nScrollX : m_nScrollY;
    // 64 bits keep the sums from overflowing before the range is applied.
    long long next = current;
    // The left and right scroll codes have the same values as the up and down ones, so one switch
    // serves both bars.
    switch (nSBCode) {
    case SB_LINEUP: next -= kLineStep; break;
    case SB_LINEDOWN: next += kLineStep; break;
    case SB_PAGEUP: next -= half; break;
    case SB_PAGEDOWN: next += half; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The position in the scroll message has only 16 bits, so the full one is asked for and
        // nPos serves only if that fails.
        SCROLLINFO info = {sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        next = ::GetScrollInfo(m_hWnd, nBar, &info) ? info.nTrackPos : int(nPos);
        break;
    }
    case SB_TOP: next = 0; break;
    case SB_BOTTOM: next = total; break;
    // Other codes, such as the end of a scroll, move nothing.
    default: return;
    }
    // From position 5 one line up gives -5 and so 0. On an axis where the canvas fits the total is
    // 0, so the position stays 0 and the return below protects the negative centring origin from
    // SetAxisPosition.
    next = std::max<long long>(0, std::min<long long>(next, total));
    if (next == current)
        return;
    SetAxisPosition(nBar, int(next));
    Redraw();
}

void CVelmoriaView::OnHScroll(UINT nSBCode, UINT nPos, CWnd*) { ScrollAxis(SB_HORZ, nSBCode, nPos); }
void CVelmoriaView::OnVScroll(UINT nSBCode, UINT nPos, CWnd*) { ScrollAxis(SB_VERT, nSBCode, nPos); }

BOOL CVelmoriaView::OnScrollBy(CSize sizeScroll, BOOL)
{
    // A drag near the edge scrolls one line at a time.
    if (sizeScroll.cx == 0)
        ScrollAxis(SB_VERT, sizeScroll.cy < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    else
        ScrollAxis(SB_HORZ, sizeScroll.cx < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    return TRUE;
}

void CVelmoriaView::OnDraw(CDC* pDC)
{
    CWorkSurface* canvas = g_pViewCanvas;
    // Also holds while no project is open or the canvas could not be made; the window then keeps
    // what it showed.
    if (!g_pBackground || !g_pViewBackBuffer || !TimelineReady() || !canvas || !canvas->m_pDDSurface)
        return;
    try {
        const int frame = TimelineCurrentFrame();
        const int cw = m_nCanvasWidth, ch = m_nCanvasHeight;
        CRect client;
        GetClientRect(&client);
        const int clientW = client.Width(), clientH = client.Height();
        // The visible part in canvas pixels. With origin -80, zoom 0.5 and a client 800 wide it
        // starts at -160 and is 1600 wide, reaching past a canvas of 1280 on both sides.
        const int srcX = Trunc(m_nOriginX / m_dZoom), srcY = Trunc(m_nOriginY / m_dZoom);
        const int srcW = Trunc(clientW / m_dZoom), srcH = Trunc(clientH / m_dZoom);
        // Only the part that is shown is cleared; the whole canvas while a
        // BMP output reads all of it.
        CRect shown(srcX, srcY, srcX + srcW, srcY + srcH);
        // IntersectRect also cuts the rectangle down to the canvas, as the blit below needs. With
        // nothing in common, or with the whole canvas visible, everything is filled.
        if (g_bBmpOutputRunning || !shown.IntersectRect(&shown, CRect(0, 0, cw, ch)) ||
            shown == CRect(0, 0, cw, ch)) {
            canvas->Fill(0);
        } else {
            // The structure is all zero, so the fill colour is 0, the same as in Fill(0).
            DDBLTFX fx = {};
            fx.dwSize = sizeof(fx);
            canvas->m_pDDSurface->Blt(&shown, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        }
        // Brings each placement to the current frame before anything is drawn; the selection marks
        // below rely on the positions and shown flags this leaves.
        for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i)
            if (auto* p = static_cast<CProgramData*>(g_ProgramList[i]))
                p->SeekFrame(frame, 0, TRUE);
        // The background takes its top left corner: canvas 1280 and project 640 give 640 - 320 =
        // 320. The placements get the canvas centre instead, from which their positions count.
        g_pBackground->Draw(frame, canvas, cw / 2 - g_nProjectWidth / 2, ch / 2 - g_nProjectHeight / 2, 1.0);
        DrawAllPrograms(canvas, g_ProgramList, cw / 2, ch / 2, 1.0, nullptr, nullptr);

        // The scroll view shifts the origin of pDC by the scroll position, so the window's top
        // left corner is at pos and not at 0, 0.
        const CPoint pos = GetScrollPosition();
        bool plainCopy = false;
        {
            // The block ends before the surface copy further down, because a surface cannot be
            // blitted while its device context is out. The early returns inside give it back as
            // well.
            SurfaceDC canvasDC(canvas);
            CDC* dc = canvasDC.Get();
            if (!dc)
                return;
            CRgn clip;
            if (g_bBmpOutputRunning)
                clip.CreateRectRgn(0, 0, cw, ch);
            else
                clip.CreateRectRgn(srcX, srcY, srcX + srcW, srcY + srcH);
            // Any other result means an empty or failed clip region, with nothing to draw into.
            if (dc->SelectClipRgn(&clip) != SIMPLEREGION)
                return;
            pDC->IntersectClipRect(pos.x, pos.y, pos.x + clientW, pos.y + clientH);

            DrawGuides(dc);
            // Left out of a BMP output, which reads the canvas itself.
            if (!g_bBmpOutputRunning)
                DrawSelectionMarks(dc, frame);

            if (m_nOriginX < 0 || m_nOriginY < 0 || m_nOriginX + clientW > cw || m_nOriginY + clientH > ch)
                g_pViewBackBuffer->Fill(0);  // around a canvas smaller than the window
            if (m_dZoom != 1.0)
                g_pViewBackBuffer->StretchBltFromDC(0, 0, clientW, clientH, dc, srcX, srcY, srcW, srcH, SRCCOPY,
                                                    COLORONCOLOR);
            else
                plainCopy = true;
        }
        if (plainCopy) {
            // Zoom 1: a block copy of the visible part, surface to surface.
            CRect from(m_nOriginX, m_nOriginY, m_nOriginX + clientW, m_nOriginY + clientH);
            // The block copy does no clipping of its own, so the source is cut to the canvas and
            // the target moved to match: origin -80 gives a source from 0 and a target x of 80.
            if (from.IntersectRect(&from, CRect(0, 0, cw, ch))) {
                const DWORD x = DWORD(from.left - m_nOriginX), y = DWORD(from.top - m_nOriginY);
                if (FAILED(g_pViewBackBuffer->m_pDDSurface->BltFast(x, y, canvas->m_pDDSurface, &from,
                                                                    DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT))) {
                    // Falls back to a GDI copy when the surface copy fails, and only now takes the
                    // canvas's device context again.
                    SurfaceDC canvasDC(canvas);
                    if (canvasDC.Get())
                        g_pViewBackBuffer->BltFromDC(0, 0, clientW, clientH, canvasDC.Get(), m_nOriginX, m_nOriginY);
                }
            }
        }
        // The window gets the finished picture in one copy, so the separate drawing steps are
        // never seen.
        SurfaceDC backDC(g_pViewBackBuffer);
        if (backDC.Get())
            pDC->BitBlt(pos.x, pos.y, clientW, clientH, backDC.Get(), 0, 0, SRCCOPY);
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }
}

void CVelmoriaView::DrawGuides(CDC* dc)
{
    const int cw = m_nCanvasWidth, ch = m_nCanvasHeight;
    // At zoom 0.5 the copy drops every other row and column, so a line one pixel thick could
    // vanish; two pixels leave one.
    const int t = m_dZoom == 0.5 ? 2 : 1;
    if (m_GridLineVisibleFlag & gridCentreLines) {
        CRect v(cw / 2, 0, cw / 2 + t, ch), h(0, ch / 2, cw, ch / 2 + t);
        // Inverting keeps the lines visible on any picture colour.
        dc->InvertRect(&v);
        dc->InvertRect(&h);
    }
    if (m_GridLineVisibleFlag & gridScreenBorder) {
        const int cx = cw / 2, cy = ch / 2;
        // With a canvas of 1280 x 960 and a project of 640 x 480 the border runs from 320 to 960
        // and from 240 to 720.
        const int l = cx - g_nProjectWidth / 2, r = cx + g_nProjectWidth / 2;
        const int tp = cy - g_nProjectHeight / 2, b = cy + g_nProjectHeight / 2;
        // The four bands touch but do not overlap, because a pixel inverted twice would get its
        // old colour back.
        const CRect bands[] = {CRect(l, tp, l + t, b), CRect(r, tp, r + t, b), CRect(l, tp - t, r, tp),
                               CRect(l, b, r, b + t)};
        for (const CRect& band : bands)
            dc->InvertRect(&band);
    }
}

void CVelmoriaView::DrawSelectionMarks(CDC* dc, int nFrame)
{
    const INT_PTR count = TimelineSelectionCount();
    if (count <= 0)
        return;
    const int cx = m_nCanvasWidth / 2, cy = m_nCanvasHeight / 2;
    CBitmap patternBits;
    CBrush pattern;
    // If the pattern cannot be loaded the frames are missing, but the handles and the path are
    // still drawn.
    const bool havePattern = patternBits.LoadBitmap(IDB_VIEW_SELECT_PATTERN) && pattern.CreatePatternBrush(&patternBits);
    CProgramData* single = nullptr;
    for (INT_PTR i = 0; i < count; ++i) {
        const INT index = TimelineSelectedIndex(i);
        // A selected index need not match an entry of the program list, so it is checked before
        // use.
        if (index < 0 || index >= g_ProgramList.GetSize())
            continue;
        auto* p = static_cast<CProgramData*>(g_ProgramList[index]);
        if (!p || !IsShownForEditing(*p))
            continue;
        RECT rc;
        p->GetBoundingRect(rc);
        // Bounding rectangles count from the canvas centre. The frame lies one pixel outside: 0 to
        // 100 on a canvas 1280 wide gives l = 639 and r = 741.
        const int l = rc.left + cx - 1, t = rc.top + cy - 1, r = rc.right + cx + 1, b = rc.bottom + cy + 1;
        if (havePattern) {
            const CRect edges[] = {CRect(l, t, r, t + 2), CRect(l, b - 2, r, b), CRect(l, t + 2, l + 2, b - 2),
                                   CRect(r - 2, t + 2, r, b - 2)};
            for (const CRect& e : edges)
                dc->FillRect(&e, &pattern);
        }
        // Handles, path and keys are shown only for a selection of exactly one.
        if (count == 1) {
            single = p;
            // The absolute value allows for a negative, mirroring scale. A width of 100 at scale 1
            // with l = 639 gives 50 + 639 + 2 = 691.
            const int mx = Trunc(std::abs(p->GetMediaWidth() * p->m_dScaleX) * 0.5 + l + 2);
            const int my = Trunc(std::abs(p->GetMediaHeight() * p->m_dScaleY) * 0.5 + t + 2);
            // Eight squares of 5 x 5 pixels, clockwise from the top left corner.
            const CRect handles[] = {CRect(l - 3, t - 3, l + 2, t + 2),   CRect(mx - 3, t - 3, mx + 2, t + 2),
                                     CRect(r - 2, t - 3, r + 3, t + 2),   CRect(r - 2, my - 3, r + 3, my + 2),
                                     CRect(r - 2, b - 2, r + 3, b + 3),   CRect(mx - 3, b - 2, mx + 2, b + 3),
                                     CRect(l - 3, b - 2, l + 2, b + 3),   CRect(l - 3, my - 3, l + 2, my + 2)};
            for (const CRect& h : handles)
                dc->FillSolidRect(&h, RGB(255, 255, 255));
        }
    }
    // Comes after the loop, so the path lies above the frame and handles. single is still null
    // when the one selected placement is not shown for editing.
    if (single)
        DrawPathAndKeys(dc, *single, nFrame);
}

void CVelmoriaView::DrawPathAndKeys(CDC* dc, CProgramData& placement, int nFrame)
{
    // A copy, so that the placement keeps the state of the current frame.
    CProgramData copy;
    copy.Copy(placement);
    copy.SeekFrame(0, 0, TRUE);
    const int keys = copy.GetKeyCount();
    const UINT* frames = copy.GetKeyFrames();
    const int cx = m_nCanvasWidth / 2, cy = m_nCanvasHeight / 2;
    const bool random = copy.GetMoveType() == CGraphicMove::kRandom;

    // Entry 0 of the key frames gets no mark here or below: path and icons start at entry 1, so
    // fewer than two entries draw nothing.
    if ((g_SViewMarkID & markMotionPath) && keys >= 2) {
        int k = 0;
        bool first = true;
        POINT prev = {0, 0};
        for (int f = int(frames[1]); f < g_nFrameCount;) {
            // Moves k to the last key at or before f; it can pass several keys when the step is
            // larger than their distance.
            while (k + 1 < keys && int(frames[k + 1]) <= f)
                ++k;
            const bool atKey = f == int(frames[k]);
            int step = 1;
            if (k + 1 < keys) {
                const int gap = int(frames[k + 1]) - int(frames[k]);
                // The step grows with the distance between two keys: 1000 frames give a step of 4
                // and 250 samples, 600 give 2 and 300 samples, and up to 250 frames each one is
                // sampled.
                step = gap > kPathSamples ? gap / kPathSamples : 1;
            } else if (!atKey) {
                // The step jumped over the last key, after which there is nothing left to sample.
                break;
            }
            copy.SeekFrame(f, 0, TRUE);
            POINT p;
            copy.GetPosition(p);
            p.x += cx;
            p.y += cy;
            const bool current = f == nFrame;
            const COLORREF dot = current ? RGB(255, 255, 255) : RGB(0xC8, 0xC8, 0xC8);
            const COLORREF line = current ? RGB(255, 255, 255) : RGB(0x80, 0x80, 0x80);
            // Joins this sample to the one before, also where the placement is hidden. Samples
            // close together get no dots from DottedLine, so a slow movement shows only its
            // squares.
            if (!first && !random)
                DottedLine(dc, prev, p, line);
            if (atKey) {
                if (k + 1 >= keys)
                    break;  // the last key
            } else if (!random && (copy.m_nStateFlags & CProgramData::stateShown)) {
                // A square of 3 x 3 pixels around the position. Key frames get none, as their
                // place is marked by the icons below.
                CRect square(p.x - 1, p.y - 1, p.x + 2, p.y + 2);
                dc->FillSolidRect(&square, dot);
            }
            first = false;
            prev = p;
            f += step;
        }
    }

    if ((g_SViewMarkID & markKeys) && keys > 1) {
        for (int i = 1; i < keys; ++i) {
            // The path loop leaves the copy at some later frame, so each key is sought again for
            // its position and shown flag.
            copy.SeekFrame(int(frames[i]), 0, TRUE);
            POINT p;
            copy.GetPosition(p);
            const HICON icon = (copy.m_nStateFlags & CProgramData::stateShown) ? m_hShownKeyIcon : m_hHiddenKeyIcon;
            // The offset of 4 centres the 8 x 8 icon on the key's position.
            if (icon)
                DrawIconEx(dc->GetSafeHdc(), p.x + cx - 4, p.y + cy - 4, icon, 8, 8, 0, nullptr, DI_NORMAL);
        }
    }
}
