// What a view offers to the drop target registered on its window: the
// framework's drag handlers of a view and its scrolling. A COleDropTarget
// whose handlers are not overridden hands every call to the window it is
// registered on when that window is one of these (CView derives from it).
#pragma once

#include "platform/framework/CRect.h"
#include "platform/framework/Ole.h"

class COleDataObject;

namespace vel {

class DragDropView {
public:
    virtual ~DragDropView() = default;

    virtual DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual void OnDragLeave();
    virtual BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    // (DROPEFFECT)-1: not handled here, OnDrop runs.
    virtual DROPEFFECT OnDropEx(COleDataObject* pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                CPoint point);
    // DROPEFFECT_SCROLL: the drop target's own edge scrolling.
    virtual DROPEFFECT OnDragScroll(DWORD dwKeyState, CPoint point);

    // A scroll request: the low byte the horizontal and the high byte the
    // vertical scroll code (SB_LINEUP, SB_LINEDOWN, ...; 0xFF none). The
    // default turns one line (a tenth of the client size) into OnScrollBy.
    // bDoScroll FALSE only asks whether it would scroll.
    virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
    // TRUE when the view scrolled (or, without bDoScroll, would scroll) by
    // the amount; the default has nothing to scroll.
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);
};

} // namespace vel
