/*
 * Checks the list of temporary files through the text file it keeps and through what remains on
 * disk. Add writes a path line at once, so the list survives a program that ends early, and the
 * destructor deletes the listed files and keeps lines for those it could not delete. The next list
 * object starts with what is left.
 */
#include "engine/database/CTempFileList.h"
#include "platform/kernel/Kernel.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

bool Exists(const std::string& path)
{
    return _access(path.c_str(), 0) == 0;
}

class CTempFileListTest : public ::testing::Test {
protected:
    // The suffix "t" selects the file that a second list uses while the first one is in use.
    std::string List(const char* suffix = "") { return TempFolder::Read(m_dir / (std::string("Velmoriadef.fil") + suffix)); }
    std::string Make(const std::string& name) { return m_dir.Folder().Write(name, "x"); }
    ScopedTempDir m_dir;
    TempFolder m_outside;
};

TEST_F(CTempFileListTest, AddWritesLinesAtOnceAndTheEndDeletesOnlyTempFiles)
{
    std::string a = Make("a.tmp"), b = Make("b.tmp");
    std::string outside = m_outside.Write("keep.tmp", "x");
    // Starts with the temp dir but leads out of it through "../". The search skips the last slash
    // and finds the one before, so folder and file name are appended; a plain prefix check would
    // accept this path.
    std::string escape = m_dir.Path() + "../" + outside.substr(outside.rfind('/', outside.size() - 10) + 1);
    // An earlier run left one entry behind.
    m_dir.Folder().Write("Velmoriadef.fil", a + "\r\n");
    {
        CTempFileList list;
        list.Add(b.c_str());
        list.Add((m_dir / "never-made.tmp").c_str());
        list.Add(outside.c_str());
        list.Add(escape.c_str());
        EXPECT_EQ(List(), a + "\r\n" + b + "\r\n" + m_dir / "never-made.tmp" + "\r\n" + outside + "\r\n" + escape + "\r\n");
    }
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
    EXPECT_TRUE(Exists(outside)) << "only files inside the temp dir are deleted";
    EXPECT_EQ(List(), "");
}

TEST_F(CTempFileListTest, FilesInUseStayListedForTheNextRun)
{
    std::string a = Make("a.tmp"), b = Make("b.tmp"), c = Make("c.tmp");
    // While these handles are open the files cannot be deleted, so their lines must stay.
    auto holdA = std::make_unique<CFile>(a.c_str(), CFile::modeRead | CFile::shareDenyNone);
    auto holdC = std::make_unique<CFile>(c.c_str(), CFile::modeRead | CFile::shareDenyNone);
    {
        CTempFileList list;
        list.Add(a.c_str());
        list.Add(b.c_str());
        list.Add(c.c_str());
    }
    EXPECT_TRUE(Exists(a));
    EXPECT_FALSE(Exists(b));
    EXPECT_EQ(List(), a + "\r\n" + c + "\r\n");
    holdA.reset();
    holdC.reset();
    { CTempFileList next; }
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(c));
    EXPECT_EQ(List(), "");
}

TEST_F(CTempFileListTest, ASecondProgramUsesItsOwnList)
{
    std::string mine = Make("mine.tmp"), theirs = Make("theirs.tmp");
    CTempFileList first;
    first.Add(mine.c_str());
    {
        CTempFileList second;
        ASSERT_TRUE(second.IsOpen());
        second.Add(theirs.c_str());
        EXPECT_EQ(List("t"), theirs + "\r\n");
    }
    EXPECT_FALSE(Exists(theirs));
    EXPECT_TRUE(Exists(mine));
    EXPECT_EQ(List("t"), "");
}

TEST_F(CTempFileListTest, WithoutAListNothingHappens)
{
    // No list file can be created in a missing folder. The object must then accept both calls and
    // do nothing.
    g_TempDir = (m_dir / "missing/").c_str();
    CTempFileList list;
    EXPECT_FALSE(list.IsOpen());
    list.Add("whatever");
    list.DeleteListedFiles();
}

} // namespace
