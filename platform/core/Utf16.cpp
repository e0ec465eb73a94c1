/*
 * Decodes one code point per pass, joining surrogate pairs, and appends it as one to four UTF-8
 * bytes.
 */
#include "platform/core/Utf16.h"

#include <cstdint>

std::string vel::Utf16ToUtf8(const char16_t* text, bool* lone)
{
    std::string out;
    if (lone)
        *lone = false;
    for (const char16_t* p = text; p && *p; ++p) {
        uint32_t c = *p;
        // Reading p[1] stays inside the text: *p is not zero, so p[1] is at worst the terminator,
        // which fails the range test.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(p[1]) - 0xDC00);
            // Without this the low half would come round again as a lone surrogate.
            ++p;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
            if (lone)
                *lone = true;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // 0x1F600 becomes F0 9F 98 80.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
