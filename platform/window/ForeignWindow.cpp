// Windows of other processes, reached through X11: existence, geometry,
// parent and child lookup, the owning process, a close request, and windows
// of ours created inside a foreign window.
#include "platform/window/ForeignWindow.h"

#include "platform/window/WindowInternal.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace vel {
namespace win {

xcb_connection_t* XConnection()
{
    if (!HaveApplication())
        return nullptr;
    auto* app = static_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

uint32_t XAtom(xcb_connection_t* c, const char* name, size_t length)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(length), name), nullptr);
    xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

uint32_t XMessageAtom(xcb_connection_t* c)
{
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom == XCB_ATOM_NONE)
        atom = XAtom(c, "_VELMORIA_WINDOW_MESSAGE", std::strlen("_VELMORIA_WINDOW_MESSAGE"));
    return atom;
}

bool SendXMessage(xcb_connection_t* c, uint32_t id, uint32_t data0, uint32_t data1, uint32_t data2)
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = XMessageAtom(c);
    event.data.data32[0] = data0;
    event.data.data32[1] = data1;
    event.data.data32[2] = data2;
    // With no event mask the event goes to the client that created the window.
    xcb_void_cookie_t cookie =
        xcb_send_event_checked(c, 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    std::free(error);
    return error == nullptr;
}

namespace {

// Our own windows created inside a foreign window, by native id.
std::unordered_map<xcb_window_t, HWND> g_embedded;

xcb_connection_t* Connection() { return XConnection(); }

xcb_atom_t Atom(xcb_connection_t* c, const char* name) { return XAtom(c, name, std::strlen(name)); }

xcb_atom_t MessageAtom(xcb_connection_t* c) { return XMessageAtom(c); }

xcb_atom_t PidAtom(xcb_connection_t* c)
{
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom == XCB_ATOM_NONE)
        atom = Atom(c, "_NET_WM_PID");
    return atom;
}

// The X11 id a handle stands for when it is not one of ours.
bool ForeignId(HWND hWnd, xcb_window_t* id)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(hWnd);
    if (value == 0 || value > 0xFFFFFFFFu || Find(hWnd))
        return false;
    *id = static_cast<xcb_window_t>(value);
    return true;
}

} // namespace

// Our window with this native id, or null.
HWND OwnWindowOf(uint32_t id)
{
    for (HWND h : AllWindows()) {
        Window* w = Find(h);
        if (w && w->widget && w->widget->internalWinId() && static_cast<xcb_window_t>(w->widget->internalWinId()) == id)
            return h;
    }
    return nullptr;
}

static bool Exists(xcb_connection_t* c, xcb_window_t id)
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), &error);
    bool ok = r != nullptr && error == nullptr;
    std::free(r);
    std::free(error);
    return ok;
}

// A native id as a handle: our window when it is one of ours.
HWND HandleOf(uint32_t id)
{
    if (HWND own = OwnWindowOf(id))
        return own;
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(id));
}

namespace {

class ForeignEventFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
        case XCB_CLIENT_MESSAGE: {
            auto* cm = reinterpret_cast<xcb_client_message_event_t*>(event);
            xcb_connection_t* c = Connection();
            if (!c || cm->format != 32 || cm->type != MessageAtom(c))
                return false;
            // Only a close request is taken from another process: its
            // parameters are plain numbers, never pointers.
            HWND h = OwnWindowOf(cm->window);
            if (h && cm->data.data32[0] == WM_CLOSE)
                PostMessage(h, WM_CLOSE, cm->data.data32[1], static_cast<LPARAM>(cm->data.data32[2]));
            else if (h)
                // The desktop requests (show, foreground, copied data) run
                // later, outside the host's event filter.
                QueueForeignRequest(h, cm->data.data32[0], cm->data.data32[1], cm->data.data32[2]);
            return true;
        }
        case XCB_DESTROY_NOTIFY: {
            // The server destroys a window of ours along with its foreign
            // parent; the window then ends here as well.
            auto* d = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            auto it = g_embedded.find(d->window);
            if (it != g_embedded.end()) {
                HWND h = it->second;
                g_embedded.erase(it);
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [h]() { DestroyWindow(h); }, Qt::QueuedConnection);
                return false;
            }
            // Another client destroyed a top-level window of ours: the
            // window ends as if it had been destroyed here. (A window that
            // we destroy ourselves, or whose native window was made anew,
            // no longer has this id.)
            HWND h = d->event == d->window ? OwnWindowOf(d->window) : nullptr;
            if (h == nullptr || (GetWindowLong(h, GWL_STYLE) & WS_CHILD) != 0)
                return false;
            const xcb_window_t id = d->window;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [h, id]() {
                    if (OwnWindowOf(id) != h)
                        return;
                    DestroyWindow(h);
                    // A loop that waits for messages (a modal dialog's) looks
                    // at its window again.
                    PostMessage(nullptr, WM_NULL, 0, 0);
                },
                Qt::QueuedConnection);
            return false;
        }
        default:
            return false;
        }
    }
};

} // namespace

void WatchForeignEvents()
{
    static ForeignEventFilter* filter = nullptr;
    if (filter || !Connection())
        return;
    filter = new ForeignEventFilter;
    QCoreApplication::instance()->installNativeEventFilter(filter);
}

bool DisplayConnectionLost()
{
    static xcb_connection_t* c = nullptr;
    if (c == nullptr)
        c = Connection();
    return c != nullptr && xcb_connection_has_error(c) != 0;
}

void StampProcessId(unsigned long nativeId)
{
    xcb_connection_t* c = Connection();
    if (!c || nativeId == 0)
        return;
    uint32_t pid = static_cast<uint32_t>(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(nativeId), PidAtom(c), XCB_ATOM_CARDINAL,
                        32, 1, &pid);
    xcb_flush(c);
}

bool IsForeignWindow(HWND hWnd)
{
    xcb_window_t id;
    xcb_connection_t* c = Connection();
    return c && ForeignId(hWnd, &id) && Exists(c, id);
}

bool ForeignClientRect(HWND hWnd, RECT* rect)
{
    xcb_window_t id;
    xcb_connection_t* c = Connection();
    if (!c || !rect || !ForeignId(hWnd, &id))
        return false;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    if (!g)
        return false;
    *rect = {0, 0, g->width, g->height};
    std::free(g);
    return true;
}

bool ForeignWindowRect(HWND hWnd, RECT* rect)
{
    xcb_window_t id;
    xcb_connection_t* c = Connection();
    if (!c || !rect || !ForeignId(hWnd, &id))
        return false;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    if (!g)
        return false;
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, g->root, 0, 0), nullptr);
    if (t) {
        *rect = {t->dst_x, t->dst_y, t->dst_x + g->width, t->dst_y + g->height};
        std::free(t);
    }
    std::free(g);
    return t != nullptr;
}

HWND ForeignParent(HWND hWnd)
{
    xcb_window_t id;
    xcb_connection_t* c = Connection();
    if (!c || !ForeignId(hWnd, &id))
        return nullptr;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
    if (!tree)
        return nullptr;
    HWND parent = tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE ? nullptr : HandleOf(tree->parent);
    std::free(tree);
    return parent;
}

HWND NativeRelative(HWND hWnd, UINT cmd)
{
    xcb_connection_t* c = Connection();
    if (!c || (cmd != GW_CHILD && cmd != GW_HWNDNEXT && cmd != GW_HWNDPREV))
        return nullptr;
    xcb_window_t id = 0;
    if (Window* w = Find(hWnd)) {
        // Only the children of our windows come from here; a window that
        // never had a native id has no child from outside.
        if (cmd != GW_CHILD || !w->widget || !w->widget->internalWinId())
            return nullptr;
        id = static_cast<xcb_window_t>(w->widget->internalWinId());
    } else if (!ForeignId(hWnd, &id)) {
        return nullptr;
    }
    xcb_window_t list = id;
    if (cmd != GW_CHILD) {
        xcb_query_tree_reply_t* up = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
        if (!up)
            return nullptr;
        list = up->parent;
        std::free(up);
        if (list == XCB_WINDOW_NONE)
            return nullptr;
    }
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, list), nullptr);
    if (!tree)
        return nullptr;
    // Children come bottom first; the first child is the topmost, and the
    // next window is the one below.
    int count = xcb_query_tree_children_length(tree);
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    int at = -1;
    if (cmd == GW_CHILD) {
        at = count - 1;
    } else {
        for (int i = 0; i < count; ++i)
            if (kids[i] == id)
                at = cmd == GW_HWNDNEXT ? i - 1 : i + 1;
    }
    HWND found = at >= 0 && at < count ? HandleOf(kids[at]) : nullptr;
    std::free(tree);
    return found;
}

bool PostToForeign(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    xcb_window_t id;
    xcb_connection_t* c = Connection();
    if (!c || msg != WM_CLOSE || !ForeignId(hWnd, &id) || !Exists(c, id))
        return false;
    return SendXMessage(c, id, msg, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
}

void EmbedInForeign(HWND child, QWidget* widget, HWND foreignParent)
{
    xcb_window_t parentId;
    if (!widget || !ForeignId(foreignParent, &parentId))
        return;
    WatchForeignEvents();
    QRect geometry = widget->geometry();
    widget->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    widget->setAttribute(Qt::WA_NativeWindow);
    xcb_window_t own = static_cast<xcb_window_t>(widget->winId());
    QPointer<QWindow> parent = QWindow::fromWinId(static_cast<WId>(parentId));
    widget->windowHandle()->setParent(parent);
    widget->setGeometry(geometry);
    StampProcessId(own);
    g_embedded[own] = child;
    QObject::connect(widget, &QObject::destroyed, [own, parent]() {
        g_embedded.erase(own);
        // Later, once the widget's own window is gone: it is a child of this one.
        if (parent)
            parent->deleteLater();
    });
}

} // namespace win
} // namespace vel

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    DWORD pid = 0;
    if (vel::win::Find(hWnd)) {
        pid = static_cast<DWORD>(::getpid());
    } else if (vel::win::IsForeignWindow(hWnd)) {
        xcb_connection_t* c = vel::win::Connection();
        xcb_window_t id = static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(hWnd));
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, vel::win::PidAtom(c), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
            std::memcpy(&pid, xcb_get_property_value(r), 4);
        std::free(r);
        if (pid == 0) {
            // A window without the property: its thread is unknown.
            if (lpdwProcessId)
                *lpdwProcessId = 0;
            return 0;
        }
    }
    if (lpdwProcessId)
        *lpdwProcessId = pid;
    // One thread per process: the thread is named by the process id.
    return pid;
}
