/*
 * Runs a table of UTF-16 strings through the UTF-8 conversion, with and without the optional flag
 * that reports unpaired surrogates.
 */
#include "platform/core/Utf16.h"

#include <gtest/gtest.h>

TEST(Utf16, EachLengthOfUtf8AndLoneSurrogates)
{
    // Where "b" follows an escape the literal is split, or the b would be read as another hex
    // digit.
    struct { const char* what; const char16_t* text; std::string utf8; bool lone; } cases[] = {
        {"null", nullptr, "", false},
        {"one byte", u"A", "A", false},
        {"two bytes", u"\u00E9", "\xC3\xA9", false},
        {"three bytes", u"\u8868", "\xE8\xA1\xA8", false},
        {"a pair: four bytes", u"\U0001F600", "\xF0\x9F\x98\x80", false},
        {"lone high half", u"a\xD83D" "b", "a\xEF\xBF\xBD" "b", true},
        {"lone low half", u"\xDE00", "\xEF\xBF\xBD", true},
        {"high half at the end", u"x\xD800", "x\xEF\xBF\xBD", true},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
        // fails.
        bool lone = !c.lone;
        EXPECT_EQ(vel::Utf16ToUtf8(c.text, &lone), c.utf8) << c.what;
        EXPECT_EQ(lone, c.lone) << c.what;
        EXPECT_EQ(vel::Utf16ToUtf8(c.text), c.utf8) << c.what;
    }
}
