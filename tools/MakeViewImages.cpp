// Draws the images of the workspace view and writes them into a folder as
// the files that resources/editor/Velmoria.rc embeds:
//   MakeViewImages <folder>
// ViewSelectPattern.bmp: the checks that the selection frame is drawn with,
// black and white squares of 2 x 2 pixels in a 16 x 14 16-colour bitmap.
// ViewKeyShown.ico, ViewKeyHidden.ico: the mark of a key on the motion path,
// a 9 x 9 diamond, yellow with a black outline for a shown key and a grey
// outline alone for a hidden one. Every image names all 16 colours of its
// palette in its header. The output depends on nothing but this file.
#include "IconWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace images;

// The header's count of palette colours (the field after the resolutions).
void CountColours(Bytes& dib, size_t headerAt, uint32_t colours)
{
    for (int i = 0; i < 4; ++i)
        dib[headerAt + 32 + i] = static_cast<uint8_t>(colours >> (8 * i));
}

// A .ico file of one 9 x 9 16-colour image.
template <class Colour>
Bytes KeyIcon(Colour colour)
{
    const int n = 9;
    Bytes image = IconImage(n, 4, [&colour](int x, int y, int) { return colour(x, y); });
    CountColours(image, 0, 16);
    return IconFile(1, {{n, 16, 1, 4, image}});
}

// The key's diamond around the image's centre pixel: 0 on its outline,
// negative inside, positive outside.
int Diamond(int x, int y) { return std::abs(x - 4) + std::abs(y - 4) - 4; }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    struct Item {
        const char* name;
        Bytes bytes;
    };
    const Item items[] = {
        {"ViewSelectPattern.bmp",
         BitmapFile(16, 14, [](int x, int y) { return (x / 2 + y / 2) % 2 ? int(White) : int(Black); }, 16)},
        {"ViewKeyShown.ico", KeyIcon([](int x, int y) {
             const int d = Diamond(x, y);
             return d > 0 ? int(Clear) : d == 0 ? int(Black) : int(Yellow);
         })},
        {"ViewKeyHidden.ico", KeyIcon([](int x, int y) { return Diamond(x, y) == 0 ? int(Grey) : int(Clear); })},
    };
    for (const Item& item : items)
        if (!WriteFile("MakeViewImages", dir + item.name, item.bytes))
            return 1;
    return 0;
}
