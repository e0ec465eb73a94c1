// Draws the saver's icon and its transparent cursor and writes them as the
// .ico and .cur files that resources/saver/Saver.rc embeds:
//   MakeSaverIcons Saver.ico Blank.cur
// The icon holds two 16-colour images, 32 x 32 and 16 x 16 (the group's
// images 1 and 2): a monitor showing a night sky with a crescent moon. The
// cursor is one 32 x 32 monochrome image whose AND mask is all ones and
// whose XOR bits are all zero, so it leaves every pixel of the screen as it
// is; its hot spot is (0, 0). The output depends on nothing but this file.
#include "IconWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace images;

struct Box {
    double left, top, right, bottom;
    bool Holds(double u, double v) const { return u >= left && u < right && v >= top && v < bottom; }
    Box Inset(double d) const { return {left + d, top + d, right - d, bottom - d}; }
};

// The picture in a 32 x 32 design space; a pixel of an n x n image covers a
// cell of 32 / n units and takes the colour at its centre, so outlines stay
// one pixel wide at every size.
int IconColour(int x, int y, int n)
{
    const double cell = 32.0 / n;
    const double u = (x + 0.5) * cell, v = (y + 0.5) * cell;
    const Box bezel = {2, 3, 30, 24}, screen = {5, 6, 27, 21};
    const Box neck = {13, 24, 19, 27}, base = {8, 27, 24, 30};
    static const double kStars[][2] = {{8.5, 8.5}, {13.5, 12.5}, {10.5, 16.5}, {24.5, 17.5}, {17.5, 18.5}};

    if (screen.Holds(u, v)) {
        for (const auto& s : kStars)
            if (s[0] >= x * cell && s[0] < (x + 1) * cell && s[1] >= y * cell && s[1] < (y + 1) * cell)
                return White;
        const bool moon = std::hypot(u - 20.5, v - 11.5) < 4.6 && std::hypot(u - 22.5, v - 10.0) >= 4.0;
        if (moon) return Yellow;
        const double hu = (u - 11.0) / 9.0, hv = (v - 23.0) / 5.5;
        if (hu * hu + hv * hv < 1.0) return DarkGreen;
        return Navy;
    }
    if (bezel.Holds(u, v)) return bezel.Inset(cell).Holds(u, v) ? Silver : Black;
    if (neck.Holds(u, v)) return Grey;
    if (base.Holds(u, v)) return base.Inset(cell).Holds(u, v) ? Grey : Black;
    return Clear;
}

int NoColour(int, int, int) { return Clear; }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s icon.ico cursor.cur\n", argv[0]);
        return 2;
    }
    const Bytes icon = IconFile(1, {{32, 16, 1, 4, IconImage(32, 4, IconColour)},
                                    {16, 16, 1, 4, IconImage(16, 4, IconColour)}});
    const Bytes cursor = IconFile(2, {{32, 2, 0, 0, IconImage(32, 1, NoColour)}});
    return WriteFile("MakeSaverIcons", argv[1], icon) && WriteFile("MakeSaverIcons", argv[2], cursor) ? 0 : 1;
}
