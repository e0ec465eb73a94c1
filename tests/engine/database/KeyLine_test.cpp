#include "engine/database/KeyLine.h"

#include <gtest/gtest.h>

TEST(KeyLineTest, ParseMovePointReadsTheFirstMoveToken)
{
    struct Case {
        const char* line;
        BOOL found;
        double x, y;
    } cases[] = {
        {"key(12,show,move(3.000,-4.500),mftion(1.000,1.000))\r\n", TRUE, 3.0, -4.5},
        {"key(0,hide,move(0,0))", TRUE, 0.0, 0.0},
        {"key(5,move(1,2),move(7,8))", TRUE, 1.0, 2.0},
        {"key(5,mftion(2.0,3.0))\r\n", FALSE, 0.0, 0.0},
        {"key(5,move(", TRUE, 0.0, 0.0},
        {"key(5,move(nan,inf))", TRUE, 0.0, 0.0},
        {"", FALSE, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        double x = 99, y = 99;
        EXPECT_EQ(ParseMovePoint(c.line, x, y), c.found) << c.line;
        EXPECT_EQ(x, c.x) << c.line;
        EXPECT_EQ(y, c.y) << c.line;
    }
}
