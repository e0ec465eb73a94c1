// Which of this process's windows lies under a screen point, found from our
// own windows alone: the X server's answer would also count the windows of
// other programs (and, under tests, of the tests running beside us).
#include "platform/window/WindowInternal.h"

#include <QApplication>

namespace vel {
namespace win {

namespace {

bool Shows(const Window* w) { return w && w->widget && w->widget->isVisible() && !w->widget->isMinimized(); }

bool Contains(const Window* w, POINT pt)
{
    QWidget* widget = w->widget;
    QRect r = widget->isWindow() ? widget->frameGeometry() : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    return r.contains(QPoint(pt.x, pt.y));
}

} // namespace

HWND OwnWindowFromPoint(POINT pt)
{
    // Among the top-level windows there, the active one, else the one made
    // last (a tool window or dialog is made after the window it stays above).
    Window* top = nullptr;
    QWidget* active = QApplication::activeWindow();
    for (HWND h : AllWindows()) {
        Window* w = Find(h);
        if (!Shows(w) || !w->widget->isWindow() || !Contains(w, pt))
            continue;
        if (active && w->widget == active) {
            top = w;
            break;
        }
        if (!top || reinterpret_cast<uintptr_t>(h) > reinterpret_cast<uintptr_t>(top->hwnd))
            top = w;
    }
    if (!top)
        return nullptr;
    // Then down the children: the last made of those there is on top.
    for (Window* w = top;;) {
        Window* next = nullptr;
        for (auto it = w->children.rbegin(); it != w->children.rend() && !next; ++it) {
            Window* c = Find(*it);
            if (Shows(c) && !c->widget->isWindow() && Contains(c, pt))
                next = c;
        }
        if (!next)
            return w->hwnd;
        w = next;
    }
}

} // namespace win
} // namespace vel
