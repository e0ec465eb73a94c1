// The framework's list control (list view) in icon and report view.
#pragma once

#include "platform/framework/CImageList.h"
#include "platform/framework/CWnd.h"

typedef struct VelPosition* POSITION;

class CListCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(WC_LISTVIEW, "", dwStyle, rect, pParentWnd, nID);
    }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1)
    {
        LVCOLUMN col = {};
        col.mask = LVCF_TEXT | LVCF_FMT | (nWidth >= 0 ? LVCF_WIDTH : 0u) | (nSubItem >= 0 ? LVCF_SUBITEM : 0u);
        col.fmt = nFormat;
        col.cx = nWidth;
        col.pszText = const_cast<LPSTR>(lpszColumnHeading);
        col.iSubItem = nSubItem;
        return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&col)));
    }
    BOOL DeleteColumn(int nCol) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(nCol))); }
    BOOL SetColumnWidth(int nCol, int cx) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), MAKELONG(cx, 0))); }
    int InsertItem(const LVITEM* pItem) { return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    int InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }
    int InsertItem(int nItem, LPCTSTR lpszItem, int nImage) { return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0); }
    int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam)
    {
        LVITEM item = {};
        item.mask = nMask;
        item.iItem = nItem;
        item.pszText = const_cast<LPSTR>(lpszItem);
        item.state = nState;
        item.stateMask = nStateMask;
        item.iImage = nImage;
        item.lParam = lParam;
        return InsertItem(&item);
    }
    BOOL SetItem(const LVITEM* pItem) { return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL GetItem(LVITEM* pItem) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
    {
        LVITEM item = {};
        item.iSubItem = nSubItem;
        item.pszText = const_cast<LPSTR>(lpszText);
        return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    }
    CString GetItemText(int nItem, int nSubItem) const
    {
        char buffer[1024] = {};
        LVITEM item = {};
        item.iSubItem = nSubItem;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
    BOOL SetItemData(int nItem, DWORD_PTR dwData)
    {
        LVITEM item = {};
        item.mask = LVIF_PARAM;
        item.iItem = nItem;
        item.lParam = static_cast<LPARAM>(dwData);
        return SetItem(&item);
    }
    DWORD_PTR GetItemData(int nItem) const
    {
        LVITEM item = {};
        item.mask = LVIF_PARAM;
        item.iItem = nItem;
        return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
    }
    BOOL SetItemState(int nItem, UINT nState, UINT nMask)
    {
        LVITEM item = {};
        item.state = nState;
        item.stateMask = nMask;
        return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    }
    UINT GetItemState(int nItem, UINT nMask) const { return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), nMask)); }
    int GetNextItem(int nItem, int nFlags) const { return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), MAKELONG(nFlags, 0))); }
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    // Positions of the selected items: index + 1, 0 at the end.
    POSITION GetFirstSelectedItemPosition() const
    {
        return reinterpret_cast<POSITION>(static_cast<intptr_t>(1 + GetNextItem(-1, LVNI_SELECTED)));
    }
    int GetNextSelectedItem(POSITION& pos) const
    {
        int index = static_cast<int>(reinterpret_cast<intptr_t>(pos)) - 1;
        pos = reinterpret_cast<POSITION>(static_cast<intptr_t>(1 + GetNextItem(index, LVNI_SELECTED)));
        return index;
    }
    BOOL DeleteItem(int nItem) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(nItem))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    BOOL EnsureVisible(int nItem, BOOL) { return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem))); }
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
    {
        lpRect->left = static_cast<LONG>(nCode);
        return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect)));
    }
    int HitTest(POINT pt, UINT* pFlags = nullptr) const
    {
        LVHITTESTINFO info = {};
        info.pt = pt;
        int item = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
        if (pFlags)
            *pFlags = info.flags;
        return item;
    }
    // The list keeps using the image list; the caller keeps owning it.
    CImageList* SetImageList(CImageList* pImageList, int nImageListType)
    {
        CImageList*& slot = nImageListType == LVSIL_NORMAL ? m_normal : m_small;
        CImageList* old = slot;
        slot = pImageList;
        SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                    reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr));
        return old;
    }
    CImageList* GetImageList(int nImageListType) const { return nImageListType == LVSIL_NORMAL ? m_normal : m_small; }
    DWORD SetExtendedStyle(DWORD dwNewStyle) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(dwNewStyle))); }
    BOOL RedrawItems(int nFirst, int nLast) { return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(nFirst), nLast)); }
    BOOL Arrange(UINT nCode) { return static_cast<BOOL>(SendMessage(LVM_ARRANGE, nCode)); }

private:
    CImageList* m_normal = nullptr;
    CImageList* m_small = nullptr;
};
