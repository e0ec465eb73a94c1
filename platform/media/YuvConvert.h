// Layer-internal: planar 4:2:0 video (limited-range BT.601, as the scaler
// reads it by default) to 32-bit XRGB at the same size, row by row.
#pragma once

#include <cstdint>

namespace velmedia {

struct YuvPlanes {
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
    int yPitch, uPitch, vPitch;
};

// Writes width x height pixels (0x00RRGGBB words) at dst, rows dstPitch
// bytes apart.
void Yuv420ToXrgb32(const YuvPlanes& src, int width, int height, uint8_t* dst, int dstPitch);

}  // namespace velmedia
