// vel_input: a person's mouse and keyboard on the X display ($DISPLAY),
// through XTest, for scripted walks through the programs:
//   vel_input windows <pid>        the viewable windows of the process, one a
//                                   line: id x y width height title
//   vel_input wait <pid> <title> [seconds]
//                                   waits until a window of the process has
//                                   the title and prints it as above
//   vel_input click <x> <y>        moves the pointer there and clicks
//   vel_input move <x> <y>         only moves the pointer
//   vel_input type <text>          types the text (printable ASCII)
//   vel_input key <keysym> [ctrl]  presses a key, with Control held if asked
//   vel_input focus <id>           gives the window the keyboard focus
//   vel_input close <id>           asks the window to close
// Exits with 1 when the display, the window or a key cannot be had.
#include "tools/x11/XServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const uint32_t kShift = 0xFFE1, kControl = 0xFFE3;

void PrintWindow(XServer& x, uint32_t w)
{
    XRect r;
    x.Geometry(w, r);
    std::printf("%u %d %d %d %d %s\n", w, r.x, r.y, r.width, r.height, x.Title(w).c_str());
}

// The unshifted key of a character that needs Shift on a US keyboard, 0
// for one that does not.
uint32_t ShiftedBase(char c)
{
    static const char shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    static const char base[] = "`1234567890-=[]\\;',./";
    if (c >= 'A' && c <= 'Z')
        return uint32_t(c - 'A' + 'a');
    if (const char* p = std::strchr(shifted, c))
        return c ? uint32_t(static_cast<unsigned char>(base[p - shifted])) : 0;
    return 0;
}

bool Type(XServer& x, const char* text)
{
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c < 0x20 || c > 0x7E)
            return false;
        const uint32_t base = ShiftedBase(c);
        bool ok;
        if (base) {
            x.HoldKey(kShift, true);
            ok = x.PressKey(base);
            x.HoldKey(kShift, false);
        } else {
            ok = x.PressKey(uint32_t(static_cast<unsigned char>(c)));
        }
        x.Sync();
        if (!ok)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s windows|wait|click|move|type|key|focus|close ...\n", argv[0]);
        return 2;
    }
    XServer x;
    if (!x.IsOpen()) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    const std::string command = argv[1];
    auto arg = [&](int i) { return i < argc ? argv[i] : ""; };
    auto number = [&](int i) { return std::strtol(arg(i), nullptr, 0); };
    if (command == "windows" && argc == 3) {
        for (uint32_t w : x.WindowsOfProcess(uint32_t(number(2))))
            PrintWindow(x, w);
        return 0;
    }
    if (command == "wait" && (argc == 4 || argc == 5)) {
        const double seconds = argc == 5 ? std::atof(argv[4]) : 20.0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
        do {
            for (uint32_t w : x.WindowsOfProcess(uint32_t(number(2))))
                if (x.Title(w) == argv[3]) {
                    PrintWindow(x, w);
                    return 0;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < end);
        std::fprintf(stderr, "%s: no window \"%s\"\n", argv[0], argv[3]);
        return 1;
    }
    if ((command == "click" || command == "move") && argc == 4) {
        if (!x.MovePointer(int(number(2)), int(number(3))))
            return 1;
        x.Sync();
        if (command == "click") {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!x.Click(1))
                return 1;
        }
        x.Sync();
        return 0;
    }
    if (command == "type" && argc == 3)
        return Type(x, argv[2]) ? 0 : 1;
    if (command == "key" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "ctrl") == 0))) {
        if (argc == 4)
            x.HoldKey(kControl, true);
        const bool ok = x.PressKey(uint32_t(number(2)));
        if (argc == 4)
            x.HoldKey(kControl, false);
        x.Sync();
        return ok ? 0 : 1;
    }
    if (command == "focus" && argc == 3) {
        x.Focus(uint32_t(number(2)));
        x.Sync();
        return 0;
    }
    if (command == "close" && argc == 3)
        return x.RequestClose(uint32_t(number(2))) ? 0 : 1;
    std::fprintf(stderr, "%s: bad command\n", argv[0]);
    return 2;
}
