/*
 * Checks line reading and string writing in text mode. ReadString has two forms: one fills a
 * CString and drops the line end, the other fills a caller's buffer and keeps it as "\n".
 */
#include "platform/core/CStdioFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(CStdioFile, ReadStringStripsCrLfAndLf)
{
    TempFolder dir;
    std::string longLine(1500, 'L');
    // Mixes both line ends with an empty line, a very long line, and a last line that has no end
    // and holds a lone "\r", which does not split it.
    std::string path = dir.Write("list.fil", "a\r\nb\n\r\n" + longLine + "\r\nlast\rx");
    CStdioFile f(path.c_str(), CFile::modeRead | CFile::typeText);
    std::vector<std::string> lines;
    CString line;
    while (f.ReadString(line))
        lines.push_back(line.GetString());
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", longLine, "last\rx"}));
    EXPECT_FALSE(f.ReadString(line));
    EXPECT_TRUE(line.IsEmpty());

    // The buffer form keeps the line end as "\n".
    f.SeekToBegin();
    char buf[8];
    ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "a\n");
    // Size 2 leaves room for one character and the terminator, so the line end stays unread.
    ASSERT_NE(f.ReadString(buf, 2), nullptr);
    EXPECT_STREQ(buf, "b");
}

TEST(CStdioFile, WriteStringWritesBytesAsGiven)
{
    TempFolder dir;
    std::string path = dir / "out.txt";
    {
        CStdioFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString("one\n");
        f.WriteString("二\r\n");
    }
    // Even with typeText, "\n" is not expanded to "\r\n".
    EXPECT_EQ(TempFolder::Read(path), "one\n\x93\xF1\r\n");
}
