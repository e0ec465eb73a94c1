/*
 * Checks how a table of material records, stored in a file, is opened, renumbered and extended,
 * and how file extensions decide what counts as material. The fixture tests write p.vlm byte by
 * byte or start from a file that does not exist, point m_strDatabase at it and then call Open,
 * which needs the path beforehand. Results are read both from the fields of the current row and
 * from the raw bytes of the file, so row order and untouched rows are covered too.
 */
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CObjectData.h"
#include "engine/database/SceneLists.h"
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

// The order here is the one stored in the file, kind before other data, whereas AddRecord takes
// the other data before the kind.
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
    // The quit state outlives a single table, so a quit posted by one test would otherwise fail
    // the IsQuitPosted checks of the next.
    void TearDown() override { vel::ResetQuitState(); }
    std::string Write(const std::string& bytes) { return m_dir.Folder().Write("p.vlm", bytes); }
    std::string Bytes() { return TempFolder::Read(m_dir / "p.vlm"); }
    ScopedTempDir m_dir;
};

TEST_F(CObjectTableSetTest, OpenBindsTheColumnsAndRenumbersInIDOrder)
{
    // The explicit length 7 keeps the terminating zero after the six characters of the path.
    // Sorted by ID the rows are 3, 7, 9 and become 0, 1, 2, so the first row in the file ends up
    // with 1.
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
    // An hour-old time stamp reveals even a rewrite that produces identical bytes, which the byte
    // comparison alone would miss.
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
    // An empty table also reports 0, yet its first added row gets ID 0, as the AddFile test shows,
    // so the next ID is not simply this value plus one.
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
    // TearDown runs only after the whole test, so the quit posted above must be cleared before the
    // second half checks for none.
    vel::ResetQuitState();
    {
        ScriptedMessageBoxes boxes;
        // A complete renumbering would turn 200000 into 1; the unchanged bytes show that the far
        // row keeps its ID.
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

TEST_F(CObjectTableSetTest, AddRecordTakesTheNextIDAndAUniqueName)
{
    std::string path = Write(Materials({Material(0, "a", "", "bmp", "")}));
    CObjectData taken;
    taken.m_strName = "雲";
    // The name is taken only in this global list, not in the table, so the suffix in the stored 雲0
    // comes from checking the list.
    g_ObjectList.Add(&taken);
    CObjectTableSet t;
    t.m_strDatabase = path.c_str();
    t.Open();
    // The zero in the middle shows that the data is stored by its size and not cut off like a
    // string.
    const BYTE data[] = {1, 0, 2};
    EXPECT_TRUE(t.AddRecord("雲", data, sizeof(data), "o,", "strings"));
    EXPECT_TRUE(t.AddRecord("空", nullptr, 0, "", "watch"));
    // The list holds a pointer to a local object, so it must be emptied before that object is
    // destroyed.
    g_ObjectList.RemoveAll();
    // The table is left on the new row.
    EXPECT_EQ(t.m_lID, 2);
    EXPECT_STREQ(t.m_strName, "空");
    EXPECT_EQ(t.m_Object.GetSize(), 0);
    EXPECT_EQ(Bytes(), Materials({Material(0, "a", "", "bmp", ""), Material(1, "雲0", std::string("\x01\0\x02", 3), "strings", "o,"),
                                  Material(2, "空", "", "watch", "")}));
}

TEST_F(CObjectTableSetTest, AddFileChoosesTheKindFromTheExtension)
{
    CObjectTableSet t;
    t.m_strDatabase = (m_dir / "new.vlm").c_str();
    t.Open();
    struct Case {
        const char* path;
        INT result;
        const char* kind;
    } cases[] = {
        {"/m/a.PNG", 0, "bmp"}, {"/m/b.Wav", 0, "wav"}, {"/m/c.mid", 0, "wav"}, {"/m/d.mpg", 0, "avi"},
        {"/m/e.txt", 1, nullptr}, {"noslash.bmp", 1, nullptr}, {"", 1, nullptr},
    };
    // Serves as the expected row count and as the ID of the next row, because IDs start at 0
    // without gaps. Rejected paths leave it unchanged.
    LONG id = 0;
    for (const Case& c : cases) {
        // With TRUE the call returns the same result but adds no row, which the count on the next
        // line confirms; the second call does the adding.
        EXPECT_EQ(t.AddFile(c.path, TRUE), c.result) << c.path;
        EXPECT_EQ(t.GetRecordCount(), id) << c.path;
        EXPECT_EQ(t.AddFile(c.path), c.result) << c.path;
        if (!c.kind)
            continue;
        ASSERT_TRUE(t.SeekID(id++));
        EXPECT_STREQ(t.m_strKind, c.kind) << c.path;
        // Dropping the three characters of "/m/" leaves the file name, with its extension and
        // letter case intact.
        EXPECT_STREQ(t.m_strName, std::string(c.path).substr(3).c_str());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.m_Object.GetData()), t.m_Object.GetSize()),
                  std::string(c.path) + '\0');
        EXPECT_STREQ(t.m_strOtherData, "");
    }
    EXPECT_EQ(t.GetRecordCount(), 4);
}

} // namespace

TEST(IsMaterialFileTest, DecidesByTheExtension)
{
    // The text after the last dot matters only within the file name: "/m/bmp" has no dot, and the
    // one in "/m.bmp/x" belongs to the folder.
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
