/*
 * Maps windows to their drop targets and forwards drag events to the window when it is also a
 * vel::DragDropView. Register and Revoke keep the map and m_hWnd in step, and FromWindow drops an
 * entry whose window is gone. OnDragScroll adds edge scrolling: it has no timer of its own, but
 * compares tick counts from one call to the next, so it advances only while it keeps being called.
 * The view's own defaults refuse drops and turn scroll codes into a distance for OnScrollBy.
 */
#include "platform/framework/COleDropTarget.h"

#include "platform/framework/CWnd.h"
#include "platform/framework/DragDropView.h"
#include "platform/kernel/Kernel.h"

#include <algorithm>
#include <map>

namespace {

// Never destroyed: drop targets that are members of static windows revoke
// themselves while the program's statics go.
std::map<HWND, COleDropTarget*>& Registered()
{
    static auto* targets = new std::map<HWND, COleDropTarget*>();
    return *targets;
}

// Gives null both for a null window and for one whose class is not also a DragDropView; the
// handlers rely on this for their fallback answers.
vel::DragDropView* ViewOf(CWnd* pWnd) { return dynamic_cast<vel::DragDropView*>(pWnd); }

// The key state's usual effect: Control copies, Control and Shift link,
// else move.
DROPEFFECT KeyEffect(DWORD dwKeyState)
{
    // Both keys are tested first, because Control with Shift would also pass the test for Control
    // alone.
    if ((dwKeyState & (MK_CONTROL | MK_SHIFT)) == (MK_CONTROL | MK_SHIFT))
        return DROPEFFECT_LINK;
    return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

} // namespace

COleDropTarget::COleDropTarget() = default;

COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* pWnd)
{
    // A target serves one window at a time: while m_hWnd is set, a second Register fails until
    // Revoke clears it.
    if (!pWnd || !::IsWindow(pWnd->m_hWnd) || Registered().count(pWnd->m_hWnd) || m_hWnd)
        return FALSE;
    m_hWnd = pWnd->m_hWnd;
    Registered()[m_hWnd] = this;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (!m_hWnd)
        return;
    auto found = Registered().find(m_hWnd);
    if (found != Registered().end() && found->second == this)
        Registered().erase(found);
    m_hWnd = nullptr;
}

COleDropTarget* COleDropTarget::FromWindow(HWND hWnd)
{
    auto found = Registered().find(hWnd);
    if (found == Registered().end())
        return nullptr;
    if (!::IsWindow(hWnd)) {   // the window went without revoking
        // Clearing the handle lets the target register again and turns its later Revoke into a
        // no-op.
        found->second->m_hWnd = nullptr;
        Registered().erase(found);
        return nullptr;
    }
    return found->second;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    vel::DragDropView* view = ViewOf(pWnd);
    return view ? view->OnDragEnter(pDataObject, dwKeyState, point) : DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    vel::DragDropView* view = ViewOf(pWnd);
    return view ? view->OnDragOver(pDataObject, dwKeyState, point) : DROPEFFECT_NONE;
}

BOOL COleDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    vel::DragDropView* view = ViewOf(pWnd);
    return view ? view->OnDrop(pDataObject, dropEffect, point) : FALSE;
}

DROPEFFECT COleDropTarget::OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                    DROPEFFECT dropList, CPoint point)
{
    vel::DragDropView* view = ViewOf(pWnd);
    return view ? view->OnDropEx(pDataObject, dropDefault, dropList, point) : static_cast<DROPEFFECT>(-1);
}

void COleDropTarget::OnDragLeave(CWnd* pWnd)
{
    if (vel::DragDropView* view = ViewOf(pWnd))
        view->OnDragLeave();
}

DROPEFFECT COleDropTarget::OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point)
{
    vel::DragDropView* view = ViewOf(pWnd);
    if (!view)
        return DROPEFFECT_NONE;   // plain windows do not scroll
    DROPEFFECT asked = view->OnDragScroll(dwKeyState, point);
    // Any answer other than exactly DROPEFFECT_SCROLL is final and leaves the scroll state
    // untouched.
    if (asked != DROPEFFECT_SCROLL)
        return asked;

    // Within the border of the client area the view scrolls towards that
    // edge, first after a delay and then step by step.
    CRect client;
    pWnd->GetClientRect(&client);
    CRect inner = client;
    // Negative amounts shrink the rectangle. If the inset were 10, a client area 200 wide would
    // scroll for x from 0 to 9 and from 190 to 199.
    inner.InflateRect(-DD_DEFSCROLLINSET, -DD_DEFSCROLLINSET);
    UINT codes = 0xFFFF;
    if (client.PtInRect(point) && !inner.PtInRect(point)) {
        BYTE h = 0xFF, v = 0xFF;
        if (point.x < inner.left)
            h = SB_LINEUP;
        else if (point.x >= inner.right)
            h = SB_LINEDOWN;
        if (point.y < inner.top)
            v = SB_LINEUP;
        else if (point.y >= inner.bottom)
            v = SB_LINEDOWN;
        // The low byte is the horizontal code and the high byte the vertical one, with 0xFF for no
        // movement. At the right edge, halfway down, h is 1 and v is 0xFF, which gives 0xFF01.
        codes = static_cast<UINT>(h | (v << 8));
        // A trial call with bDoScroll FALSE: a view that cannot move that way is treated as if the
        // pointer were outside the border.
        if (!view->OnScroll(codes, 0, FALSE))
            codes = 0xFFFF;
    }
    if (codes == 0xFFFF) {
        if (m_nTimerID != 0xFFFF) {
            // Out of the border: the drag is over the view again.
            m_nTimerID = 0xFFFF;
            if (m_pDataObject)
                OnDragEnter(pWnd, m_pDataObject, dwKeyState, point);
        }
        return DROPEFFECT_NONE;
    }
    DWORD now = GetTickCount();
    // Entering the border or changing direction starts the longer wait again; sliding from the
    // right edge into a corner counts as a change.
    if (codes != m_nTimerID) {
        m_dwLastTick = now;
        m_nScrollDelay = DD_DEFSCROLLDELAY;
    }
    // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 0x20,
    // or 32 ms.
    if (now - m_dwLastTick >= m_nScrollDelay) {
        view->OnScroll(codes, 0, TRUE);
        m_dwLastTick = now;
        m_nScrollDelay = DD_DEFSCROLLINTERVAL;
    }
    // m_nTimerID still holds the previous state here, so the leave is sent once on entry and not
    // at each step. It pairs with the OnDragEnter call made when scrolling ends.
    if (m_nTimerID == 0xFFFF)
        OnDragLeave(pWnd);   // into the border: the view is left while it scrolls
    m_nTimerID = codes;
    return DROPEFFECT_SCROLL | KeyEffect(dwKeyState);
}

// The defaults of a view.

DROPEFFECT vel::DragDropView::OnDragEnter(COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT vel::DragDropView::OnDragOver(COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
void vel::DragDropView::OnDragLeave() {}
BOOL vel::DragDropView::OnDrop(COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }

DROPEFFECT vel::DragDropView::OnDropEx(COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    return static_cast<DROPEFFECT>(-1);
}

// This answer hands the decision to the edge scrolling in COleDropTarget::OnDragScroll.
DROPEFFECT vel::DragDropView::OnDragScroll(DWORD, CPoint) { return DROPEFFECT_SCROLL; }

BOOL vel::DragDropView::OnScroll(UINT nScrollCode, UINT, BOOL bDoScroll)
{
    const CWnd* wnd = dynamic_cast<const CWnd*>(this);
    CRect client;
    if (wnd && wnd->m_hWnd)
        wnd->GetClientRect(&client);
    // A step is a tenth of the client area, but at least 1, so a very small window still gets a
    // nonzero distance.
    int lineX = std::max(1, static_cast<int>(client.Width() / 10));
    int lineY = std::max(1, static_cast<int>(client.Height() / 10));
    auto amount = [](BYTE code, int line) { return code == SB_LINEUP ? -line : code == SB_LINEDOWN ? line : 0; };
    // With codes 0xFF01 and a client area 250 wide, the size is (25, 0), since 0xFF maps to 0.
    CSize size(amount(LOBYTE(nScrollCode), lineX), amount(HIBYTE(nScrollCode), lineY));
    if (size.cx == 0 && size.cy == 0)
        return FALSE;
    return OnScrollBy(size, bDoScroll);
}

// Refusing here makes the trial call in OnDragScroll fail, so a view scrolls at its edges only if
// it overrides this or OnScroll.
BOOL vel::DragDropView::OnScrollBy(CSize, BOOL) { return FALSE; }
