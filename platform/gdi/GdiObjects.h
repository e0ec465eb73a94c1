// Inside of the GDI layer: the objects behind the handles and the pixel views
// the blitters work on. Included by platform/gdi sources only.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiText.h"

#include <array>
#include <vector>

namespace vel::gdi {

enum : DWORD { kMagicObject = 0x47444F42u, kMagicDC = 0x47444443u };

struct Object {
    DWORD magic = kMagicObject;
    int type = 0;          // OBJ_*
    bool stock = false;
    int selectCount = 0;   // contexts that hold it selected
    virtual ~Object() = default;
};

struct Pen : Object {
    LOGPEN log{};
};

struct Brush : Object {
    LOGBRUSH log{};
};

struct Font : Object {
    LOGFONT log{};
};

struct Palette : Object {
    std::vector<PALETTEENTRY> entries;
    ULONGLONG serial = 0;
};

struct Bitmap : Object {
    LONG width = 0, height = 0;     // height is positive; bottomUp tells the order
    UINT bpp = 0;
    LONG stride = 0;
    bool bottomUp = false;
    bool isDib = false;
    bool mono = false;              // monochrome device bitmap: text/background colours apply
    BYTE* bits = nullptr;
    std::vector<BYTE> storage;
    DWORD masks[3] = {0, 0, 0};
    std::vector<RGBQUAD> colors;    // indexed formats
    // Colour table given as indices into a palette: resolved through the
    // palette while it lives, else through the copy taken at creation.
    bool palColors = false;
    std::vector<WORD> palIndices;
    Palette* palette = nullptr;
    ULONGLONG paletteSerial = 0;
    BITMAPINFOHEADER header{};
    bool selected = false;
};

// Pixels as the blitters see them: top row first.
struct PixelView {
    BYTE* top = nullptr;
    LONG pitch = 0;
    LONG width = 0, height = 0;
    UINT bpp = 0;
    bool mono = false;
    DWORD masks[3] = {0, 0, 0};
    int shift[3] = {0, 0, 0};
    int bits[3] = {0, 0, 0};
    std::array<RGBQUAD, 256> colors{};
    UINT numColors = 0;
};

struct DC {
    DWORD magic = kMagicDC;
    bool memory = false;
    int deviceBits = 32;
    Bitmap* bitmap = nullptr;       // memory contexts
    Bitmap* defaultBitmap = nullptr;
    Bitmap external;                // surface contexts: pixels owned elsewhere
    Pen* pen = nullptr;
    Brush* brush = nullptr;
    Palette* palette = nullptr;
    Font* font = nullptr;           // null: the stock system font
    int stretchMode = BLACKONWHITE;
    COLORREF bkColor = 0xFFFFFFu;
    COLORREF textColor = 0;
    int bkMode = OPAQUE;
    POINT viewportOrg = {0, 0};     // device position of logical (0, 0)
};

DC* ToDC(HDC hdc);
Object* ToObject(HGDIOBJ h);
Palette* LivePalette(Palette* p, ULONGLONG serial);
Palette* DefaultPalette();
// What the stock system font describes (see GdiText.cpp).
void SystemFontLog(LOGFONT& lf);
Font* StockSystemFont();

// The pixels a context draws on; false when it has none.
bool ViewOf(DC* dc, PixelView& view);
void MakeView(const Bitmap& bm, PixelView& view);
void SetMaskShifts(PixelView& view);

DWORD ReadPixel(const PixelView& v, LONG x, LONG y);
void WritePixel(const PixelView& v, LONG x, LONG y, DWORD raw);
COLORREF RawToColor(const PixelView& v, DWORD raw);
DWORD ColorToRaw(const PixelView& v, COLORREF c);
// An RGB value from a COLORREF that may name a palette index of the context.
COLORREF ResolveColor(DC* dc, COLORREF c);

// Index of the entry of a colour table nearest to c by squared distance in
// red, green and blue, the first of equally near ones; 0 for an empty
// table. rgb(entry) gives an entry's colour.
template <class Entry, class Rgb>
UINT NearestColorIndex(const Entry* entries, UINT count, COLORREF c, Rgb rgb)
{
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    UINT best = 0;
    long bestDist = 0x7FFFFFFF;
    for (UINT i = 0; i < count; ++i) {
        const COLORREF e = rgb(entries[i]);
        long dr = GetRValue(e) - r, dg = GetGValue(e) - g, db = GetBValue(e) - b;
        long d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

} // namespace vel::gdi
