// Draws the editor's pictures and writes the files that
// resources/editor/Velmoria.rc embeds:
//   MakeEditorImages Velmoria.ico Toolbar.bmp Splash.bmp
// The icon holds two 16-colour images, 32 x 32 and 16 x 16: a film frame
// with a crescent moon over a hill. The tool bar strip is one 16-colour
// bitmap of 14 buttons of 20 x 15 on the button face colour, in the order of
// the tool bar resource. The splash picture is a 256-colour 360 x 200
// night sky with the program's name. The output depends on nothing but
// this file.
#include "IconWriter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace images;

// A canvas of palette indexes, top-down.
struct Canvas {
    int width, height;
    std::vector<int> pixels;
    Canvas(int w, int h, int fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    void Set(int x, int y, int c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = c;
    }
    int Get(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void Fill(int l, int t, int r, int b, int c) // right and bottom exclusive
    {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) Set(x, y, c);
    }
    void Frame(int l, int t, int r, int b, int c)
    {
        for (int x = l; x < r; ++x) { Set(x, t, c); Set(x, b - 1, c); }
        for (int y = t; y < b; ++y) { Set(l, y, c); Set(r - 1, y, c); }
    }
    // Pixels whose centre lies inside the shape.
    void Shape(int l, int t, int r, int b, const std::function<bool(double, double)>& inside, int c)
    {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                if (inside(x + 0.5, y + 0.5)) Set(x, y, c);
    }
};

// Inside the triangle (ax, ay), (bx, by), (cx, cy).
bool InTriangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy)
{
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
        return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    const double d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y), d3 = side(cx, cy, ax, ay, x, y);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// ---- Icon -----------------------------------------------------------------

// The picture in a 32 x 32 design space; a pixel of an n x n image takes the
// colour at its centre, so outlines stay one pixel wide at every size.
int IconColour(int x, int y, int n)
{
    const double cell = 32.0 / n;
    const double u = (x + 0.5) * cell, v = (y + 0.5) * cell;
    if (u < 2 || u >= 30 || v < 4 || v >= 28) return Clear;
    // The film strip: black bands with holes above and below the picture.
    if (v < 8 || v >= 24) {
        const bool band = (v < 8 ? v >= 5 && v < 7 : v >= 25 && v < 27);
        const double k = std::fmod(u - 2, 4.0);
        if (band && k >= 1.5 && k < 3.0 && cell < 2) return White;
        return Black;
    }
    if (u < 3 || u >= 29) return Black;
    const double hu = (u - 12.0) / 11.0, hv = (v - 25.0) / 7.0;
    if (hu * hu + hv * hv < 1.0) return DarkGreen;
    if (std::hypot(u - 21.0, v - 13.5) < 4.0 && std::hypot(u - 22.8, v - 12.4) >= 3.4) return Yellow;
    if (cell < 2 && ((x == 8 && y == 10) || (x == 14 && y == 13) || (x == 26 && y == 19))) return White;
    return Navy;
}

Bytes IconFile()
{
    return images::IconFile(1, {{32, 16, 1, 4, IconImage(32, 4, IconColour)},
                                {16, 16, 1, 4, IconImage(16, 4, IconColour)}});
}

// ---- Bitmap files ---------------------------------------------------------

// A .bmp file of the canvas with 4 or 8 bits per pixel and the palette.
Bytes BitmapFile(const Canvas& canvas, int bits, const std::vector<std::array<uint8_t, 3>>& palette)
{
    const size_t stride = ((static_cast<size_t>(canvas.width) * bits + 31) / 32) * 4;
    const uint32_t colours = 1u << bits;
    const uint32_t headers = 14 + 40 + 4 * colours;
    const uint32_t size = headers + static_cast<uint32_t>(stride * canvas.height);
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, size);
    Put32(b, 0);
    Put32(b, headers);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(canvas.width));
    Put32(b, static_cast<uint32_t>(canvas.height));
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(bits));
    Put32(b, 0);
    Put32(b, static_cast<uint32_t>(stride * canvas.height));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, colours);
    Put32(b, 0);
    for (uint32_t i = 0; i < colours; ++i) {
        const std::array<uint8_t, 3> c = i < palette.size() ? palette[i] : std::array<uint8_t, 3>{0, 0, 0};
        b.push_back(c[2]);
        b.push_back(c[1]);
        b.push_back(c[0]);
        b.push_back(0);
    }
    for (int y = canvas.height - 1; y >= 0; --y) {
        Bytes row(stride, 0);
        for (int x = 0; x < canvas.width; ++x) {
            const int c = canvas.Get(x, y);
            if (bits == 8)
                row[x] = static_cast<uint8_t>(c);
            else
                row[x / 2] |= static_cast<uint8_t>(x % 2 ? c : c << 4);
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

std::vector<std::array<uint8_t, 3>> SixteenColours()
{
    std::vector<std::array<uint8_t, 3>> p;
    for (const auto& c : kPalette) p.push_back({c[0], c[1], c[2]});
    return p;
}

// ---- Tool bar -------------------------------------------------------------

const int kButton = 20, kButtonHeight = 15, kButtons = 14;

void Diamond(Canvas& c, int cx, int cy, int r, int colour)
{
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (std::abs(x) + std::abs(y) <= r) c.Set(cx + x, cy + y, std::abs(x) + std::abs(y) == r ? Black : colour);
}

void Arrow(Canvas& c, int ox, int y, bool left, int colour)
{
    // A horizontal arrow 7 pixels long with its head at the pointing end.
    for (int i = 0; i < 7; ++i) c.Set(ox + i, y, colour);
    const int tip = left ? ox : ox + 6;
    const int back = left ? 1 : -1;
    for (int k = 1; k <= 3; ++k) {
        c.Set(tip + back * k, y - k, colour);
        c.Set(tip + back * k, y + k, colour);
    }
}

void Pencil(Canvas& c, int ox, int oy)
{
    // A short diagonal pencil from the lower left up to the right.
    for (int i = 0; i < 6; ++i) {
        c.Set(ox + i, oy - i, Yellow);
        c.Set(ox + i + 1, oy - i, Olive);
    }
    c.Set(ox - 1, oy + 1, Black);
}

void DrawButton(Canvas& c, int index)
{
    const int o = index * kButton;
    auto at = [&](double x) { return o + x; };
    switch (index) {
    case 0: // new: a page with a folded corner
        c.Fill(o + 5, 1, o + 14, 14, White);
        c.Frame(o + 5, 1, o + 15, 14, Black);
        for (int k = 0; k < 4; ++k) c.Set(o + 11 + k, 1 + k, Black);
        c.Fill(o + 12, 0, o + 16, 1, Silver);
        for (int y = 1; y < 5; ++y)
            for (int x = o + 12 + y - 1; x < o + 15; ++x) c.Set(x, y - 1, Silver);
        for (int k = 0; k < 4; ++k) c.Set(o + 11, 1 + k, Black);
        for (int k = 0; k < 4; ++k) c.Set(o + 11 + k, 4, Black);
        break;
    case 1: // open: a yellow folder
        c.Fill(o + 3, 4, o + 9, 6, Olive);
        c.Fill(o + 3, 5, o + 17, 13, Yellow);
        c.Frame(o + 3, 5, o + 17, 13, Black);
        c.Fill(o + 4, 8, o + 18, 9, Olive);
        break;
    case 2: // save: a floppy disk
        c.Fill(o + 4, 1, o + 16, 14, Navy);
        c.Frame(o + 4, 1, o + 16, 14, Black);
        c.Fill(o + 6, 2, o + 14, 7, White);
        c.Fill(o + 7, 9, o + 13, 13, Silver);
        c.Fill(o + 10, 10, o + 12, 12, Navy);
        break;
    case 3: // undo: an arch whose left end points down
    case 4: { // redo: the same pointing down on the right
        const bool left = index == 3;
        c.Shape(o, 0, o + kButton, kButtonHeight,
                [&](double x, double y) {
                    const double r = std::hypot(x - at(10), y - 9.0);
                    return r >= 3.0 && r < 5.0 && y < 9.0;
                },
                Blue);
        const double tip = left ? 6.0 : 14.0;
        c.Shape(o, 0, o + kButton, kButtonHeight,
                [&](double x, double y) { return InTriangle(x, y, at(tip - 3.5), 8.5, at(tip + 3.5), 8.5, at(tip), 13); },
                Blue);
        break;
    }
    case 5: // about: a blue disc with a white "i"
        c.Shape(o, 0, o + kButton, kButtonHeight,
                [&](double x, double y) { return std::hypot(x - at(10), y - 7.5) < 6.5; }, Blue);
        c.Fill(o + 9, 3, o + 11, 5, White);
        c.Fill(o + 9, 6, o + 11, 12, White);
        break;
    case 6: { // context help: the arrow cursor and a question mark
        c.Shape(o, 0, o + kButton, kButtonHeight,
                [&](double x, double y) { return InTriangle(x, y, at(3), 1, at(3), 12, at(10), 8); }, White);
        for (int k = 0; k < 12; ++k) c.Set(o + 3, 1 + k, Black);
        for (int k = 0; k <= 7; ++k) c.Set(o + 3 + k, 1 + k, Black);
        c.Fill(o + 5, 8, o + 10, 9, Black);
        static const char* kMark[] = {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "};
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                if (kMark[y][x] == '#') c.Set(o + 12 + x, 4 + y, Navy);
        break;
    }
    case 7: // frame back: a bar and a triangle pointing left
        c.Fill(o + 5, 3, o + 7, 12, Black);
        c.Shape(o, 0, o + kButton, kButtonHeight,
                [&](double x, double y) { return InTriangle(x, y, at(7), 7.5, at(15), 2.5, at(15), 12.5); }, Black);
        break;
    case 8: // frame forward: a triangle pointing right and a bar
        c.Shape(o, 0, o + kButton, kButtonHeight,
                [&](double x, double y) { return InTriangle(x, y, at(13), 7.5, at(5), 2.5, at(5), 12.5); }, Black);
        c.Fill(o + 13, 3, o + 15, 12, Black);
        break;
    case 9: // material edit: a small picture and a pencil
        c.Fill(o + 2, 2, o + 13, 11, Cyan);
        c.Shape(o + 2, 2, o + 13, 11,
                [&](double x, double y) { return std::hypot((x - at(6)) / 5.0, (y - 11.0) / 4.0) < 1.0; }, Green);
        c.Frame(o + 2, 2, o + 13, 11, Black);
        Pencil(c, o + 11, 13);
        break;
    case 10: // key edit: a key mark and a pencil
        Diamond(c, o + 8, 7, 5, Red);
        Pencil(c, o + 12, 13);
        break;
    case 11: // previous key: an arrow to the left of a key mark
        Arrow(c, o + 2, 7, true, Black);
        Diamond(c, o + 14, 7, 4, Red);
        break;
    case 12: // next key: a key mark and an arrow to the right
        Diamond(c, o + 5, 7, 4, Red);
        Arrow(c, o + 11, 7, false, Black);
        break;
    case 13: // play settings: a play triangle over a range bar
        c.Shape(o, 0, o + kButton, kButtonHeight,
                [&](double x, double y) { return InTriangle(x, y, at(6), 1, at(6), 10, at(14), 5.5); }, Green);
        c.Fill(o + 3, 12, o + 17, 14, Grey);
        c.Fill(o + 6, 11, o + 8, 15, Black);
        c.Fill(o + 13, 11, o + 15, 15, Black);
        break;
    }
}

Bytes ToolbarFile()
{
    Canvas c(kButton * kButtons, kButtonHeight, Silver);
    for (int i = 0; i < kButtons; ++i) DrawButton(c, i);
    return BitmapFile(c, 4, SixteenColours());
}

// ---- Splash ---------------------------------------------------------------

// A 5 x 7 font of the letters the splash needs.
const char* Glyph(char ch)
{
    switch (ch) {
    case 'V': return "#...##...##...##...#.#.#..#.#...#..";
    case 'e': return "...........###.#...#######.....###.";
    case 'l': return ".##....#....#....#....#....#...###.";
    case 'm': return "..........##.#.#.#.##.#.##...##...#";
    case 'o': return "...........###.#...##...##...#.###.";
    case 'r': return "..........#.##.##...#....#....#....";
    case 'i': return "..#.........##....#....#....#...###";
    case 'a': return "..........###......#.#####...#.####";
    case 's': return "...........####.#.....###.....####.";
    case 'n': return "..........#.##.##..##...##...##...#";
    case '2': return ".###.#...#....#..##..#...#....#####";
    case '1': return "..#...##....#....#....#....#...###.";
    case '.': return "..............................##...";
    default: return "...................................";
    }
}

// The columns a glyph uses plus one of space (a blank takes three).
int Advance(char ch)
{
    const char* g = Glyph(ch);
    int last = -1;
    for (int i = 0; i < 35; ++i)
        if (g[i] == '#' && i % 5 > last) last = i % 5;
    return last < 0 ? 3 : last + 2;
}

// Text at (x, y) with each font pixel a scale x scale block.
void Text(Canvas& c, int x, int y, const char* text, int scale, int colour)
{
    for (; *text; x += Advance(*text) * scale, ++text) {
        const char* g = Glyph(*text);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g[row * 5 + col] == '#') c.Fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, colour);
    }
}

int TextWidth(const char* text, int scale)
{
    int width = 0;
    for (; *text; ++text) width += Advance(*text) * scale;
    return width - scale;
}

Bytes SplashFile()
{
    const int w = 360, h = 200;
    enum { Sky = 0, SkyShades = 128, Star = 128, Moon = 129, Hill = 130, HillEdge = 131, Shadow = 132, Letter = 133,
           Sub = 134 };
    std::vector<std::array<uint8_t, 3>> palette;
    for (int i = 0; i < SkyShades; ++i) {
        const double t = i / double(SkyShades - 1);
        palette.push_back({static_cast<uint8_t>(10 + 90 * t), static_cast<uint8_t>(14 + 40 * t),
                           static_cast<uint8_t>(60 + 90 * t)});
    }
    palette.push_back({255, 255, 255});
    palette.push_back({255, 236, 140});
    palette.push_back({16, 52, 36});
    palette.push_back({40, 96, 64});
    palette.push_back({6, 8, 24});
    palette.push_back({250, 246, 255});
    palette.push_back({200, 206, 240});

    Canvas c(w, h, Sky);
    for (int y = 0; y < h; ++y) c.Fill(0, y, w, y + 1, Sky + y * (SkyShades - 1) / (h - 1));
    // Stars at fixed places of a simple sequence.
    uint32_t seed = 12345;
    for (int i = 0; i < 70; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int x = static_cast<int>((seed >> 8) % w);
        seed = seed * 1103515245u + 12345u;
        const int y = static_cast<int>((seed >> 8) % 130);
        c.Set(x, y, Star);
        if (i % 9 == 0) { c.Set(x + 1, y, Star); c.Set(x - 1, y, Star); c.Set(x, y + 1, Star); c.Set(x, y - 1, Star); }
    }
    c.Shape(0, 0, w, h,
            [](double x, double y) { return std::hypot(x - 290, y - 50) < 26 && std::hypot(x - 302, y - 42) >= 22; },
            Moon);
    c.Shape(0, 0, w, h,
            [](double x, double y) { return std::hypot((x - 110) / 220.0, (y - 250) / 85.0) < 1.0; }, HillEdge);
    c.Shape(0, 0, w, h,
            [](double x, double y) { return std::hypot((x - 110) / 218.0, (y - 252) / 83.0) < 1.0; }, Hill);
    c.Shape(0, 0, w, h,
            [](double x, double y) { return std::hypot((x - 330) / 150.0, (y - 240) / 60.0) < 1.0; }, HillEdge);

    const char* title = "Velmoria";
    const int tx = (w - TextWidth(title, 6)) / 2, ty = 74;
    Text(c, tx + 3, ty + 3, title, 6, Shadow);
    Text(c, tx, ty, title, 6, Letter);
    const char* version = "Version 2.1";
    const int vx = w - TextWidth(version, 2) - 16, vy = h - 26;
    Text(c, vx + 1, vy + 1, version, 2, Shadow);
    Text(c, vx, vy, version, 2, Sub);
    c.Frame(0, 0, w, h, Shadow);
    return BitmapFile(c, 8, palette);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s Velmoria.ico Toolbar.bmp Splash.bmp\n", argv[0]);
        return 2;
    }
    const char* tool = "MakeEditorImages";
    return WriteFile(tool, argv[1], IconFile()) && WriteFile(tool, argv[2], ToolbarFile()) &&
                   WriteFile(tool, argv[3], SplashFile())
               ? 0
               : 1;
}
