// Device contexts, GDI objects and palettes.
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SurfaceDC.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

namespace vel::gdi {
namespace {

// Guards the set of live handles, and the serial counter in CreatePalette. A handle given out by
// this layer is the object's own address, and the set decides whether such an address is still
// valid. The lock is held for the set access alone, not while the object found is used. It is not
// recursive, so code that holds it must not call Register, Unregister or IsLive.
std::mutex g_Lock;
// Never destroyed: objects are still deleted from the exit handlers (the
// saver's application object goes there), after the statics made later.
std::unordered_set<const void*>& Live()
{
    static auto* live = new std::unordered_set<const void*>;
    return *live;
}
// Palettes are numbered from 1 on. A new palette may get the address of a deleted one, but not its
// number, which is how LivePalette tells the two apart.
ULONGLONG g_NextSerial = 1;

// Screen values in force until SetScreenMetrics replaces them. They answer for a null context in
// CreateCompatibleDC, CreateCompatibleBitmap and GetDeviceCaps.
int g_ScreenWidth = 1920, g_ScreenHeight = 1080, g_ScreenBits = 32;

// The Stock constructor copies these 20 entries into the default palette, and GetDeviceCaps
// reports the same number for NUMRESERVED, so a change of the count must be made in all three
// places.
const PALETTEENTRY kDefaultEntries[20] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

// Makes an address acceptable as a handle. Until this has run, ToDC and ToObject reject the
// object, so the creating functions call it last, once the fields are filled.
void Register(const void* p)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    Live().insert(p);
}

// Must run before the memory is freed: afterwards the allocator may give the same address to a new
// object, whose entry would then be erased.
void Unregister(const void* p)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    Live().erase(p);
}

// Compares the address without reading through it, so a handle whose object is already gone can be
// tested too.
bool IsLive(const void* p)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    return Live().count(p) != 0;
}

// The stock flag makes DeleteObject report success and leave the pen in place.
Pen* MakeStockPen(UINT style, COLORREF c)
{
    Pen* p = new Pen;
    p->type = OBJ_PEN;
    p->stock = true;
    p->log.lopnStyle = style;
    // The width is a point of which x alone is set: 0 for the null pen, 1 for the others.
    p->log.lopnWidth = {style == PS_NULL ? 0 : 1, 0};
    p->log.lopnColor = c;
    Register(p);
    return p;
}

Brush* MakeStockBrush(UINT style, COLORREF c)
{
    Brush* b = new Brush;
    b->type = OBJ_BRUSH;
    b->stock = true;
    b->log.lbStyle = style;
    b->log.lbColor = c;
    Register(b);
    return b;
}

// The table is indexed by the numbers GetStockObject takes; indices not filled here stay null and
// come back as null. The constructor runs while the static in GetStock is being initialised, so
// nothing it calls may call GetStock.
struct Stock {
    Object* objects[DEFAULT_PALETTE + 1] = {};
    Palette* palette = nullptr;
    Stock()
    {
        objects[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
        objects[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
        objects[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
        objects[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
        objects[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
        objects[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
        objects[NULL_PEN] = MakeStockPen(PS_NULL, 0);
        palette = new Palette;
        palette->type = OBJ_PAL;
        palette->stock = true;
        palette->serial = g_NextSerial++;
        palette->entries.assign(kDefaultEntries, kDefaultEntries + 20);
        Register(palette);
        objects[DEFAULT_PALETTE] = palette;
        // This font is what SelectObject and GetCurrentObject report for a context whose font slot
        // is null.
        Font* font = new Font;
        font->type = OBJ_FONT;
        font->stock = true;
        SystemFontLog(font->log);
        Register(font);
        objects[SYSTEM_FONT] = font;
    }
};

Stock& GetStock()
{
    static Stock* stock = new Stock; // lives for the whole run, like the platform's
    return *stock;
}

// Row sizes in 64 bits: a wide row may reach 4 GiB or more.
ULONGLONG DibStride(LONG width, UINT bpp)
{
    // Rounds a row up to whole 32-bit units. With a width of 3 at 24 bits, 72 + 31 = 103, 103 / 32
    // = 3, and the row takes 12 bytes.
    return ((static_cast<ULONGLONG>(width) * bpp + 31) / 32) * 4;
}

ULONGLONG DdbStride(LONG width, UINT bpp)
{
    // Device bitmaps round to 16-bit units instead. The same row of 3 pixels at 24 bits gives 72 +
    // 15 = 87, 87 / 16 = 5, so 10 bytes rather than 12.
    return ((static_cast<ULONGLONG>(width) * bpp + 15) / 16) * 2;
}

// Largest pixel buffer a bitmap may have.
const ULONGLONG kMaxBitmapBytes = 0x40000000ull;

// Masks are in the order red, green, blue. 16 bits means 5-6-5 here; CreateDIBSection overrides
// that with 5-5-5. Depths that use a colour table get zero masks.
void DefaultMasks(UINT bpp, DWORD masks[3])
{
    if (bpp == 16) {
        masks[0] = 0xF800;
        masks[1] = 0x07E0;
        masks[2] = 0x001F;
    } else if (bpp == 32 || bpp == 24) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    } else {
        masks[0] = masks[1] = masks[2] = 0;
    }
}

// Accepts three masks that are non-zero, do not overlap, are each one unbroken run of bits and, at
// 16 bits, lie in the low word. SetMaskShifts depends on the unbroken run, since it describes a
// mask by one shift and one length.
bool ValidMasks(const DWORD masks[3], UINT bpp)
{
    DWORD all = 0;
    for (int i = 0; i < 3; ++i) {
        DWORD m = masks[i];
        if (m == 0)
            return false;
        if (bpp == 16 && (m & 0xFFFF0000u))
            return false;
        if (all & m)
            return false;
        // contiguous run of bits
        DWORD low = m & (~m + 1);
        // Adding the lowest set bit carries through an unbroken run and clears it: 0x07E0 + 0x0020
        // = 0x0800, which shares no bit with the mask. With a gap, 0x0500 + 0x0100 = 0x0600 still
        // shares 0x0400 and is refused. A run that reaches bit 31 wraps to 0 and passes.
        if (((m + low) & m) != 0)
            return false;
        all |= m;
    }
    return true;
}

// Makes a zero-filled bitmap, or returns null for an empty size, one over the limit or a failed
// allocation. The result is not registered yet: the caller finishes it and calls Register, or
// simply deletes it.
Bitmap* NewBitmap(LONG width, LONG height, UINT bpp, bool dib)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    const ULONGLONG stride = dib ? DibStride(width, bpp) : DdbStride(width, bpp);
    // Checking the row first keeps the product below from overflowing: at most 2^30 times a height
    // under 2^31 fits in 64 bits. It also lets the stride fit in a LONG.
    if (stride > kMaxBitmapBytes)
        return nullptr;
    const ULONGLONG bytes = stride * static_cast<ULONGLONG>(height);
    if (bytes > kMaxBitmapBytes)
        return nullptr;
    Bitmap* bm = new (std::nothrow) Bitmap;
    if (!bm)
        return nullptr;
    // The vector reports lack of memory by throwing; callers expect null, and the half-made bitmap
    // has to be freed here.
    try {
        bm->storage.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        delete bm;
        return nullptr;
    }
    bm->type = OBJ_BITMAP;
    bm->width = width;
    bm->height = height;
    bm->bpp = bpp;
    bm->stride = static_cast<LONG>(stride);
    bm->isDib = dib;
    // Points into the storage vector, so the storage must not be resized while the bitmap exists.
    bm->bits = bm->storage.data();
    DefaultMasks(bpp, bm->masks);
    return bm;
}

// The mono flag separates a monochrome device bitmap from a 1-bit DIB section: the first has fixed
// black and white in MakeView, the second its own colour table.
Bitmap* NewMono(LONG width, LONG height)
{
    Bitmap* bm = NewBitmap(width, height, 1, false);
    if (bm)
        bm->mono = true;
    return bm;
}

// Keeps the count of contexts holding an object, by which DeleteObject refuses one in use. Either
// side may be null, and selecting the object already there lowers and raises its count, leaving it
// unchanged.
void Select(Object*& slot, Object* obj)
{
    if (slot)
        --slot->selectCount;
    slot = obj;
    if (slot)
        ++slot->selectCount;
}

// A slot of type Pen* cannot bind to an Object*&, so the pointer goes through a local variable and
// is cast back. The cast holds because the value put in was a T*.
template <class T>
void SelectTyped(T*& slot, T* obj)
{
    Object* o = slot;
    Select(o, obj);
    slot = static_cast<T*>(o);
}

// Fills the slots a new context must have: pen, brush and palette. The font is not set here;
// readers of a null font slot fall back on the stock system font. The caller sets the kind of
// context and registers it.
DC* NewDC()
{
    DC* dc = new DC;
    Stock& stock = GetStock();
    SelectTyped(dc->pen, static_cast<Pen*>(stock.objects[BLACK_PEN]));
    SelectTyped(dc->brush, static_cast<Brush*>(stock.objects[WHITE_BRUSH]));
    SelectTyped(dc->palette, stock.palette);
    return dc;
}

} // namespace

// Gives the other sources of this layer access to the registration, which is local to this file.
void RegisterObject(const void* p)
{
    Register(p);
}

// Contexts and objects share one set of live addresses, so being live is not enough: the magic
// value tells which of the two it is. It may be read only after the live check, as the memory
// could be gone otherwise.
DC* ToDC(HDC hdc)
{
    if (!hdc || !IsLive(hdc))
        return nullptr;
    DC* dc = reinterpret_cast<DC*>(hdc);
    return dc->magic == kMagicDC ? dc : nullptr;
}

Object* ToObject(HGDIOBJ h)
{
    if (!h || !IsLive(h))
        return nullptr;
    Object* o = static_cast<Object*>(h);
    return o->magic == kMagicObject ? o : nullptr;
}

// Finds out whether a palette remembered earlier is still the same one. A deleted palette fails
// the live check; another palette at the same address fails on the serial, which is read only once
// the address is known to be live.
Palette* LivePalette(Palette* p, ULONGLONG serial)
{
    if (!p || !IsLive(p) || p->serial != serial)
        return nullptr;
    return p;
}

Palette* DefaultPalette()
{
    return GetStock().palette;
}

Font* StockSystemFont()
{
    return static_cast<Font*>(GetStock().objects[SYSTEM_FONT]);
}

// Turns each mask into the position of its lowest bit and its number of bits: 0x07E0 gives shift 5
// and 6 bits. A zero mask gives 0 and 0.
void SetMaskShifts(PixelView& v)
{
    for (int i = 0; i < 3; ++i) {
        DWORD m = v.masks[i];
        int s = 0, n = 0;
        if (m) {
            while (!((m >> s) & 1))
                ++s;
            // The bound of 32 ends the count for a mask that reaches bit 31; shifting a 32-bit
            // value by 32 is undefined.
            while (s + n < 32 && ((m >> (s + n)) & 1))
                ++n;
        }
        v.shift[i] = s;
        v.bits[i] = n;
    }
}

// Describes a bitmap so that row y starts at top + y * pitch, whichever way its rows are stored.
// The view points at the bitmap's own pixels and must not outlive them.
void MakeView(const Bitmap& bm, PixelView& v)
{
    v.width = bm.width;
    v.height = bm.height;
    v.bpp = bm.bpp;
    v.mono = bm.mono;
    if (bm.bottomUp) {
        // The top row of a bottom-up bitmap is the last in memory. With 3 rows of 16 bytes, top is
        // bits + 32 and the pitch is -16.
        v.top = bm.bits + static_cast<ptrdiff_t>(bm.height - 1) * bm.stride;
        v.pitch = -bm.stride;
    } else {
        v.top = bm.bits;
        v.pitch = bm.stride;
    }
    std::memcpy(v.masks, bm.masks, sizeof v.masks);
    SetMaskShifts(v);
    v.numColors = 0;
    if (bm.bpp <= 8) {
        UINT n = 1u << bm.bpp;
        v.numColors = n;
        v.colors.fill(RGBQUAD{0, 0, 0, 0});
        if (bm.mono) {
            v.colors[1] = RGBQUAD{255, 255, 255, 0};
        } else if (bm.palColors) {
            // Palette indices are looked up anew for each view, so changes by SetPaletteEntries
            // show in the next one. If the palette is gone or too short for an index, the colour
            // stored when the section was created is used.
            Palette* pal = LivePalette(bm.palette, bm.paletteSerial);
            for (UINT i = 0; i < n && i < bm.palIndices.size(); ++i) {
                WORD idx = bm.palIndices[i];
                if (pal && idx < pal->entries.size()) {
                    const PALETTEENTRY& e = pal->entries[idx];
                    v.colors[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
                } else if (i < bm.colors.size()) {
                    v.colors[i] = bm.colors[i];
                }
            }
        } else {
            for (UINT i = 0; i < n && i < bm.colors.size(); ++i)
                v.colors[i] = bm.colors[i];
        }
    }
}

// A memory context draws on its selected bitmap, another one on the surface described by its
// external member. False means that there are no pixels to work on.
bool ViewOf(DC* dc, PixelView& view)
{
    if (!dc)
        return false;
    const Bitmap* bm = dc->memory ? dc->bitmap : &dc->external;
    if (!bm || !bm->bits)
        return false;
    MakeView(*bm, view);
    return true;
}

COLORREF ResolveColor(DC* dc, COLORREF c)
{
    // A top byte of 1 marks a palette index: 0x01000003 means entry 3 of the context's palette, or
    // of the default palette without one. An index past the end gives black. For other values the
    // top byte is dropped.
    if ((c >> 24) == 0x01) {
        Palette* pal = dc && dc->palette ? dc->palette : DefaultPalette();
        WORD idx = static_cast<WORD>(c & 0xFFFF);
        if (idx < pal->entries.size()) {
            const PALETTEENTRY& e = pal->entries[idx];
            return RGB(e.peRed, e.peGreen, e.peBlue);
        }
        return 0;
    }
    return c & 0x00FFFFFFu;
}

} // namespace vel::gdi

using namespace vel::gdi;

namespace vel {

// Contexts that exist already keep the depth they were created with; the width and height are read
// afresh by each GetDeviceCaps call.
void SetScreenMetrics(int width, int height, int bitsPerPixel)
{
    g_ScreenWidth = width;
    g_ScreenHeight = height;
    g_ScreenBits = bitsPerPixel;
}

// Wraps pixels owned by the caller in a context. Nothing is copied and DeleteDC does not free
// them, so the memory must stay valid as long as the context is used. With a negative pitch, bits
// is the address of the top row.
HDC CreateSurfaceDC(void* bits, LONG width, LONG height, LONG pitch, UINT bitCount, DWORD redMask,
                    DWORD greenMask, DWORD blueMask)
{
    if (!bits || width <= 0 || height <= 0)
        return nullptr;
    if (bitCount != 16 && bitCount != 24 && bitCount != 32)
        return nullptr;
    // The fewest bytes that hold a row, without padding: 5 pixels at 24 bits need (120 + 7) / 8 =
    // 15. The pitch is widened before it is negated, since the smallest LONG has no positive
    // counterpart.
    LONGLONG minPitch = (static_cast<LONGLONG>(width) * bitCount + 7) / 8;
    LONGLONG absPitch = pitch < 0 ? -static_cast<LONGLONG>(pitch) : pitch;
    if (absPitch < minPitch)
        return nullptr;
    DWORD masks[3] = {redMask, greenMask, blueMask};
    // Three zero masks ask for the default layout, and at 24 bits the masks given are ignored.
    // Otherwise all three must be valid together.
    if (bitCount == 24 || (redMask == 0 && greenMask == 0 && blueMask == 0))
        DefaultMasks(bitCount, masks);
    else if (!ValidMasks(masks, bitCount))
        return nullptr;

    DC* dc = NewDC();
    dc->memory = false;
    dc->deviceBits = static_cast<int>(bitCount);
    Bitmap& ex = dc->external;
    ex.type = OBJ_BITMAP;
    ex.width = width;
    ex.height = height;
    ex.bpp = bitCount;
    ex.stride = static_cast<LONG>(absPitch);
    // Bitmaps keep a positive stride and their lowest address, so a negative pitch is converted.
    // With 3 rows and a pitch of -16, the stored pointer is bits - 32, and MakeView adds 32 again
    // to reach the top row.
    ex.bottomUp = pitch < 0;
    // A bottom-up view starts at the last row in memory.
    ex.bits = pitch < 0 ? static_cast<BYTE*>(bits) + static_cast<ptrdiff_t>(height - 1) * pitch
                        : static_cast<BYTE*>(bits);
    std::memcpy(ex.masks, masks, sizeof masks);
    Register(dc);
    return reinterpret_cast<HDC>(dc);
}

} // namespace vel

// A null handle means the screen, while a handle that is not a live context is an error. The new
// context starts with a monochrome bitmap of 1 by 1 pixel, so CreateCompatibleBitmap on it yields
// a monochrome bitmap until another is selected.
HDC CreateCompatibleDC(HDC hdc)
{
    int bits = g_ScreenBits;
    if (hdc) {
        DC* src = ToDC(hdc);
        if (!src)
            return nullptr;
        bits = src->deviceBits;
    }
    Bitmap* mono = NewMono(1, 1);
    if (!mono)
        return nullptr;
    mono->stock = true; // the context's own; DeleteObject leaves it alone
    Register(mono);
    DC* dc = NewDC();
    dc->memory = true;
    dc->deviceBits = bits;
    dc->defaultBitmap = mono;
    dc->bitmap = mono;
    // Set by hand because the bitmap does not go through SelectObject here; the flag keeps other
    // contexts from taking it.
    mono->selected = true;
    Register(dc);
    return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC hdc)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return FALSE;
    // The handle is withdrawn first, so that it is refused while the context is being taken apart.
    Unregister(dc);
    ReleaseSavedStates(dc);
    // Releases the bitmap for deletion or for another context. This has to come before the default
    // bitmap is freed, as that may be the one selected.
    if (dc->bitmap)
        dc->bitmap->selected = false;
    // Selecting null lowers the counts of the objects held. Without it DeleteObject would go on
    // refusing them after the context is gone.
    SelectTyped(dc->pen, static_cast<Pen*>(nullptr));
    SelectTyped(dc->brush, static_cast<Brush*>(nullptr));
    SelectTyped(dc->palette, static_cast<Palette*>(nullptr));
    SelectTyped(dc->font, static_cast<Font*>(nullptr));
    if (dc->defaultBitmap) {
        Unregister(dc->defaultBitmap);
        delete dc->defaultBitmap;
    }
    delete dc;
    return TRUE;
}

// Picks the slot by the object's own type and returns what was there, so that the caller can
// select it back. Null means failure and leaves the context unchanged.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    DC* dc = ToDC(hdc);
    Object* o = ToObject(h);
    if (!dc || !o)
        return nullptr;
    switch (o->type) {
    case OBJ_PEN: {
        Pen* old = dc->pen;
        SelectTyped(dc->pen, static_cast<Pen*>(o));
        return old;
    }
    case OBJ_BRUSH: {
        Brush* old = dc->brush;
        SelectTyped(dc->brush, static_cast<Brush*>(o));
        return old;
    }
    case OBJ_FONT: {
        // A context without a font of its own reports the stock system font, which gives the
        // caller something valid to select back.
        Font* old = dc->font ? dc->font : StockSystemFont();
        SelectTyped(dc->font, static_cast<Font*>(o));
        return old;
    }
    case OBJ_BITMAP: {
        Bitmap* bm = static_cast<Bitmap*>(o);
        if (!dc->memory)
            return nullptr;
        // Must come before the test of the selected flag, which is set for this very bitmap and
        // would turn the call into a failure.
        if (bm == dc->bitmap)
            return bm;
        if (bm->selected)
            return nullptr; // a bitmap lives in one context at a time
        // A device bitmap must match the context's format (monochrome always fits).
        if (!bm->isDib && !bm->mono && static_cast<int>(bm->bpp) != dc->deviceBits)
            return nullptr;
        // Bitmaps use a flag instead of the count, since one context at most may hold them. The
        // old one is freed for others before the new one is marked.
        Bitmap* old = dc->bitmap;
        if (old)
            old->selected = false;
        bm->selected = true;
        dc->bitmap = bm;
        return old;
    }
    default:
        return nullptr; // palettes go through SelectPalette
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->pen;
    case OBJ_BRUSH:
        return dc->brush;
    case OBJ_PAL:
        return dc->palette;
    case OBJ_FONT:
        return dc->font ? dc->font : StockSystemFont();
    case OBJ_BITMAP:
        // A surface context draws on foreign pixels that have no bitmap handle, hence null.
        return dc->memory ? static_cast<HGDIOBJ>(dc->bitmap) : nullptr;
    default:
        return nullptr;
    }
}

// Without a live context the answers are those of the screen. Only the bit depth depends on the
// context.
int GetDeviceCaps(HDC hdc, int index)
{
    DC* dc = ToDC(hdc);
    int bits = dc ? dc->deviceBits : g_ScreenBits;
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // Millimetres at the 96 dots per inch reported below: 25.4 / 96 is written as 254 / 960 to
        // stay in whole numbers. 1920 pixels give 508.
        return g_ScreenWidth * 254 / 960;
    case VERTSIZE:
        return g_ScreenHeight * 254 / 960;
    case HORZRES:
        return g_ScreenWidth;
    case VERTRES:
        return g_ScreenHeight;
    case BITSPIXEL:
        return bits;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
               RC_FLOODFILL | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return 0;
    case NUMRESERVED:
        return 20;
    case COLORRES:
        return 24;
    default:
        return 0;
    }
}

int SetStretchBltMode(HDC hdc, int mode)
{
    DC* dc = ToDC(hdc);
    // No valid mode is 0, so 0 can stand for failure here and in the getter.
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    int old = dc->stretchMode;
    dc->stretchMode = mode;
    return old;
}

int GetStretchBltMode(HDC hdc)
{
    DC* dc = ToDC(hdc);
    return dc ? dc->stretchMode : 0;
}

// The colour is stored as given, with a palette index left unresolved. Failure is CLR_INVALID
// because 0 is a real colour, black.
COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF old = dc->bkColor;
    dc->bkColor = color;
    return old;
}

COLORREF GetBkColor(HDC hdc)
{
    DC* dc = ToDC(hdc);
    return dc ? dc->bkColor : CLR_INVALID;
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF old = dc->textColor;
    dc->textColor = color;
    return old;
}

COLORREF GetTextColor(HDC hdc)
{
    DC* dc = ToDC(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode)
{
    DC* dc = ToDC(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

int GetBkMode(HDC hdc)
{
    DC* dc = ToDC(hdc);
    return dc ? dc->bkMode : 0;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits)
{
    if (planes != 1)
        return nullptr;
    if (bitCount != 1 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return nullptr;
    Bitmap* bm = bitCount == 1 ? NewMono(width, height) : NewBitmap(width, height, bitCount, false);
    if (!bm)
        return nullptr;
    // Reads height times the 16-bit aligned stride from the caller, who must supply the row
    // padding too: 3 by 2 pixels at 24 bits take 2 * 10 = 20 bytes.
    if (bits)
        std::memcpy(bm->bits, bits, bm->storage.size());
    Register(bm);
    return reinterpret_cast<HBITMAP>(bm);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    DC* dc = ToDC(hdc);
    // Null stands for the screen, but a handle that is no longer live must not be taken for null.
    if (hdc && !dc)
        return nullptr;
    // A zero size yields a monochrome bitmap of 1 by 1 pixel rather than a failure; negative sizes
    // are refused in NewBitmap.
    if (width == 0 || height == 0)
        return CreateBitmap(1, 1, 1, 1, nullptr);
    Bitmap* bm = nullptr;
    if (dc && dc->memory && dc->bitmap && dc->bitmap->mono) {
        bm = NewMono(width, height);
    } else {
        UINT bpp = static_cast<UINT>(dc ? dc->deviceBits : g_ScreenBits);
        // A selected bitmap sets the depth if it has 16 bits or more. One with a colour table,
        // such as an 8-bit DIB section, cannot, since device bitmaps here have none; the context's
        // depth is used then.
        if (dc && dc->memory && dc->bitmap)
            bpp = dc->bitmap->bpp < 16 ? static_cast<UINT>(dc->deviceBits) : dc->bitmap->bpp;
        if (bpp != 16 && bpp != 24 && bpp != 32)
            bpp = 32;
        bm = NewBitmap(width, height, bpp, false);
        if (bm && dc) {
            // At equal depth the channel layout is taken over as well: a bitmap made like a 5-5-5
            // section is 5-5-5 too, not the default 5-6-5.
            const Bitmap* like = dc->memory ? dc->bitmap : &dc->external;
            if (like && like->bpp == bpp)
                std::memcpy(bm->masks, like->masks, sizeof bm->masks);
        }
    }
    if (!bm)
        return nullptr;
    Register(bm);
    return reinterpret_cast<HBITMAP>(bm);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset)
{
    (void)offset;
    // Cleared before the checks, so the caller finds null after each kind of failure.
    if (bits)
        *bits = nullptr;
    if (!info || section || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1)
        return nullptr;
    UINT bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
        return nullptr;
    // The smallest 32-bit height is excluded because it cannot be negated below.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return nullptr;
    LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    Bitmap* bm = NewBitmap(h.biWidth, height, bpp, true);
    if (!bm)
        return nullptr;
    // The sign of the height gives the row order: positive is bottom-up, negative top-down. The
    // bitmap itself stores the absolute value.
    bm->bottomUp = h.biHeight > 0;
    bm->header = h;
    // The header passed in may be a longer variant, but only the basic part is kept, so its size
    // field is corrected to match.
    bm->header.biSize = sizeof(BITMAPINFOHEADER);
    bm->header.biSizeImage = static_cast<DWORD>(bm->storage.size());
    // The table is found by the header's stated size, not by that of the basic structure, so that
    // longer headers are skipped whole.
    const BYTE* table = reinterpret_cast<const BYTE*>(info) + h.biSize;
    if (bpp == 16) {
        // 16-bit DIBs without bit fields are 5-5-5.
        bm->masks[0] = 0x7C00;
        bm->masks[1] = 0x03E0;
        bm->masks[2] = 0x001F;
    }
    if (h.biCompression == BI_BITFIELDS) {
        DWORD masks[3];
        std::memcpy(masks, table, sizeof masks);
        if (!ValidMasks(masks, bpp)) {
            // The bitmap is not registered yet, so a plain delete is enough.
            delete bm;
            return nullptr;
        }
        std::memcpy(bm->masks, masks, sizeof masks);
    }
    if (bpp <= 8) {
        UINT max = 1u << bpp;
        // Zero means a full table. Larger counts are cut to what the depth can address, for
        // example 256 at 8 bits, which keeps the copies below within the vectors.
        UINT n = h.biClrUsed == 0 ? max : std::min<UINT>(h.biClrUsed, max);
        bm->colors.assign(max, RGBQUAD{0, 0, 0, 0});
        if (usage == DIB_PAL_COLORS) {
            DC* dc = ToDC(hdc);
            Palette* pal = dc && dc->palette ? dc->palette : DefaultPalette();
            bm->palColors = true;
            bm->palette = pal;
            // The section does not raise the palette's count, so the palette may be deleted first.
            // Pointer and serial together let MakeView notice that.
            bm->paletteSerial = pal->serial;
            bm->palIndices.assign(max, 0xFFFF); // entries not given name no palette entry: black
            std::memcpy(bm->palIndices.data(), table, n * sizeof(WORD));
            for (UINT i = 0; i < n; ++i) {
                WORD idx = bm->palIndices[i];
                if (idx < pal->entries.size()) {
                    const PALETTEENTRY& e = pal->entries[idx];
                    // A copy of the colours as they are now, which MakeView uses once the palette
                    // itself can no longer answer.
                    bm->colors[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
                }
            }
        } else {
            std::memcpy(bm->colors.data(), table, n * sizeof(RGBQUAD));
        }
    }
    Register(bm);
    if (bits)
        *bits = bm->bits;
    return reinterpret_cast<HBITMAP>(bm);
}

// Frees an object that no context holds. Stock objects report success but stay, and an object in
// use is refused with FALSE and remains valid.
BOOL DeleteObject(HGDIOBJ h)
{
    Object* o = ToObject(h);
    if (!o)
        return FALSE;
    if (o->stock)
        return TRUE;
    if (o->selectCount > 0)
        return FALSE;
    if (o->type == OBJ_BITMAP && static_cast<Bitmap*>(o)->selected)
        return FALSE;
    Unregister(o);
    delete o;
    return TRUE;
}

// Returns the number of bytes written, or the number needed when out is null. A buffer that is too
// small gets nothing and 0, except that a DIB section falls back to the shorter BITMAP.
int GetObject(HGDIOBJ h, int size, LPVOID out)
{
    Object* o = ToObject(h);
    if (!o)
        return 0;
    switch (o->type) {
    case OBJ_BITMAP: {
        const Bitmap* bm = static_cast<Bitmap*>(o);
        BITMAP b{};
        b.bmType = 0;
        b.bmWidth = bm->width;
        b.bmHeight = bm->height;
        b.bmWidthBytes = bm->stride;
        b.bmPlanes = 1;
        b.bmBitsPixel = static_cast<WORD>(bm->bpp);
        // The pixel address is given out for DIB sections alone; a device bitmap reports null.
        b.bmBits = bm->isDib ? bm->bits : nullptr;
        if (!out)
            return bm->isDib ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
        if (bm->isDib && size >= static_cast<int>(sizeof(DIBSECTION))) {
            DIBSECTION ds{};
            ds.dsBm = b;
            ds.dsBmih = bm->header;
            std::memcpy(ds.dsBitfields, bm->masks, sizeof ds.dsBitfields);
            std::memcpy(out, &ds, sizeof ds);
            return sizeof ds;
        }
        if (size < static_cast<int>(sizeof(BITMAP)))
            return 0;
        std::memcpy(out, &b, sizeof b);
        return sizeof b;
    }
    case OBJ_PAL: {
        if (!out)
            return sizeof(WORD);
        if (size < static_cast<int>(sizeof(WORD)))
            return 0;
        // For a palette the result is its number of entries, not the entries; GetPaletteEntries
        // delivers those.
        WORD n = static_cast<WORD>(static_cast<Palette*>(o)->entries.size());
        std::memcpy(out, &n, sizeof n);
        return sizeof n;
    }
    case OBJ_FONT:
        if (!out)
            return sizeof(LOGFONT);
        if (size < static_cast<int>(sizeof(LOGFONT)))
            return 0;
        std::memcpy(out, &static_cast<Font*>(o)->log, sizeof(LOGFONT));
        return sizeof(LOGFONT);
    case OBJ_PEN:
        if (!out)
            return sizeof(LOGPEN);
        if (size < static_cast<int>(sizeof(LOGPEN)))
            return 0;
        std::memcpy(out, &static_cast<Pen*>(o)->log, sizeof(LOGPEN));
        return sizeof(LOGPEN);
    case OBJ_BRUSH:
        if (!out)
            return sizeof(LOGBRUSH);
        if (size < static_cast<int>(sizeof(LOGBRUSH)))
            return 0;
        std::memcpy(out, &static_cast<Brush*>(o)->log, sizeof(LOGBRUSH));
        return sizeof(LOGBRUSH);
    default:
        return 0;
    }
}

DWORD GetObjectType(HGDIOBJ h)
{
    // ToDC refuses an ordinary object by its magic value, so a handle of unknown kind can be tried
    // as a context first.
    if (DC* dc = ToDC(reinterpret_cast<HDC>(h)))
        return dc->memory ? OBJ_MEMDC : OBJ_DC;
    Object* o = ToObject(h);
    return o ? static_cast<DWORD>(o->type) : 0;
}

HGDIOBJ GetStockObject(int index)
{
    if (index < 0 || index > DEFAULT_PALETTE)
        return nullptr;
    // The first use builds all stock objects. An index within the range but without an object
    // gives null.
    return GetStock().objects[index];
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return nullptr;
    Pen* p = new Pen;
    p->type = OBJ_PEN;
    p->log.lopnStyle = static_cast<UINT>(style);
    // Negative widths become 0; the null pen has width 0 as well, so the style and not the width
    // must tell them apart.
    p->log.lopnWidth = {width < 0 ? 0 : width, 0};
    p->log.lopnColor = color;
    Register(p);
    return reinterpret_cast<HPEN>(p);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    Brush* b = new Brush;
    b->type = OBJ_BRUSH;
    b->log.lbStyle = BS_SOLID;
    b->log.lbColor = color;
    Register(b);
    return reinterpret_cast<HBRUSH>(b);
}

HFONT CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return nullptr;
    Font* f = new Font;
    f->type = OBJ_FONT;
    f->log = *lf;
    // The caller's name may fill the whole array without an end, so the last byte is forced to
    // zero.
    f->log.lfFaceName[LF_FACESIZE - 1] = 0;
    Register(f);
    return reinterpret_cast<HFONT>(f);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR faceName)
{
    // Starting from zeros gives the name its terminator, as at most LF_FACESIZE - 1 characters are
    // copied. A null name leaves it empty.
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

HPALETTE CreatePalette(const LOGPALETTE* lp)
{
    if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0)
        return nullptr;
    Palette* p = new Palette;
    p->type = OBJ_PAL;
    {
        // The inner block releases the lock before Register takes it again; holding it over that
        // call would deadlock.
        std::lock_guard<std::mutex> lock(g_Lock);
        p->serial = g_NextSerial++;
    }
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    Register(p);
    return reinterpret_cast<HPALETTE>(p);
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground)
{
    (void)forceBackground;
    DC* dc = ToDC(hdc);
    Object* o = ToObject(pal);
    // Another kind of object is refused here, just as SelectObject refuses palettes.
    if (!dc || !o || o->type != OBJ_PAL)
        return nullptr;
    Palette* old = dc->palette;
    SelectTyped(dc->palette, static_cast<Palette*>(o));
    return reinterpret_cast<HPALETTE>(old);
}

UINT RealizePalette(HDC hdc)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return GDI_ERROR;
    // A true-colour display maps every entry without changing anything.
    return dc->palette ? static_cast<UINT>(dc->palette->entries.size()) : 0;
}

namespace {
Palette* ToPalette(HPALETTE pal)
{
    Object* o = ToObject(pal);
    return o && o->type == OBJ_PAL ? static_cast<Palette*>(o) : nullptr;
}
} // namespace

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY entries)
{
    Palette* p = ToPalette(pal);
    if (!p)
        return 0;
    UINT size = static_cast<UINT>(p->entries.size());
    if (!entries)
        return size;
    if (start >= size)
        return 0;
    // Comparing with what is left avoids start + count, which could overflow. With 20 entries,
    // start 18 and count 5, two are copied.
    UINT n = std::min(count, size - start);
    std::memcpy(entries, p->entries.data() + start, n * sizeof(PALETTEENTRY));
    return n;
}

UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries)
{
    Palette* p = ToPalette(pal);
    // The default palette is shared by all contexts that have not selected another, so stock
    // palettes cannot be changed.
    if (!p || p->stock || !entries)
        return 0;
    UINT size = static_cast<UINT>(p->entries.size());
    if (start >= size)
        return 0;
    UINT n = std::min(count, size - start);
    // The serial stays the same, so DIB sections tied to this palette show the new colours in
    // their next view.
    std::memcpy(p->entries.data() + start, entries, n * sizeof(PALETTEENTRY));
    return n;
}

BOOL ResizePalette(HPALETTE pal, UINT count)
{
    Palette* p = ToPalette(pal);
    if (!p || p->stock || count == 0 || count > 1024)
        return FALSE;
    // Added entries are black. After shrinking, a DIB section whose index is now past the end
    // falls back to its stored colour in MakeView.
    p->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
    return TRUE;
}

UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color)
{
    Palette* p = ToPalette(pal);
    if (!p || p->entries.empty())
        return CLR_INVALID;
    // The entries are turned into COLORREF values for the comparison. The colour is passed on as
    // given, without ResolveColor.
    return NearestColorIndex(p->entries.data(), UINT(p->entries.size()), color,
                             [](const PALETTEENTRY& e) { return RGB(e.peRed, e.peGreen, e.peBlue); });
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, LPPALETTEENTRY entries)
{
    (void)hdc;
    (void)start;
    (void)count;
    (void)entries;
    return 0; // a true-colour display has no system palette
}

UINT SetSystemPaletteUse(HDC hdc, UINT use)
{
    (void)use;
    // The requested use has no effect; the result depends only on whether the context is live.
    return ToDC(hdc) ? SYSPAL_STATIC : SYSPAL_ERROR;
}

UINT GetSystemPaletteUse(HDC hdc)
{
    return ToDC(hdc) ? SYSPAL_STATIC : SYSPAL_ERROR;
}
