// The desktop's top-level windows across processes: the desktop window and
// the walk over its top-level windows, window properties that another
// process can read (kept on the X11 window), bringing another process's
// window forward, its last active pop-up, and WM_COPYDATA into another
// process.
#include "platform/window/ForeignWindow.h"
#include "platform/window/WindowInternal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <map>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace vel {
namespace win {

namespace {

// Requests between our processes (the message type's first value; WM_CLOSE
// is the other one).
constexpr uint32_t kShowRequest = 0x7E000001u;        // arg1: the SW_ command
constexpr uint32_t kForegroundRequest = 0x7E000002u;
constexpr uint32_t kCopyDataRequest = 0x7E000003u;    // arg1: the property, arg2: the sender

// Copied data larger than this is refused (it travels in one request).
constexpr size_t kMaxCopyData = 64 * 1024;

// Holds the properties of this process's own windows, by handle and then by name. GetProp answers
// for our windows from here alone; the copy on the X11 window exists for other processes. The
// values are plain handles, and nothing here frees what they refer to.
std::unordered_map<HWND, std::map<std::string, HANDLE>> g_props;

// The display: the host application's connection, else one of our own, so
// that a second start can find the first before it has set up any window.
xcb_connection_t* DisplayConnection()
{
    // The host's connection is asked for on every call, so once it exists it is used even if a
    // connection of our own was opened earlier.
    if (xcb_connection_t* c = XConnection())
        return c;
    static xcb_connection_t* s_own = nullptr;
    static bool s_tried = false;
    // Our own connection is tried once per process. A missing DISPLAY or a failed connect is
    // remembered as null, so later calls return at once instead of trying again.
    if (!s_tried) {
        s_tried = true;
        if (std::getenv("DISPLAY")) {
            s_own = xcb_connect(nullptr, nullptr);
            // xcb_connect hands back an object even when it fails, so the error state is what
            // tells, and the failed object must still be released with xcb_disconnect.
            if (xcb_connection_has_error(s_own)) {
                xcb_disconnect(s_own);
                s_own = nullptr;
            }
        }
    }
    return s_own;
}

// SetProp, GetProp and RemoveProp all build the atom name here. Processes find each other's
// properties only while they agree on this prefix.
std::string PropertyAtomName(const char* name) { return std::string("_VELMORIA_PROP_") + name; }

// Gives the root window of the first screen, or none when the setup lists no screen.
xcb_window_t RootOf(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem ? it.data->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

// The foreign X11 id behind a handle that is not one of ours.
bool ForeignXId(HWND hWnd, xcb_window_t* id)
{
    // A foreign handle is the X11 id itself stored in the pointer value. X11 ids have 32 bits, so
    // a larger value cannot be one, and a handle that Find knows is ours and must not be read as
    // an id.
    uintptr_t value = reinterpret_cast<uintptr_t>(hWnd);
    if (value == 0 || value > 0xFFFFFFFFu || Find(hWnd))
        return false;
    *id = static_cast<xcb_window_t>(value);
    return true;
}

// The native id of our top-level window, made when asked (null: none).
xcb_window_t OwnNativeId(HWND hWnd, bool create)
{
    // Child windows and widgets that are not windows of their own yield none, so nothing about
    // them is published to other processes.
    Window* w = Find(hWnd);
    if (!w || !w->widget || (w->style & WS_CHILD) || !w->widget->isWindow())
        return XCB_WINDOW_NONE;
    // Asking for the id could make Qt create the native window. Callers that only read or clean up
    // pass false for create, so the call has no such side effect.
    if (!w->widget->internalWinId() && !create)
        return XCB_WINDOW_NONE;
    return static_cast<xcb_window_t>(GetNativeWindowId(hWnd));
}

// The top-level windows, topmost first: the window manager's stacking list
// when there is one, else the root's children.
std::vector<xcb_window_t> TopLevels(xcb_connection_t* c)
{
    std::vector<xcb_window_t> out;
    const xcb_window_t root = RootOf(c);
    const char* name = "_NET_CLIENT_LIST_STACKING";
    xcb_atom_t stacking = XAtom(c, name, std::strlen(name));
    if (stacking != XCB_ATOM_NONE) {
        // The length argument counts 32-bit units, so this reads up to 65536 window ids.
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, stacking, XCB_ATOM_WINDOW, 0, 65536), nullptr);
        if (r && r->format == 32 && xcb_get_property_value_length(r) > 0) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
            // The reply length is in bytes, four to an id. The manager lists windows bottom to
            // top, so the loop runs backwards: a property holding A, B, C gives C, B, A.
            const int n = xcb_get_property_value_length(r) / 4;
            for (int i = n - 1; i >= 0; --i)
                out.push_back(ids[i]);
        }
        std::free(r);
        // An absent or empty list falls through to the root's children.
        if (!out.empty())
            return out;
    }
    // The server also reports children bottom to top, so this loop is reversed as well and both
    // sources give the same order.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (tree) {
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0; --i)
            out.push_back(kids[i]);
        std::free(tree);
    }
    return out;
}

void WriteProperty(xcb_connection_t* c, xcb_window_t id, const std::string& name, HANDLE data)
{
    // A property of format 32 holds 32-bit items, so the 64-bit value is split with the low word
    // first: 0x0000000500000007 becomes 7, 5. GetProp joins the words in the same order.
    const uint64_t value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data));
    const uint32_t words[2] = {static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)};
    const std::string atomName = PropertyAtomName(name.c_str());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XAtom(c, atomName.data(), atomName.size()), XCB_ATOM_CARDINAL,
                        32, 2, words);
}

// Another process asked for our window: with a window manager the host's
// activation asks it; without one the keyboard focus goes to the window at
// once (the host's request would carry an older time and be ignored).
void TakeFocusWithoutManager(HWND h)
{
    xcb_connection_t* c = XConnection();
    // A window without a native id cannot take the focus, so none is made for it.
    xcb_window_t id = OwnNativeId(h, false);
    if (!c || id == XCB_WINDOW_NONE)
        return;
    const char* name = "_NET_SUPPORTING_WM_CHECK";
    xcb_get_property_reply_t* wm = xcb_get_property_reply(
        c, xcb_get_property(c, 0, RootOf(c), XAtom(c, name, std::strlen(name)), XCB_ATOM_WINDOW, 0, 1), nullptr);
    // A window manager that follows the convention leaves a window id of four bytes in this
    // property on the root. A missing property has length 0 and counts as no manager.
    const bool managed = wm && xcb_get_property_value_length(wm) >= 4;
    std::free(wm);
    if (managed)
        return;
    // The server answers a focus request for a window that is not viewable with an error, so the
    // map state is asked first.
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    if (viewable) {
        // XCB_CURRENT_TIME makes the server use its own clock, so the request is not dropped as
        // older than the last focus change.
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, id, XCB_CURRENT_TIME);
        xcb_flush(c);
    }
}

// Delivers copied data that another process left on our window.
void DeliverCopyData(HWND h, uint32_t property, uint32_t sender)
{
    xcb_connection_t* c = XConnection();
    xcb_window_t id = OwnNativeId(h, false);
    if (!c || id == XCB_WINDOW_NONE || property == XCB_ATOM_NONE)
        return;
    // Read and remove it: each copy is delivered once.
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 1, id, property, XCB_ATOM_CARDINAL, 0, (kMaxCopyData + 16) / 4), nullptr);
    // The read covers 65552 bytes, enough for the 12-byte header and the largest data of 65536.
    // Bytes left over mean the property is longer than SendCopyDataToForeign writes, and fewer
    // than 12 mean there is no full header; both are dropped.
    if (!r || r->format != 8 || r->bytes_after != 0 || xcb_get_property_value_length(r) < 12) {
        std::free(r);
        return;
    }
    const auto* bytes = static_cast<const BYTE*>(xcb_get_property_value(r));
    const size_t length = static_cast<size_t>(xcb_get_property_value_length(r));
    uint64_t tag = 0;
    uint32_t size = 0;
    std::memcpy(&tag, bytes, 8);
    std::memcpy(&size, bytes + 8, 4);
    // The size field comes from the other process, so it is checked against what arrived. With 20
    // bytes received, a size of up to 8 passes. The subtraction cannot wrap, because at least 12
    // bytes were required above.
    if (size > length - 12) {
        std::free(r);
        return;
    }
    // The data is copied out so that the reply can be freed before the message handler runs.
    std::vector<BYTE> data(bytes + 12, bytes + 12 + size);
    std::free(r);
    COPYDATASTRUCT cds = {static_cast<ULONG_PTR>(tag), size, data.empty() ? nullptr : data.data()};
    // The structure and its data live on this function's stack and in its vector, so a handler
    // that wants to keep the data must copy it before it returns.
    SendMessage(h, WM_COPYDATA, static_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&cds));
}

} // namespace

// Takes a request that came from another process. Unknown request values are dropped here, and the
// work itself is put off to the application's event loop.
void QueueForeignRequest(HWND hWnd, uint32_t request, uint32_t arg1, uint32_t arg2)
{
    if (request != kShowRequest && request != kForegroundRequest && request != kCopyDataRequest)
        return;
    // The queued call runs later, on the thread of the application object, so a handler that shows
    // windows or runs long does not run inside the caller. The arguments are captured by value for
    // that reason.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [hWnd, request, arg1, arg2]() {
            // The window may have been destroyed between queuing and running, so the handle is
            // looked up again here.
            Window* w = Find(hWnd);
            if (!w || (w->style & WS_CHILD))
                return;
            switch (request) {
            case kShowRequest:
                // Only the commands that bring a window back.
                if (arg1 == SW_RESTORE || arg1 == SW_SHOW || arg1 == SW_SHOWNORMAL)
                    ShowWindow(hWnd, static_cast<int>(arg1));
                break;
            case kForegroundRequest:
                // The host's activation goes first; the direct focus request after it acts only
                // when no window manager is present.
                SetForegroundWindow(hWnd);
                TakeFocusWithoutManager(hWnd);
                break;
            case kCopyDataRequest:
                DeliverCopyData(hWnd, arg1, arg2);
                break;
            }
        },
        Qt::QueuedConnection);
}

// Walks the desktop's stacking order for the desktop window, our own top-level windows and foreign
// ones. When handled is true, a null result is the answer, such as the end of the list; when it is
// false, this function had nothing to say about the handle or the command.
HWND TopLevelRelative(HWND hWnd, UINT cmd, bool* handled)
{
    *handled = false;
    xcb_connection_t* c = DisplayConnection();
    if (!c || (cmd != GW_CHILD && cmd != GW_HWNDNEXT && cmd != GW_HWNDPREV))
        return nullptr;
    const xcb_window_t root = RootOf(c);
    xcb_window_t id = XCB_WINDOW_NONE;
    if (cmd == GW_CHILD) {
        // The desktop's handle is the root window's id, as GetDesktopWindow gives it. A GW_CHILD
        // query on any other window is left unhandled.
        if (reinterpret_cast<uintptr_t>(hWnd) != root)
            return nullptr;
        *handled = true;
        std::vector<xcb_window_t> list = TopLevels(c);
        return list.empty() ? nullptr : HandleOf(list.front());
    }
    if (Window* w = Find(hWnd)) {
        if (w->style & WS_CHILD)
            return nullptr;
        *handled = true;
        // One of our windows without a native id is not in the desktop's list yet, so it has no
        // neighbours; that counts as handled.
        id = OwnNativeId(hWnd, false);
        if (id == XCB_WINDOW_NONE)
            return nullptr;
    } else if (!ForeignXId(hWnd, &id)) {
        return nullptr;
    }
    // The list is read anew on each call, so windows that open, close or restack during a walk can
    // change the next step.
    std::vector<xcb_window_t> list = TopLevels(c);
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end())
        return nullptr;
    *handled = true;
    // The list is topmost first, so the next window is the one below. In C, B, A the next of B is
    // A and the previous is C; past either end the result is null.
    if (cmd == GW_HWNDNEXT)
        return it + 1 < list.end() ? HandleOf(*(it + 1)) : nullptr;
    return it != list.begin() ? HandleOf(*(it - 1)) : nullptr;
}

// Leaves the data as a property on the target window and then sends a message naming that
// property. DeliverCopyData reads it on the other side.
bool SendCopyDataToForeign(HWND hWnd, WPARAM sender, const void* copyData)
{
    const auto* cds = static_cast<const COPYDATASTRUCT*>(copyData);
    xcb_connection_t* c = DisplayConnection();
    xcb_window_t id;
    if (!c || !cds || !ForeignXId(hWnd, &id) || cds->cbData > kMaxCopyData || (cds->cbData && !cds->lpData))
        return false;
    // The layout is an 8-byte tag, a 4-byte size and then the data, so 5 bytes of data make a
    // payload of 17. DeliverCopyData relies on these offsets, so both must change together.
    std::vector<BYTE> payload(12 + cds->cbData);
    const uint64_t tag = cds->dwData;
    std::memcpy(payload.data(), &tag, 8);
    std::memcpy(payload.data() + 8, &cds->cbData, 4);
    if (cds->cbData)
        std::memcpy(payload.data() + 12, cds->lpData, cds->cbData);
    // One property per sending process, so two senders never mix.
    const std::string name = "_VELMORIA_COPYDATA_" + std::to_string(::getpid());
    const xcb_atom_t property = XAtom(c, name.data(), name.size());
    xcb_void_cookie_t cookie = xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_CARDINAL, 8,
                                                           static_cast<uint32_t>(payload.size()), payload.data());
    // Waits for the server's verdict, so a window that has gone gives false. The property must be
    // in place before the message goes out, since the receiver reads it on arrival.
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    if (error) {
        std::free(error);
        return false;
    }
    HWND from = reinterpret_cast<HWND>(sender);
    // Our own handles mean nothing in another process, so the sender is given as its native X11
    // id. Any other value is passed on as its low 32 bits.
    uint32_t senderId = Find(from) ? static_cast<uint32_t>(GetNativeWindowId(from)) : static_cast<uint32_t>(sender);
    bool sent = SendXMessage(c, id, kCopyDataRequest, property, senderId);
    // The data stays on the server until the other process took it, so the
    // sender may end at once.
    xcb_flush(c);
    return sent;
}

// Writes the stored properties onto the window's current native id. X11 properties belong to one
// window id, so a new native window starts without them. A window with no entry in the table
// returns before a native window is made for it.
void RestampProperties(HWND hWnd)
{
    auto it = g_props.find(hWnd);
    xcb_connection_t* c = XConnection();
    if (it == g_props.end() || !c)
        return;
    xcb_window_t id = OwnNativeId(hWnd, true);
    if (id == XCB_WINDOW_NONE)
        return;
    for (const auto& prop : it->second)
        WriteProperty(c, id, prop.first, prop.second);
    xcb_flush(c);
}

// Drops only the table entry; the copy on the X11 window is not touched here.
void ForgetProperties(HWND hWnd) { g_props.erase(hWnd); }

} // namespace win
} // namespace vel

using vel::win::Find;
using vel::win::Window;

// The handle is the root window's id as a number, the form in which foreign windows are passed
// too. It is null when there is no display.
HWND GetDesktopWindow()
{
    xcb_connection_t* c = vel::win::DisplayConnection();
    return c ? reinterpret_cast<HWND>(static_cast<uintptr_t>(vel::win::RootOf(c))) : nullptr;
}

BOOL SetProp(HWND hWnd, LPCTSTR lpString, HANDLE hData)
{
    Window* w = Find(hWnd);
    if (!w || !lpString || !*lpString)
        return FALSE;
    // Stores the value first, replacing an earlier one of the same name. The result is TRUE even
    // when no copy can be put on an X11 window, as for a child window.
    vel::win::g_props[hWnd][lpString] = hData;
    // A top-level window shows it to other processes.
    if (xcb_connection_t* c = vel::win::XConnection()) {
        // Makes the native window if there is none yet, since the property needs an id to sit on.
        xcb_window_t id = vel::win::OwnNativeId(hWnd, true);
        if (id != XCB_WINDOW_NONE) {
            vel::win::WriteProperty(c, id, lpString, hData);
            xcb_flush(c);
        }
    }
    return TRUE;
}

HANDLE GetProp(HWND hWnd, LPCTSTR lpString)
{
    if (!lpString || !*lpString)
        return nullptr;
    // For our own window the table is the whole answer; a name missing there is not looked up on
    // the server.
    if (Find(hWnd)) {
        auto it = vel::win::g_props.find(hWnd);
        if (it == vel::win::g_props.end())
            return nullptr;
        auto prop = it->second.find(lpString);
        return prop == it->second.end() ? nullptr : prop->second;
    }
    xcb_connection_t* c = vel::win::DisplayConnection();
    xcb_window_t id;
    if (!c || !vel::win::ForeignXId(hWnd, &id))
        return nullptr;
    const std::string atomName = vel::win::PropertyAtomName(lpString);
    // Only an atom that exists can name a property; asking does not make one.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<uint16_t>(atomName.size()), atomName.data()), nullptr);
    xcb_atom_t property = atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(atom);
    if (property == XCB_ATOM_NONE)
        return nullptr;
    // Reads two 32-bit units, the 8 bytes that WriteProperty stores.
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, property, XCB_ATOM_CARDINAL, 0, 2), nullptr);
    HANDLE result = nullptr;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 8) {
        uint32_t words[2];
        std::memcpy(words, xcb_get_property_value(r), 8);
        // Joins the words low first, so 7, 5 gives 0x0000000500000007 again. The value is only a
        // number here: a pointer set by the other process does not point to anything in this one.
        result = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(words[0] | (static_cast<uint64_t>(words[1]) << 32)));
    }
    std::free(r);
    return result;
}

// Works on our own windows only and returns the stored value, or null when the name is not set.
// The value is handed back and not freed.
HANDLE RemoveProp(HWND hWnd, LPCTSTR lpString)
{
    if (!Find(hWnd) || !lpString)
        return nullptr;
    auto it = vel::win::g_props.find(hWnd);
    if (it == vel::win::g_props.end())
        return nullptr;
    auto prop = it->second.find(lpString);
    if (prop == it->second.end())
        return nullptr;
    // The value is taken before the erase, which invalidates the iterator.
    HANDLE data = prop->second;
    it->second.erase(prop);
    if (xcb_connection_t* c = vel::win::XConnection()) {
        // Without a native window there is no copy to delete, so none is created.
        xcb_window_t id = vel::win::OwnNativeId(hWnd, false);
        if (id != XCB_WINDOW_NONE) {
            const std::string atomName = vel::win::PropertyAtomName(lpString);
            xcb_delete_property(c, id, vel::win::XAtom(c, atomName.data(), atomName.size()));
            xcb_flush(c);
        }
    }
    return data;
}

// A handle that is not ours comes back unchanged, and so does one of our windows that owns no
// suitable pop-up.
HWND GetLastActivePopup(HWND hWnd)
{
    Window* w = Find(hWnd);
    if (!w)
        return hWnd;
    // A modal window of the owner comes first, then the active window it
    // owns, then the newest shown window it owns.
    auto ownedBy = [hWnd](HWND h) {
        // Climbs the chain of owners, so indirect ownership counts: if A owns B and B owns C, then
        // C is owned by A. A window does not count as owned by itself.
        for (Window* o = Find(h); o; o = Find(o->owner))
            if (o->owner == hWnd)
                return true;
        return false;
    };
    auto handleOf = [](QWidget* widget) -> HWND {
        Window* o = widget ? vel::win::FindByWidget(widget) : nullptr;
        return o ? o->hwnd : nullptr;
    };
    if (HWND modal = handleOf(QApplication::activeModalWidget()); modal && ownedBy(modal))
        return modal;
    if (HWND active = handleOf(QApplication::activeWindow()); active && ownedBy(active))
        return active;
    // The largest handle value is taken as the newest. The search starts from the window itself,
    // so an owned window must have a larger value than its owner to be chosen.
    HWND newest = hWnd;
    for (HWND h : vel::win::AllWindows()) {
        Window* o = Find(h);
        if (o && !(o->style & WS_CHILD) && o->widget && o->widget->isVisible() && ownedBy(h) &&
            reinterpret_cast<uintptr_t>(h) > reinterpret_cast<uintptr_t>(newest))
            newest = h;
    }
    return newest;
}

// A null class or title matches anything, so with both null the first of our top-level windows is
// returned.
HWND FindWindow(LPCTSTR lpClassName, LPCTSTR lpWindowName)
{
    // Our own windows by class and title; another process's by title.
    for (HWND h : vel::win::AllWindows()) {
        Window* w = Find(h);
        if (!w || (w->style & WS_CHILD))
            continue;
        // Class names are compared without regard to case, while the title below must match
        // exactly.
        if (lpClassName && strcasecmp(w->className.c_str(), lpClassName) != 0)
            continue;
        if (lpWindowName && w->text != lpWindowName)
            continue;
        return h;
    }
    xcb_connection_t* c = vel::win::DisplayConnection();
    // A class name cannot be checked on a foreign window here, so a search that gives one ends
    // with our own windows.
    if (!c || lpClassName || !lpWindowName)
        return nullptr;
    const char* netName = "_NET_WM_NAME";
    const char* utf8Name = "UTF8_STRING";
    const xcb_atom_t nameAtom = vel::win::XAtom(c, netName, std::strlen(netName));
    const xcb_atom_t utf8 = vel::win::XAtom(c, utf8Name, std::strlen(utf8Name));
    const QString wanted = vel::win::ToQ(lpWindowName);
    for (xcb_window_t id : vel::win::TopLevels(c)) {
        // Our own windows were already compared above by their stored text.
        if (vel::win::OwnWindowOf(id))
            continue;
        // Reads up to 4096 bytes of the title. A window without this property, or with one of
        // another type, gives no data of format 8 and does not match.
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, id, nameAtom, utf8, 0, 1024), nullptr);
        bool match = false;
        if (r && r->format == 8) {
            QString title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r)),
                                              xcb_get_property_value_length(r));
            match = title == wanted;
        }
        std::free(r);
        // The list is topmost first, so of several windows with the same title the uppermost is
        // returned.
        if (match)
            return reinterpret_cast<HWND>(static_cast<uintptr_t>(id));
    }
    return nullptr;
}

namespace vel {
namespace win {

// Another process's top-level window: minimised when its WM_STATE says so.
bool IsForeignIconic(HWND hWnd)
{
    xcb_connection_t* c = win::DisplayConnection();
    xcb_window_t id;
    if (!c || !win::ForeignXId(hWnd, &id))
        return false;
    const char* name = "WM_STATE";
    const xcb_atom_t state = win::XAtom(c, name, std::strlen(name));
    // The property's type is the same atom as its name. Only the first 32-bit value, the state, is
    // used; a window without the property counts as not minimised.
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, state, 0, 2), nullptr);
    bool iconic = false;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4) {
        uint32_t value = 0;
        std::memcpy(&value, xcb_get_property_value(r), 4);
        iconic = value == 3;  // IconicState
    }
    std::free(r);
    return iconic;
}

bool ShowForeignWindow(HWND hWnd, int nCmdShow)
{
    xcb_connection_t* c = win::DisplayConnection();
    xcb_window_t id;
    if (!c || !win::ForeignXId(hWnd, &id))
        return false;
    // The result speaks for the sending only. QueueForeignRequest on the receiving side carries
    // out just the restore and show commands and drops the others, such as minimising.
    return win::SendXMessage(c, id, win::kShowRequest, static_cast<uint32_t>(nCmdShow), 0);
}

bool ForegroundForeignWindow(HWND hWnd)
{
    xcb_connection_t* c = win::DisplayConnection();
    xcb_window_t id;
    if (!c || !win::ForeignXId(hWnd, &id))
        return false;
    // The request carries no arguments. As with showing, true does not mean that the other window
    // has come forward, because its process acts later from its own event loop.
    bool sent = win::SendXMessage(c, id, win::kForegroundRequest, 0, 0);
    // xcb buffers requests, so the flush sends this one now, even if the caller makes no further
    // X11 calls.
    xcb_flush(c);
    return sent;
}

} // namespace win
} // namespace vel
