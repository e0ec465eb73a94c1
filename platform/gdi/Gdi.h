// Device contexts, bitmaps, DIB sections, pens, brushes and palettes. A device
// context draws on pixels in memory: a surface's own pixels (see SurfaceDC.h),
// a bitmap selected into a memory context, or a window's back image. All
// drawing is done by the layer's own row-by-row blitters.
#pragma once

#include "platform/core/Types.h"

// Each handle is a pointer to its own incomplete struct, so the compiler refuses an HPEN where an
// HBRUSH is wanted. Every one converts to HGDIOBJ by itself; the way back needs a cast.
struct HDC__;
typedef HDC__* HDC;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
struct HPEN__;
typedef HPEN__* HPEN;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HPALETTE__;
typedef HPALETTE__* HPALETTE;
typedef void* HGDIOBJ;

#define GDI_ERROR 0xFFFFFFFFu
// The value is an all-ones pointer, not null, so a test for null alone does not catch it.
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))
#define CLR_INVALID 0xFFFFFFFFu

// Structures with their published layouts.
#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    // Two-byte packing puts bfSize at offset 2, straight after bfType. With natural alignment it
    // would move to offset 4 and the structure would grow from 14 to 16 bytes.
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER layout");

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // In a DIB a positive height means the bottom row comes first in memory, a negative one the
    // top row.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER layout");
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;

struct RGBQUAD {
    // Blue comes first here, but red comes first in PALETTEENTRY. Copy between the two field by
    // field, since a block copy would swap red and blue.
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // First element of a table that runs on past the structure. sizeof counts just one entry (40 +
    // 4 = 44 bytes), so 256 colours need 44 + 255 * 4 = 1064 bytes.
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

struct DIBSECTION {
    // Being the first member, it lets the start of a DIBSECTION be read as a plain BITMAP.
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    // This table also runs on past the structure: sizeof is 8 with one entry, so 256 entries take
    // 8 + 255 * 4 = 1028 bytes.
    PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE* LPLOGPALETTE;

struct LOGPEN {
    UINT lopnStyle;
    // The pen width is in x. The line code does not read y, and it takes an x of 1 or less as one
    // pixel.
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // The meaning depends on lbStyle: CreateBrushIndirect reads it as an HS_ index for BS_HATCHED
    // and as an HBITMAP for BS_PATTERN, hence the pointer-sized type.
    ULONG_PTR lbHatch;
};

// Compression.
#define BI_RGB 0u
#define BI_RLE8 1u
#define BI_RLE4 2u
// Three DWORD masks for red, green and blue then follow the header fields, for example 0xF800,
// 0x07E0 and 0x001F for 5-6-5 pixels.
#define BI_BITFIELDS 3u
#define BI_JPEG 4u
#define BI_PNG 5u

// Colour table usage.
#define DIB_RGB_COLORS 0u
// The colour table then holds WORD palette indexes instead of RGBQUADs, so 256 entries take 512
// bytes, not 1024.
#define DIB_PAL_COLORS 1u

// Raster operations.
#define SRCCOPY 0x00CC0020u
// Bits 16 to 23 are the truth table of the operation, found by applying it to pattern 0xF0, source
// 0xCC and destination 0xAA. SRCAND gives 0xCC & 0xAA = 0x88, and DSTINVERT gives ~0xAA = 0x55.
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// Stretch modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// Background modes.
#define TRANSPARENT 1
// In this mode the gaps of a styled one-pixel pen are painted in the background colour; under
// TRANSPARENT the gaps of pens and hatched brushes leave the pixels as they are.
#define OPAQUE 2

// Object types.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

// Brush styles.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define DEFAULT_PALETTE 15

// Device capabilities.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

#define DT_RASDISPLAY 1

#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

// Palette entry flags and system palette use.
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

#define SYSPAL_ERROR 0u
#define SYSPAL_STATIC 1u
#define SYSPAL_NOSTATIC 2u
#define SYSPAL_NOSTATIC256 3u

// The high byte marks the kind of colour: PALETTERGB(255, 0, 0) is 0x020000FF, not 0x000000FF.
// Such a value must be resolved before it is compared with a plain colour, as RawOf does.
#define PALETTERGB(r, g, b) (0x02000000u | RGB(r, g, b))
// The WORD cast drops higher bits so that they cannot spill into the marker byte: index 0x10005
// gives 0x01000005.
#define PALETTEINDEX(i) ((COLORREF)(0x01000000u | (DWORD)(WORD)(i)))

// Device contexts. CreateCompatibleDC(null) makes a memory context compatible
// with the screen; a new memory context holds a 1 x 1 monochrome bitmap.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
int GetDeviceCaps(HDC hdc, int index);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);

// Bitmaps.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

// Objects.
BOOL DeleteObject(HGDIOBJ h);
int GetObject(HGDIOBJ h, int size, LPVOID out);
inline int GetObjectA(HGDIOBJ h, int size, LPVOID out) { return GetObject(h, size, out); }
DWORD GetObjectType(HGDIOBJ h);
HGDIOBJ GetStockObject(int index);
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);

// Blits.
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1, int cy1,
                DWORD rop);
BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop);
// The right and bottom edges are exclusive; FrameRect relies on this when it passes top and top +
// 1 to paint a single row.
int FillRect(HDC hdc, const RECT* rc, HBRUSH brush);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);

// Palettes.
HPALETTE CreatePalette(const LOGPALETTE* lp);
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground);
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY entries);
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries);
BOOL ResizePalette(HPALETTE pal, UINT count);
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color);
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, LPPALETTEENTRY entries);
UINT SetSystemPaletteUse(HDC hdc, UINT use);
UINT GetSystemPaletteUse(HDC hdc);

namespace vel {

// What GetDeviceCaps reports for the screen: a true-colour display. The
// window layer sets the real size when it starts.
void SetScreenMetrics(int width, int height, int bitsPerPixel);

} // namespace vel
