/*
 * Checks which frame follows when time has passed: the milliseconds since the last step, divided
 * by the frame time, are added to a carried fraction; the whole part advances the frame and the
 * rest is carried on. Going past the last frame restarts at 1 and reports a wrap. The fixture
 * keeps the last tick, the carry and the wrap flag between steps, as a caller must, and replaces
 * the tick count so that results do not depend on real time.
 */
#include "saver/FrameClock.h"

#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <vector>

namespace {

class FrameClockTest : public ::testing::Test {
protected:
    // The override would otherwise stay in force for later tests in the same process.
    void TearDown() override { vel::ClearTickCountOverride(); }

    // One step with the tick count at `now` for both of its reads.
    int StepAt(DWORD now, int frame)
    {
        vel::SetTickCountOverride(now);
        return StepFrameClock(m_lastTick, m_carry, frame, m_settings, m_wrapped);
    }

    FrameClockSettings m_settings{50.0, 100, 1, FALSE};
    // A last tick of 0 stands for a clock that has not started.
    DWORD m_lastTick = 0;
    double m_carry = 0.0;
    bool m_wrapped = false;
};

TEST_F(FrameClockTest, FirstStepStartsTheClockOnFrameOne)
{
    m_carry = 0.75; // left from an earlier run
    EXPECT_EQ(StepAt(5000, 1), 1);
    EXPECT_EQ(m_lastTick, 5000u);
    EXPECT_EQ(m_carry, 0.0);
    EXPECT_FALSE(m_wrapped);
}

TEST_F(FrameClockTest, CarriesTheFractionAndNeverRunsAhead)
{
    StepAt(1000, 1);
    EXPECT_EQ(StepAt(1030, 1), 1); // 0.6 of a frame
    EXPECT_DOUBLE_EQ(m_carry, 0.6);
    EXPECT_EQ(StepAt(1060, 1), 2); // 0.6 + 0.6
    EXPECT_NEAR(m_carry, 0.2, 1e-9);
    EXPECT_EQ(StepAt(1090, 2), 2); // 0.6 + 0.2
    // 11 ms are 0.22 of a frame, and 0.8 + 0.22 passes 1. Frame 3 comes 101 ms after the start,
    // just over two frame times.
    EXPECT_EQ(StepAt(1101, 2), 3);
}

TEST_F(FrameClockTest, PauseOfTenFrameTimesAdvancesTenFramesOrWraps)
{
    StepAt(1000, 1);
    EXPECT_EQ(StepAt(1500, 40), 50);
    EXPECT_FALSE(m_wrapped);
    EXPECT_EQ(StepAt(2000, 90), 100); // exactly the last frame
    EXPECT_FALSE(m_wrapped);
    // 95 + 10 would be 105, but the excess is dropped: the frame is 1, not 5.
    EXPECT_EQ(StepAt(2525, 95), 1); // 10.5 frames from 95 passes 100
    EXPECT_TRUE(m_wrapped);
    EXPECT_DOUBLE_EQ(m_carry, 0.5); // the fraction stays across the wrap
}

TEST_F(FrameClockTest, ElapsedTimeIsAnUnsignedDifferenceAcrossTheCounterWrap)
{
    StepAt(0xFFFFFFF0u, 1);
    // 112 / 50 is 2.24, so the frame moves two on from 1.
    EXPECT_EQ(StepAt(0x00000060u, 1), 3); // 0x70 = 112 ms later
}

TEST_F(FrameClockTest, LongPauseOnAFastProjectWrapsWithoutOverflow)
{
    m_settings.dFrameTime = 0.001;
    m_settings.nFrameCount = INT_MAX;
    StepAt(1, 1);
    // About 2.1e12 frames have passed, far more than an int holds, so the end must be detected
    // before the number is narrowed.
    EXPECT_EQ(StepAt(0x7FFFFFFFu, 1), 1);
    EXPECT_TRUE(m_wrapped);
}

TEST_F(FrameClockTest, FrameByFrameStepsOneFrameWhateverTheTime)
{
    m_settings.bFrameByFrame = TRUE;
    EXPECT_EQ(StepAt(1000, 1), 2);
    EXPECT_EQ(StepAt(900000, 2), 3);
    EXPECT_EQ(m_lastTick, 0u); // the clock is not consulted
    EXPECT_EQ(StepAt(900000, 99), 100);
    EXPECT_FALSE(m_wrapped);
    EXPECT_EQ(StepAt(900000, 100), 1);
    EXPECT_TRUE(m_wrapped);
}

TEST_F(FrameClockTest, FramesShownRunOneToCountThenOneAgain)
{
    m_settings.nFrameCount = 5;
    m_settings.bFrameByFrame = TRUE;
    // Frame 0 stands before the first, so the first step shows 1 and is no wrap.
    int frame = 0;
    int wraps = 0;
    std::vector<int> shown;
    for (int i = 0; i < 11; ++i) {
        frame = StepAt(0, frame);
        wraps += m_wrapped ? 1 : 0;
        shown.push_back(frame);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1}));
    EXPECT_EQ(wraps, 2);
}

TEST_F(FrameClockTest, BrokenFrameTimeStepsOneFrameAtATime)
{
    for (double frameTime : {0.0, -20.0, std::numeric_limits<double>::quiet_NaN()}) {
        m_settings.dFrameTime = frameTime;
        // With a valid frame time a last tick of 0 would only start the clock; here the frame
        // advances at once.
        m_lastTick = 0;
        EXPECT_EQ(StepAt(1000, 7), 8) << frameTime;
    }
}

TEST(FrameTimerInterval, TruncatesToWholeMillisecondsWithinTheTimerRange)
{
    // 1000 / 30 is 33.33 and gives 33. Infinity is held at the upper limit; NaN fails every
    // ordered comparison, yet has to end at 1.
    const struct {
        double frameTime;
        UINT interval;
    } cases[] = {
        {1000.0 / 20, 50},
        {1000.0 / 30, 33},
        {1000.0 / 2000, 1},  // never 0
        {0.0, 1},
        {-5.0, 1},
        {std::numeric_limits<double>::infinity(), 0x7FFFFFFF},
        {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameTimerInterval(c.frameTime), c.interval) << c.frameTime;
}

}  // namespace
