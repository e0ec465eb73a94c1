// Writes a display surface (or raw 0x00RRGGBB pixels) as a PNG file, so that
// a person can look at a composed frame, and builds small picture files for
// tests.
#pragma once

#include "platform/display/DirectDraw.h"

#include <string>
#include <vector>

// The surface's pixels as 0x00RRGGBB, row by row; empty when it cannot be
// locked.
std::vector<DWORD> ReadSurfaceRgb(IDirectDrawSurface* surface, int* width = nullptr, int* height = nullptr);

// PNG bytes (8-bit RGB, no compression) of width x height 0x00RRGGBB pixels.
std::vector<BYTE> EncodePng(const std::vector<DWORD>& rgb, int width, int height);
// PNG bytes (8-bit RGBA) of 0xAARRGGBB pixels.
std::vector<BYTE> EncodePngRgba(const std::vector<DWORD>& argb, int width, int height);
// A compressed PNG (8-bit RGB) of one colour: a large picture in a small file.
std::vector<BYTE> EncodeFlatPng(int width, int height, DWORD rgb);

// Writes the surface to path (a host path); false on failure.
bool WriteSurfacePng(IDirectDrawSurface* surface, const std::string& path);
bool WriteFileBytes(const std::string& path, const std::vector<BYTE>& bytes);
