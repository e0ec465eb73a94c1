// 32-bit little-endian values inside byte buffers, the byte order of every
// file and blob the program stores.
#pragma once

#include "platform/core/Types.h"

inline DWORD ReadLE32(const BYTE* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

inline void WriteLE32(BYTE* p, DWORD v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
    p[2] = BYTE(v >> 16);
    p[3] = BYTE(v >> 24);
}
