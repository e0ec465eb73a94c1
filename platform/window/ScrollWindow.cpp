/*
 * Shifts what is already drawn in a window's back image, so that only the newly uncovered strips
 * need drawing. The area is first cut to the image, then its remaining pixels are copied in place,
 * and last the strips are invalidated and the widget updated. Called without a rectangle, it also
 * moves the child windows by the same offset. The last rectangle parameter is ignored.
 */
#include "platform/window/ScrollWindow.h"

#include "platform/window/WindowInternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

BOOL ScrollWindow(HWND hWnd, int dx, int dy, const RECT* lpRect, const RECT*)
{
    vel::win::Window* w = vel::win::Find(hWnd);
    if (!w || !w->widget)
        return FALSE;
    DWORD* bits = nullptr;
    int width = 0, height = 0, pitch = 0;
    if (!vel::GetWindowBackImage(hWnd, &bits, &width, &height, &pitch))
        return FALSE;
    RECT area = lpRect ? *lpRect : RECT{0, 0, width, height};
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, width);
    area.bottom = std::min<LONG>(area.bottom, height);
    int cx = area.right - area.left, cy = area.bottom - area.top;
    if (cx <= 0 || cy <= 0)
        return TRUE;
    auto* base = reinterpret_cast<BYTE*>(bits);
    // The part that stays visible moves; rows are taken in the order that
    // does not overwrite what is still to move.
    int keepW = cx - std::abs(dx), keepH = cy - std::abs(dy);
    // With an area 50 high and dy -10, keepH is 40: rows 10 to 49 move to 0 to 39, and the strip
    // from 40 to 50 is invalidated below.
    if (keepW > 0 && keepH > 0 && (dx || dy)) {
        int srcX = area.left + (dx < 0 ? -dx : 0), dstX = area.left + (dx > 0 ? dx : 0);
        int srcY = area.top + (dy < 0 ? -dy : 0), dstY = area.top + (dy > 0 ? dy : 0);
        // A pixel takes 4 bytes; pitch is in bytes too.
        size_t rowBytes = static_cast<size_t>(keepW) * 4;
        // Full rows without a sideways shift lie in one block, so a single memmove does it and
        // copes with the overlap itself.
        if (rowBytes == static_cast<size_t>(pitch) && srcX == 0 && dstX == 0) {
            std::memmove(base + static_cast<size_t>(dstY) * pitch, base + static_cast<size_t>(srcY) * pitch,
                         rowBytes * static_cast<size_t>(keepH));
        } else if (dy > 0) {
            for (int y = keepH - 1; y >= 0; --y)
                std::memmove(base + static_cast<size_t>(dstY + y) * pitch + static_cast<size_t>(dstX) * 4,
                             base + static_cast<size_t>(srcY + y) * pitch + static_cast<size_t>(srcX) * 4, rowBytes);
        } else {
            // Also serves dy 0, where source and target share a row; memmove handles that overlap.
            for (int y = 0; y < keepH; ++y)
                std::memmove(base + static_cast<size_t>(dstY + y) * pitch + static_cast<size_t>(dstX) * 4,
                             base + static_cast<size_t>(srcY + y) * pitch + static_cast<size_t>(srcX) * 4, rowBytes);
        }
    }
    // The uncovered strips are drawn again.
    if (dx || dy) {
        // The offset is at least as large as the area in one direction, so no old pixel remains
        // usable.
        if (keepW <= 0 || keepH <= 0) {
            InvalidateRect(hWnd, &area, TRUE);
        } else {
            if (dx > 0) {
                RECT strip = {area.left, area.top, area.left + dx, area.bottom};
                InvalidateRect(hWnd, &strip, TRUE);
            } else if (dx < 0) {
                RECT strip = {area.right + dx, area.top, area.right, area.bottom};
                InvalidateRect(hWnd, &strip, TRUE);
            }
            if (dy > 0) {
                RECT strip = {area.left, area.top, area.right, area.top + dy};
                InvalidateRect(hWnd, &strip, TRUE);
            } else if (dy < 0) {
                RECT strip = {area.left, area.bottom + dy, area.right, area.bottom};
                InvalidateRect(hWnd, &strip, TRUE);
            }
            // The moved pixels are shown at their new places.
            w->widget->update();
        }
    }
    // Without a rectangle the children move too.
    if (!lpRect && (dx || dy))
        for (HWND child : w->children)
            if (vel::win::Window* c = vel::win::Find(child); c && c->widget)
                c->widget->move(c->widget->pos() + QPoint(dx, dy));
    return TRUE;
}
