// A window's drop target: registered on the window, it hears of every drag
// of the layer's drag loop that comes over it. The handlers that a class
// does not override hand the call to the window when it is a view
// (vel::DragDropView); OnDragScroll's default scrolls such a view while the
// pointer stays within DD_DEFSCROLLINSET pixels of its client area's edge.
#pragma once

#include "platform/framework/COleDataObject.h"
#include "platform/framework/CRect.h"
#include "platform/framework/Ole.h"

class CWnd;

class COleDropTarget {
public:
    COleDropTarget();
    virtual ~COleDropTarget();
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    // FALSE when the window does not exist or already has a drop target.
    BOOL Register(CWnd* pWnd);
    virtual void Revoke();

    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                DROPEFFECT dropList, CPoint point);
    virtual void OnDragLeave(CWnd* pWnd);
    virtual DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point);

    // The drop target registered on a window, or null.
    static COleDropTarget* FromWindow(HWND hWnd);

    HWND m_hWnd = nullptr;   // the window it is registered on

protected:
    // Edge scrolling: the scroll codes running (0xFFFF none), since when, and
    // the wait before the next step.
    UINT m_nTimerID = 0xFFFF;
    DWORD m_dwLastTick = 0;
    UINT m_nScrollDelay = DD_DEFSCROLLDELAY;
    COleDataObject* m_pDataObject = nullptr;   // the drag's data while one runs

    friend class CDragLoop;
};
