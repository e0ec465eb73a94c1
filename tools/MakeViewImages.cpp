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

// A 4-bit bottom-up .bmp file of the standard palette; colour(x, y) gives
// the palette index of each pixel.
template <class Colour>
Bytes BitmapFile(int w, int h, Colour colour)
{
    const size_t stride = ((static_cast<size_t>(w) * 4 + 31) / 32) * 4;
    const uint32_t offset = 14 + 40 + 16 * 4;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, static_cast<uint32_t>(offset + stride * h));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, static_cast<uint32_t>(h));
    Put16(b, 1);
    Put16(b, 4);
    Put32(b, 0);
    Put32(b, static_cast<uint32_t>(stride * h));
    for (int i = 0; i < 4; ++i)
        Put32(b, 0);
    CountColours(b, 14, 16);
    for (const auto& c : kPalette) {
        b.push_back(c[2]);
        b.push_back(c[1]);
        b.push_back(c[0]);
        b.push_back(0);
    }
    Bytes bits(stride * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[static_cast<size_t>(h - 1 - y) * stride + x / 2] |=
                static_cast<uint8_t>(colour(x, y) << (x % 2 ? 0 : 4));
    b.insert(b.end(), bits.begin(), bits.end());
    return b;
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

bool Write(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        std::fprintf(stderr, "MakeViewImages: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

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
        {"ViewSelectPattern.bmp", BitmapFile(16, 14, [](int x, int y) {
             return (x / 2 + y / 2) % 2 ? int(White) : int(Black);
         })},
        {"ViewKeyShown.ico", KeyIcon([](int x, int y) {
             const int d = Diamond(x, y);
             return d > 0 ? int(Clear) : d == 0 ? int(Black) : int(Yellow);
         })},
        {"ViewKeyHidden.ico", KeyIcon([](int x, int y) { return Diamond(x, y) == 0 ? int(Grey) : int(Clear); })},
    };
    for (const Item& item : items)
        if (!Write(dir + item.name, item.bytes))
            return 1;
    return 0;
}
