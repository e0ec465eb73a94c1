// GIF reading into 8-bit bottom-up DIB pixels, and the GIF87a writer.
//
// The decoder keeps its state between DecodeGifFrame and DecodeGifNextFrame
// (one decode at a time). The output of every image is a 40-byte header with
// the first image's width and height, 8 bits, 256 used colours, a 256-entry
// colour table, and rows of ((width + 3) & ~3) bytes, bottom-up. Each image
// is drawn at its own offset over what the buffer holds; what falls outside
// the first image's rectangle is dropped.
#pragma once

#include "platform/core/Types.h"
#include "platform/gdi/Gdi.h"

#include <functional>

enum : int {
    GIF_OK = 0,
    GIF_BAD_HEADER = 1,   // bad header or image descriptor
    GIF_BAD_DATA = 2,     // bad image data
    GIF_END = 10,         // the trailer or a bad block came first
};

// Largest image index that counting goes up to.
const int kGifCountLimit = 30000;

// Reads the file from its start and decodes images up to `wanted`. A null
// buffer writes no pixels (with a large index this counts the images).
// `info` receives the header and a 256-entry colour table (1064 bytes).
int DecodeGifFrame(const BYTE* bytes, DWORD size, BYTE* buffer, DWORD bufferSize, int wanted, int* count,
                   BITMAPINFO* info);

// Goes on after the image that the previous call read, up to image `index`,
// into the same buffer; `colors` receives that image's 256-entry table.
int DecodeGifNextFrame(BYTE* buffer, DWORD bufferSize, int index, int* count, RGBQUAD* colors);

// Bytes of LZW data of the first image, as the last counting call (null
// buffer) found them.
DWORD GifFirstImageDataBytes();

// Most pixels that LZW data of the given length can give: codes of at
// least 3 bits, each of at most 4096 pixels.
inline ULONGLONG GifMaxPixels(DWORD dataBytes)
{
    return static_cast<ULONGLONG>(dataBytes) * 8 / 3 * 4096;
}

// The header and colour table of the first image, decoding no pixels.
int DecodeGif(const BYTE* bytes, DWORD size, BITMAPINFO* info);
int DecodeGifPixels(const BYTE* bytes, DWORD size, BITMAPINFO* info, BYTE* buffer, DWORD bufferSize);

// Bytes per output row for a width.
inline DWORD GifStride(LONG width)
{
    return (static_cast<DWORD>(width) + 3u) & ~3u;
}

// The writer: pixels come from `pixel(x, y)` (rows from the top), bytes go to
// `sink`, whose non-zero result stops the writing and is returned. `colors`
// holds 2^bitsPerPixel entries (null: no colour table).
typedef std::function<int(int x, int y)> GifPixelSource;
typedef std::function<int(BYTE b)> GifByteSink;
int EncodeGif(const GifPixelSource& pixel, const GifByteSink& sink, int width, int height, int colorResolution,
              BOOL interlace, int bitsPerPixel, BOOL scale, const RGBQUAD* colors);
