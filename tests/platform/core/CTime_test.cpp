/*
 * Checks that CTime splits a moment into calendar fields, formats it, and works with CTimeSpan for
 * sums and differences.
 */
#include "platform/core/CTime.h"

#include <gtest/gtest.h>

TEST(CTime, FieldsFormatAndArithmetic)
{
    CTime t(2024, 2, 29, 13, 5, 9);
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetMonth(), 2);
    EXPECT_EQ(t.GetDay(), 29);
    EXPECT_EQ(t.GetHour(), 13);
    EXPECT_EQ(t.GetMinute(), 5);
    EXPECT_EQ(t.GetSecond(), 9);
    // Days of the week count from Sunday as 1.
    EXPECT_EQ(t.GetDayOfWeek(), 5);   // Thursday
    EXPECT_EQ(t.Format("%Y/%m/%d %H:%M:%S"), "2024/02/29 13:05:09");
    EXPECT_EQ(t.Format("%Y年%m月"), "2024年02月");

    // 2024 is a leap year, so one day after 29 February is 1 March.
    CTimeSpan oneDay(1, 0, 0, 0);
    CTime next = t + oneDay;
    EXPECT_EQ(next.GetMonth(), 3);
    EXPECT_EQ(next.GetDay(), 1);
    EXPECT_EQ((next - t).GetTotalSeconds(), 86400);
    // Excess units carry upwards: 61 minutes make 1 hour and 1 minute, and the resulting 26 hours
    // make 1 day and 2 hours.
    CTimeSpan s(0, 25, 61, 5);
    EXPECT_EQ(s.GetDays(), 1);
    EXPECT_EQ(s.GetHours(), 2);
    EXPECT_EQ(s.GetMinutes(), 1);
    EXPECT_EQ(s.GetSeconds(), 5);
    EXPECT_TRUE(t < next && next > t && t != next);
    EXPECT_EQ(CTime(0).FormatGmt("%Y-%m-%d"), "1970-01-01");
    EXPECT_GT(CTime::GetCurrentTime().GetYear(), 2020);
}
