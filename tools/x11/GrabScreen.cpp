// vel_grab_screen <out.png>: writes what the X display ($DISPLAY) shows as a
// PNG file.
#include "tools/x11/XServer.h"

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out.png>\n", argv[0]);
        return 2;
    }
    XServer x;
    if (!x.IsOpen()) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    std::vector<uint32_t> pixels = x.GrabScreen();
    // Empty pixels are the only sign of a failed grab, so this test must come before the loop
    // indexes them.
    if (pixels.empty()) {
        std::fprintf(stderr, "%s: cannot read the screen\n", argv[0]);
        return 1;
    }
    QImage image(x.ScreenWidth(), x.ScreenHeight(), QImage::Format_RGB32);
    // Row y starts at y * width: on a screen 1920 wide, pixel (5, 2) is element 3845. The grab
    // leaves the top byte zero, and Format_RGB32 expects 0xFF there, hence the OR.
    for (int y = 0; y < image.height(); ++y)
        for (int px = 0; px < image.width(); ++px)
            image.setPixel(px, y, 0xFF000000u | pixels[size_t(y) * size_t(image.width()) + size_t(px)]);
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
