// vel_send_key <key> [alt]: presses and releases one key on the X display
// ($DISPLAY) through XTest, as the keyboard would. The key is "Escape",
// "Return", "F4" or a keysym number (for example 0x61); "alt" holds Alt.
#include "tools/x11/XServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "alt") != 0)) {
        std::fprintf(stderr, "usage: %s <Escape|Return|F4|keysym> [alt]\n", argv[0]);
        return 2;
    }
    uint32_t keysym = 0;
    if (std::strcmp(argv[1], "Escape") == 0)
        keysym = 0xFF1B;
    else if (std::strcmp(argv[1], "Return") == 0)
        keysym = 0xFF0D;
    else if (std::strcmp(argv[1], "F4") == 0)
        keysym = 0xFFC1;
    else
        keysym = uint32_t(std::strtoul(argv[1], nullptr, 0));
    XServer x;
    if (!x.IsOpen()) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    if (keysym == 0 || !x.PressKey(keysym, argc == 3)) {
        std::fprintf(stderr, "%s: cannot press %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
