// Inside of the GDI layer: the objects behind the handles and the pixel views
// the blitters work on. Included by platform/gdi sources only.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDraw.h"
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
    // BS_PATTERN: the bitmap's colours, top row first; a monochrome one keeps
    // its bits (0 or 1) in place of colours.
    LONG patternWidth = 0, patternHeight = 0;
    bool monoPattern = false;
    std::vector<COLORREF> pattern;
};

// Disjoint rectangles, none empty.
struct Region : Object {
    std::vector<RECT> rects;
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
    int rop2 = R2_COPYPEN;
    POINT position = {0, 0};        // logical
    POINT viewportOrg = {0, 0};
    POINT windowOrg = {0, 0};
    POINT brushOrg = {0, 0};        // device
    bool hasClip = false;
    std::vector<RECT> clip;         // device; meaningful when hasClip
    struct Saved;
    std::vector<Saved*> saved;      // SaveDC's states, oldest first
};

// Logical to device coordinates and back (MM_TEXT).
inline LONGLONG DevX(const DC* dc, LONGLONG x) { return x - dc->windowOrg.x + dc->viewportOrg.x; }
inline LONGLONG DevY(const DC* dc, LONGLONG y) { return y - dc->windowOrg.y + dc->viewportOrg.y; }

// The device rectangles a context may draw in: its clip region within its
// pixels, or all of its pixels. Empty when nothing can be drawn.
void DrawableRects(const DC* dc, const PixelView& view, std::vector<RECT>& out);
inline bool InRects(const std::vector<RECT>& rects, LONGLONG x, LONGLONG y)
{
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}
// Device pixels x0 .. x1 - 1 of row y set to raw where the rectangles allow.
void FillSpanClipped(const PixelView& view, const std::vector<RECT>& rects, LONGLONG y, LONGLONG x0, LONGLONG x1,
                     DWORD raw);
// Region arithmetic on rectangle lists (GdiRegion.cpp).
void RegionIntersect(std::vector<RECT>& a, const std::vector<RECT>& b);
void RegionSubtract(std::vector<RECT>& a, const std::vector<RECT>& b);
void RegionUnion(std::vector<RECT>& a, const std::vector<RECT>& b);
int RegionKind(const std::vector<RECT>& rects);
RECT RegionBox(const std::vector<RECT>& rects);
void ReleaseSavedStates(DC* dc);

// A binary raster operation on raw pixel values: (pen, destination).
inline DWORD ApplyRop2(int rop2, DWORD p, DWORD d, DWORD mask)
{
    const unsigned t = static_cast<unsigned>(rop2 - 1) & 15u;
    DWORD out = 0;
    if (t & 1u) out |= ~p & ~d;
    if (t & 2u) out |= ~p & d;
    if (t & 4u) out |= p & ~d;
    if (t & 8u) out |= p & d;
    return out & mask;
}

// The bits of a view's pixels that hold colour.
DWORD ColorBits(const PixelView& v);

// A brush as raw pixel values of one view. Solid brushes have one value;
// hatch and pattern brushes give a value per device pixel, and a hatch's
// background in TRANSPARENT mode leaves pixels as they are.
class BrushPixels {
public:
    // False for a hollow brush or no brush.
    bool Init(DC* dc, const PixelView& view, Brush* brush);
    bool Solid() const { return m_solid; }
    DWORD Value() const { return m_value; }
    bool MayKeep() const { return m_mayKeep; }
    // Values for device pixels x0 .. x0 + n - 1 of row y; keep[i] is set
    // where the pixel stays as it is (keep may be null when !MayKeep()).
    void Row(LONGLONG y, LONGLONG x0, LONG n, DWORD* out, BYTE* keep) const;
    DWORD At(LONGLONG x, LONGLONG y, bool* keep) const;

private:
    bool m_solid = true;
    bool m_mayKeep = false;
    DWORD m_value = 0;
    LONG m_w = 0, m_h = 0;
    LONGLONG m_orgX = 0, m_orgY = 0;
    std::vector<DWORD> m_values;
    std::vector<BYTE> m_keep;
};

DC* ToDC(HDC hdc);
Object* ToObject(HGDIOBJ h);
// Makes a new object known, so that its handle is accepted.
void RegisterObject(const void* p);
Palette* LivePalette(Palette* p, ULONGLONG serial);
Palette* DefaultPalette();
// What the stock system font describes (see GdiText.cpp).
void SystemFontLog(LOGFONT& lf);
Font* StockSystemFont();
// The font selected into a context.
const LOGFONT& LogOf(DC* dc);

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
