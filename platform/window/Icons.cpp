// Icons from bits and their drawing. The host image of an icon (for
// buttons, windows and image lists) holds the icon's colours with the mask
// as transparency; an icon made here also keeps its mask and colours, so
// that drawing it applies the mask exactly.
#include "platform/window/Icons.h"

#include "platform/gdi/MaskedImage.h"
#include "platform/window/WindowInternal.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Pixels are row by row from the top: pixel (x, y) is entry y * width + x in both vectors. A
// nonzero mask entry means the colour does not cover what lies behind it.
struct IconBits {
    LONG width = 0, height = 0;
    std::vector<DWORD> color; // 0x00RRGGBB, or 0xAARRGGBB when alpha
    std::vector<BYTE> mask;   // empty when alpha
};

// The map is allocated once and never freed, so it can still be used while static objects are
// destroyed at exit.
std::unordered_map<HICON, IconBits>& Bits()
{
    static auto* bits = new std::unordered_map<HICON, IconBits>;
    return *bits;
}

const int kMaxIconSide = 1024;

// Takes the bits by value and keeps them only once a handle exists, so a failure leaves no entry
// behind.
HICON Register(IconBits bits, bool cursor, POINT hotSpot)
{
    QImage image(bits.width, bits.height, QImage::Format_ARGB32);
    if (image.isNull())
        return nullptr;
    for (LONG y = 0; y < bits.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (LONG x = 0; x < bits.width; ++x) {
            size_t i = size_t(y) * size_t(bits.width) + size_t(x);
            DWORD c = bits.color[i];
            // With a mask, a masked pixel becomes fully transparent and loses its colour here,
            // while the kept bits still hold it. An unmasked red 0x00FF0000 becomes 0xFFFF0000.
            // Without a mask the colour already carries its alpha.
            line[x] = bits.mask.empty() ? c : (bits.mask[i] ? 0u : (0xFF000000u | c));
        }
    }
    HICON icon = vel::win::IconFromImage(image, hotSpot, cursor);
    if (icon)
        Bits()[icon] = std::move(bits);
    return icon;
}

} // namespace

// DrawIconEx looks in the map first, so an entry left behind would be drawn for a later icon that
// got the same handle value. A handle without an entry is ignored.
void vel::win::ForgetIconBits(HICON icon)
{
    Bits().erase(icon);
}

HICON CreateIcon(HINSTANCE, int width, int height, BYTE planes, BYTE bitsPixel, const BYTE* andBits,
                 const BYTE* xorBits)
{
    if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide || planes != 1 || !andBits ||
        !xorBits)
        return nullptr;
    if (bitsPixel != 1 && bitsPixel != 16 && bitsPixel != 24 && bitsPixel != 32)
        return nullptr;
    if (!vel::EnsureApplication())
        return nullptr;
    // Rows of both inputs are padded to 16 bits: a mask 17 pixels wide takes 4 bytes a row, and 3
    // pixels of 24 bits (72 bits) take 10.
    const size_t maskStride = size_t((width + 15) / 16) * 2;
    const size_t colorStride = size_t((width * bitsPixel + 15) / 16) * 2;
    IconBits bits;
    bits.width = width;
    bits.height = height;
    bits.color.resize(size_t(width) * size_t(height));
    bits.mask.resize(size_t(width) * size_t(height));
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const BYTE* m = andBits + size_t(y) * maskStride;
        const BYTE* c = xorBits + size_t(y) * colorStride;
        for (int x = 0; x < width; ++x) {
            size_t i = size_t(y) * size_t(width) + size_t(x);
            // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted
            // right by 5.
            bits.mask[i] = (m[x / 8] >> (7 - x % 8)) & 1;
            DWORD rgb = 0;
            switch (bitsPixel) {
            case 1: rgb = ((c[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFFu : 0; break;
            case 16: {
                DWORD v = DWORD(c[2 * x]) | (DWORD(c[2 * x + 1]) << 8);
                // Five bits of red, six of green, five of blue, each scaled to 0..255 with
                // rounding: red 16 gives (4080 + 15) / 31 = 132, and 31 gives 255.
                DWORD r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
                rgb = (((r * 255 + 15) / 31) << 16) | (((g * 255 + 31) / 63) << 8) | ((b * 255 + 15) / 31);
                break;
            }
            case 24: rgb = DWORD(c[3 * x]) | (DWORD(c[3 * x + 1]) << 8) | (DWORD(c[3 * x + 2]) << 16); break;
            default: {
                std::memcpy(&rgb, c + 4 * x, 4);
                anyAlpha = anyAlpha || (rgb >> 24) != 0;
                break;
            }
            }
            bits.color[i] = rgb;
        }
    }
    // One nonzero top byte anywhere makes the whole icon an alpha icon: the AND mask is dropped,
    // and pixels whose top byte is zero become transparent. If all top bytes are zero, the mask
    // decides.
    if (anyAlpha) {
        bits.mask.clear();
    } else {
        for (DWORD& c : bits.color)
            c &= 0xFFFFFFu;
    }
    return Register(std::move(bits), false, {width / 2, height / 2});
}

HICON CreateIconIndirect(const ICONINFO* info)
{
    if (!info || !info->hbmMask)
        return nullptr;
    BITMAP mb = {}, cb = {};
    if (!GetObject(info->hbmMask, sizeof mb, &mb) || mb.bmWidth <= 0 || mb.bmHeight <= 0)
        return nullptr;
    // Without a colour bitmap the mask bitmap holds two stacked halves, the mask above and the
    // colours below: 32 by 64 makes a 32 by 32 icon.
    const bool split = info->hbmColor == nullptr;
    if (!split && (!GetObject(info->hbmColor, sizeof cb, &cb) || cb.bmWidth <= 0 || cb.bmHeight <= 0))
        return nullptr;
    const LONG width = mb.bmWidth;
    const LONG height = split ? mb.bmHeight / 2 : mb.bmHeight;
    // A colour bitmap larger than the mask is accepted, and only its top left part is read. A
    // smaller one would be read outside its edges.
    if (height <= 0 || width > kMaxIconSide || height > kMaxIconSide || (!split && (cb.bmWidth < width || cb.bmHeight < height)))
        return nullptr;
    if (!vel::EnsureApplication())
        return nullptr;
    HDC maskDC = CreateCompatibleDC(nullptr), colorDC = split ? nullptr : CreateCompatibleDC(nullptr);
    HGDIOBJ oldMask = maskDC ? SelectObject(maskDC, info->hbmMask) : nullptr;
    HGDIOBJ oldColor = colorDC ? SelectObject(colorDC, info->hbmColor) : nullptr;
    HICON icon = nullptr;
    if (oldMask && (split || oldColor)) {
        IconBits bits;
        bits.width = width;
        bits.height = height;
        bits.color.resize(size_t(width) * size_t(height));
        bits.mask.resize(size_t(width) * size_t(height));
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x) {
                size_t i = size_t(y) * size_t(width) + size_t(x);
                bits.mask[i] = (GetPixel(maskDC, x, y) & 0xFFFFFFu) != 0;
                COLORREF c = split ? GetPixel(maskDC, x, y + height) : GetPixel(colorDC, x, y);
                // COLORREF has red in its lowest byte, the stored colour has blue there, so red
                // 0x000000FF becomes 0x00FF0000.
                bits.color[i] = (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
            }
        // The given hot spot counts only for a cursor; an icon gets its centre.
        POINT hot = info->fIcon ? POINT{width / 2, height / 2}
                                : POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
        icon = Register(std::move(bits), !info->fIcon, hot);
    }
    // The caller's bitmaps are taken out of the device contexts before these are deleted, and stay
    // the caller's.
    if (oldMask)
        SelectObject(maskDC, oldMask);
    if (oldColor)
        SelectObject(colorDC, oldColor);
    if (maskDC)
        DeleteDC(maskDC);
    if (colorDC)
        DeleteDC(colorDC);
    return icon;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_COMPAT | DI_DEFAULTSIZE);
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH flicker, UINT flags)
{
    vel::MaskedImage image;
    // Declared outside the branch because image.color may point into its pixels until the drawing
    // is done.
    QImage host;
    auto it = Bits().find(icon);
    if (it != Bits().end()) {
        image.width = it->second.width;
        image.height = it->second.height;
        image.color = it->second.color.data();
        image.mask = it->second.mask.empty() ? nullptr : it->second.mask.data();
    } else {
        host = vel::win::IconImage(icon);
        if (host.isNull())
            return FALSE;
        if (host.format() != QImage::Format_ARGB32)
            host = host.convertToFormat(QImage::Format_ARGB32);
        // Only width and height go along with the pixels, no row stride, so rows must follow each
        // other without padding.
        if (host.bytesPerLine() != host.width() * 4)
            return FALSE;
        image.width = host.width();
        image.height = host.height();
        image.color = reinterpret_cast<const DWORD*>(host.constBits());
    }
    // Each side is settled alone: without DI_DEFAULTSIZE, a 32 by 32 icon drawn with cx 48 and cy
    // 0 comes out 48 by 32.
    if (cx == 0)
        cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : image.width;
    if (cy == 0)
        cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : image.height;
    if (cx < 0 || cy < 0)
        return FALSE;
    // The background goes down first so that it shows through the transparent pixels.
    if (flicker) {
        RECT rc = {x, y, x + cx, y + cy};
        FillRect(hdc, &rc, flicker);
    }
    vel::MaskedDraw how;
    how.parts = flags & DI_NORMAL;
    if (how.parts == 0)
        return FALSE;
    return vel::DrawMaskedImage(hdc, x, y, cx, cy, image, how);
}
