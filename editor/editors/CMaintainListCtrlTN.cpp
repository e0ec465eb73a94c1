/*
 * Lists materials with a thumbnail or a kind image and starts drags of them. The images live in a
 * global image list, with a parallel array that owns the bitmap behind each; a material knows its
 * image only by index. RebuildImageList must run after the window is created, since it uses the
 * icons loaded there, and before materials get their images, because it throws the old ones away.
 * A material gets its image first and its item second. SwitchView empties the list and refills it
 * from m_pObjects, which the list reads but does not own.
 */
#include "editor/editors/CMaintainListCtrlTN.h"

#include "editor/editors/MaterialDragData.h"
#include "editor/export/PictureIcon.h"
#include "engine/database/CObjectData.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CDrawSurface.h"
#include "platform/framework/COleDataSource.h"
#include "platform/framework/CWinApp.h"
#include "platform/resources/Resources.h"
#include "platform/window/Icons.h"
#include "resources/editor/resource.h"

#include <cstring>
#include <vector>

CImageList g_ObjectImageList;
CObArray* g_ObjectImageBitmaps = nullptr;

namespace {

const char kProfileSection[] = "Config";
const char kViewEntry[] = "Screen Edit CMaintainListCtrlTN 詳細ORアイコン";
const char kReportValue[] = "詳細";
const char kKindPicture[] = "bmp";
const char kKindSound[] = "wav";
const char kKindMovie[] = "avi";
const char kKindText[] = "strings";
const char kKindClock[] = "watch";
const char kKindContinuous[] = "連続画像";
// Indexes 0 to 3 belong to the kinds, so the first thumbnail gets 4.
const int kKindImages = 4;

int IconWidth() { return GetSystemMetrics(SM_CXICON); }
int IconHeight() { return GetSystemMetrics(SM_CYICON); }

// Puts the bitmap's picture into the image list at nIndex (-1 appends) with
// black transparent, as images added with black as their mask colour are.
// Returns the index, -1 on failure.
int PutThumbnail(int nIndex, CDIBitmap* pBitmap)
{
    const int w = IconWidth(), h = IconHeight();
    // Rows of the icon's bit arrays end on a 16-bit boundary: a width of 20 takes (20 + 15) / 16 =
    // 2 words or 4 mask bytes, and (480 + 15) / 16 = 30 words or 60 colour bytes.
    const size_t maskStride = size_t((w + 15) / 16) * 2;
    const size_t colourStride = size_t((w * 24 + 15) / 16) * 2;
    // Set mask bits over zero colour leave the background untouched, so the image is blank until
    // pixels are copied in.
    std::vector<BYTE> mask(maskStride * size_t(h), 0xFF);
    std::vector<BYTE> colour(colourStride * size_t(h), 0);
    // A null bitmap, another depth or another size skips the copy; the blank image is still added,
    // so that the material gets an index.
    const BITMAPINFO* pInfo = pBitmap != nullptr ? pBitmap->GetInfo() : nullptr;
    if (pInfo != nullptr && pBitmap->GetBits() != nullptr && pInfo->bmiHeader.biBitCount == 24 &&
        pBitmap->GetWidth() == w && pBitmap->GetHeight() == h) {
        // A positive height means the rows are stored from the bottom up, while CreateIcon takes
        // them from the top: with h = 32, row 0 is read from stored row 31.
        const bool bottomUp = pInfo->bmiHeader.biHeight > 0;
        for (int y = 0; y < h; ++y) {
            const BYTE* pRow = pBitmap->GetBits() + size_t(bottomUp ? h - 1 - y : y) * pBitmap->GetStride();
            BYTE* pColour = colour.data() + size_t(y) * colourStride;
            BYTE* pMask = mask.data() + size_t(y) * maskStride;
            for (int x = 0; x < w; ++x) {
                const BYTE* p = pRow + 3 * x;
                if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                    continue;
                std::memcpy(pColour + 3 * x, p, 3);
                // Clears the pixel's mask bit to make it opaque. The leftmost pixel is the high
                // bit, so x = 10 clears 0x20 in byte 1.
                pMask[x / 8] &= BYTE(~(0x80 >> (x % 8)));
            }
        }
    }
    HICON hIcon = CreateIcon(AfxGetInstanceHandle(), w, h, 1, 24, mask.data(), colour.data());
    if (hIcon == nullptr)
        return -1;
    // The image list keeps its own copy, so the icon can be destroyed at once.
    int index = ImageList_ReplaceIcon(g_ObjectImageList, nIndex, hIcon);
    DestroyIcon(hIcon);
    return index;
}

// A new icon-size thumbnail of the picture (a surface or a bitmap); a blank
// one when there is none or it cannot be drawn.
CDIBitmap* MakeThumbnail(CDrawSurface* pSurface, CDIBitmap* pPicture, bool bRetry)
{
    // The caller owns the bitmap, which is returned in every case. The icon serves only as the
    // sign of success; the picture wanted is the one left in the bitmap.
    CDIBitmap* pBitmap = new CDIBitmap();
    HICON hIcon = nullptr;
    if (pSurface != nullptr) {
        hIcon = LoadPictureIcon(kIconSizeLarge, 0, 0, pSurface, pBitmap);
        if (hIcon == nullptr && bRetry)
            hIcon = LoadPictureIcon(kIconSizeLarge, 0, 0, pSurface, pBitmap);
    } else if (pPicture != nullptr) {
        hIcon = CreateIconFromPicture(kIconSizeLarge, 0, 0, pPicture, pBitmap);
    }
    if (hIcon != nullptr) {
        DestroyIcon(hIcon);
    } else if (pBitmap->Create(nullptr, IconWidth(), IconHeight(), 24, FALSE) == DIB_OK) {
        pBitmap->FillBlack();
    }
    return pBitmap;
}

// Keeps the bitmap behind the image at nIndex, deleting the one it replaces.
void StoreBitmap(int nIndex, CDIBitmap* pBitmap)
{
    // The bitmap is taken over in every case: one without an image to stand behind is deleted
    // here, so the caller must not rely on it after the call.
    if (nIndex < 0 || g_ObjectImageBitmaps == nullptr) {
        delete pBitmap;
        return;
    }
    // An index past the end has nothing to replace; SetAtGrow lengthens the array for it.
    if (nIndex < g_ObjectImageBitmaps->GetSize())
        delete g_ObjectImageBitmaps->GetAt(nIndex);
    g_ObjectImageBitmaps->SetAtGrow(nIndex, pBitmap);
}

// The surface a material's thumbnail is made from: picture 0 of its
// continuous pictures, else its picture; null when it has neither.
CDrawSurface* ThumbnailSource(CObjectData* pObject)
{
    if (pObject->m_pContinuousPicture != nullptr)
        return pObject->m_pContinuousPicture->GetFrame(0);
    return pObject->m_pPicture;
}

} // namespace

BEGIN_MESSAGE_MAP(CMaintainListCtrlTN, CListCtrl)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
END_MESSAGE_MAP()

CMaintainListCtrlTN::CMaintainListCtrlTN()
    : m_pObjects(nullptr), m_nItemCount(0), m_nViewMode(viewNone), m_nDragFlags(0), m_nMaterialFormat(0),
      m_hSoundIcon(nullptr), m_hSoundIcon2(nullptr), m_hMovieIcon(nullptr), m_hMovieIcon2(nullptr),
      m_hTextIcon(nullptr), m_hClockIcon(nullptr), m_nSoundImage(0), m_nMovieImage(1), m_nTextImage(2),
      m_nClockImage(3)
{
    if (g_ObjectImageBitmaps == nullptr)
        g_ObjectImageBitmaps = new CObArray;
    // The hook is a static method, so a thumbnail can be replaced from the material's side without
    // a pointer to this list.
    CObjectData::SetIconHook(&CMaintainListCtrlTN::ReplaceMaterialIcon);
}

CMaintainListCtrlTN::~CMaintainListCtrlTN()
{
    // Unhooked first, so no material can ask for a new thumbnail while the images and their
    // bitmaps go.
    CObjectData::SetIconHook(nullptr);
    if (m_hWnd != nullptr)
        DeleteAllItems();
    g_ObjectImageList.DeleteImageList();
    if (g_ObjectImageBitmaps != nullptr) {
        for (INT_PTR i = g_ObjectImageBitmaps->GetSize() - 1; i >= 0; --i)
            delete g_ObjectImageBitmaps->GetAt(i);
        delete g_ObjectImageBitmaps;
        g_ObjectImageBitmaps = nullptr;
    }
}

int CMaintainListCtrlTN::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CListCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_nMaterialFormat = GetMaterialDragFormat();
    // A first, empty image list for the view set up below; RebuildImageList replaces it with one
    // of the system's icon size.
    g_ObjectImageList.Create(32, 32, ILC_COLORDDB, 10, 10);
    g_ObjectImageList.SetBkColor(GetSysColor(COLOR_WINDOW));
    // The constructor left the mode at viewNone, so this call does set up the view.
    SetReportView();
    HMODULE hModule = GetProgramResourceModule();
    m_hSoundIcon = ::LoadIcon(hModule, MAKEINTRESOURCE(IDI_MATERIAL_SOUND));
    m_hSoundIcon2 = ::LoadIcon(hModule, MAKEINTRESOURCE(IDI_MATERIAL_SOUND));
    m_hMovieIcon = ::LoadIcon(hModule, MAKEINTRESOURCE(IDI_MATERIAL_MOVIE));
    m_hMovieIcon2 = ::LoadIcon(hModule, MAKEINTRESOURCE(IDI_MATERIAL_MOVIE));
    m_hTextIcon = ::LoadIcon(hModule, MAKEINTRESOURCE(IDI_MATERIAL_TEXT));
    m_hClockIcon = ::LoadIcon(hModule, MAKEINTRESOURCE(IDI_MATERIAL_CLOCK));
    m_DropTarget.Register(this);
    return 0;
}

void CMaintainListCtrlTN::OnDestroy()
{
    // The target is revoked while the window still exists.
    m_DropTarget.Revoke();
    CListCtrl::OnDestroy();
}

// Appends the image of a kind and keeps a bitmap with the same icon drawn on it at the same index.
// Returns the index, or -1 when even the blank image cannot be added.
int CMaintainListCtrlTN::AddKindImage(HICON hIcon)
{
    CDIBitmap* pBitmap = new CDIBitmap();
    int index = -1;
    if (pBitmap->Create(nullptr, IconWidth(), IconHeight(), 24, FALSE) == DIB_OK && hIcon != nullptr) {
        index = ImageList_ReplaceIcon(g_ObjectImageList, -1, hIcon);
        if (CDC* pDC = pBitmap->GetDC(nullptr)) {
            pDC->DrawIcon(0, 0, hIcon);
            pBitmap->ReleaseDC();
        }
    }
    // Without its icon the kind still takes its place, with a blank image.
    if (index < 0) {
        pBitmap->FillBlack();
        index = PutThumbnail(-1, pBitmap);
    }
    StoreBitmap(index, pBitmap);
    return index;
}

// Items go before the images they name by index, and the bitmaps go with the images, so that the
// two stay parallel. Materials keep their old index until AddMaterialImage is called for them
// again.
void CMaintainListCtrlTN::RebuildImageList()
{
    if (m_hWnd != nullptr)
        DeleteAllItems();
    m_nItemCount = 0;
    g_ObjectImageList.DeleteImageList();
    if (g_ObjectImageBitmaps != nullptr) {
        for (INT_PTR i = g_ObjectImageBitmaps->GetSize() - 1; i >= 0; --i)
            delete g_ObjectImageBitmaps->GetAt(i);
        g_ObjectImageBitmaps->RemoveAll();
    }
    CString view;
    if (CWinApp* pApp = AfxGetApp())
        view = pApp->GetProfileString(kProfileSection, kViewEntry, "");

    // The thumbnails have black transparent; the mask keeps them so in
    // every way the list is drawn.
    g_ObjectImageList.Create(IconWidth(), IconHeight(), ILC_COLOR24 | ILC_MASK, 1, 500);
    g_ObjectImageList.SetBkColor(GetSysColor(COLOR_WINDOW));
    // In the emptied list this order puts the kinds at 0 to 3, which ReplaceMaterialIcon relies on
    // through kKindImages.
    m_nSoundImage = AddKindImage(m_hSoundIcon);
    m_nMovieImage = AddKindImage(m_hMovieIcon);
    m_nTextImage = AddKindImage(m_hTextIcon);
    m_nClockImage = AddKindImage(m_hClockIcon);

    // The view's items went above and its image list was made again, so the
    // view is set up again even when it is the one asked for.
    SwitchView(view == kReportValue ? viewReport : viewIcon);
}

// An unknown kind, or a thumbnail that could not be added, leaves the material's index as it was.
// The material joins neither the array nor the list here.
void CMaintainListCtrlTN::AddMaterialImage(CObjectData* pObject)
{
    if (pObject == nullptr)
        return;
    const CString& kind = pObject->m_strKind;
    if (kind == kKindPicture || kind == kKindContinuous) {
        // Only a plain picture gets a second attempt at loading; continuous pictures get one.
        CDIBitmap* pBitmap = MakeThumbnail(ThumbnailSource(pObject), nullptr, kind == kKindPicture);
        int index = PutThumbnail(-1, pBitmap);
        StoreBitmap(index, pBitmap);
        if (index >= 0)
            pObject->m_nImageIndex = index;
    } else if (kind == kKindSound) {
        pObject->m_nImageIndex = m_nSoundImage;
    } else if (kind == kKindMovie) {
        pObject->m_nImageIndex = m_nMovieImage;
    } else if (kind == kKindText) {
        pObject->m_nImageIndex = m_nTextImage;
    } else if (kind == kKindClock) {
        pObject->m_nImageIndex = m_nClockImage;
    }
    // AppendItem and FillItems later set this count anew from the items in the list.
    ++m_nItemCount;
}

void CMaintainListCtrlTN::UpdateMaterialImage(CObjectData* pObject)
{
    if (pObject == nullptr || (pObject->m_pContinuousPicture == nullptr && pObject->m_pPicture == nullptr))
        return;
    ReplaceMaterialIcon(pObject, nullptr, ThumbnailSource(pObject));
}

void CMaintainListCtrlTN::ReplaceMaterialIcon(CObjectData* pObject, CDIBitmap* pPicture, CDrawSurface* pSurface)
{
    if (pObject == nullptr || g_ObjectImageList.GetSafeHandle() == nullptr)
        return;
    // The four kind images are shared; only a material's own thumbnail is
    // replaced.
    const int index = pObject->m_nImageIndex;
    // With four kind images and three thumbnails, indexes 4 to 6 pass.
    if (index < kKindImages || index >= g_ObjectImageList.GetImageCount())
        return;
    CDIBitmap* pBitmap = MakeThumbnail(pSurface, pPicture, false);
    // The bitmap is stored only when the new image took its place; otherwise the old image and its
    // old bitmap stay together.
    if (PutThumbnail(index, pBitmap) == index)
        StoreBitmap(index, pBitmap);
    else
        delete pBitmap;
}

void CMaintainListCtrlTN::SetIconView()
{
    if (m_nViewMode != viewIcon)
        SwitchView(viewIcon);
}

void CMaintainListCtrlTN::SetReportView()
{
    if (m_nViewMode != viewReport)
        SwitchView(viewReport);
}

// Empties the control, changes its style and fills it again from the array. The current mode is
// not compared here; SetIconView and SetReportView do that before they call.
void CMaintainListCtrlTN::SwitchView(BYTE nMode)
{
    // Without a window there is nothing to set up, so only the mode is remembered.
    if (m_hWnd == nullptr) {
        m_nViewMode = nMode;
        return;
    }
    DeleteAllItems();
    // Removing column 0 moves the others down, so three rounds clear the three columns; in a list
    // without columns the calls just fail.
    for (int i = 0; i < 3; ++i)
        DeleteColumn(0);
    m_nViewMode = nMode;
    m_nItemCount = 0;
    const bool bReport = nMode == viewReport;
    ModifyStyle(LVS_TYPEMASK, bReport ? LVS_REPORT : LVS_ICON);
    if (bReport) {
        InsertColumn(0, "名前", LVCFMT_LEFT, 50);
        InsertColumn(1, "種類", LVCFMT_LEFT, 50);
        InsertColumn(2, "更新日時", LVCFMT_LEFT, 50);
    }
    // A report draws from the small image list and the icon view from the normal one; the same
    // images serve both.
    SetImageList(&g_ObjectImageList, bReport ? LVSIL_SMALL : LVSIL_NORMAL);
    FillItems();
}

void CMaintainListCtrlTN::FitColumns()
{
    // The thumbnails are icon-sized, so the names need more than the
    // columns' first width to be read.
    if (m_hWnd != nullptr && m_nViewMode == viewReport && GetItemCount() > 0) {
        SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
        SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
        SetColumnWidth(2, LVSCW_AUTOSIZE_USEHEADER);
    }
}

void CMaintainListCtrlTN::FillItems()
{
    if (m_hWnd == nullptr)
        return;
    DeleteAllItems();
    m_nItemCount = 0;
    if (m_pObjects != nullptr)
        for (INT_PTR i = 0; i < m_pObjects->GetSize(); ++i)
            AppendItem(static_cast<CObjectData*>(m_pObjects->GetAt(i)));
    // Needed besides the fit in AppendItem: null entries are skipped there, so the item count may
    // never reach the array's size.
    FitColumns();
    Invalidate();
}

void CMaintainListCtrlTN::AppendItem(CObjectData* pObject)
{
    if (m_hWnd == nullptr || pObject == nullptr)
        return;
    InsertItemOf(GetItemCount(), pObject);
    m_nItemCount = GetItemCount();
    // During a refill the columns are fitted when the last item is in, not after each one: with
    // three materials, items 1 and 2 skip it. A single new material must already be in the array
    // for the counts to match.
    if (m_pObjects == nullptr || m_nItemCount == m_pObjects->GetSize())
        FitColumns();
}

void CMaintainListCtrlTN::InsertItemOf(int nItem, CObjectData* pObject)
{
    // The item carries the material's pointer, which BeginMaterialDrag reads back. The image index
    // must be set by now.
    int at = InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, nItem, pObject->m_strName, 0, 0, pObject->m_nImageIndex,
                        reinterpret_cast<LPARAM>(pObject));
    // Column 1 exists only in the report.
    if (at >= 0 && m_nViewMode == viewReport)
        SetItemText(at, 1, pObject->m_strKind);
}

void CMaintainListCtrlTN::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLISTVIEW* pInfo = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    BeginMaterialDrag(pInfo != nullptr ? pInfo->iItem : -1);
    *pResult = 0;
}

DROPEFFECT CMaintainListCtrlTN::BeginMaterialDrag(int nItem)
{
    if (nItem < 0)
        nItem = GetNextItem(-1, LVNI_SELECTED);
    if (nItem < 0)
        return DROPEFFECT_NONE;
    // Only a material that is still in the array is offered.
    CObjectData* pObject = reinterpret_cast<CObjectData*>(GetItemData(nItem));
    bool bLive = false;
    // The pointer is only compared, not followed, because the item's material may have been
    // deleted.
    for (INT_PTR i = 0; m_pObjects != nullptr && i < m_pObjects->GetSize(); ++i)
        bLive = bLive || m_pObjects->GetAt(i) == pObject;
    if (!bLive)
        return DROPEFFECT_NONE;
    HGLOBAL hBlock = MakeMaterialDragBlock(pObject);
    if (hBlock == nullptr)
        return DROPEFFECT_NONE;
    // DoDragDrop returns when the drag is over, so the flag is set just as long as the drag runs.
    m_nDragFlags |= dragRunning;
    COleDataSource source;
    // Uses the format stored by OnCreate, or asks for it now when none is stored.
    source.CacheGlobalData(static_cast<CLIPFORMAT>(m_nMaterialFormat != 0 ? m_nMaterialFormat
                                                                          : GetMaterialDragFormat()),
                           hBlock);
    DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY);
    m_nDragFlags &= BYTE(~dragRunning);
    return effect;
}
