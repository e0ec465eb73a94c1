// Image-list images drawn on device contexts.
#include "platform/gdi/MaskedImage.h"
#include "platform/window/CommCtrl.h"
#include "platform/window/WindowInternal.h"

// Turns an image-list picture and its ILD_ style into a MaskedDraw request and lets
// DrawMaskedImage do the painting. FALSE comes back for an unknown picture or a null context.
BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF rgbFg,
                      UINT fStyle)
{
    const DWORD* argb = nullptr;
    int cx = 0, cy = 0;
    UINT flags = 0;
    COLORREF bk = CLR_NONE;
    if (!vel::win::ImageListPicture(himl, i, &argb, &cx, &cy, &flags, &bk) || !hdcDst)
        return FALSE;
    const COLORREF background = rgbBk == CLR_DEFAULT ? bk : rgbBk;
    vel::MaskedImage image;
    image.width = cx;
    image.height = cy;
    image.color = argb;
    vel::MaskedDraw how;
    // The size drawn is also the size taken from the source, so dx and dy crop the picture and do
    // not stretch it.
    how.srcW = dx > 0 ? dx : cx;
    how.srcH = dy > 0 ? dy : cy;
    if (fStyle & ILD_MASK)
        how.parts = vel::kMaskedDrawMask;
    else if (fStyle & ILD_IMAGE)
        how.parts = vel::kMaskedDrawImage;
    // A list without a mask gets a solid background even for CLR_NONE, which becomes black; a
    // masked one gets the background unless ILD_TRANSPARENT is set.
    if (!(flags & ILC_MASK))
        how.background = background == CLR_NONE ? RGB(0, 0, 0) : background;
    else if (!(fStyle & ILD_TRANSPARENT))
        how.background = background;
    if (fStyle & (ILD_BLEND25 | ILD_BLEND50)) {
        how.blendColor = (rgbFg == CLR_DEFAULT || rgbFg == CLR_NONE) ? GetSysColor(COLOR_HIGHLIGHT) : rgbFg;
        // ILD_BLEND50 wins when both blend bits are set.
        how.blend = (fStyle & ILD_BLEND50) ? 128 : 64;
    }
    return vel::DrawMaskedImage(hdcDst, x, y, how.srcW, how.srcH, image, how);
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle)
{
    return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}
