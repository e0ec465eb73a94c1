// Which programs count as screen savers of ours: the version block's
// description and product name decide.
#include "engine/database/OwnSaverFile.h"
#include "resources/saver/SaverVersion.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each letter becomes two bytes with the low byte first, so "Ab" gives 41 00 62 00. This holds for
// ASCII only.
std::string Wide(const std::string& ascii)
{
    std::string out;
    // The braces build a two-character string, the letter and a zero byte; with parentheses the
    // letter would be taken as a repeat count.
    for (char c : ascii)
        out += std::string{c, 0};
    return out;
}

// The saver program with one UTF-16 text of its resources changed.
std::string Patched(const std::string& from, const std::string& to)
{
    std::string program = TempFolder::Read(VEL_SAVER_PROGRAM);
    size_t at = program.find(Wide(from));
    EXPECT_NE(at, std::string::npos) << from;
    // Only the first match is overwritten, and as many bytes go out as come in, so both texts must
    // have the same length or the later parts of the program would lose their offsets.
    if (at != std::string::npos)
        program.replace(at, 2 * to.size(), Wide(to));
    return program;
}

TEST(OwnSaverFile, OnlyOurSaverProgramsPass)
{
    TempFolder folder;
    const std::string description = SAVER_FILE_DESCRIPTION;
    std::string other = description;
    // Changing the last letter keeps the length that Patched needs.
    other.back() = 'X';
    struct Case {
        const char* what;
        std::string path;
        BOOL expected;
    } cases[] = {
        {"the saver program", VEL_SAVER_PROGRAM, TRUE},
        {"a saver file", folder.Write("Sky.scr", TempFolder::Read(VEL_SAVER_PROGRAM) + "appended"), TRUE},
        {"another description", folder.Write("other.scr", Patched(description, other)), FALSE},
        {"another product", folder.Write("product.scr", Patched("Screen Saver  ", "Screen-Saver  ")), FALSE},
        {"a program without our block", VEL_RC_CP932_TOOL, FALSE},
        {"a text file", folder.Write("text.scr", "not a program"), FALSE},
        {"a missing file", folder / "missing.scr", FALSE},
        {"a folder", folder.Path(), FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOwnSaverFile(c.path.c_str()), c.expected) << c.what;
}

} // namespace
