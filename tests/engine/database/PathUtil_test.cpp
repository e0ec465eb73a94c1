/*
 * Checks the helpers that cut paths and comma lists, and the text for the last system error. The
 * three path splitters share one shape, buffer, size and path, so Split can run them all and turn
 * a null result into text for the tables. A null result means that there is nothing to split or
 * that the buffer is too small.
 */
#include "engine/database/PathUtil.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The result of a splitter as text, "(null)" for a null result.
template <class F>
std::string Split(F f, const char* path, UINT size = 260)
{
    // The marker shows whether a splitter that returns null wrote to the buffer anyway. The buffer
    // keeps its 260 bytes even when a smaller size is passed.
    char out[260] = "untouched";
    const char* r = f(out, size, path);
    if (r == nullptr)
        return std::string("(null)") + (std::string(out) == "untouched" ? "" : " but out changed");
    // On success the result must be the caller's own buffer.
    EXPECT_EQ(r, out);
    return r;
}

TEST(PathUtilTest, FolderAndFileName)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/a/b.avi", "/a", "b.avi"},
        {"a/b/", "a/b", ""},
        {"b.avi", "(null)", "(null)"},
        {"/b.avi", "(null)", "(null)"},
        // 0x5C trail bytes are no separators, and a folder ending in one
        // keeps its character whole.
        {"/tmp/ソ表/x\\y.bmp", "/tmp/ソ表", "x\\y.bmp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Split(GetPathFolder, c.path), c.folder) << c.path;
        EXPECT_EQ(Split(GetPathFileName, c.path), c.name) << c.path;
    }
    // The size includes the terminator: "b.avi" needs 6 bytes, and with 5 it is refused, not cut.
    EXPECT_EQ(Split(GetPathFileName, "/a/b.avi", 6), "b.avi");
    EXPECT_EQ(Split(GetPathFileName, "/a/b.avi", 5), "(null)");
    EXPECT_EQ(Split(GetPathFolder, "/ab/c", 4), "/ab");
    EXPECT_EQ(Split(GetPathFolder, "/ab/c", 3), "(null)");
}

TEST(PathUtilTest, Extension)
{
    EXPECT_EQ(Split(GetPathExtension, "/d/x.tar.gz"), ".gz");
    // A dot in a folder name does not count, and a missing extension is an empty text, not null.
    EXPECT_EQ(Split(GetPathExtension, "/d.e/name"), "");
    EXPECT_EQ(Split(GetPathExtension, "a.bmp", 5), ".bmp");
    EXPECT_EQ(Split(GetPathExtension, "a.bmp", 3), "(null)");
}

TEST(PathUtilTest, CommaFields)
{
    struct Case {
        const char* text;
        int n;
        const char* dropped;
        const char* kept;
    } cases[] = {
        {"a,b,c", 2, "c", "a,b"},
        {"a,b,c", 5, "c", "a,b"},
        {"a,b,c", 1, "b,c", "a"},
        {"a,b,c", 0, "b,c", "a"},
        {"a,b,c", -3, "b,c", "a"},
        {"abc", 2, "abc", "abc"},
        {",", 1, "", ""},
        {"表,示", 1, "示", "表"},
    };
    for (const Case& c : cases) {
        CString dropped(c.text), kept(c.text);
        EXPECT_EQ(DropCommaFields(dropped, c.n), 0);
        KeepCommaFields(kept, c.n);
        EXPECT_EQ(std::string(dropped), c.dropped) << c.text << " " << c.n;
        EXPECT_EQ(std::string(kept), c.kept) << c.text << " " << c.n;
    }
}

TEST(PathUtilTest, LastErrorText)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    const char* text = GetLastErrorText();
    ASSERT_NE(text, nullptr);
    EXPECT_GT(std::string(text).size(), 2u);
    SetLastError(0x7654321);
    EXPECT_EQ(GetLastErrorText(), nullptr);
}

} // namespace
