// Icon files (.ico): the directory and its images, every offset and size
// checked against the file. The images are device-independent bitmaps of 1,
// 4, 8, 24 or 32 bits with their AND mask; anything else is refused with a
// result that says why.
#pragma once

#include "platform/core/Types.h"

#include <vector>

enum class IconFileResult {
    Ok,
    TooShort,           // shorter than the header
    NotAnIcon,          // reserved word not 0 or type not 1
    NoImages,           // a count of 0
    DirectoryOutsideFile,
    ImageOutsideFile,   // an entry's offset and size reach past the file or into the directory
    ImageTooSmall,      // an image shorter than its header
    PngImage,           // a compressed image in PNG form
    BadHeader,          // header size, dimensions, planes or colour count
    UnsupportedDepth,   // bits per pixel other than 1, 4, 8, 24, 32
    Compressed,         // a compression other than none
    BitsOutsideImage,   // colours, pixels and mask need more bytes than the entry has
};

// The entry as the file holds it (16 bytes): width and height 0 mean 256.
struct IconFileEntry {
    BYTE width = 0;
    BYTE height = 0;
    BYTE colorCount = 0;
    BYTE reserved = 0;
    WORD planes = 0;
    WORD bitCount = 0;
    DWORD bytesInRes = 0;
    DWORD imageOffset = 0;
};

struct IconFileDirectory {
    WORD reserved = 0;
    WORD type = 0;
    std::vector<IconFileEntry> entries;
};

// One image decoded: top row first. With a mask, mask[i] is 1 where the AND
// mask is set and color holds 0x00RRGGBB; a 32-bit image with any alpha has
// no mask and color holds 0xAARRGGBB.
struct IconFileImage {
    LONG width = 0;
    LONG height = 0;
    WORD bitCount = 0;
    std::vector<DWORD> color;
    std::vector<BYTE> mask;
};

// The header and the entries; every entry's image lies in the file after
// the directory.
IconFileResult ReadIconFileDirectory(const void* data, size_t size, IconFileDirectory& out);
// The image of one entry of the same file.
IconFileResult DecodeIconFileImage(const void* data, size_t size, const IconFileEntry& entry, IconFileImage& out);
// A short English description of a result, for messages and logs.
const char* IconFileResultText(IconFileResult result);
