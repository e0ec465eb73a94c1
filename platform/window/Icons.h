// Icons made from bits and drawn on device contexts, with their masks.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/window/WinUser.h"

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
typedef ICONINFO* PICONINFO;

#define DI_MASK 0x0001u
#define DI_IMAGE 0x0002u
#define DI_NORMAL 0x0003u
#define DI_COMPAT 0x0004u
#define DI_DEFAULTSIZE 0x0008u
#define DI_NOMIRROR 0x0010u

// An icon of width x height from an AND mask (one bit per pixel) and colour
// bits of bitsPixel (1, 16, 24 or 32), both top row first with each row
// padded to a multiple of 16 bits, as device bitmaps are. Where the mask is
// set the colour is XORed onto the destination (black: transparent), where
// it is clear the colour replaces it. 32-bit colours with any alpha blend by
// their alpha instead. Null for bad arguments.
HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bitsPixel, const BYTE* andBits,
                 const BYTE* xorBits);
// The same from a mask bitmap (non-black pixels set) and a colour bitmap;
// without a colour bitmap the mask is twice as high, AND mask above and a
// monochrome XOR picture below. The bitmaps are copied. fIcon FALSE makes a
// cursor with the hot spot.
HICON CreateIconIndirect(const ICONINFO* info);
// The icon at the system's icon size (SM_CXICON x SM_CYICON).
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
// The icon stretched to cx x cy (0: its own size, or with DI_DEFAULTSIZE the
// system's); DI_MASK and DI_IMAGE draw one part alone. With a flicker brush
// the rectangle is filled with it first.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags);

namespace vel::win {
// DestroyIcon drops the bits kept for an icon made here.
void ForgetIconBits(HICON icon);
} // namespace vel::win
