// The build's script converter: code page 932 output that the resource
// compiler reads back as the same text.
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

int Convert(const TempFolder& dir, const std::string& utf8, std::string& out)
{
    std::string in = dir.Write("in.rc", utf8);
    std::string target = dir / "out.rc";
    std::string command = std::string("'") + VEL_RC_CP932_TOOL + "' '" + in + "' '" + target + "' 2>/dev/null";
    int rc = std::system(command.c_str());
    out = TempFolder::Read(target);
    return rc;
}

} // namespace

TEST(RcToCp932, ConvertsAndProtectsTrailBackslashes)
{
    TempFolder dir;
    struct {
        const char* in;  // UTF-8 (this file's own text)
        const char* out; // what the compiler gets
    } cases[] = {
        {u8"1 \"abc\"\n", "1 \"abc\"\n"},
        // 表 is 0x95 0x5C: its trail byte is doubled so it is no escape.
        {u8"1 \"表\"\n", "1 \"\x95\\\\\"\n"},
        {u8"1 \"ソ\\n\"\n", "1 \"\x83\\\\\\n\"\n"},
        // At the end of a comment line it would join the next line.
        {u8"// 表\n2 \"x\"\n", "// \x95\\\\ \n2 \"x\"\n"},
        {u8"\xEF\xBB\xBF" "3 \"y\"\n", "3 \"y\"\n"}, // a byte-order mark is dropped
        {u8"1 \"ｱ\"\n", "1 \"\xB1\"\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(Convert(dir, c.in, out), 0) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(RcToCp932, RefusesTextCodePage932CannotHold)
{
    TempFolder dir;
    std::string out;
    EXPECT_NE(Convert(dir, u8"1 \"ok\"\n2 \"\U0001F600\"\n", out), 0);
}
