// The software blitter under the display surfaces: row by row on raw
// memory in 16-bit (RGB565), 24-bit and 32-bit pixels.
#pragma once

#include "platform/core/Types.h"

struct BlitBuffer {
    BYTE* bits;
    LONG pitch;
    int width;
    int height;
    int bitCount; // 16, 24 or 32
};

struct BlitRect {
    int left, top, right, bottom;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Fills r (already inside the buffer) with a raw pixel value.
void BlitFill(const BlitBuffer& dst, const BlitRect& r, DWORD pixel);

// Copies sr of src to dr of dst (both already inside their buffers), with
// nearest-neighbour scaling when the sizes differ, mirroring, and a source
// colour key range (raw source pixels low..high are not copied). Different
// pixel formats are converted.
void BlitCopy(const BlitBuffer& dst, const BlitRect& dr, const BlitBuffer& src, const BlitRect& sr,
              bool mirrorX, bool mirrorY, bool useKey, DWORD keyLow, DWORD keyHigh);

// Stretches sr of src over dr of a 32-bit dst with the nearest-pixel picks
// of BlitCopy, every written pixel's top byte set to 0xFF (opaque, for a
// window system that reads it as alpha). Rows picked twice are copied from
// the row just made.
void BlitStretchOpaque(const BlitBuffer& dst, const BlitRect& dr, const BlitBuffer& src, const BlitRect& sr);
// Only the rows rowBegin..rowEnd - 1 of that stretch (counted from dr.top),
// the rows above them being written already: a stretch made band by band
// gives the pixels of the whole one.
void BlitStretchOpaqueRows(const BlitBuffer& dst, const BlitRect& dr, const BlitBuffer& src, const BlitRect& sr,
                           int rowBegin, int rowEnd);

// dst = fg * a + bg * (1 - a) over a width x height area, with the areas
// starting at the given points; fg and bg may have any of the formats, dst
// is written in its own. With useKey, where the raw background pixel is in
// keyLow..keyHigh dst takes the foreground pixel instead. dst may be fg
// itself (composing in place).
void BlitBlend(const BlitBuffer& dst, int dx, int dy, const BlitBuffer& fg, int fx, int fy,
               const BlitBuffer& bg, int bx, int by, int width, int height, float a, bool useKey = false,
               DWORD keyLow = 0, DWORD keyHigh = 0);

// A raw pixel of the format as 0x00RRGGBB, and back.
DWORD BlitPixelToRgb(int bitCount, DWORD pixel);
DWORD BlitRgbToPixel(int bitCount, DWORD rgb);
