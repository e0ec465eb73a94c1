// A device context over pixels that someone else owns: a surface's memory
// while it hands out a context, or a window's back image.
#pragma once

#include "platform/gdi/Gdi.h"

namespace vel {

// A context that draws straight on the given pixels: top row first at bits,
// pitch bytes from one row to the next (negative for bottom-up memory),
// 16, 24 or 32 bits per pixel. The masks give where red, green and blue
// lie in a 16- or 32-bit pixel (0, 0, 0 means RGB565 for 16 bits and
// 0x00FF0000, 0x0000FF00, 0x000000FF for 32); 24-bit pixels are blue,
// green, red bytes. Null for a bad description. The pixels must outlive the
// context; delete it with DeleteDC. SelectObject of a bitmap into it fails,
// as for any context that is not a memory context.
HDC CreateSurfaceDC(void* bits, LONG width, LONG height, LONG pitch, UINT bitCount, DWORD redMask,
                    DWORD greenMask, DWORD blueMask);

} // namespace vel
