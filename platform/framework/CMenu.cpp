/*
 * Ties menu handles to CMenu objects through two process-wide maps: one for objects attached to a
 * handle, one for temporary wrappers made on demand. Attach and Detach keep the first map in step
 * with m_hMenu, and FromHandle consults it before falling back to the second. The first map also
 * settles ownership, since a CMenu destroys its menu on destruction only while that map names it.
 */
#include "platform/framework/CMenu.h"

#include "platform/framework/CWnd.h"

#include <map>
#include <memory>

namespace {
std::map<HMENU, CMenu*> g_attached;
std::map<HMENU, std::unique_ptr<CMenu>> g_temporaryMenus;

// The menu and position of an item named by command (searching pop-ups).
bool FindItem(HMENU menu, UINT id, HMENU* owner, int* pos)
{
    int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        // A pop-up entry is searched but not matched itself, so a hit is a plain item, and the
        // first one in depth-first order wins.
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            if (FindItem(sub, id, owner, pos))
                return true;
        } else if (::GetMenuItemID(menu, i) == id && !(::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)) {
            *owner = menu;
            *pos = i;
            return true;
        }
    }
    return false;
}
} // namespace

CMenu::~CMenu()
{
    if (m_hMenu && g_attached.count(m_hMenu) && g_attached[m_hMenu] == this)
        DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu || !::IsMenu(hMenu))
        return nullptr;
    auto attached = g_attached.find(hMenu);
    if (attached != g_attached.end())
        return attached->second;
    // Wrappers of dead menus are swept only here, when the handle has no attached object. Sweeping
    // before the lookup keeps a reused handle value from a stale entry only if the old menu is
    // already gone.
    for (auto it = g_temporaryMenus.begin(); it != g_temporaryMenus.end();)
        it = ::IsMenu(it->first) ? std::next(it) : g_temporaryMenus.erase(it);
    auto& slot = g_temporaryMenus[hMenu];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        slot->m_hMenu = hMenu;
    }
    return slot.get();
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (!hMenu || m_hMenu)
        return FALSE;
    m_hMenu = hMenu;
    g_attached[hMenu] = this;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    // A temporary wrapper is not in this map, and its handle may be attached to another object
    // whose entry has to stay.
    auto it = g_attached.find(h);
    if (it != g_attached.end() && it->second == this)
        g_attached.erase(it);
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName)
{
    return Attach(::LoadMenu(nullptr, lpszResourceName));
}

BOOL CMenu::DestroyMenu()
{
    // Detaching first leaves no map entry for a destroyed handle, and a second call finds null and
    // returns FALSE.
    HMENU h = Detach();
    return h ? ::DestroyMenu(h) : FALSE;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    HMENU owner = m_hMenu;
    int pos = static_cast<int>(nPosition);
    if (!(nFlags & MF_BYPOSITION) && !FindItem(m_hMenu, nPosition, &owner, &pos))
        return FALSE;
    if (pos < 0 || pos >= ::GetMenuItemCount(owner))
        return FALSE;
    // A replaced pop-up is not destroyed: it may be the new item too.
    ::RemoveMenu(owner, static_cast<UINT>(pos), MF_BYPOSITION);
    return ::InsertMenu(owner, static_cast<UINT>(pos), nFlags | MF_BYPOSITION, nIDNewItem, lpszNewItem);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // The first call only measures; the second gets n + 1 to make room for the terminator.
    int n = ::GetMenuString(m_hMenu, nIDItem, nullptr, 0, nFlags);
    LPTSTR buffer = rString.GetBufferSetLength(n);
    ::GetMenuString(m_hMenu, nIDItem, buffer, n + 1, nFlags);
    rString.ReleaseBuffer(n);
    return n;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}

void CMenu::SetItemText(UINT nIndex, LPCTSTR lpszText)
{
    UINT state = ::GetMenuState(m_hMenu, nIndex, MF_BYPOSITION);
    if (state == static_cast<UINT>(-1) || ::GetSubMenu(m_hMenu, static_cast<int>(nIndex)) || (state & MF_SEPARATOR))
        return;
    UINT id = ::GetMenuItemID(m_hMenu, static_cast<int>(nIndex));
    // ModifyMenu replaces the whole item, so its command and its grayed, disabled and checked
    // state are carried over.
    ModifyMenu(nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), id, lpszText);
}
