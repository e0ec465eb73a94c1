// The materials list: shows the materials of an array (g_ObjectList) as
// icons or as a report, owns the image list of their thumbnails that the
// timeline draws from, and is the drag source of a material.
#pragma once

#include "editor/editors/CMaintainDropTarget.h"
#include "platform/core/Arrays.h"
#include "platform/framework/CImageList.h"
#include "platform/framework/CListCtrl.h"

class CDIBitmap;
class CDrawSurface;
class CObjectData;

// One image per picture or continuous-picture material plus the four kind
// images (sound, movie, text, clock at 0 to 3 after every rebuild).
extern CImageList g_ObjectImageList;
// The bitmap behind each image (CDIBitmap*), indexed like the image list;
// made by the list's constructor, deleted by its destructor.
extern CObArray* g_ObjectImageBitmaps;

class CMaintainListCtrlTN : public CListCtrl {
public:
    enum { viewIcon = 0, viewReport = 10, viewNone = 0xFF };
    enum { dragRunning = 0x1 };

    CMaintainListCtrlTN();
    ~CMaintainListCtrlTN() override;

    // Empties the list and the images, then makes the four kind images again
    // and switches to the stored view (icon view unless the profile says
    // "詳細").
    void RebuildImageList();
    // Gives the material its image: a new thumbnail for pictures and
    // continuous pictures (a blank one when there is no picture), the kind
    // image for the others.
    void AddMaterialImage(CObjectData* pObject);
    // Replaces the thumbnail of a picture or continuous-picture material
    // after its picture changed.
    void UpdateMaterialImage(CObjectData* pObject);
    void SetIconView();
    void SetReportView();
    // Lists every material of the array again in the current view.
    void FillItems();
    // Appends the item of a material that joined the array.
    void AppendItem(CObjectData* pObject);
    // Offers the material of the item (the selected one for -1) to a drag
    // that allows copying only. Returns the effect of the drop.
    DROPEFFECT BeginMaterialDrag(int nItem);

    // The list image of a material from a picture bitmap or surface (null:
    // a blank image), at its own index when that is one of the thumbnails
    // (4 up to the image count); any other index is left alone.
    static void ReplaceMaterialIcon(CObjectData* pObject, CDIBitmap* pPicture, CDrawSurface* pSurface);

    CPtrArray* m_pObjects;
    INT m_nItemCount;
    BYTE m_nViewMode;
    BYTE m_nDragFlags;
    UINT m_nMaterialFormat;
    CMaintainDropTarget m_DropTarget;
    HICON m_hSoundIcon, m_hSoundIcon2;
    HICON m_hMovieIcon, m_hMovieIcon2;
    HICON m_hTextIcon;
    HICON m_hClockIcon;
    INT m_nSoundImage, m_nMovieImage, m_nTextImage, m_nClockImage;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void SwitchView(BYTE nMode);
    void InsertItemOf(int nItem, CObjectData* pObject);
    void FitColumns();
    int AddKindImage(HICON hIcon);
};
