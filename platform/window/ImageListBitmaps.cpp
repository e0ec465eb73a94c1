// Image-list pictures taken from bitmaps of the drawing layer.
#include "platform/gdi/Gdi.h"
#include "platform/window/CommCtrl.h"

#include <vector>

namespace {

// The bitmap's pixels as 0xAARRGGBB, read through a memory context;
// maskOf: true where the pixel is transparent.
template <typename MaskOf>
int AddPixels(HIMAGELIST himl, HBITMAP bitmap, MaskOf maskOf)
{
    // GetObject yields 0 for a handle that is no bitmap, so such a handle ends here with -1, the
    // same result as for a null or empty bitmap.
    BITMAP info = {};
    if (!bitmap || GetObject(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0)
        return -1;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return -1;
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<DWORD> argb(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight));
    for (LONG y = 0; y < info.bmHeight; ++y)
        for (LONG x = 0; x < info.bmWidth; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            DWORD alpha = maskOf(x, y, c) ? 0u : 0xFF000000u;
            // COLORREF keeps red in the low byte while the list wants it in bits 16 to 23:
            // RGB(255, 128, 0) is 0x000080FF and is stored as 0xFFFF8000 when opaque.
            argb[static_cast<size_t>(y) * static_cast<size_t>(info.bmWidth) + static_cast<size_t>(x)] =
                alpha | (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) | GetBValue(c);
        }
    // The bitmap has to leave the context before the context is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    return vel::ImageListSetPixels(himl, -1, argb.data(), info.bmWidth, info.bmHeight);
}

} // namespace

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask)
{
    // The top byte of a COLORREF holds no colour, so it is left out of the comparison.
    return AddPixels(himl, hbmImage, [crMask](LONG, LONG, COLORREF c) { return (c & 0xFFFFFF) == (crMask & 0xFFFFFF); });
}

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask)
{
    if (!hbmMask)
        return AddPixels(himl, hbmImage, [](LONG, LONG, COLORREF) { return false; });
    // The mask's context stays open until AddPixels returns, because the lambda reads one mask
    // pixel per image pixel through it; non-black means transparent.
    HDC maskDC = CreateCompatibleDC(nullptr);
    HGDIOBJ old = maskDC ? SelectObject(maskDC, hbmMask) : nullptr;
    int index = AddPixels(himl, hbmImage, [maskDC](LONG x, LONG y, COLORREF) {
        return maskDC && (GetPixel(maskDC, x, y) & 0xFFFFFF) != 0;
    });
    if (maskDC) {
        SelectObject(maskDC, old);
        DeleteDC(maskDC);
    }
    return index;
}
