/*
 * Checks the placement table through the bytes of its file and through the bound members. Open
 * renumbers the rows without gaps, and InsertFront relies on such numbering: it raises the IDs of
 * the existing rows by one and gives 0 to the new one.
 */
#include "engine/database/CWorldObjectTableSet.h"
#include "support/RecordFileBuilder.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace recordfile;

namespace {

// Takes the six columns in file order: ID, event, object, position, script and a binary value.
std::string Placement(int32_t id, const std::string& event, const std::string& object, const std::string& position,
                      const std::string& script, const std::string& blob = "")
{
    return Record({L(id), T(event), T(object), T(position), T(script), B(blob)});
}

std::string Placements(const std::vector<std::string>& rows)
{
    return File({{CWorldObjectTableSet::kTableName, rows}});
}

class CWorldObjectTableSetTest : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes) { return m_dir.Folder().Write("p.vlm", bytes); }
    std::string Bytes() { return TempFolder::Read(m_dir / "p.vlm"); }
    ScopedTempDir m_dir;
};

TEST_F(CWorldObjectTableSetTest, OpenRenumbersAndBindsTheColumns)
{
    std::string path = Write(Placements({Placement(5, "e1", "o1", "p", "key(1)", "\x01\x02"), Placement(2, "e0", "o0", "p", "key(2)")}));
    CWorldObjectTableSet t(path.c_str());
    EXPECT_EQ(t.GetDefaultDBName(), CString(path.c_str()));
    t.Open();
    // IDs 5 and 2 become 1 and 0. They keep their rank, and the rows keep their places in the
    // file.
    EXPECT_EQ(Bytes(), Placements({Placement(1, "e1", "o1", "p", "key(1)", "\x01\x02"), Placement(0, "e0", "o0", "p", "key(2)")}));
    ASSERT_TRUE(t.SeekID(1));
    EXPECT_STREQ(t.m_strEventName, "e1");
    EXPECT_STREQ(t.m_strObjectName, "o1");
    EXPECT_STREQ(t.m_strPosition, "p");
    EXPECT_STREQ(t.m_strProgram1, "key(1)");
    EXPECT_EQ(t.m_Program2.GetSize(), 2);
}

TEST_F(CWorldObjectTableSetTest, InsertFrontGivesTheNewRowIDZero)
{
    std::string path = Write(Placements({Placement(0, "a", "A", "p", "s0", "keep"), Placement(1, "b", "B", "p", "s1"),
                                         Placement(2, "c", "C", "p", "s2")}));
    CWorldObjectTableSet t(path.c_str());
    t.Open();
    // The member still holds the last row's data; the new row takes the
    // caller's (empty) binary value instead.
    t.SeekID(0);
    CByteArray none;
    // The new row goes to the end of the file, and only its ID puts it first. The position
    // argument is ignored in favour of kPositionText, and "keep" must stay with its own row
    // although SeekID just loaded it into the member.
    EXPECT_EQ(t.InsertFront("new", "N", "unused", "key(1,move(0,0))", none), 0);
    EXPECT_EQ(Bytes(), Placements({Placement(1, "a", "A", "p", "s0", "keep"), Placement(2, "b", "B", "p", "s1"),
                                   Placement(3, "c", "C", "p", "s2"),
                                   Placement(0, "new", "N", CWorldObjectTableSet::kPositionText, "key(1,move(0,0))")}));
}

TEST_F(CWorldObjectTableSetTest, InsertFrontIntoEmptyTable)
{
    CWorldObjectTableSet t((m_dir / "p.vlm").c_str());
    t.Open();
    CByteArray none;
    // The position may be null, since its value is not used.
    t.InsertFront("e", "O", nullptr, "", none);
    EXPECT_EQ(Bytes(), Placements({Placement(0, "e", "O", CWorldObjectTableSet::kPositionText, "")}));
    t.InsertFront("f", "P", nullptr, "", none);
    // The later insert comes first: "f" has ID 0 and has pushed "e" to 1.
    ASSERT_TRUE(t.SeekID(0));
    EXPECT_STREQ(t.m_strEventName, "f");
    ASSERT_TRUE(t.SeekID(1));
    EXPECT_STREQ(t.m_strEventName, "e");
}

} // namespace
