/*
 * Checks which input ends the saver. Mouse movement is judged against a recorded position and a
 * global count of moves, keys and buttons against the flag given to the rules object, and window
 * and power messages by free functions that need no state. With the flag set, only Esc and Alt+F4
 * end it.
 */
#include "saver/ExitRules.h"

#include "platform/window/WinUser.h"

#include <gtest/gtest.h>

namespace {

// The Alt bit of a key message's flags: bit 29 of its lParam, so bit 13 of the high word.
constexpr UINT kAlt = 0x2000;

class ExitRulesTest : public ::testing::Test {
protected:
    // The count is global and outlives the rules object; left at 2, it would make the next test
    // start past the recording phase.
    void SetUp() override { g_nMouseMoves = 0; }
};

TEST_F(ExitRulesTest, FirstTwoMovesOnlyRecordThenAnyMovementEnds)
{
    CExitRules rules(FALSE);
    EXPECT_FALSE(rules.EndsOnMouseMove(0, 0));
    EXPECT_FALSE(rules.EndsOnMouseMove(300, 200)); // different, still recording
    EXPECT_EQ(g_nMouseMoves, 2);
    EXPECT_FALSE(rules.EndsOnMouseMove(300, 200)); // same place: nothing
    EXPECT_FALSE(rules.EndsOnMouseMove(300, 200));
    EXPECT_TRUE(rules.EndsOnMouseMove(301, 200)); // one pixel away
    // A pixel on the other axis is enough too.
    EXPECT_TRUE(rules.EndsOnMouseMove(300, 199));
    EXPECT_EQ(g_nMouseMoves, 2); // not recorded after the second move
}

TEST_F(ExitRulesTest, WithoutTheRuleAnyKeyOrButtonEnds)
{
    CExitRules rules(FALSE);
    EXPECT_TRUE(rules.EndsOnButton());
    for (UINT key : {0x41u, 0x12u /* Alt */, 0x73u /* F4 */, 0x1Bu})
        EXPECT_TRUE(rules.EndsOnKey(key, 0)) << key;
}

TEST_F(ExitRulesTest, WithTheRuleOnlyEscOrAltF4End)
{
    CExitRules rules(TRUE);
    EXPECT_FALSE(rules.EndsOnButton());
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(rules.EndsOnMouseMove(i * 10, i * 10));
    // With the rule set, moves are not even counted.
    EXPECT_EQ(g_nMouseMoves, 0);

    // The Alt flag decides only for F4: Esc ends with or without it, and Alt with another key does
    // not.
    const struct {
        UINT key;
        UINT flags;
        bool ends;
    } cases[] = {
        {0x1B, 0, true},         // Esc
        {0x1B, kAlt, true},
        {0x73, kAlt, true},      // Alt+F4
        {0x73, 0, false},        // F4 alone
        {0x12, kAlt, false},     // Alt alone
        {0x41, kAlt, false},     // Alt+A
        {0x20, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules.EndsOnKey(c.key, c.flags), c.ends) << c.key << " " << c.flags;
}

TEST_F(ExitRulesTest, ActivationLossSystemCommandsAndPowerEvents)
{
    EXPECT_TRUE(EndsOnActivate(WA_INACTIVE));
    EXPECT_FALSE(EndsOnActivate(1));
    EXPECT_TRUE(EndsOnActivateApp(FALSE));
    EXPECT_FALSE(EndsOnActivateApp(TRUE));

    EXPECT_TRUE(IgnoresSysCommand(SC_SCREENSAVE));
    EXPECT_TRUE(IgnoresSysCommand(SC_CLOSE));
    // The usual masking of a system command's low four bits would make this equal to SC_CLOSE.
    EXPECT_FALSE(IgnoresSysCommand(SC_CLOSE + 1)); // compared exactly
    EXPECT_FALSE(IgnoresSysCommand(0xF020));

    EXPECT_TRUE(ClosesOnPowerEvent(PBT_APMSUSPEND));
    EXPECT_TRUE(ClosesOnPowerEvent(PBT_APMRESUMESUSPEND));
    EXPECT_FALSE(ClosesOnPowerEvent(PBT_APMQUERYSUSPEND));
}

}  // namespace
