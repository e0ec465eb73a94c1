// The keyboard state that the X server holds when the program starts: keys
// held down then (Shift or Ctrl for a start-up choice) and the lock keys'
// lights. Later changes come with the host's key events.
#include "platform/window/WindowInternal.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace vel {
namespace win {

void SeedKeyStateFromServer()
{
    if (!HaveApplication())
        return;
    auto* app = static_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, static_cast<xcb_keycode_t>(first), static_cast<uint8_t>(count)), nullptr);
    if (keymap && mapping) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int perCode = mapping->keysyms_per_keycode;
        for (int code = first; code < first + count && code < 256; ++code) {
            if (!(keymap->keys[code / 8] & (1 << (code % 8))))
                continue;
            const xcb_keysym_t sym = perCode > 0 ? syms[(code - first) * perCode] : 0;
            int vk = 0;
            switch (sym) {
            // Shift_L, Shift_R, Control_L, Control_R, Alt_L, Alt_R: the
            // modifier as the host's events report it from now on.
            case 0xFFE1:
            case 0xFFE2: vk = VK_SHIFT; break;
            case 0xFFE3:
            case 0xFFE4: vk = VK_CONTROL; break;
            case 0xFFE9:
            case 0xFFEA: vk = VK_MENU; break;
            default: break;
            }
            if (vk)
                SeedKey(vk, true, false);
        }
    }
    std::free(keymap);
    std::free(mapping);
    // The lights of Caps Lock, Num Lock and Scroll Lock are their toggles.
    if (xcb_get_keyboard_control_reply_t* control =
            xcb_get_keyboard_control_reply(c, xcb_get_keyboard_control(c), nullptr)) {
        SeedKey(VK_CAPITAL, false, (control->led_mask & 1) != 0);
        SeedKey(VK_NUMLOCK, false, (control->led_mask & 2) != 0);
        SeedKey(VK_SCROLL, false, (control->led_mask & 4) != 0);
        std::free(control);
    }
}

} // namespace win
} // namespace vel
