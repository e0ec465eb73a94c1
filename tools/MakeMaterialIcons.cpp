// Draws the icons of the material kinds and of the background and writes
// them into a folder as the .ico files that resources/editor/Velmoria.rc
// embeds (the material creation window's buttons, the materials list and the
// timeline's kind column):
//   MakeMaterialIcons <folder>
// Background.ico  a screen showing a landscape
// Sound.ico       a loudspeaker with sound waves
// Movie.ico       a strip of film
// Text.ico        a written page with a large letter
// Picture.ico     a framed landscape with the sun
// Clock.ico       a clock face with two hands
// Pictures.ico    three framed pictures fanned out, one behind the other
// Each icon holds two 16-colour images, 32 x 32 and 16 x 16, drawn from one
// picture in a 32 x 32 design space (a pixel takes the colour at its
// centre). The output depends on nothing but this file.
#include "IconWriter.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace images;

// A picture: the palette index at (u, v) of the design space, or Clear.
typedef std::function<int(double u, double v)> Picture;

bool In(double u, double v, double l, double t, double r, double b) { return u >= l && u < r && v >= t && v < b; }
bool OnEdge(double u, double v, double l, double t, double r, double b, double w)
{
    return In(u, v, l, t, r, b) && !In(u, v, l + w, t + w, r - w, b - w);
}
bool InDisc(double u, double v, double cx, double cy, double r) { return std::hypot(u - cx, v - cy) < r; }

// A landscape inside (l, t, r, b): sky, a sun, two hills.
int Landscape(double u, double v, double l, double t, double r, double b)
{
    const double w = r - l, h = b - t;
    const double x = (u - l) / w, y = (v - t) / h; // 0..1 inside the area
    if (InDisc(x * w, y * h, 0.72 * w, 0.28 * h, 0.13 * std::min(w, h) + 0.8)) return Yellow;
    const double hill1 = 0.62 + 0.25 * std::pow((x - 0.3) / 0.45, 2);
    const double hill2 = 0.72 + 0.3 * std::pow((x - 0.8) / 0.35, 2);
    if (y > hill1) return DarkGreen;
    if (y > hill2) return Green;
    return Cyan;
}

// A framed picture in (l, t, r, b) with a frame of width fw.
int FramedPicture(double u, double v, double l, double t, double r, double b, double fw, int frame)
{
    if (!In(u, v, l, t, r, b)) return Clear;
    if (OnEdge(u, v, l, t, r, b, 1.0)) return Black;
    if (OnEdge(u, v, l + 1, t + 1, r - 1, b - 1, fw)) return frame;
    if (OnEdge(u, v, l + 1 + fw, t + 1 + fw, r - 1 - fw, b - 1 - fw, 1.0)) return Black;
    return Landscape(u, v, l + 2 + fw, t + 2 + fw, r - 2 - fw, b - 2 - fw);
}

int Picture211(double u, double v) { return FramedPicture(u, v, 1, 4, 31, 28, 2.5, Olive); }

int Pictures223(double u, double v)
{
    // The front picture is drawn over the two behind it.
    int c = FramedPicture(u, v, 9, 12, 31, 30, 2.0, Olive);
    if (c != Clear) return c;
    c = FramedPicture(u, v, 5, 7, 27, 25, 2.0, Maroon);
    if (c != Clear) return c;
    return FramedPicture(u, v, 1, 2, 23, 20, 2.0, Grey);
}

int Background147(double u, double v)
{
    // A screen on its stand, the whole screen taken by a landscape.
    if (In(u, v, 13, 24, 19, 27)) return Grey;
    if (In(u, v, 8, 27, 24, 30)) return OnEdge(u, v, 8, 27, 24, 30, 1.0) ? Black : Silver;
    if (!In(u, v, 1, 3, 31, 24)) return Clear;
    if (OnEdge(u, v, 1, 3, 31, 24, 1.0)) return Black;
    if (OnEdge(u, v, 2, 4, 30, 23, 2.0)) return Silver;
    if (OnEdge(u, v, 4, 6, 28, 21, 1.0)) return Black;
    return Landscape(u, v, 5, 7, 27, 20);
}

int Sound148(double u, double v)
{
    // The speaker: a box and a cone opening to the right.
    const double dv = std::fabs(v - 16);
    const bool box = In(u, v, 3, 11, 10, 21);
    const bool cone = u >= 9 && u < 18 && dv < 5 + (u - 9) * 0.85;
    if (box || cone) {
        const bool edge = (box && !In(u, v, 4, 12, 9, 20) && !(u >= 9 && dv < 5)) ||
                          (cone && (u >= 17 || dv >= 4 + (u - 9) * 0.85));
        return edge ? Black : (box ? Navy : Blue);
    }
    // Three waves, arcs around the cone's mouth.
    const double d = std::hypot(u - 17, v - 16);
    const double a = std::atan2(v - 16, u - 17);
    if (std::fabs(a) < 0.9)
        for (double r : {5.0, 9.0, 13.0})
            if (std::fabs(d - r) < 1.1) return Purple;
    return Clear;
}

int Movie149(double u, double v)
{
    // An upright strip of film: black with holes on both sides and two
    // frames of a blue scene.
    if (!In(u, v, 4, 1, 28, 31)) return Clear;
    if (u < 8 || u >= 24) {
        const double k = std::fmod(v - 1, 5.0);
        const bool hole = (u >= 5 && u < 7) || (u >= 25 && u < 27);
        return hole && k >= 1.5 && k < 3.5 ? White : Black;
    }
    if (In(u, v, 9, 3, 23, 15) || In(u, v, 9, 17, 23, 29)) {
        const double fv = v < 16 ? v - 3 : v - 17; // 0..12 inside the frame
        if (fv > 8 && std::fabs(u - 16) < (fv - 8) * 2.2) return Green;
        return fv < 8 ? Blue : Teal;
    }
    return Black;
}

int Text191(double u, double v)
{
    // A page with a folded corner, lines of writing and the letter A.
    if (!In(u, v, 4, 1, 28, 31)) return Clear;
    const double fold = (u - 21) + (8 - v); // > 0 beyond the fold
    if (u >= 21 && v < 8) {
        if (fold > 7.0) return Clear;
        if (fold > 6.0 || u < 22 || v >= 7) return Black;
        return Silver;
    }
    if (OnEdge(u, v, 4, 1, 28, 31, 1.0)) return Black;
    // The letter: two strokes and a bar, in red.
    const double x = u - 10.5, y = v - 4; // the letter's box is 11 x 13
    if (x >= -4.5 && x < 5.5 && y >= 0 && y < 13) {
        const double half = 1.2 + y * 0.34; // half the width at this height
        if (std::fabs(std::fabs(x - 0.5) - half) < 1.25) return Red;
        if (y >= 8 && y < 10 && std::fabs(x - 0.5) < half) return Red;
    }
    for (double line : {21.0, 25.0})
        if (v >= line && v < line + 1.6 && u >= 7 && u < 25) return Grey;
    if (v >= 9 && v < 10.6 && u >= 18 && u < 25) return Grey;
    if (v >= 13 && v < 14.6 && u >= 18 && u < 25) return Grey;
    return White;
}

int Clock213(double u, double v)
{
    const double d = std::hypot(u - 16, v - 16);
    if (d >= 15) return Clear;
    if (d >= 13.5) return Black;
    if (d >= 12.5) return Red;
    // Hour marks at 12, 3, 6 and 9.
    for (int i = 0; i < 4; ++i) {
        const double a = i * 3.14159265 / 2;
        const double mx = 16 + 10 * std::sin(a), my = 16 - 10 * std::cos(a);
        if (InDisc(u, v, mx, my, 1.3)) return Black;
    }
    // The hands: the hour hand to ten, the minute hand to twelve.
    auto onHand = [&](double angle, double length, double width) {
        const double dx = std::sin(angle), dy = -std::cos(angle);
        const double along = (u - 16) * dx + (v - 16) * dy;
        const double across = std::fabs((u - 16) * dy - (v - 16) * dx);
        return along > -1.0 && along < length && across < width;
    };
    if (onHand(0.0, 10.5, 0.9)) return Black;
    if (onHand(-2 * 3.14159265 / 6, 7.0, 1.3)) return Navy;
    if (d < 1.8) return Black;
    return White;
}

Bytes IconFile(const Picture& picture)
{
    auto image = [&picture](int n) {
        return IconImage(n, 4, [&picture](int x, int y, int size) {
            const double cell = 32.0 / size;
            return picture((x + 0.5) * cell, (y + 0.5) * cell);
        });
    };
    return images::IconFile(1, {{32, 16, 1, 4, image(32)}, {16, 16, 1, 4, image(16)}});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const struct {
        const char* name;
        Picture picture;
    } icons[] = {
        {"Background.ico", Background147}, {"Sound.ico", Sound148}, {"Movie.ico", Movie149},
        {"Text.ico", Text191},             {"Picture.ico", Picture211}, {"Clock.ico", Clock213},
        {"Pictures.ico", Pictures223},
    };
    for (const auto& icon : icons)
        if (!WriteFile("MakeMaterialIcons", dir + icon.name, IconFile(icon.picture))) return 1;
    return 0;
}
