/*
 * Pins the Win32 type sizes and the byte order of RGB, and checks that narrow literals are encoded
 * in code page 932.
 */
#include "platform/core/Types.h"

#include <gtest/gtest.h>
#include <cstring>

TEST(Types, WidthsAreThoseOfThe32BitPlatform)
{
    static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(WORD) == 2 && sizeof(BOOL) == 4);
    static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8);
    // Red is the low byte: 1 | 2 << 8 | 3 << 16.
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}

TEST(Types, NarrowLiteralsAreCodePage932)
{
    // Two bytes per character in code page 932.
    EXPECT_EQ(std::strlen("圧縮データ"), 10u);
    EXPECT_EQ(static_cast<unsigned char>("注意"[0]), 0x92u);
}
