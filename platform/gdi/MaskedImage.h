// Drawing of masked and translucent pictures (icons, image-list images) on a
// device context, for the window layer's icon and image-list calls.
#pragma once

#include "platform/gdi/Gdi.h"

namespace vel {

// Top-down pixels of a picture. With a mask (one byte per pixel, 1 where
// the AND mask is set) the picture is drawn as an icon: destination AND mask
// XOR colour. Without one, the colour's alpha (0xAARRGGBB) blends it over
// the destination.
struct MaskedImage {
    LONG width = 0;
    LONG height = 0;
    const DWORD* color = nullptr;
    const BYTE* mask = nullptr;
};

enum : UINT {
    kMaskedDrawMask = 1,   // the AND mask alone (opaque pixels become black)
    kMaskedDrawImage = 2,  // the colour alone, without transparency
    kMaskedDrawBoth = 3,
};

struct MaskedDraw {
    UINT parts = kMaskedDrawBoth;
    // The part of the picture drawn; a width or height of 0 means all.
    LONG srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    // Not CLR_NONE: transparent pixels take this colour.
    COLORREF background = 0xFFFFFFFFu;
    // Not CLR_NONE: opaque pixels are mixed with this colour by blend/256.
    COLORREF blendColor = 0xFFFFFFFFu;
    int blend = 0;
};

// Draws the picture's part stretched (nearest pixel) over cx x cy at
// logical (x, y), through the context's clip. False for a bad context or
// picture.
BOOL DrawMaskedImage(HDC hdc, int x, int y, int cx, int cy, const MaskedImage& image, const MaskedDraw& how);

} // namespace vel
