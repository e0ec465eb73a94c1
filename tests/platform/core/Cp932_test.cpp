/*
 * Checks conversion between code page 932 and UTF-8 in both directions. Input that has no form on
 * the other side must be refused, not replaced by a substitute character.
 */
#include "platform/core/Cp932.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

TEST(Cp932, ConvertsBothWaysAndRefusesWhatHasNoForm)
{
    std::string utf8, back;
    ASSERT_TRUE(vel::Cp932ToUtf8("表示ソA", utf8));
    EXPECT_EQ(utf8, u8"表示ソA");
    ASSERT_TRUE(vel::Utf8ToCp932(utf8, back));
    EXPECT_EQ(back, "表示ソA");

    struct { const char* what; std::string bytes; bool fromCp932; } bad[] = {
        {"lone lead byte at the end", "a\x81", true},
        {"byte that code page 932 does not use", "a\xFF", true},
        {"character outside code page 932", "\xF0\x9F\x98\x80", false},
        {"broken UTF-8", "\xC3", false},
    };
    for (const auto& b : bad) {
        // Starts with text in it, to show that a failed conversion empties the output and leaves
        // no partial result.
        std::string out = "left";
        EXPECT_FALSE(b.fromCp932 ? vel::Cp932ToUtf8(b.bytes, out) : vel::Utf8ToCp932(b.bytes, out)) << b.what;
        EXPECT_TRUE(out.empty()) << b.what;
    }
    std::string host;
    EXPECT_FALSE(vel::HostPathFromCp932("/tmp/\x81", host));
    // The path conversion also sets the thread's last error, so file functions can pass the reason
    // on.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}
