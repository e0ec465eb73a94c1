// The drop target of the materials list: it answers a material dragged from
// the list with a copy, and adds nothing when the material is dropped on it.
#pragma once

#include "platform/framework/CImageList.h"
#include "platform/framework/COleDropTarget.h"

// The shared drag image of material drags; nothing creates one yet, so it
// stays null.
extern CImageList* g_pDragImage;

class CMaintainDropTarget : public COleDropTarget {
public:
    CMaintainDropTarget();
    ~CMaintainDropTarget() override;

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;
    DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point) override;
    // Ends the drag image.
    virtual void EndDrag();

    // Moves the drag image (when there is one) to the point; ends it and
    // deletes it. The workspace view's drag handlers call these too.
    static void MoveDragImage(int x, int y);
    static void EndDragImage();

    // TRUE when the data is a material of this editor (MaterialDragData).
    static BOOL OffersMaterial(COleDataObject* pDataObject);
};
