/*
 * Fills a temporary folder with known names and checks what CFileFind lists there. Find runs the
 * usual loop of FindFile followed by FindNextFile and collects the names in the order they come,
 * so the expected vectors test sorting as well as matching. The second test walks the same loop by
 * hand to look at paths, kinds and the state after the end.
 */
#include "platform/core/CFileFind.h"
#include "platform/core/CFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Find(const std::string& pattern)
{
    std::vector<std::string> names;
    CFileFind ff;
    BOOL more = ff.FindFile(pattern.c_str());
    while (more) {
        // FindNextFile loads an entry and returns whether another follows. The name is therefore
        // read even after FALSE, or the last entry would be lost.
        more = ff.FindNextFile();
        names.push_back(ff.GetFileName().GetString());
    }
    return names;
}

} // namespace

TEST(CFileFind, WildcardsIgnoreCaseAndResultsAreSorted)
{
    TempFolder dir;
    for (const char* name : {"b.TXT", "ab.txt", "A.txt", "c.bmp", "noext"})
        dir.Write(name, "12");
    CFile((dir / "表.txt").c_str(), CFile::modeCreate | CFile::modeWrite).Close();
    std::filesystem::create_directory(dir.Path() + "Sub");
    // A name that code page 932 cannot hold stays out of every listing.
    dir.Write("\xF0\x9F\x98\x80.txt", "");

    // In "?.TXT" the question mark takes 表 although it is two bytes long, and "*.*" also takes
    // names without a dot, such as noext and Sub.
    struct { const char* mask; std::vector<std::string> want; } cases[] = {
        {"*.txt", {"A.txt", "ab.txt", "b.TXT", "表.txt"}},
        {"?.TXT", {"A.txt", "b.TXT", "表.txt"}},
        {"A*", {"A.txt", "ab.txt"}},
        {"*.*", {".", "..", "A.txt", "ab.txt", "b.TXT", "c.bmp", "noext", "Sub", "表.txt"}},
        {"NOEXT", {"noext"}},
        {"*.gif", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Find(dir / c.mask), c.want) << c.mask;
    EXPECT_TRUE(Find(dir / "missing/*").empty());
}

TEST(CFileFind, ReportsPathsAndKinds)
{
    TempFolder dir;
    dir.Write("f.dat", "12345");
    std::filesystem::create_directory(dir.Path() + "d");
    CFileFind ff;
    ASSERT_TRUE(ff.FindFile((dir / "*").c_str()));
    int dots = 0, dirs = 0, files = 0;
    BOOL more = TRUE;
    while (more) {
        more = ff.FindNextFile();
        if (ff.IsDots()) {
            ++dots;
        } else if (ff.IsDirectory()) {
            ++dirs;
            EXPECT_EQ(ff.GetFilePath(), (dir / "d").c_str());
        } else {
            ++files;
            EXPECT_EQ(ff.GetLength(), 5u);
            EXPECT_EQ(ff.GetFileTitle(), "f");
            EXPECT_EQ(ff.GetFilePath(), (dir / "f.dat").c_str());
        }
    }
    EXPECT_EQ(dots, 2);
    EXPECT_EQ(dirs, 1);
    EXPECT_EQ(files, 1);
    // Calling again after the last entry is harmless and returns FALSE once more.
    EXPECT_FALSE(ff.FindNextFile());
    ff.Close();
    EXPECT_TRUE(ff.GetFileName().IsEmpty());
}
