/*
 * Answers material drags over a window with a copy and moves the shared drag image along. Enter,
 * over and drop ask OffersMaterial afresh whether the data holds a readable material block;
 * nothing is remembered between the calls. A drop hands the material to nobody: it ends the image
 * and reports success.
 */
#include "editor/editors/CMaintainDropTarget.h"

#include "editor/editors/MaterialDragData.h"
#include "platform/framework/COleDataObject.h"

CImageList* g_pDragImage = nullptr;

CMaintainDropTarget::CMaintainDropTarget() = default;

CMaintainDropTarget::~CMaintainDropTarget() = default;

BOOL CMaintainDropTarget::OffersMaterial(COleDataObject* pDataObject)
{
    const CLIPFORMAT format = static_cast<CLIPFORMAT>(GetMaterialDragFormat());
    if (pDataObject == nullptr || !pDataObject->IsDataAvailable(format))
        return FALSE;
    HGLOBAL hBlock = pDataObject->GetGlobalData(format);
    // Only the result of the null test is kept, so the block can be freed right after it.
    BOOL bMaterial = ReadMaterialDragBlock(hBlock) != nullptr;
    if (hBlock != nullptr)
        GlobalFree(hBlock);
    return bMaterial;
}

DROPEFFECT CMaintainDropTarget::OnDragEnter(CWnd*, COleDataObject* pDataObject, DWORD, CPoint)
{
    return OffersMaterial(pDataObject) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

DROPEFFECT CMaintainDropTarget::OnDragOver(CWnd*, COleDataObject* pDataObject, DWORD, CPoint point)
{
    if (!OffersMaterial(pDataObject))
        return DROPEFFECT_NONE;
    MoveDragImage(point.x, point.y);
    return DROPEFFECT_COPY;
}

BOOL CMaintainDropTarget::OnDrop(CWnd*, COleDataObject* pDataObject, DROPEFFECT, CPoint)
{
    if (!OffersMaterial(pDataObject))
        return FALSE;
    EndDragImage();
    return TRUE;
}

void CMaintainDropTarget::OnDragLeave(CWnd* pWnd)
{
    EndDragImage();
    COleDropTarget::OnDragLeave(pWnd);
}

DROPEFFECT CMaintainDropTarget::OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point)
{
    return COleDropTarget::OnDragScroll(pWnd, dwKeyState, point);
}

void CMaintainDropTarget::EndDrag() { EndDragImage(); }

void CMaintainDropTarget::MoveDragImage(int x, int y)
{
    if (g_pDragImage != nullptr)
        CImageList::DragMove(POINT{x, y});
}

void CMaintainDropTarget::EndDragImage()
{
    if (g_pDragImage == nullptr)
        return;
    CImageList::EndDrag();
    delete g_pDragImage;
    // Null again, so a second end, such as EndDrag after a drop, returns early and deletes nothing
    // twice.
    g_pDragImage = nullptr;
}
