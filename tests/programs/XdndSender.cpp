// A small program of the tests that drags files onto a window of another
// program the way a file manager does, through the X drag-and-drop protocol
// (version 5) with the files as text/uri-list:
//   vel_xdnd_send WINDOW X Y FILE...
// WINDOW is the X id of the target's top-level window, X and Y a point of
// the screen over it. The program enters, moves to the point, drops when
// the target accepts, hands over the files when it asks for them and waits
// for the target to finish. Exit code: 0 the drop was taken, 1 no display,
// 2 bad arguments, 3 the target did not accept, 4 it did not finish, 5 it
// finished without taking the drop.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

xcb_connection_t* g_c = nullptr;

xcb_atom_t Atom(const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(g_c, xcb_intern_atom(g_c, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return atom;
}

void Send(xcb_window_t target, xcb_atom_t type, const uint32_t (&data)[5])
{
    xcb_client_message_event_t e = {};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = target;
    e.type = type;
    for (int i = 0; i < 5; ++i)
        e.data.data32[i] = data[i];
    xcb_send_event(g_c, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(g_c);
}

// "file://" and the path with every byte outside the unreserved set and '/'
// written as %XX.
std::string FileUri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    const xcb_window_t target = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    std::string uris;
    for (int i = 4; i < argc; ++i)
        uris += FileUri(argv[i]) + "\r\n";

    g_c = xcb_connect(nullptr, nullptr);
    if (g_c == nullptr || xcb_connection_has_error(g_c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(g_c)).data;
    const xcb_window_t source = xcb_generate_id(g_c);
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(g_c, XCB_COPY_FROM_PARENT, source, screen->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, mask);
    const xcb_atom_t aware = Atom("XdndAware"), selection = Atom("XdndSelection"), enter = Atom("XdndEnter"),
                     position = Atom("XdndPosition"), status = Atom("XdndStatus"), drop = Atom("XdndDrop"),
                     finished = Atom("XdndFinished"), leave = Atom("XdndLeave"), copy = Atom("XdndActionCopy"),
                     uriList = Atom("text/uri-list");
    const uint32_t version = 5;
    xcb_change_property(g_c, XCB_PROP_MODE_REPLACE, source, aware, XCB_ATOM_ATOM, 32, 1, &version);
    xcb_set_selection_owner(g_c, source, selection, XCB_CURRENT_TIME);
    xcb_flush(g_c);

    Send(target, enter, {source, version << 24, uriList, 0, 0});
    Send(target, position, {source, 0, uint32_t(x) << 16 | uint32_t(y & 0xFFFF), XCB_CURRENT_TIME, copy});

    enum { entering, dropped, done } state = entering;
    int result = 3;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto lastPosition = std::chrono::steady_clock::now();
    while (state != done && std::chrono::steady_clock::now() < deadline) {
        xcb_generic_event_t* ev = xcb_poll_for_event(g_c);
        if (ev == nullptr) {
            if (xcb_connection_has_error(g_c))
                return 1;
            // Until the target answers, the pointer "moves" again now and then.
            if (state == entering && std::chrono::steady_clock::now() - lastPosition > std::chrono::milliseconds(500)) {
                Send(target, position, {source, 0, uint32_t(x) << 16 | uint32_t(y & 0xFFFF), XCB_CURRENT_TIME, copy});
                lastPosition = std::chrono::steady_clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        const uint8_t type = ev->response_type & 0x7F;
        if (type == XCB_CLIENT_MESSAGE) {
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(ev);
            if (m->type == status && state == entering) {
                if (m->data.data32[1] & 1) {
                    Send(target, drop, {source, 0, XCB_CURRENT_TIME, 0, 0});
                    state = dropped;
                    result = 4;
                }
            } else if (m->type == finished && state == dropped) {
                // Version 5: bit 0 of the second word says whether the drop
                // was taken.
                result = (m->data.data32[1] & 1) ? 0 : 5;
                state = done;
            }
        } else if (type == XCB_SELECTION_REQUEST) {
            auto* r = reinterpret_cast<xcb_selection_request_event_t*>(ev);
            xcb_selection_notify_event_t n = {};
            n.response_type = XCB_SELECTION_NOTIFY;
            n.time = r->time;
            n.requestor = r->requestor;
            n.selection = r->selection;
            n.target = r->target;
            n.property = XCB_ATOM_NONE;
            if (r->selection == selection && r->target == uriList) {
                const xcb_atom_t property = r->property != XCB_ATOM_NONE ? r->property : r->target;
                xcb_change_property(g_c, XCB_PROP_MODE_REPLACE, r->requestor, property, uriList, 8,
                                    uint32_t(uris.size()), uris.data());
                n.property = property;
            }
            xcb_send_event(g_c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
            xcb_flush(g_c);
        }
        std::free(ev);
    }
    if (state == entering)
        Send(target, leave, {source, 0, 0, 0, 0});
    xcb_destroy_window(g_c, source);
    xcb_disconnect(g_c);
    return result;
}
