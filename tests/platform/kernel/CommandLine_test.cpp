#include "platform/kernel/CommandLine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, SplitsByTheRunTimeLibrarysRules)
{
    struct Case {
        const char* line;
        Args args;
    } cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"\"/My Savers/Sky.scr\" /in 5", {"/My Savers/Sky.scr", "/in", "5"}},
        {"p \"a b\" c", {"p", "a b", "c"}},
        {"p  \t a\t\tb  ", {"p", "a", "b"}},
        {"p a\\b c\\\\", {"p", "a\\b", "c\\\\"}},          // backslashes alone are literal
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},               // 2n backslashes: n, and the quote groups
        {"p a\\\"b", {"p", "a\"b"}},                       // 2n+1: n and a literal quote
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},
        {"p \"a\"\"b\"", {"p", "a\"b"}},                   // "" inside quotes: a quote...
        {"p \"a\"\"b c\"", {"p", "a\"b", "c"}},            // ...and the quotes end there
        {"p a\"b\"c", {"p", "abc"}},
        {"p \"\" x", {"p", "", "x"}},
        {"p \"a b", {"p", "a b"}},                         // an open quote runs to the end
        {"\"pro\"g x", {"pro", "g", "x"}},                 // the program name ends at its quote
        {"pro\"g x\" y", {"pro\"g", "x y"}},               // an unquoted program name ends at a blank
        {"C:\\dir\\\"x y", {"C:\\dir\\\"x", "y"}},         // no backslash rules in the program name
        {" a b", {"", "a", "b"}},
        {"", {""}},
        // The second byte of 表 is 0x5C, which is not a backslash.
        {"p 表\"a b\" \"表\"", {"p", "表a b", "表"}},
        {"p a\x81", {"p", "a\x81"}},                        // a first byte without its second
        {"\"p\x81\" \"a\x81\" b\x81 c", {"p\x81", "a\x81", "b\x81", "c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vel::SplitCommandLine(c.line), c.args) << c.line;
    EXPECT_TRUE(vel::SplitCommandLine(nullptr).empty());
}

TEST(CommandLine, JoinedArgumentsSplitBackUnchanged)
{
    const Args cases[] = {
        {"/My Savers/Sky.scr", "/in", "123", "BMNAck", "BMNStb", "", "640"},
        {"p", "a\\", "a\\\\\"", "\"", "x y\\", "\\\\server\\share", "tab\there"},
        {"表示", "表", "a 表", "表\""},
        {"", "x"},
        {"p", "\x81\"a", "b\x81"},   // first bytes without their second, before a quote and at the end
    };
    for (const Args& args : cases) {
        std::string line = vel::JoinCommandLine(args);
        EXPECT_EQ(vel::SplitCommandLine(line.c_str()), args) << line;
    }
    EXPECT_EQ(vel::JoinCommandLine({"p", "a", "b c"}), "p a \"b c\"");
}

TEST(CommandLine, OwnCommandLineGivesOwnArguments)
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Args expected;
    for (size_t start = 0, end; (end = raw.find('\0', start)) != std::string::npos; start = end + 1)
        expected.push_back(raw.substr(start, end - start));
    EXPECT_EQ(vel::SplitCommandLine(GetCommandLineA()), expected);
    ASSERT_EQ(vel::CommandLineArgCount(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(vel::CommandLineArgs()[i], expected[i]);
    EXPECT_EQ(vel::CommandLineArgs()[expected.size()], nullptr);
}

} // namespace
