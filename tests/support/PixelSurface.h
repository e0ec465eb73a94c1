// A small 32-bit picture with a device context over it, for tests that
// check the pixels drawing calls leave.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDC.h"

#include <algorithm>
#include <string>
#include <vector>

struct PixelSurface {
    PixelSurface(LONG w, LONG h, DWORD fill = 0xFFFFFF) : width(w), height(h), px(size_t(w) * size_t(h), fill)
    {
        dc = vel::CreateSurfaceDC(px.data(), w, h, w * 4, 32, 0, 0, 0);
    }
    ~PixelSurface() { DeleteDC(dc); }
    PixelSurface(const PixelSurface&) = delete;
    PixelSurface& operator=(const PixelSurface&) = delete;

    // 0xRRGGBB
    DWORD at(LONG x, LONG y) const { return px[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu; }
    int Count(DWORD color) const
    {
        int n = 0;
        for (DWORD p : px)
            n += (p & 0xFFFFFFu) == color;
        return n;
    }
    // Bounds of the pixels that are not `background`; empty when none.
    RECT Ink(DWORD background = 0xFFFFFF) const
    {
        RECT r = {width, height, 0, 0};
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x)
                if (at(x, y) != background) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        if (r.right == 0)
            r = {0, 0, 0, 0};
        return r;
    }
    // Rows as text: '#' for `ink`, '.' for anything else (for messages).
    std::string Picture(DWORD ink = 0) const
    {
        std::string s;
        for (LONG y = 0; y < height; ++y) {
            for (LONG x = 0; x < width; ++x)
                s += at(x, y) == ink ? '#' : '.';
            s += '\n';
        }
        return s;
    }

    LONG width, height;
    std::vector<DWORD> px;
    HDC dc = nullptr;
};
