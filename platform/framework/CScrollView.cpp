/*
 * Keeps one scroll position, in pixels, in step with the window's scroll bars and its drawing
 * origin. SetScrollSizes stores the sizes and UpdateBars works out which bars are needed, again on
 * each size message. Bar and wheel messages become distances that pass through OnScrollBy, which
 * clamps them and hands the result to MoveDevicePosition; ScrollToPosition joins the same path
 * there. OnPrepareDC then shifts the drawing origin by the position, so a change of position must
 * come with scrolled or repainted contents.
 */
#include "platform/framework/CScrollView.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDraw.h"

#include <algorithm>
#include <climits>

#ifndef MAKEWORD
#define MAKEWORD(lo, hi) (static_cast<WORD>((static_cast<BYTE>(lo)) | (static_cast<WORD>(static_cast<BYTE>(hi)) << 8)))
#endif

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheelMessage)
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_nMapMode = nMapMode;
    m_totalLog = sizeTotal;
    // Pixels: logical and device units are the same.
    m_totalDev = {std::max<LONG>(0, sizeTotal.cx), std::max<LONG>(0, sizeTotal.cy)};
    m_pageDev = sizePage;
    // A zero step is derived, the page first because the line comes from it: a total of 1000 gives
    // a page of 100 and a line of 10. Each axis is handled alone, so a caller may give just one.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    m_lineDev = sizeLine;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    // Without a window the sizes are only stored; the first size message applies them.
    if (m_hWnd)
        UpdateBars();
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const
{
    nMapMode = m_nMapMode;
    sizeTotal = m_totalDev;
    sizePage = m_pageDev;
    sizeLine = m_lineDev;
}

CPoint CScrollView::GetScrollPosition() const { return CPoint(m_pos.x, m_pos.y); }
CPoint CScrollView::GetDeviceScrollPosition() const { return CPoint(m_pos.x, m_pos.y); }

// The largest position leaves the end of the contents at the client's edge: total 500 and client
// 200 give a limit of 300, so 350 becomes 300. Contents smaller than the client stay at 0.
int CScrollView::ClampAxis(int value, int total, int client) const
{
    int limit = std::max(0, total - client);
    return std::min(std::max(value, 0), limit);
}

void CScrollView::UpdateBars()
{
    // The map mode is 0 until SetScrollSizes has set one, so early size messages leave the bars
    // alone.
    if (!m_hWnd || m_nMapMode == 0)
        return;
    // The counter is shared by the scroll views of a thread and lets at most three calls nest.
    // Every path past the increment must reach the decrement at the end.
    static thread_local int s_depth = 0;
    if (s_depth > 2)
        return;  // showing a bar changes the client size, which asks again
    ++s_depth;
    // The room with no bars shown, then the bars it needs: one bar can make
    // the other needed.
    CRect client;
    GetClientRect(&client);
    int cx = client.Width(), cy = client.Height();
    int extent = ::GetSystemMetrics(SM_CXVSCROLL);
    if (GetStyle() & WS_VSCROLL)
        cx += extent;
    if (GetStyle() & WS_HSCROLL)
        cy += ::GetSystemMetrics(SM_CYHSCROLL);
    bool needH = m_totalDev.cx > cx, needV = m_totalDev.cy > cy;
    // With 16-pixel bars and room for 200 x 200, a total of 300 x 190 needs the horizontal bar;
    // that leaves 184 in height, so the vertical one is needed too.
    if (needH && !needV)
        needV = m_totalDev.cy > cy - ::GetSystemMetrics(SM_CYHSCROLL);
    if (needV && !needH)
        needH = m_totalDev.cx > cx - extent;
    int availX = cx - (needV ? extent : 0), availY = cy - (needH ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);
    POINT pos = {needH ? ClampAxis(m_pos.x, m_totalDev.cx, availX) : 0, needV ? ClampAxis(m_pos.y, m_totalDev.cy, availY) : 0};
    POINT old = m_pos;
    // Stored before the bars are set, because a nested call through OnSize starts from m_pos.
    m_pos = pos;
    SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    // The platform's last reachable position is nMax - nPage + 1. For a total of 300 and 184
    // visible that is 299 - 184 + 1 = 116, the same limit as ClampAxis gives. An unneeded bar gets
    // an empty range.
    info.nMax = needH ? m_totalDev.cx - 1 : 0;
    info.nPage = needH ? static_cast<UINT>(availX) : 0;
    info.nPos = m_pos.x;
    ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
    info.nMax = needV ? m_totalDev.cy - 1 : 0;
    info.nPage = needV ? static_cast<UINT>(availY) : 0;
    info.nPos = m_pos.y;
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    // Clamping moved the origin without scrolling the pixels, so the whole view is repainted.
    if (old.x != m_pos.x || old.y != m_pos.y)
        Invalidate();
    --s_depth;
}

void CScrollView::OnSize(UINT, int, int) { UpdateBars(); }

void CScrollView::ScrollToPosition(POINT pt) { ScrollToDevicePosition(pt); }

void CScrollView::ScrollToDevicePosition(POINT pt)
{
    CRect client;
    GetClientRect(&client);
    // An axis without a bar stays at 0, as in UpdateBars.
    int x = (GetStyle() & WS_HSCROLL) ? ClampAxis(pt.x, m_totalDev.cx, client.Width()) : 0;
    int y = (GetStyle() & WS_VSCROLL) ? ClampAxis(pt.y, m_totalDev.cy, client.Height()) : 0;
    MoveDevicePosition(x, y);
}

void CScrollView::MoveDevicePosition(int x, int y)
{
    int dx = x - m_pos.x, dy = y - m_pos.y;
    if (!dx && !dy)
        return;
    // The position changes before the window scrolls, so that painting of the uncovered strip uses
    // the new origin. Going from 100 to 130 moves the contents by -30.
    m_pos = {x, y};
    if (dx)
        SetScrollPos(SB_HORZ, x);
    if (dy)
        SetScrollPos(SB_VERT, y);
    ::ScrollWindow(m_hWnd, -dx, -dy, nullptr, nullptr);
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    CRect client;
    GetClientRect(&client);
    int x = m_pos.x, y = m_pos.y;
    // The sum is formed in 64 bits and capped, since SB_BOTTOM asks for INT_MAX on top of the
    // current position. The low end cannot overflow, as the position is not negative.
    if (GetStyle() & WS_HSCROLL)
        x = ClampAxis(static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(x) + sizeScroll.cx)), m_totalDev.cx, client.Width());
    if (GetStyle() & WS_VSCROLL)
        y = ClampAxis(static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(y) + sizeScroll.cy)), m_totalDev.cy, client.Height());
    if (x == m_pos.x && y == m_pos.y)
        return FALSE;
    // With bDoScroll FALSE the caller only learns whether the view would move.
    if (bDoScroll)
        MoveDevicePosition(x, y);
    return TRUE;
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
    // Low byte: the horizontal code, high byte: the vertical one (0xFF none).
    auto step = [&](int code, int bar, int current, int page, int line) -> long long {
        // The horizontal codes share these values, so left and right take the same cases. The 0xFF
        // of the idle axis falls to the default and gives 0.
        switch (code) {
        case SB_TOP: return -static_cast<long long>(INT_MAX);
        case SB_BOTTOM: return INT_MAX;
        case SB_LINEUP: return -line;
        case SB_LINEDOWN: return line;
        case SB_PAGEUP: return -page;
        case SB_PAGEDOWN: return page;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The message carries only 16 bits of thumb position; the bar is asked for the full
            // value and nPos serves only if that fails. The target becomes a distance because
            // OnScrollBy takes one.
            SCROLLINFO info = {sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
            int target = ::GetScrollInfo(m_hWnd, bar, &info) ? info.nTrackPos : static_cast<int>(nPos);
            return static_cast<long long>(target) - current;
        }
        default: return 0;
        }
    };
    long long dx = step(LOBYTE(nScrollCode), SB_HORZ, m_pos.x, m_pageDev.cx, m_lineDev.cx);
    long long dy = step(HIBYTE(nScrollCode), SB_VERT, m_pos.y, m_pageDev.cy, m_lineDev.cy);
    auto narrow = [](long long v) { return static_cast<int>(std::max<long long>(INT_MIN + 1LL, std::min<long long>(INT_MAX, v))); };
    return OnScrollBy(CSize(narrow(dx), narrow(dy)), bDoScroll);
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CWnd*)
{
    OnScroll(MAKEWORD(nSBCode, 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CWnd*)
{
    OnScroll(MAKEWORD(0xFF, nSBCode), nPos);
}

LRESULT CScrollView::OnMouseWheelMessage(WPARAM wParam, LPARAM)
{
    // Three lines a notch, down for a turn towards the user.
    int delta = static_cast<SHORT>(HIWORD(wParam));
    // Multiplying first keeps part of a notch: a delta of 120 gives -3 lines, 40 gives -1, and
    // less than 40 gives none.
    int lines = -delta * 3 / 120;
    // The wheel moves the vertical axis if it has a bar, and the horizontal one only otherwise.
    if (GetStyle() & WS_VSCROLL)
        OnScrollBy(CSize(0, lines * m_lineDev.cy));
    else if (GetStyle() & WS_HSCROLL)
        OnScrollBy(CSize(lines * m_lineDev.cx, 0));
    return 0;
}

void CScrollView::OnPrepareDC(CDC* pDC, void* pInfo)
{
    // The view draws in its own coordinates: the scroll position is at the
    // client area's top-left.
    if (pDC && pDC->GetSafeHdc())
        ::SetViewportOrgEx(pDC->GetSafeHdc(), -m_pos.x, -m_pos.y, nullptr);
    CView::OnPrepareDC(pDC, pInfo);
}
