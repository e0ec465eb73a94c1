// Menu bars of top-level windows: a QMenuBar above a client widget that
// holds the window's children. The pop-ups are filled from the menu each
// time they open, after the window has had WM_INITMENUPOPUP to update it.
#include "platform/window/Menus.h"

#include "platform/window/WindowInternal.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <type_traits>
#include <vector>

namespace vel {
namespace win {

namespace {

// Asks for the length first, then copies with room for the terminator: "File" gives n = 4, a
// buffer of 5 and a result cut back to 4. An item without text or a bad position gives an empty
// string.
std::string ItemString(HMENU menu, int pos)
{
    int n = GetMenuString(menu, static_cast<UINT>(pos), nullptr, 0, MF_BYPOSITION);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    GetMenuString(menu, static_cast<UINT>(pos), &text[0], n + 1, MF_BYPOSITION);
    text.resize(static_cast<size_t>(n));
    return text;
}

// Clearing a menu removes its actions but leaves the pop-ups that are its child widgets, so they
// are dropped here. Pop-ups nested deeper go with their parents.
void DropSubMenus(QWidget* owner)
{
    for (QMenu* sub : owner->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Unparented at once, so that the next refill no longer finds it; deleted later, because
        // one of its own signals may still be running.
        sub->setParent(nullptr);
        sub->deleteLater();
    }
}

void FillPopup(HWND hWnd, QMenu* q, HMENU menu);

// What happens when a pop-up opens: the window updates the menu, then the
// pop-up shows it.
void PreparePopup(HWND hWnd, QMenu* q, HMENU menu, int index)
{
    // Sent, not posted: the window's changes must be in the menu before it is read below.
    SendMessage(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELONG(index, FALSE));
    // The handler may have destroyed the window or the menu, so both are looked up again.
    if (Find(hWnd) && IsMenu(menu))
        FillPopup(hWnd, q, menu);
}

// The menu's items into a pop-up or the bar. A pop-up's commands show their
// check marks and tell the window of the item under the mouse; the bar's
// pop-ups put the window's prompt back to idle as they close.
template <class Target>
void AddItems(HWND hWnd, Target* q, HMENU menu)
{
    constexpr bool inPopup = std::is_same<Target, QMenu>::value;
    // A dead menu counts as -1, so the loop does not run.
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        // A pop-up's state holds its item count in the high byte.
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // Without the mask a pop-up's item count could pass for flags: 8 items shifted by 8 bits
        // give 0x800, which is the bit of MF_SEPARATOR in the Windows API.
        if (GetSubMenu(menu, i))
            state &= 0xFF;
        else if (state & MF_SEPARATOR) {
            // A separator takes an action too. Each item thus has one action at its own position,
            // which OpenDownTo relies on when it uses menu positions as action indexes.
            q->addSeparator();
            continue;
        }
        QString text = ToQ(ItemString(menu, i));
        bool enabled = !(state & (MF_GRAYED | MF_DISABLED));
        if (HMENU sub = GetSubMenu(menu, i)) {
            // The pop-up starts empty and is filled when it opens. Its parent is q, so
            // DropSubMenus finds it at the next refill.
            auto* popup = new QMenu(text, q);
            popup->menuAction()->setEnabled(enabled);
            q->addMenu(popup);
            QObject::connect(popup, &QMenu::aboutToShow, popup, [hWnd, popup, sub, i]() { PreparePopup(hWnd, popup, sub, i); });
            if (!inPopup) {
                // The menus closed: the window's prompt goes back to idle.
                QObject::connect(popup, &QMenu::aboutToHide, popup, [hWnd]() {
                    // The window may be destroyed while its pop-up is closing. A high word of
                    // 0xFFFF with a null menu is the platform's sign that the menu was closed.
                    if (Find(hWnd))
                        SendMessage(hWnd, WM_MENUSELECT, MAKELONG(0, 0xFFFF), 0);
                });
            }
            continue;
        }
        // The command is read once and captured by value, so the action keeps it until the next
        // refill even when the menu changes.
        UINT id = GetMenuItemID(menu, i);
        QAction* a = q->addAction(text);
        a->setData(id);
        a->setEnabled(enabled);
        if (inPopup && (state & MF_CHECKED)) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        // Posted, so the command runs from the message loop after this signal has returned; its
        // handler may rebuild the bar that owns the action.
        QObject::connect(a, &QAction::triggered, [hWnd, id]() { PostMessage(hWnd, WM_COMMAND, id, 0); });
        if (inPopup) {
            QObject::connect(a, &QAction::hovered, [hWnd, id, menu, state]() {
                // The state is the one read when the pop-up was filled, so it agrees with what the
                // user sees.
                SendMessage(hWnd, WM_MENUSELECT, MAKELONG(id, state & 0xFFFF), reinterpret_cast<LPARAM>(menu));
            });
        }
    }
}

void FillPopup(HWND hWnd, QMenu* q, HMENU menu)
{
    // Clear first, then drop the pop-ups left behind, then read the menu: every opening starts
    // from an empty pop-up.
    q->clear();
    DropSubMenus(q);
    AddItems(hWnd, q, menu);
}

void BuildBar(Window* w)
{
    // An existing bar is kept and only its items are replaced.
    auto* bar = qobject_cast<QMenuBar*>(w->menuBar.data());
    if (!bar) {
        bar = new QMenuBar(w->widget);
        // The bar stays a widget inside the window even on hosts with a global menu bar, since
        // LayoutMenuBar places it and takes its height off the client area.
        bar->setNativeMenuBar(false);
        w->menuBar = bar;
    }
    bar->clear();
    DropSubMenus(bar);
    AddItems(w->hwnd, bar, w->menu);
    // A child widget added to a window that is already visible stays hidden until it is shown.
    bar->show();
}

// The positions from the menu down to the item of a command.
bool PathTo(HMENU menu, UINT command, std::vector<int>& path)
{
    // Searches depth first, and the first match wins. If the second item of the bar is a pop-up
    // whose third item has the command, the path is {1, 2}.
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        path.push_back(i);
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (PathTo(sub, command, path))
                return true;
        } else if (!(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) &&
                   GetMenuItemID(menu, i) == command) {
            return true;
        }
        // Takes back this level's position, so that a failed search leaves the path as it was on
        // entry.
        path.pop_back();
    }
    return false;
}

// Opens the pop-ups down to the command's item as the user would and gives
// its action and the top pop-up.
QAction* OpenDownTo(HWND hWnd, UINT command, QMenu** top)
{
    Window* w = Find(hWnd);
    auto* bar = w ? qobject_cast<QMenuBar*>(w->menuBar.data()) : nullptr;
    std::vector<int> path;
    // The path comes from the menu as it is before any pop-up has been updated.
    if (!bar || !PathTo(w->menu, command, path))
        return nullptr;
    HMENU menu = w->menu;
    QList<QAction*> actions = bar->actions();
    if (top)
        *top = nullptr;
    for (size_t level = 0; level < path.size(); ++level) {
        int pos = path[level];
        // An update by the window may have removed items since the path was found.
        if (pos >= actions.size())
            return nullptr;
        QAction* a = actions[pos];
        // The target is returned even when it is disabled; callers test that themselves.
        if (level + 1 == path.size())
            return a;
        QMenu* popup = a->menu();
        HMENU sub = GetSubMenu(menu, pos);
        // A disabled title cannot be opened, so the items below it are out of reach.
        if (!popup || !sub || !a->isEnabled())
            return nullptr;
        if (top && !*top)
            *top = popup;
        // Refills the pop-up without showing it. Its actions may be read only after this, because
        // the refill deletes the earlier ones.
        PreparePopup(hWnd, popup, sub, pos);
        if (!Find(hWnd))
            return nullptr;
        menu = sub;
        actions = popup->actions();
    }
    return nullptr;
}

} // namespace

// Puts the bar across the top and gives the client widget the rest: 600 high with a bar of 22 puts
// the client at 22 with a height of 578. Does nothing while there is no client widget.
void LayoutMenuBar(Window* w)
{
    if (!w->widget || !w->client)
        return;
    int width = w->widget->width(), height = w->widget->height();
    int barHeight = w->menuBar ? w->menuBar->sizeHint().height() : 0;
    if (w->menuBar)
        w->menuBar->setGeometry(0, 0, width, barHeight);
    // A window lower than its bar gets a client height of 0, not a negative one.
    w->client->setGeometry(0, barHeight, width, std::max(0, height - barHeight));
}

} // namespace win
} // namespace vel

using vel::win::Find;
using vel::win::Window;

BOOL SetMenu(HWND hWnd, HMENU hMenu)
{
    Window* w = Find(hWnd);
    // Child windows have no menu bar. A null menu is accepted and removes the bar, while a dead
    // handle is refused.
    if (!w || !w->widget || (w->style & WS_CHILD) || (hMenu && !IsMenu(hMenu)))
        return FALSE;
    QSize before = vel::win::ClientWidget(w)->size();
    // The former menu is not destroyed here; from now on it is the caller's.
    w->menu = hMenu;
    if (!hMenu) {
        if (w->client) {
            // The children go back to the window's own widget before the client widget is deleted,
            // since deleting a Qt widget deletes its children.
            for (HWND child : w->children)
                if (Window* c = Find(child); c && c->widget)
                    c->widget->setParent(w->widget), c->widget->setVisible(!(c->style & WS_CHILD) || !c->widget->isHidden());
            delete w->menuBar.data();
            delete w->client.data();
        }
    } else {
        // Made for the first menu only; a later menu keeps the client widget and just refills the
        // bar.
        if (!w->client) {
            auto* client = new QWidget(w->widget);
            w->client = client;
            // The window's children move into the client area, where they
            // keep their places.
            for (HWND child : w->children) {
                Window* c = Find(child);
                if (!c || !c->widget)
                    continue;
                // Giving a widget a new parent hides it and moves it, so both states are saved
                // first and restored afterwards.
                bool hidden = c->widget->isHidden();
                QRect geometry = c->widget->geometry();
                c->widget->setParent(client);
                c->widget->setGeometry(geometry);
                c->widget->setVisible(!hidden);
            }
            client->show();
        }
        // Built before the layout, because the bar's height depends on its items.
        vel::win::BuildBar(w);
        vel::win::LayoutMenuBar(w);
    }
    QSize after = vel::win::ClientWidget(w)->size();
    // A bar that comes or goes changes the room for the contents. The new size is sent at once,
    // width in the low word and height in the high word.
    if (after != before)
        SendMessage(hWnd, WM_SIZE, SIZE_RESTORED, MAKELONG(after.width(), after.height()));
    return TRUE;
}

HMENU GetMenu(HWND hWnd)
{
    Window* w = Find(hWnd);
    // A menu destroyed by the program is not handed out, though the window still holds its handle.
    return (w && IsMenu(w->menu)) ? w->menu : nullptr;
}

// Needed after changes to the top-level items. Changes inside a pop-up show without it, since
// pop-ups are refilled on opening.
BOOL DrawMenuBar(HWND hWnd)
{
    Window* w = Find(hWnd);
    if (!w || !w->menu || !IsMenu(w->menu))
        return FALSE;
    vel::win::BuildBar(w);
    vel::win::LayoutMenuBar(w);
    return TRUE;
}

bool vel::ChooseMenuBarItemForTest(HWND hWnd, UINT command)
{
    QMenu* top = nullptr;
    QAction* a = win::OpenDownTo(hWnd, command, &top);
    bool chosen = a && a->isEnabled() && !a->menu();
    if (chosen)
        a->trigger();
    // The pop-ups were filled but never shown, so the closing signal is raised by hand and the
    // window gets its final WM_MENUSELECT.
    if (top && Find(hWnd))
        emit top->aboutToHide();
    MSG m;
    // Triggering only posts the command. This delivers it, along with other WM_COMMAND messages
    // waiting for the window or its children.
    while (PeekMessage(&m, hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        DispatchMessage(&m);
    return chosen;
}

bool vel::MenuBarItemForTest(HWND hWnd, UINT command, bool* enabled, bool* checked, std::string* text)
{
    QAction* a = win::OpenDownTo(hWnd, command, nullptr);
    if (!a)
        return false;
    if (enabled)
        *enabled = a->isEnabled();
    // Only checked items are made checkable, and only in pop-ups, so a command directly on the bar
    // reports false.
    if (checked)
        *checked = a->isCheckable() && a->isChecked();
    if (text)
        *text = win::FromQ(a->text());
    return true;
}

bool vel::HoverMenuBarItemForTest(HWND hWnd, UINT command)
{
    QAction* a = win::OpenDownTo(hWnd, command, nullptr);
    if (!a)
        return false;
    // In a pop-up this sends WM_MENUSELECT before returning. A command directly on the bar has no
    // hover handler and sends nothing.
    a->hover();
    return true;
}

// Reads the bar, not the menu, so a title changed since the last rebuild still shows its former
// text.
std::vector<std::string> vel::MenuBarTitlesForTest(HWND hWnd)
{
    std::vector<std::string> titles;
    Window* w = Find(hWnd);
    if (auto* bar = w ? qobject_cast<QMenuBar*>(w->menuBar.data()) : nullptr)
        for (QAction* a : bar->actions())
            if (!a->isSeparator())
                titles.push_back(vel::win::FromQ(a->text()));
    return titles;
}

bool vel::ShowMenuBarPopupForTest(HWND hWnd, int index)
{
    Window* w = Find(hWnd);
    auto* bar = w ? qobject_cast<QMenuBar*>(w->menuBar.data()) : nullptr;
    // The index counts separators as well.
    if (!bar || index < 0 || index >= bar->actions().size() || !bar->actions()[index]->menu())
        return false;
    // Activating the title makes Qt open its pop-up, which runs PreparePopup through aboutToShow.
    bar->setActiveAction(bar->actions()[index]);
    return bar->actions()[index]->menu()->isVisible();
}

// Hiding raises aboutToHide, so the window gets the same closing WM_MENUSELECT as when the user
// closes the pop-up.
void vel::CloseMenuBarForTest(HWND hWnd)
{
    Window* w = Find(hWnd);
    if (auto* bar = w ? qobject_cast<QMenuBar*>(w->menuBar.data()) : nullptr)
        for (QAction* a : bar->actions())
            if (a->menu() && a->menu()->isVisible())
                a->menu()->hide();
}
