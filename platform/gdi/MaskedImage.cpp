// Masked and translucent pictures on device contexts.
#include "platform/gdi/MaskedImage.h"

#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstring>

namespace vel {

using namespace vel::gdi;

namespace {

// Each channel is weighted separately and the top byte comes out zero. Weight 0 gives a and 256
// gives b; 100 and 200 at weight 128 give (12800 + 25600) >> 8 = 150.
inline DWORD Mix(DWORD a, DWORD b, int weight) // weight of b out of 256
{
    DWORD out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= static_cast<DWORD>((ca * (256 - weight) + cb * weight) >> 8) << shift;
    }
    return out;
}

// Source-over of 0xRRGGBB c with alpha a (1..254) on 0xRRGGBB d.
inline DWORD Over(DWORD c, DWORD a, DWORD d)
{
    DWORD out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // Adding 127 before dividing rounds to the nearest value: 200 at alpha 128 over 100 gives
        // (25600 + 12700 + 127) / 255 = 150.
        DWORD cc = (c >> shift) & 0xFF, dd = (d >> shift) & 0xFF;
        out |= ((cc * a + dd * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

} // namespace

// Cuts the destination rectangle down to what may be drawn, then maps every remaining pixel back
// to a source pixel, so clipping never shifts or rescales the picture. An empty source part, size
// or clip counts as success with nothing drawn.
BOOL DrawMaskedImage(HDC hdc, int x, int y, int cx, int cy, const MaskedImage& image, const MaskedDraw& how)
{
    DC* dc = ToDC(hdc);
    if (!dc || !image.color || image.width <= 0 || image.height <= 0)
        return FALSE;
    PixelView view;
    if (!ViewOf(dc, view))
        return FALSE;
    // The start is clamped into the picture and the size cut to what is left of it, so source
    // indices stay in range. A srcX at or beyond the width leaves sw at 0 and ends the call below.
    LONG sx = std::clamp<LONG>(how.srcX, 0, image.width), sy = std::clamp<LONG>(how.srcY, 0, image.height);
    LONG sw = how.srcW > 0 ? std::min(how.srcW, image.width - sx) : image.width - sx;
    LONG sh = how.srcH > 0 ? std::min(how.srcH, image.height - sy) : image.height - sy;
    if (sw <= 0 || sh <= 0 || cx <= 0 || cy <= 0)
        return TRUE;
    std::vector<RECT> rects;
    DrawableRects(dc, view, rects);
    // The edges are computed in 64 bits so that adding cx or cy cannot overflow, then clamped to
    // plus or minus 2^30 to fit a RECT. The unclamped left and top stay in use for the source
    // mapping.
    const LONGLONG left = DevX(dc, x), top = DevY(dc, y);
    RegionIntersect(rects, {{static_cast<LONG>(std::clamp<LONGLONG>(left, -(1ll << 30), 1ll << 30)),
                             static_cast<LONG>(std::clamp<LONGLONG>(top, -(1ll << 30), 1ll << 30)),
                             static_cast<LONG>(std::clamp<LONGLONG>(left + cx, -(1ll << 30), 1ll << 30)),
                             static_cast<LONG>(std::clamp<LONGLONG>(top + cy, -(1ll << 30), 1ll << 30))}});
    if (rects.empty())
        return TRUE;

    // 32-bit pixels with red, green and blue in their usual places take the
    // colours as they are.
    const bool direct = view.bpp == 32 && view.masks[0] == 0x00FF0000u && view.masks[1] == 0x0000FF00u &&
                        view.masks[2] == 0x000000FFu;
    // The fast path below accesses pixels through DWORD pointers and therefore needs aligned rows;
    // the general path copies bytes with memcpy and does not.
    const bool aligned = reinterpret_cast<uintptr_t>(view.top) % 4 == 0 && view.pitch % 4 == 0;
    // Pictures hold 0xRRGGBB while a COLORREF has red in its low byte, so both conversions swap
    // red and blue unless the view's pixels already have the picture's layout.
    auto toRaw = [&](DWORD rgb) {
        return direct ? rgb : ColorToRaw(view, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    };
    auto fromRaw = [&](DWORD raw) {
        if (direct)
            return raw & 0xFFFFFFu;
        COLORREF c = RawToColor(view, raw);
        return (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
    };
    const bool hasBackground = how.background != 0xFFFFFFFFu;
    const DWORD background = hasBackground ? ((DWORD(GetRValue(how.background)) << 16) |
                                              (DWORD(GetGValue(how.background)) << 8) | GetBValue(how.background))
                                           : 0;
    const bool blend = how.blend > 0 && how.blendColor != 0xFFFFFFFFu;
    const DWORD blendRgb = blend ? ((DWORD(GetRValue(how.blendColor)) << 16) | (DWORD(GetGValue(how.blendColor)) << 8) |
                                    GetBValue(how.blendColor))
                                 : 0;
    // The icon XOR below is masked with this, so bits of the old pixel outside it are written as
    // zero.
    const DWORD colorBits = ColorBits(view);

    // The common case, a translucent picture at its own size on 32-bit
    // pixels: straight row by row.
    if (direct && aligned && !image.mask && how.parts == kMaskedDrawBoth && !hasBackground && !blend && sw == cx && sh == cy) {
        for (const RECT& r : rects) {
            for (LONG dy = r.top; dy < r.bottom; ++dy) {
                // Without scaling the source offset equals the destination offset from left and
                // top, even when clipping makes r start further in.
                const DWORD* src = image.color + static_cast<size_t>(sy + (dy - top)) * static_cast<size_t>(image.width) +
                                   static_cast<size_t>(sx + (r.left - left));
                DWORD* dst = reinterpret_cast<DWORD*>(view.top + static_cast<ptrdiff_t>(dy) * view.pitch) + r.left;
                for (LONG i = 0, n = r.right - r.left; i < n; ++i) {
                    const DWORD c = src[i], a = c >> 24;
                    // Opaque pixels are copied and fully transparent ones leave the destination
                    // alone, so only alphas 1 to 254 reach Over.
                    if (a == 255)
                        dst[i] = c & 0xFFFFFFu;
                    else if (a != 0)
                        dst[i] = Over(c & 0xFFFFFFu, a, dst[i] & 0xFFFFFFu);
                }
            }
        }
        return TRUE;
    }

    // Source columns of the destination columns that may be drawn.
    const RECT box = RegionBox(rects);
    std::vector<LONG> cols(static_cast<size_t>(box.right - box.left));
    // The column map is worked out once and shared by all rows. The quotient is truncated: a part
    // 2 wide drawn 4 wide takes columns 0, 0, 1, 1. As dx - left is below cx, the result stays
    // below sw.
    for (LONG dx = box.left; dx < box.right; ++dx)
        cols[size_t(dx - box.left)] = sx + static_cast<LONG>((LONGLONG(dx - left) * sw) / cx);

    for (const RECT& r : rects) {
        for (LONG dy = r.top; dy < r.bottom; ++dy) {
            const LONG srow = sy + static_cast<LONG>((LONGLONG(dy - top) * sh) / cy);
            const DWORD* src = image.color + static_cast<size_t>(srow) * static_cast<size_t>(image.width);
            const BYTE* msk = image.mask ? image.mask + static_cast<size_t>(srow) * static_cast<size_t>(image.width) : nullptr;
            BYTE* drow = view.top + static_cast<ptrdiff_t>(dy) * view.pitch;
            for (LONG dx = r.left; dx < r.right; ++dx) {
                const LONG scol = cols[size_t(dx - box.left)];
                const DWORD c = src[scol];
                DWORD d;
                if (direct)
                    std::memcpy(&d, drow + 4 * static_cast<ptrdiff_t>(dx), 4);
                else
                    d = ReadPixel(view, dx, dy);
                DWORD out;
                if (msk) {
                    // A set mask bit keeps the destination and XORs the colour into it, so black
                    // there is transparent and white inverts. A clear bit replaces the destination
                    // with the colour. Blending touches only clear-bit pixels, and a background
                    // replaces set-bit pixels altogether, their XOR colour included.
                    const bool m = msk[scol] != 0;
                    if (how.parts == kMaskedDrawMask)
                        out = m ? d : 0;
                    else if (how.parts == kMaskedDrawImage)
                        out = toRaw(c & 0xFFFFFFu);
                    else if (m && hasBackground)
                        out = toRaw(background);
                    else
                        out = ((m ? d : 0) ^ toRaw(blend && !m ? Mix(c & 0xFFFFFFu, blendRgb, how.blend) : c & 0xFFFFFFu)) &
                              colorBits;
                } else {
                    const DWORD a = c >> 24;
                    DWORD rgb = c & 0xFFFFFFu;
                    if (how.parts == kMaskedDrawMask) {
                        // Any alpha above 0 counts as opaque here, so a faint pixel turns just as
                        // black as a solid one.
                        out = a ? 0 : d;
                    } else if (how.parts == kMaskedDrawImage) {
                        out = toRaw(rgb);
                    } else if (a == 0) {
                        // Skipping the write leaves the destination pixel exactly as it was.
                        if (!hasBackground)
                            continue;
                        out = toRaw(background);
                    } else {
                        // The tint comes before the alpha step, so a partly transparent pixel
                        // keeps its opacity. It is then laid over the background when one is
                        // given, which hides the old destination, and otherwise over the
                        // destination pixel.
                        if (blend)
                            rgb = Mix(rgb, blendRgb, how.blend);
                        if (a == 255)
                            out = toRaw(rgb);
                        else
                            out = toRaw(Over(rgb, a, hasBackground ? background : fromRaw(d)));
                    }
                }
                if (direct)
                    std::memcpy(drow + 4 * static_cast<ptrdiff_t>(dx), &out, 4);
                else
                    WritePixel(view, dx, dy, out);
            }
        }
    }
    return TRUE;
}

} // namespace vel
