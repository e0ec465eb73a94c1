/*
 * Talks to the X server over one xcb connection, opened by the constructor and closed by the
 * destructor. A query sends its request and waits at once for the reply, so a vanished window
 * shows up as a null reply and becomes false, zero or an empty result. Actions such as creating,
 * resizing or faking input have no reply, so they end in Sync, which makes a round trip. Input
 * methods first go through HasXTest, which also covers a closed connection, and key methods then
 * turn a keysym into a keycode with KeycodeOf.
 */
#include "tools/x11/XServer.h"

#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

// Owns a reply that xcb allocated with malloc, hence free and not delete. Copying is off because
// two owners would free the same block. Null means that the request failed.
template <class T> struct Reply {
    T* p;
    explicit Reply(T* reply) : p(reply) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

const uint32_t kAltLeft = 0xFFE9;

} // namespace

// Members are set only once a screen has been found, so any earlier return leaves m_c null and
// IsOpen false.
XServer::XServer(const char* display)
{
    int screenIndex = 0;
    xcb_connection_t* c = xcb_connect(display, &screenIndex);
    // xcb_connect hands back an object even when connecting fails, and that object still has to be
    // released with xcb_disconnect.
    if (c == nullptr || xcb_connection_has_error(c)) {
        if (c != nullptr)
            xcb_disconnect(c);
        return;
    }
    // Steps to the screen that the display name chose: ":0.1" gives index 1, so one step. The
    // iterator points into the connection's setup data, which is not freed here.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenIndex && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem == 0) {
        xcb_disconnect(c);
        return;
    }
    m_c = c;
    m_root = it.data->root;
    m_width = it.data->width_in_pixels;
    m_height = it.data->height_in_pixels;
}

XServer::~XServer()
{
    if (m_c != nullptr)
        xcb_disconnect(m_c);
}

// The 0 argument makes the server create the atom if no client has used the name yet, so
// XCB_ATOM_NONE comes back only when the request fails. Callers must have checked m_c.
uint32_t XServer::Atom(const char* name)
{
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : uint32_t(XCB_ATOM_NONE);
}

std::vector<uint32_t> XServer::Grab(uint32_t window, const XRect& rect)
{
    std::vector<uint32_t> pixels;
    XRect onRoot = rect;
    if (m_c == nullptr || rect.width <= 0 || rect.height <= 0)
        return pixels;
    // Moves the rectangle's corner into root coordinates: (10, 20) in a window whose corner is at
    // (100, 50) becomes (110, 70). The size stays as it was.
    if (window != m_root) {
        // The screen's own pixels there: the root sees every window above.
        Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
            m_c, xcb_translate_coordinates(m_c, window, m_root, int16_t(rect.x), int16_t(rect.y)), nullptr));
        if (!t)
            return pixels;
        onRoot.x = t->dst_x;
        onRoot.y = t->dst_y;
    }
    // The server refuses an image that reaches past the root, so a partly hidden rectangle gives
    // nothing rather than a clipped result. On a screen 1920 wide, x 1900 with width 30 ends at
    // 1930 and is turned down.
    if (onRoot.x < 0 || onRoot.y < 0 || onRoot.x + onRoot.width > m_width || onRoot.y + onRoot.height > m_height)
        return pixels;
    Reply<xcb_get_image_reply_t> img(xcb_get_image_reply(
        m_c,
        xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(onRoot.x), int16_t(onRoot.y),
                      uint16_t(onRoot.width), uint16_t(onRoot.height), ~0u),
        nullptr));
    if (!img || (img->depth != 24 && img->depth != 32))
        return pixels;
    const size_t count = size_t(rect.width) * size_t(rect.height);
    // The loop below reads four bytes for each pixel, so a shorter reply must not get there.
    if (size_t(xcb_get_image_data_length(img.p)) < count * 4)
        return pixels;
    // 24-bit true colour is stored as 32-bit little-endian 0x00RRGGBB.
    const uint8_t* data = xcb_get_image_data(img.p);
    pixels.resize(count);
    // Bytes 0x30, 0x20, 0x10, 0x00 are blue, green, red and padding, and give 0x00102030. The
    // fourth byte is dropped.
    for (size_t i = 0; i < count; ++i)
        pixels[i] = (uint32_t(data[i * 4 + 2]) << 16) | (uint32_t(data[i * 4 + 1]) << 8) | data[i * 4];
    return pixels;
}

bool XServer::Exists(uint32_t window)
{
    if (m_c == nullptr)
        return false;
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr));
    return bool(a);
}

bool XServer::IsViewable(uint32_t window)
{
    if (m_c == nullptr)
        return false;
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Leaves rect untouched on failure.
bool XServer::Geometry(uint32_t window, XRect& rect)
{
    if (m_c == nullptr)
        return false;
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr));
    if (!g)
        return false;
    // The geometry reply places a window relative to its parent, so the position comes from
    // translating the window's own origin to the root, and only the size is taken from g.
    Reply<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr));
    if (!t)
        return false;
    rect = {t->dst_x, t->dst_y, g->width, g->height};
    return true;
}

std::string XServer::Title(uint32_t window)
{
    if (m_c == nullptr)
        return std::string();
    const uint32_t utf8 = Atom("UTF8_STRING");
    // Tries the UTF-8 name first and falls back to the older WM_NAME, which is accepted in any
    // type, so its bytes may be in another encoding. The length 1024 counts 4-byte units: a title
    // is cut after 4096 bytes.
    for (uint32_t name : {Atom("_NET_WM_NAME"), uint32_t(XCB_ATOM_WM_NAME)}) {
        Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, name, name == XCB_ATOM_WM_NAME ? uint32_t(XCB_ATOM_ANY) : utf8, 0, 1024),
            nullptr));
        if (p && p->format == 8 && xcb_get_property_value_length(p.p) > 0)
            return std::string(static_cast<const char*>(xcb_get_property_value(p.p)),
                               size_t(xcb_get_property_value_length(p.p)));
    }
    return std::string();
}

// Zero means either a failed query or the root, which has no parent.
uint32_t XServer::Parent(uint32_t window)
{
    if (m_c == nullptr)
        return 0;
    Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, window), nullptr));
    return t ? t->parent : 0;
}

std::vector<uint32_t> XServer::Children(uint32_t window)
{
    std::vector<uint32_t> kids;
    if (m_c == nullptr)
        return kids;
    Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, window), nullptr));
    if (!t)
        return kids;
    const xcb_window_t* list = xcb_query_tree_children(t.p);
    // The list lies inside the reply, which is freed on return, so the ids are copied out.
    kids.assign(list, list + xcb_query_tree_children_length(t.p));
    return kids;
}

std::vector<uint32_t> XServer::WindowsOfProcess(uint32_t pid)
{
    std::vector<uint32_t> found;
    if (m_c == nullptr)
        return found;
    const uint32_t pidAtom = Atom("_NET_WM_PID");
    // The queue makes the walk breadth first: the root's children are all tested before any
    // grandchild, which gives the promised order. Children are queued whether or not they match,
    // so a match below a foreign window is still found.
    std::deque<uint32_t> queue(1, m_root);
    while (!queue.empty()) {
        uint32_t w = queue.front();
        queue.pop_front();
        for (uint32_t kid : Children(w)) {
            queue.push_back(kid);
            Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(
                m_c, xcb_get_property(m_c, 0, kid, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
            // Format and length are checked before the value is read as a 32-bit number, since a
            // window without the property still gets a reply, with an empty value.
            if (p && p->format == 32 && xcb_get_property_value_length(p.p) >= 4 &&
                *static_cast<const uint32_t*>(xcb_get_property_value(p.p)) == pid && IsViewable(kid))
                found.push_back(kid);
        }
    }
    return found;
}

uint32_t XServer::CreateWindow(const XRect& rect, uint32_t colour)
{
    if (m_c == nullptr)
        return 0;
    xcb_window_t w = xcb_generate_id(m_c);
    // The values must stand in the order of their mask bits, lowest first: back pixel, then event
    // mask.
    const uint32_t values[] = {colour, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_root, int16_t(rect.x), int16_t(rect.y), uint16_t(rect.width),
                      uint16_t(rect.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(m_c, w);
    // The id was made on the client side, so a nonzero result does not prove that the server
    // accepted the window.
    Sync();
    return w;
}

void XServer::DestroyWindow(uint32_t window)
{
    if (m_c == nullptr)
        return;
    xcb_destroy_window(m_c, window);
    Sync();
}

void XServer::Resize(uint32_t window, int width, int height)
{
    if (m_c == nullptr)
        return;
    const uint32_t values[] = {uint32_t(width), uint32_t(height)};
    xcb_configure_window(m_c, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    Sync();
}

void XServer::KillClient(uint32_t window)
{
    if (m_c == nullptr)
        return;
    xcb_kill_client(m_c, window);
    Sync();
}

void XServer::Focus(uint32_t window)
{
    if (m_c == nullptr)
        return;
    // If the window later stops being viewable, the focus reverts to the pointer root.
    xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    Sync();
}

uint32_t XServer::FocusedWindow()
{
    if (m_c == nullptr)
        return 0;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
    if (reply == nullptr)
        return 0;
    uint32_t window = reply->focus;
    std::free(reply);
    return window;
}

// True means only that the message was sent: the window's client decides whether to close, and may
// do so later or not at all.
bool XServer::RequestClose(uint32_t window)
{
    if (m_c == nullptr)
        return false;
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom("WM_PROTOCOLS");
    event.data.data32[0] = Atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    Sync();
    return true;
}

bool XServer::HasXTest()
{
    if (m_c == nullptr)
        return false;
    // m_xtest is -1 until the first call, then holds 0 or 1. The extension data belongs to xcb's
    // cache and must not be freed.
    if (m_xtest < 0) {
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_c, &xcb_test_id);
        m_xtest = ext != nullptr && ext->present ? 1 : 0;
    }
    return m_xtest == 1;
}

bool XServer::MovePointer(int x, int y)
{
    if (!HasXTest())
        return false;
    // Detail 0 makes the motion absolute, so x and y are root coordinates.
    xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(x), int16_t(y), 0);
    Sync();
    return true;
}

bool XServer::Click(int button)
{
    if (!HasXTest())
        return false;
    xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync();
    return true;
}

// Needs an open connection, which callers ensure through HasXTest. Zero can stand for "no key"
// because X keycodes start at 8.
uint8_t XServer::KeycodeOf(uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(m_c);
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
        m_c, xcb_get_keyboard_mapping(m_c, xcb_keycode_t(first), uint8_t(count)), nullptr));
    if (!map || map->keysyms_per_keycode == 0)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.p);
    // The table holds per symbols for each keycode in turn. With first 8 and per 4, a match at
    // index 9 is k 2, j 1, so keycode 10.
    const int per = map->keysyms_per_keycode;
    // The unshifted symbol of a key first, then any of its symbols.
    for (int column : {0, -1})
        for (int k = 0; k < count; ++k)
            for (int j = column < 0 ? 0 : column; j < (column < 0 ? per : column + 1); ++j)
                if (syms[k * per + j] == keysym)
                    return uint8_t(first + k);
    return 0;
}

bool XServer::PressKey(uint32_t keysym, bool alt)
{
    if (!HasXTest())
        return false;
    // Both keycodes are found before anything is sent, so a missing key cannot leave Alt pressed.
    const uint8_t key = KeycodeOf(keysym);
    const uint8_t altKey = alt ? KeycodeOf(kAltLeft) : 0;
    if (key == 0 || (alt && altKey == 0))
        return false;
    if (alt)
        xcb_test_fake_input(m_c, XCB_KEY_PRESS, altKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // Alt goes up after the key, so both key events arrive with it held.
    if (alt)
        xcb_test_fake_input(m_c, XCB_KEY_RELEASE, altKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync();
    return true;
}

// Each press needs a matching call with down false, or the key stays held for other clients too.
bool XServer::HoldKey(uint32_t keysym, bool down)
{
    if (!HasXTest())
        return false;
    const uint8_t key = KeycodeOf(keysym);
    if (key == 0)
        return false;
    xcb_test_fake_input(m_c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync();
    return true;
}

void XServer::Sync()
{
    if (m_c == nullptr)
        return;
    // The server answers a connection's requests in order, so this reply proves that the earlier
    // ones were handled. Its content does not matter. Waiting for it also flushes the requests
    // still buffered on the client side.
    Reply<xcb_get_input_focus_reply_t> r(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    (void)r;
}
