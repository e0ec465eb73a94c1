/*
 * Checks that the view state lives in a single row with ID 0: reading from a new table gives
 * zeros, and a second write replaces the row.
 */
#include "engine/database/CWorkspaceSet.h"
#include "support/RecordFileBuilder.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

using namespace recordfile;

TEST(CWorkspaceSetTest, ViewStateGoesIntoTheRowWithIDZero)
{
    ScopedTempDir dir;
    CWorkspaceSet t;
    t.m_strDatabase = (dir / "p.vlm").c_str();
    t.Open();
    // Nonzero start values show that GetViewState sets all three when there is no row.
    LONG x = 1, y = 1, f = 1;
    t.GetViewState(x, y, f);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(f, 0);

    t.SetViewState(10, -20, 30);
    t.SetViewState(11, 21, 31);
    EXPECT_EQ(TempFolder::Read(dir / "p.vlm"),
              File({{CWorkspaceSet::kTableName, {Record({L(0), L(0), L(0), L(11), L(21), L(31)})}}}));
    CWorkspaceSet again;
    again.m_strDatabase = (dir / "p.vlm").c_str();
    again.Open();
    again.GetViewState(x, y, f);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 21);
    EXPECT_EQ(f, 31);
}
