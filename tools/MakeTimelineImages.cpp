// Draws the images of the frame editor and the timeline and writes them into
// a folder as the .ico, .bmp and .cur files that resources/editor/Velmoria.rc
// embeds:
//   MakeTimelineImages <folder>
// Every icon is one 16 x 16 16-colour image. The output depends on nothing
// but this file.
#include "IconWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace images;

typedef std::function<int(int, int)> Painter;

const int N = 16;

// One 16 x 16 image, as .ico, .cur and RT_ICON data store it.
Bytes IconImage(int bits, const Painter& colour)
{
    return images::IconImage(N, bits, [&colour](int x, int y, int) { return colour(x, y); });
}

// The .ico (type 1) or .cur (type 2) file of one image.
Bytes IconFile(unsigned type, int colourCount, unsigned field4, unsigned field6, const Bytes& image)
{
    return images::IconFile(type, {{N, colourCount, field4, field6, image}});
}

Bytes Icon(const Painter& p) { return IconFile(1, 16, 1, 4, IconImage(4, p)); }

// Shapes, in the pixel grid of the image.
bool InBox(int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; }
bool OnBoxEdge(int x, int y, int l, int t, int r, int b)
{
    return InBox(x, y, l, t, r, b) && !InBox(x, y, l + 1, t + 1, r - 1, b - 1);
}
// A triangle pointing right (dir 1) or left (dir -1) with its tip at tipX.
bool InTriangle(int x, int y, int tipX, int len, int dir)
{
    int d = (tipX - x) * dir;  // distance from the tip along the axis
    return d >= 0 && d < len && std::abs(2 * y - 15) <= 2 * d;
}
bool InDisc(int x, int y, double cx, double cy, double r) { return std::hypot(x + 0.5 - cx, y + 0.5 - cy) < r; }

// A filled shape with a black outline: inside(x, y) tells the shape.
Painter Outlined(std::function<bool(int, int)> inside, int fill)
{
    return [inside, fill](int x, int y) {
        if (!inside(x, y)) return int(Clear);
        bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
        return edge ? int(Black) : fill;
    };
}

Painter Key(int fill)
{
    // A diamond.
    return Outlined([](int x, int y) { return std::abs(2 * x - 15) + std::abs(2 * y - 15) <= 14; }, fill);
}

// State cells: only their top 8 rows are shown, as an 8-pixel bar.
Painter Bar(int fill, bool striped)
{
    return [fill, striped](int x, int y) {
        if (y >= 8) return int(Clear);
        if (y == 0 || y == 7) return int(Grey);
        if (striped && (x % 4) == 3) return int(White);
        return fill;
    };
}

Painter Letter(const char* rows[8], int fill, int ink)
{
    std::vector<std::string> r(rows, rows + 8);
    return [r, fill, ink](int x, int y) {
        if (OnBoxEdge(x, y, 0, 0, 16, 16)) return int(Black);
        if (!InBox(x, y, 1, 1, 15, 15)) return int(Clear);
        int gx = x - 4, gy = (y - 2) * 8 / 12;
        if (gx >= 0 && gx < 8 && gy >= 0 && gy < 8 && r[gy][gx] == '#') return ink;
        return fill;
    };
}

Painter Kind(int kind)
{
    switch (kind) {
    case 0:  // picture: a landscape in a frame
        return [](int x, int y) {
            if (OnBoxEdge(x, y, 0, 1, 16, 15)) return int(Black);
            if (!InBox(x, y, 1, 2, 15, 14)) return int(Clear);
            if (InDisc(x, y, 11, 5, 2)) return int(Yellow);
            if (y > 13 - (x < 8 ? x : 15 - x)) return int(Green);
            return int(Cyan);
        };
    case 1:  // movie: a strip of film
        return [](int x, int y) {
            if (!InBox(x, y, 1, 0, 15, 16)) return int(Clear);
            if ((x < 3 || x > 12) && y % 3 == 1) return int(White);
            if (x < 3 || x > 12) return int(Black);
            return InBox(x, y, 4, 2, 12, 7) || InBox(x, y, 4, 9, 12, 14) ? int(Blue) : int(Black);
        };
    case 2:  // sound: a note
        return Outlined([](int x, int y) { return InDisc(x, y, 6, 12, 3) || InBox(x, y, 8, 2, 10, 12) ||
                                                  InBox(x, y, 8, 2, 14, 4); },
                        Purple);
    case 3: {  // text: the letter A
        static const char* a[8] = {"...##...", "..#..#..", ".#....#.", ".#....#.",
                                   ".######.", ".#....#.", ".#....#.", "........"};
        return Letter(a, White, Black);
    }
    default:  // clock: a dial with two hands
        return [](int x, int y) {
            if (!InDisc(x, y, 8, 8, 7.5)) return int(Clear);
            if (!InDisc(x, y, 8, 8, 6.5)) return int(Black);
            if ((x == 7 || x == 8) && y >= 3 && y <= 8) return int(Red);
            if (y == 8 && x >= 8 && x <= 11) return int(Black);
            return int(White);
        };
    }
}

Painter Play(int fill) { return Outlined([](int x, int y) { return InTriangle(x, y, 13, 10, 1); }, fill); }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    struct Item {
        const char* name;
        Bytes bytes;
    };
    const Painter pause = [](int x, int y) {
        if (!InBox(x, y, 3, 2, 13, 14)) return int(Clear);
        if (InBox(x, y, 4, 3, 7, 13) || InBox(x, y, 9, 3, 12, 13)) return int(Blue);
        return InBox(x, y, 7, 2, 9, 14) ? int(Clear) : int(Black);
    };
    std::vector<Item> items = {
        // Current-frame marker: a red arrow pointing down.
        {"marker.ico", Icon(Outlined([](int x, int y) { return y < 12 && std::abs(2 * x - 15) <= 2 * (12 - y) - 9; }, Red))},
        {"key.ico", Icon(Key(Yellow))},
        // Motion markers: black is transparent, spline, random.
        {"black.ico", Icon([](int x, int y) {
             if (OnBoxEdge(x, y, 0, 0, 16, 16)) return int(White);
             return InBox(x, y, 0, 0, 16, 16) ? int(Black) : int(Clear);
         })},
        {"spline.ico", Icon([](int x, int y) {
             double v = 8 + 5 * std::sin((x + 0.5) * 3.14159 / 8);
             return std::abs(y + 0.5 - v) < 1.5 ? int(Magenta) : int(Clear);
         })},
        {"random.ico", Icon([](int x, int y) {
             static const int dots[][2] = {{3, 3}, {10, 2}, {6, 8}, {13, 9}, {2, 12}, {9, 13}};
             for (const auto& d : dots)
                 if (InBox(x, y, d[0], d[1], d[0] + 2, d[1] + 2)) return int(Red);
             return int(Clear);
         })},
        {"shown.ico", Icon(Bar(Green, false))},
        {"hidden.ico", Icon(Bar(Silver, false))},
        {"playing.ico", Icon(Bar(Blue, false))},
        {"stopped.ico", Icon(Bar(Grey, true))},
        {"paused.ico", Icon(Bar(Olive, true))},
        {"kindpicture.ico", Icon(Kind(0))},
        {"kindmovie.ico", Icon(Kind(1))},
        {"kindsound.ico", Icon(Kind(2))},
        {"kindtext.ico", Icon(Kind(3))},
        {"kindclock.ico", Icon(Kind(4))},
        {"back.ico", Icon(Outlined([](int x, int y) { return InTriangle(x, y, 3, 10, -1) || InBox(x, y, 12, 3, 14, 13); }, Teal))},
        {"forward.ico", Icon(Outlined([](int x, int y) { return InTriangle(x, y, 12, 10, 1) || InBox(x, y, 2, 3, 4, 13); }, Teal))},
        {"play.ico", Icon(Play(Green))},
        {"playon.ico", Icon(pause)},
        {"stop.ico", Icon(Outlined([](int x, int y) { return InBox(x, y, 3, 3, 13, 13); }, Red))},
        {"programkey.ico", Icon([](int x, int y) {
             int c = Key(Cyan)(x, y);
             return c == Clear && OnBoxEdge(x, y, 0, 0, 16, 16) ? int(Grey) : c;
         })},
        {"editmaterial.ico", Icon([](int x, int y) {
             // A picture with a pencil across it.
             if (std::abs((x - 4) - (11 - y)) <= 1 && x >= 3 && x <= 14) return int(x > 12 ? Black : Yellow);
             return Kind(0)(x, y);
         })},
        {"keyedit.ico", Icon([](int x, int y) {
             if (std::abs((x - 4) - (11 - y)) <= 1 && x >= 6 && x <= 15) return int(x > 13 ? Black : Red);
             return Key(Yellow)(x, y);
         })},
        {"prevkey.ico", Icon(Outlined([](int x, int y) { return InTriangle(x, y, 1, 7, -1) || std::abs(2 * x - 21) + std::abs(2 * y - 15) <= 8; }, Yellow))},
        {"nextkey.ico", Icon(Outlined([](int x, int y) { return InTriangle(x, y, 14, 7, 1) || std::abs(2 * x - 9) + std::abs(2 * y - 15) <= 8; }, Yellow))},
        {"playsettings.ico", Icon([](int x, int y) {
             if (InBox(x, y, 9, 9, 16, 16)) return OnBoxEdge(x, y, 9, 9, 16, 16) ? int(Black) : int(Silver);
             return Play(Green)(x, y);
         })},
        // The image of a dragged key: a yellow diamond on grey.
        {"drag.bmp", BitmapFile(16, 16, [](int x, int y) {
             int c = Key(Yellow)(x, y);
             return c == Clear ? int(Silver) : c;
         })},
        // The cursor over the name column's edge: a two-headed arrow across
        // a bar (hot spot at its centre).
        {"namesize.cur", IconFile(2, 2, 8, 8, IconImage(1, [](int x, int y) {
             bool shape = (y == 7 || y == 8) && x >= 1 && x <= 14;
             shape = shape || (x == 7 || x == 8);
             shape = shape || (std::abs(y - 7.5) <= 3.5 - x + 1 && x <= 4) || (std::abs(y - 7.5) <= x - 11 && x >= 11);
             return shape ? int(Black) : int(Clear);
         }))},
    };
    for (const Item& item : items)
        if (!WriteFile("MakeTimelineImages", dir + item.name, item.bytes)) return 1;
    return 0;
}
