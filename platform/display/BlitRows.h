// Inside the display layer: the vector row loops of the blitter for 16- and
// 32-bit pixels. Each has a 256-bit form, taken when the processor has it,
// and a 128-bit one; both give the same pixels as the plain loops they
// replace.
#pragma once

#include "platform/core/Types.h"

#include <cstdint>

// A keyed copy of one row: d[i] = s[i] unless (s[i] - lo), taken in the
// pixel's own width, is at most span. Groups of source pixels that are all
// key leave the destination untouched, groups with no key are stored whole
// and only mixed groups are merged with the destination. d and s must not
// overlap.
void BlitKeyRow32(uint32_t* d, const uint32_t* s, int n, DWORD lo, DWORD span);
void BlitKeyRow16(uint16_t* d, const uint16_t* s, int n, DWORD lo, DWORD span);

// o = (f * wf + b * (256 - wf) + 128) >> 8 per byte of n 32-bit pixels;
// o may be f (composing in place).
void BlitBlendRow32(uint32_t* o, const uint32_t* f, const uint32_t* b, int n, uint32_t wf);

// As BlitBlendRow32, but where (b - lo) is at most span the output takes f.
void BlitBlendKeyedRow32(uint32_t* o, const uint32_t* f, const uint32_t* b, int n, uint32_t wf, DWORD lo,
                         DWORD span);

// A row enlarged by a whole factor k: d[i] = s[i / k] | set for i < n, the
// nearest-pixel picks of that scale (set: bits to turn on in every pixel).
void BlitWidenRow32(uint32_t* d, const uint32_t* s, int n, int k, uint32_t set = 0);

// Whether the 256-bit forms are used: by default when the processor has
// them. Tests turn them off to check the 128-bit forms; turning them on
// does nothing on a processor without them.
bool BlitWideRows();
void BlitSetWideRows(bool wide);
