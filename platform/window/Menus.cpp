/*
 * Keeps menus as plain data in a process-wide table and turns them into host menus only when they
 * are shown. A handle is a table position plus one, and every call resolves it again, so a
 * destroyed menu is recognised and its number is not given out again. Most calls find their item
 * through one lookup, by position in the menu itself or by command through its pop-ups too.
 * Showing a menu copies the data into a temporary host menu, waits for the choice and gives back
 * its command, which the callers send, post or return.
 */
#include "platform/window/Menus.h"

#include "platform/window/WindowInternal.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// With MF_POPUP the item uses popup and its id stays 0; otherwise it uses id and popup stays null.
struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    HMENU popup = nullptr;
};
// A destroyed menu keeps its place in the table with alive cleared, which keeps the handles of the
// others valid.
struct Menu {
    bool alive = true;
    std::vector<MenuItem> items;
};
// The entries are held by pointer, so a Menu* stays valid when a new menu makes the table grow.
std::vector<std::unique_ptr<Menu>> g_menus;
// Filled on first request by GetSystemMenu; an entry may hold the handle of a menu destroyed
// since.
std::map<HWND, HMENU> g_systemMenus;
// Stays in force for all menus run after it is set, until it is set again.
int g_testChoice = -1;

// Handle 1 is entry 0, so a null handle matches nothing. Gives null for unknown and destroyed
// menus alike.
Menu* MenuOf(HMENU h)
{
    uintptr_t i = reinterpret_cast<uintptr_t>(h);
    if (i < 1 || i > g_menus.size() || !g_menus[i - 1]->alive)
        return nullptr;
    return g_menus[i - 1].get();
}

HMENU NewMenu()
{
    g_menus.push_back(std::make_unique<Menu>());
    // The size after the insertion is the new index plus one, so the first menu gets handle 1.
    return reinterpret_cast<HMENU>(static_cast<uintptr_t>(g_menus.size()));
}

// The item by command (searching pop-ups) or by position.
MenuItem* ItemOf(HMENU h, UINT which, UINT flags, Menu** owner = nullptr, size_t* index = nullptr)
{
    // The pointer returned goes straight into the item list and holds only until that list
    // changes.
    Menu* m = MenuOf(h);
    if (!m)
        return nullptr;
    // A position counts in this menu alone and never reaches into a pop-up.
    if (flags & MF_BYPOSITION) {
        if (which >= m->items.size())
            return nullptr;
        if (owner)
            *owner = m;
        if (index)
            *index = which;
        return &m->items[which];
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& item = m->items[i];
        // Pop-ups and separators are left out because their id is normally 0 and would match a
        // search for command 0.
        if (!(item.flags & MF_POPUP) && !(item.flags & MF_SEPARATOR) && item.id == which) {
            if (owner)
                *owner = m;
            if (index)
                *index = i;
            return &item;
        }
        // Searched where the pop-up stands, so the first match in display order wins. The
        // innermost call fills in owner and index, which name the menu that directly holds the
        // item. A destroyed pop-up yields nothing and the search goes on.
        if (item.flags & MF_POPUP)
            if (MenuItem* inner = ItemOf(item.popup, which, flags, owner, index))
                return inner;
    }
    return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR id, LPCTSTR text)
{
    MenuItem item;
    // MF_BYPOSITION says how the caller names a place; it is not part of the item's state.
    item.flags = flags & ~(MF_BYPOSITION);
    if (flags & MF_POPUP)
        item.popup = reinterpret_cast<HMENU>(id);
    else
        item.id = static_cast<UINT>(id);
    // For these kinds of item the argument need not point to a string, so it is not read.
    if (text && !(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)))
        item.text = text;
    return item;
}

// Copies the whole tree at once, unlike the menu bar, which fills each pop-up as it opens.
void Fill(QMenu* q, HMENU h)
{
    Menu* m = MenuOf(h);
    if (!m)
        return;
    for (const MenuItem& item : m->items) {
        if (item.flags & MF_SEPARATOR) {
            q->addSeparator();
            continue;
        }
        // The accelerator text after a tab is shown as the shortcut column.
        QString text = vel::win::ToQ(item.text);
        text.replace(QLatin1Char('\t'), QLatin1Char('\t'));
        if (item.flags & MF_POPUP) {
            QMenu* sub = q->addMenu(text);
            sub->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
            Fill(sub, item.popup);
            continue;
        }
        QAction* a = q->addAction(text);
        // RunMenu reads the command back from here.
        a->setData(static_cast<uint>(item.id));
        a->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        // Checkable only when checked, so that a plain item does not become one that toggles.
        if (item.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
}

// Returns the chosen command, or 0 when the menu was closed without a choice.
UINT RunMenu(HMENU h, QPoint at)
{
    if (g_testChoice >= 0) {
        // A disabled item cannot be chosen.
        if (g_testChoice > 0)
            if (MenuItem* item = ItemOf(h, static_cast<UINT>(g_testChoice), MF_BYCOMMAND))
                if (item->flags & (MF_GRAYED | MF_DISABLED))
                    return 0;
        // A command the menu does not have is returned as it is; only a disabled item turns into
        // 0.
        return static_cast<UINT>(g_testChoice);
    }
    if (!vel::win::HaveApplication())
        return 0;
    // Lives for this one showing and takes its submenus with it.
    QMenu menu;
    Fill(&menu, h);
    QAction* chosen = menu.exec(at);
    return chosen ? chosen->data().toUInt() : 0;
}

// Builds the inner pop-ups first and hands each to its parent's item, so destroying the result
// destroys the whole tree.
HMENU BuildFromTemplate(const std::vector<MenuItemTemplate>& items, bool popup)
{
    HMENU h = popup ? CreatePopupMenu() : CreateMenu();
    for (const MenuItemTemplate& t : items) {
        if (t.flags & MF_POPUP)
            AppendMenu(h, MF_POPUP | (t.flags & (MF_GRAYED | MF_DISABLED)),
                       reinterpret_cast<UINT_PTR>(BuildFromTemplate(t.items, true)), t.text.c_str());
        else if ((t.flags & MF_SEPARATOR) || (t.id == 0 && t.text.empty()))
            AppendMenu(h, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenu(h, t.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED), t.id, t.text.c_str());
    }
    return h;
}

} // namespace

HMENU CreateMenu() { return NewMenu(); }
HMENU CreatePopupMenu() { return NewMenu(); }
BOOL IsMenu(HMENU h) { return MenuOf(h) != nullptr; }

BOOL DestroyMenu(HMENU h)
{
    Menu* m = MenuOf(h);
    if (!m)
        return FALSE;
    // The items are taken out and the menu marked dead before the recursion, so a menu that can be
    // reached from itself is not destroyed twice.
    std::vector<MenuItem> items = std::move(m->items);
    m->alive = false;
    for (const MenuItem& item : items)
        if (item.flags & MF_POPUP)
            DestroyMenu(item.popup);
    return TRUE;
}

HMENU LoadMenu(HINSTANCE hInstance, LPCTSTR name)
{
    MenuTemplate t;
    if (!LoadMenuTemplate(hInstance, name, t))
        return nullptr;
    return BuildFromTemplate(t.items, false);
}

BOOL AppendMenu(HMENU h, UINT flags, UINT_PTR id, LPCTSTR text)
{
    Menu* m = MenuOf(h);
    if (!m)
        return FALSE;
    m->items.push_back(MakeItem(flags, id, text));
    return TRUE;
}

BOOL InsertMenu(HMENU h, UINT position, UINT flags, UINT_PTR id, LPCTSTR text)
{
    Menu* m = MenuOf(h);
    if (!m)
        return FALSE;
    // The end is the fallback: in a menu of 3 items position 1 inserts before the second, while
    // position 9 appends.
    size_t index = m->items.size();
    if (flags & MF_BYPOSITION) {
        if (position < m->items.size())
            index = position;
    } else {
        Menu* owner = nullptr;
        size_t at = 0;
        // The command may be found in a nested pop-up, and then the new item goes in there, before
        // it. An unknown command appends to h itself.
        if (ItemOf(h, position, MF_BYCOMMAND, &owner, &at)) {
            owner->items.insert(owner->items.begin() + static_cast<long>(at), MakeItem(flags, id, text));
            return TRUE;
        }
    }
    m->items.insert(m->items.begin() + static_cast<long>(index), MakeItem(flags, id, text));
    return TRUE;
}

// Only takes the item out. A pop-up it held stays alive and is the caller's to destroy or reuse,
// unlike with DeleteMenu.
BOOL RemoveMenu(HMENU h, UINT position, UINT flags)
{
    Menu* owner = nullptr;
    size_t index = 0;
    if (!ItemOf(h, position, flags, &owner, &index))
        return FALSE;
    owner->items.erase(owner->items.begin() + static_cast<long>(index));
    return TRUE;
}

BOOL DeleteMenu(HMENU h, UINT position, UINT flags)
{
    Menu* owner = nullptr;
    size_t index = 0;
    MenuItem* item = ItemOf(h, position, flags, &owner, &index);
    if (!item)
        return FALSE;
    // Read before the erase, which makes the item pointer invalid.
    HMENU popup = (item->flags & MF_POPUP) ? item->popup : nullptr;
    owner->items.erase(owner->items.begin() + static_cast<long>(index));
    if (popup)
        DestroyMenu(popup);
    return TRUE;
}

DWORD CheckMenuItem(HMENU h, UINT which, UINT check)
{
    MenuItem* item = ItemOf(h, which, check & MF_BYPOSITION);
    if (!item)
        return static_cast<DWORD>(-1);
    DWORD old = item->flags & MF_CHECKED;
    // Replaces the check bit alone and keeps the others; the result is the former bit, or -1 for a
    // missing item.
    item->flags = (item->flags & ~static_cast<UINT>(MF_CHECKED)) | (check & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU h, UINT which, UINT enable)
{
    MenuItem* item = ItemOf(h, which, enable & MF_BYPOSITION);
    if (!item)
        return -1;
    BOOL old = static_cast<BOOL>(item->flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are cleared first, so a call with neither of them enables the item.
    item->flags = (item->flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT GetMenuState(HMENU h, UINT which, UINT flags)
{
    MenuItem* item = ItemOf(h, which, flags);
    if (!item)
        return static_cast<UINT>(-1);
    if (item->flags & MF_POPUP) {
        Menu* sub = MenuOf(item->popup);
        // With MF_POPUP at 0x10, an enabled pop-up of 3 items gives 0x310. Only the low byte of
        // the flags is kept, to leave room for the count.
        return ((sub ? static_cast<UINT>(sub->items.size()) : 0u) << 8) | (item->flags & 0xFF);
    }
    return item->flags;
}

// The -1 for a dead menu lets callers loop from 0 without a test of their own.
int GetMenuItemCount(HMENU h)
{
    Menu* m = MenuOf(h);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU h, int pos)
{
    Menu* m = MenuOf(h);
    if (!m || pos < 0 || pos >= static_cast<int>(m->items.size()))
        return static_cast<UINT>(-1);
    const MenuItem& item = m->items[static_cast<size_t>(pos)];
    return (item.flags & MF_POPUP) ? static_cast<UINT>(-1) : item.id;
}

HMENU GetSubMenu(HMENU h, int pos)
{
    Menu* m = MenuOf(h);
    if (!m || pos < 0 || pos >= static_cast<int>(m->items.size()))
        return nullptr;
    const MenuItem& item = m->items[static_cast<size_t>(pos)];
    return (item.flags & MF_POPUP) ? item.popup : nullptr;
}

int GetMenuString(HMENU h, UINT which, LPTSTR out, int cchMax, UINT flags)
{
    MenuItem* item = ItemOf(h, which, flags);
    if (!item)
        return 0;
    // Without a buffer the full length is returned, not counting the terminator; ItemString sizes
    // its buffer this way.
    if (!out || cchMax <= 0)
        return static_cast<int>(item->text.size());
    // The limit includes the terminator: 10 bytes of text with cchMax 5 copies 4 and returns 4.
    size_t n = std::min(item->text.size(), static_cast<size_t>(cchMax - 1));
    std::memcpy(out, item->text.data(), n);
    out[n] = 0;
    return static_cast<int>(n);
}

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert)
{
    if (!IsWindow(hWnd))
        return nullptr;
    auto found = g_systemMenus.find(hWnd);
    // Reverting only forgets the changed menu and returns null; the next plain call builds a fresh
    // one.
    if (bRevert) {
        if (found != g_systemMenus.end()) {
            DestroyMenu(found->second);
            g_systemMenus.erase(found);
        }
        return nullptr;
    }
    // A menu the program destroyed itself is replaced by a new one.
    if (found != g_systemMenus.end() && IsMenu(found->second))
        return found->second;
    // The platform's own items: restore, minimise, maximise and close.
    HMENU h = CreatePopupMenu();
    AppendMenu(h, MF_STRING, SC_RESTORE, "元のサイズに戻す(&R)");
    AppendMenu(h, MF_STRING, SC_MINIMIZE, "最小化(&N)");
    AppendMenu(h, MF_STRING, SC_MAXIMIZE, "最大化(&X)");
    AppendMenu(h, MF_SEPARATOR, 0, nullptr);
    AppendMenu(h, MF_STRING, SC_CLOSE, "閉じる(&C)\tAlt+F4");
    g_systemMenus[hWnd] = h;
    return h;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*)
{
    if (!MenuOf(hMenu))
        return FALSE;
    // The owner updates the items before they show.
    if (IsWindow(hWnd)) {
        SendMessage(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELONG(0, FALSE));
        // The handler may have destroyed the menu it was asked to update.
        if (!MenuOf(hMenu))
            return FALSE;
    }
    UINT command = RunMenu(hMenu, QPoint(x, y));
    // The caller gets the command itself, and nothing is posted.
    if (uFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(command);
    // Showing the menu runs the host's events, so the window may be gone by now.
    if (command && IsWindow(hWnd) && !(uFlags & TPM_NONOTIFY))
        PostMessage(hWnd, WM_COMMAND, command, 0);
    return TRUE;
}

void vel::ChoosePopupItemForTest(int command) { g_testChoice = command; }

void vel::OpenSystemMenu(HWND hWnd)
{
    HMENU menu = GetSystemMenu(hWnd, FALSE);
    if (!menu)
        return;
    // The menu opens at the top left corner of the client area, converted to screen coordinates.
    POINT p = {0, 0};
    ClientToScreen(hWnd, &p);
    UINT command = RunMenu(menu, QPoint(p.x, p.y));
    // Sent with the place where the menu opened; the window is checked again because it may have
    // closed meanwhile.
    if (command && IsWindow(hWnd))
        SendMessage(hWnd, WM_SYSCOMMAND, command, MAKELONG(p.x, p.y));
}
