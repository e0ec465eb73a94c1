#include "editor/shell/CVelmoriaView.h"

#include "engine/database/ProjectGlobals.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Gdi.h"

CVelmoriaView* g_pView = nullptr;

namespace {
// The margin of the canvas around the project screen.
constexpr int kCanvasMargin = 64;
} // namespace

IMPLEMENT_DYNCREATE(CVelmoriaView, CScrollView)

BEGIN_MESSAGE_MAP(CVelmoriaView, CScrollView)
END_MESSAGE_MAP()

CVelmoriaView::CVelmoriaView() { g_pView = this; }

CVelmoriaView::~CVelmoriaView()
{
    if (g_pView == this)
        g_pView = nullptr;
}

void CVelmoriaView::OnInitialUpdate()
{
    SetScrollSizes(MM_TEXT, CSize(g_nProjectWidth + 2 * kCanvasMargin, g_nProjectHeight + 2 * kCanvasMargin));
    CScrollView::OnInitialUpdate();
    CenterCanvas();
}

void CVelmoriaView::CenterCanvas()
{
    if (!m_hWnd)
        return;
    SetScrollSizes(MM_TEXT, CSize(g_nProjectWidth + 2 * kCanvasMargin, g_nProjectHeight + 2 * kCanvasMargin));
    CRect client;
    GetClientRect(&client);
    const int x = (g_nProjectWidth + 2 * kCanvasMargin - client.Width()) / 2;
    const int y = (g_nProjectHeight + 2 * kCanvasMargin - client.Height()) / 2;
    ScrollToPosition(CPoint(x > 0 ? x : 0, y > 0 ? y : 0));
    Invalidate();
}

void CVelmoriaView::OnDraw(CDC* pDC)
{
    HDC dc = pDC->GetSafeHdc();
    CRect client;
    GetClientRect(&client);
    const CPoint pos = GetScrollPosition();
    const int width = g_nProjectWidth + 2 * kCanvasMargin;
    const int height = g_nProjectHeight + 2 * kCanvasMargin;
    RECT all = {0, 0, width > pos.x + client.Width() ? width : pos.x + client.Width(),
                height > pos.y + client.Height() ? height : pos.y + client.Height()};
    HBRUSH grey = ::CreateSolidBrush(RGB(128, 128, 128));
    ::FillRect(dc, &all, grey);
    ::DeleteObject(grey);
    RECT screen = {kCanvasMargin, kCanvasMargin, kCanvasMargin + g_nProjectWidth, kCanvasMargin + g_nProjectHeight};
    HBRUSH black = ::CreateSolidBrush(RGB(0, 0, 0));
    ::FillRect(dc, &screen, black);
    ::DeleteObject(black);
}
