#include "engine/database/CObjectTableSet.h"
#include "platform/window/WinUser.h"
#include "support/RecordFileBuilder.h"
#include "support/ScopedTempDir.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace recordfile;

namespace {

std::string Material(int32_t id, const std::string& name, const std::string& blob, const std::string& kind,
                     const std::string& other)
{
    return Record({L(id), T(name), B(blob), T(kind), T(other)});
}

std::string Materials(const std::vector<std::string>& rows)
{
    return File({{CObjectTableSet::kTableName, rows}});
}

class CObjectTableSetTest : public ::testing::Test {
protected:
    void TearDown() override { vel::ResetQuitState(); }
    std::string Write(const std::string& bytes) { return m_dir.Folder().Write("p.vlm", bytes); }
    std::string Bytes() { return TempFolder::Read(m_dir / "p.vlm"); }
    ScopedTempDir m_dir;
};

TEST_F(CObjectTableSetTest, OpenBindsTheColumnsAndRenumbersInIDOrder)
{
    std::string path = Write(Materials({Material(7, "b", "B", "avi", ""), Material(3, "a", std::string("/x.bmp\0", 7), "bmp", "GraphicMoveType1,"),
                                        Material(9, "c", "", "strings", "o")}));
    CObjectTableSet t;
    t.m_strDatabase = path.c_str();
    EXPECT_EQ(t.GetDefaultDBName(), CString(path.c_str()));
    t.Open();
    EXPECT_EQ(t.m_nBindStatus, 0);
    // File order stays; the IDs follow their old order.
    EXPECT_EQ(Bytes(), Materials({Material(1, "b", "B", "avi", ""), Material(0, "a", std::string("/x.bmp\0", 7), "bmp", "GraphicMoveType1,"),
                                  Material(2, "c", "", "strings", "o")}));
    ASSERT_TRUE(t.SeekID(0));
    EXPECT_STREQ(t.m_strName, "a");
    ASSERT_EQ(t.m_Object.GetSize(), 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.m_Object.GetData()), 7), std::string("/x.bmp\0", 7));
    EXPECT_STREQ(t.m_strKind, "bmp");
    EXPECT_STREQ(t.m_strOtherData, "GraphicMoveType1,");
    EXPECT_EQ(t.GetLastID(), 2);
}

TEST_F(CObjectTableSetTest, NumberedTableIsNotWritten)
{
    std::string bytes = Materials({Material(1, "b", "", "wav", ""), Material(0, "a", "", "bmp", "")});
    std::string path = Write(bytes);
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(path, old);
    CObjectTableSet t;
    t.m_strDatabase = path.c_str();
    t.Open();
    EXPECT_EQ(std::filesystem::last_write_time(path), old);
    EXPECT_EQ(Bytes(), bytes);
}

TEST_F(CObjectTableSetTest, NewFileGetsAnEmptyTable)
{
    CObjectTableSet t;
    t.m_strDatabase = (m_dir / "new.vlm").c_str();
    t.Open();
    EXPECT_EQ(t.m_nBindStatus, 1);
    EXPECT_EQ(t.GetRecordCount(), 0);
    EXPECT_EQ(t.GetLastID(), 0);
    EXPECT_FALSE(vel::IsQuitPosted());
}

TEST_F(CObjectTableSetTest, UnreachableRowsEndTheRenumbering)
{
    // The engine finds no row for IDs above its search limit: the first
    // row is reported and the program quits; past a reachable row the walk
    // ends without touching the row it read last.
    {
        ScriptedMessageBoxes boxes;
        std::string path = Write(Materials({Material(200000, "far", "", "bmp", "")}));
        CObjectTableSet t;
        t.m_strDatabase = path.c_str();
        t.Open();
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_TRUE(vel::IsQuitPosted());
        EXPECT_EQ(vel::GetQuitCode(), 256);
    }
    vel::ResetQuitState();
    {
        ScriptedMessageBoxes boxes;
        std::string bytes = Materials({Material(0, "a", "", "bmp", ""), Material(200000, "far", "", "bmp", "")});
        Write(bytes);
        CObjectTableSet t;
        t.m_strDatabase = (m_dir / "p.vlm").c_str();
        t.Open();
        EXPECT_EQ(Bytes(), bytes);
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_FALSE(vel::IsQuitPosted());
    }
}

} // namespace

TEST(IsMaterialFileTest, DecidesByTheExtension)
{
    struct Case {
        const char* path;
        BOOL expected;
    } cases[] = {
        {"/m/a.PNG", TRUE}, {"/m/a.jpg", TRUE},  {"/m/a.mid", TRUE},      {"/m/a.Wav", TRUE}, {"/m/a.mov", TRUE},
        {"/m/a.mpg", TRUE}, {"/m/a.txt", FALSE}, {"/m/bmp", FALSE},       {"", FALSE},        {"/m.bmp/x", FALSE},
        {"/m/動画.avi", TRUE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMaterialFile(c.path), c.expected) << c.path;
}
