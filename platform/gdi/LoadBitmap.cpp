// Bitmap resources as bitmaps of the screen's format.
#include "platform/gdi/GdiDraw.h"
#include "platform/resources/Resources.h"

#include <cstring>
#include <vector>

// Checks the resource's DIB by hand, copies it into a temporary DIB section and blits that into a
// screen-format bitmap. A malformed DIB or a failed step gives null; on success the caller owns
// the bitmap.
HBITMAP LoadBitmap(HINSTANCE module, LPCTSTR name)
{
    const BYTE* dib = nullptr;
    DWORD size = 0;
    if (!LoadBitmapBits(module, name, dib, size) || !dib || size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biPlanes != 1 || h.biWidth <= 0 ||
        h.biWidth > 0x8000 || h.biHeight == 0 || h.biHeight < -0x8000 || h.biHeight > 0x8000)
        return nullptr;
    const UINT bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    size_t table = 0;
    // A colour count of 0, or one above what the depth allows, means a full table: 4 bits with
    // biClrUsed 0 gives 16 entries, 64 bytes.
    if (bpp <= 8)
        table = (h.biClrUsed == 0 || h.biClrUsed > (1u << bpp) ? (1u << bpp) : h.biClrUsed) * sizeof(RGBQUAD);
    if (h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32) && h.biSize == sizeof(BITMAPINFOHEADER))
        table = 3 * sizeof(DWORD);
    else if (h.biCompression != BI_RGB)
        return nullptr;
    const size_t rows = static_cast<size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, which round up to 16 bytes.
    const size_t stride = ((static_cast<size_t>(h.biWidth) * bpp + 31) / 32) * 4;
    // Subtracting step by step, after biSize was checked against size, keeps these unsigned
    // differences from wrapping.
    if (size - h.biSize < table || size - h.biSize - table < stride * rows)
        return nullptr;

    // The header and colours in a buffer of their own: the resource may name
    // fewer colours than the bit depth allows.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    std::memcpy(info.data(), &h, sizeof h);
    // The colours are stored right behind a plain header, so a longer header's size must not
    // survive in the copy.
    reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSize = sizeof(BITMAPINFOHEADER);
    std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), dib + h.biSize, table);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits,
                                       nullptr, 0);
    if (!section || !bits)
        return nullptr;
    std::memcpy(bits, dib + h.biSize + table, stride * rows);

    HBITMAP result = CreateCompatibleBitmap(nullptr, h.biWidth, static_cast<int>(rows));
    HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSrc = src ? SelectObject(src, section) : nullptr;
    HGDIOBJ oldDst = dst && result ? SelectObject(dst, result) : nullptr;
    const bool done = oldSrc && oldDst && BitBlt(dst, 0, 0, h.biWidth, static_cast<int>(rows), src, 0, 0, SRCCOPY);
    // The old bitmaps go back first, because a bitmap still selected into a context cannot be
    // deleted.
    if (oldSrc)
        SelectObject(src, oldSrc);
    if (oldDst)
        SelectObject(dst, oldDst);
    if (src)
        DeleteDC(src);
    if (dst)
        DeleteDC(dst);
    DeleteObject(section);
    if (!done) {
        if (result)
            DeleteObject(result);
        return nullptr;
    }
    return result;
}
