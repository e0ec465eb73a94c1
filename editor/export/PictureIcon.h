// Icons made from pictures, for the editor's lists of materials.
#pragma once

#include "platform/core/Types.h"
#include "platform/window/WinUser.h"

class CDIBitmap;
class CDrawSurface;

// Size kinds of the icons.
enum { kIconSizeGiven = 0, kIconSizeSmall = 1, kIconSizeLarge = 2 };

// Stretches the whole source onto pDest, made here as a blank 24-bit bitmap
// of the size kind's size (the given width and height, the system's small
// icon size or its icon size), and makes an opaque icon of it. The icon's
// rows are top row first, whatever the bitmap's row order. pDest stays the
// caller's, also when null is returned.
HICON CreateIconFromPicture(int nSizeKind, int nWidth, int nHeight, CDIBitmap* pSource, CDIBitmap* pDest);
// The same from a picture surface; null when there is none or it has no
// pixels to draw from.
HICON LoadPictureIcon(int nSizeKind, int nWidth, int nHeight, CDrawSurface* pSource, CDIBitmap* pDest);
