/*
 * Checks the random motion patterns, selected by a type number, that move a medium around an area
 * whose origin is its centre. SetParams stores the pattern, speed and time limits, Start draws a
 * first point, and Step then updates the caller's x and y for a given frame. An item moves only
 * once its restart mark is set, and a start frame of -1 makes the next Step begin a new run.
 * Random values come from the global C generator, so tests that depend on particular draws seed it
 * first, and tests with exact distances fix the frame time.
 */
#include "engine/database/CRandomMoveItem.h"

#include "support/MotionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using veltest::FakeHost;
using veltest::ScopedFrameTime;

namespace {

// Half of this on each side of the origin gives x from -400 to 400 and y from -300 to 300, with y
// growing downwards.
const SIZE kScreen = {800, 600};

// Parameters set, started at a random point of the area and restarted.
void Prepare(CRandomMoveItem& item, int type, double& x, double& y, int rml = 100, int rmb = 120,
             int rmtl = 1500, int rmtb = 2000, SIZE area = kScreen)
{
    // The first pair limits the speed in pixels per second, the second the duration in
    // milliseconds. Giving both ends of a pair the same value takes chance out of it.
    item.SetParams(type, rml, rmb, rmtl, rmtb);
    item.Start(0, 1000, nullptr, area, 0, x, y);
    // Without this mark Step would put the item at the origin. Start has already written x and y,
    // which is why callers may pass them uninitialised.
    item.m_nRestart = 1;
}

} // namespace

TEST(CRandomMoveItemTest, StartDrawsAPointOfTheAreaFromTheGenerator)
{
    // The expected point is drawn first and the generator is then seeded again, so Start sees the
    // same sequence. This fixes the order, x before y, and allows no other draw ahead of them. The
    // modulus 801 makes both edges, -400 and 400, reachable.
    std::srand(42);
    int ex = std::rand() % 801 - 400;
    int ey = std::rand() % 601 - 300;
    std::srand(42);
    CRandomMoveItem item;
    double x = 0, y = 0;
    item.Start(0, 1000, nullptr, kScreen, 0, x, y);
    EXPECT_EQ(x, ex);
    EXPECT_EQ(y, ey);
    EXPECT_EQ(item.m_nStartFrame, -1);
    EXPECT_EQ(item.m_nScaleFrameOffset, 0);
}

TEST(CRandomMoveItemTest, AnItemNotRestartedStaysAtTheOrigin)
{
    FakeHost host;
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, -1}) {
        CRandomMoveItem item;
        double x = 0, y = 0;
        item.SetParams(type, 100, 120, 1500, 2000);
        item.Start(0, 1000, &host, kScreen, 0, x, y);
        // Values away from 0, so that the origin expected after Step is a result and not a
        // leftover.
        x = 17;
        y = -3;
        item.Step(5, x, y, &host);
        EXPECT_EQ(x, 0) << type;
        EXPECT_EQ(y, 0) << type;
    }
    // An unknown pattern leaves a running item where it is.
    CRandomMoveItem item;
    double x = 0, y = 0;
    Prepare(item, 9, x, y);
    x = 17;
    y = -3;
    item.Step(5, x, y, &host);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, -3);
}

TEST(CRandomMoveItemTest, FallAtEqualSpeedLimitsMovesFivePixelsAFrameAtTwentyFps)
{
    ScopedFrameTime ms(50.0);
    FakeHost host;
    std::srand(3);
    CRandomMoveItem item;
    double x, y;
    // Both speed limits are 100 pixels per second, which at 50 ms a frame is exactly 5 pixels.
    Prepare(item, CRandomMoveItem::kFall, x, y, 100, 100);
    item.Step(1, x, y, &host);
    // Above the screen: between -(300 + 2 * (50 + 600)) and -(300 + 2 * 50),
    // one frame down.
    EXPECT_GE(y - 5, -1600);
    EXPECT_LE(y - 5, -400);
    EXPECT_TRUE(x >= -400 && x <= 400);
    // The fall is vertical: x is drawn once at the start and must not change afterwards.
    double x0 = x;
    for (int f = 2; f <= 10; ++f) {
        double before = y;
        item.Step(f, x, y, &host);
        EXPECT_DOUBLE_EQ(y - before, 5.0) << f;
        EXPECT_EQ(x, x0);
    }
}

// 800 x 600 screen, 100 x 100 medium: its edge reaches x = 400 when the
// centre is at 350. A point at 348 moving +5 would put the edge at 403 and
// is reflected to 2 * (400 - 50) - 353 = 347, then moves at -5. A mirrored
// medium is just as wide.
TEST(CRandomMoveItemTest, BounceReflectsTheMediumAtTheEdge)
{
    for (double scale : {1.0, -1.0}) {
        FakeHost host(100, 100, scale, scale);
        CRandomMoveItem item;
        double x, y;
        Prepare(item, CRandomMoveItem::kBounce, x, y);
        // A start frame other than -1 keeps Step from drawing a new start, so the position and
        // velocity set here are used as they stand. The last stepped frame of 0 makes Step(1) a
        // single frame.
        item.m_nStartFrame = 0;
        item.m_nLastSteppedFrame = 0;
        item.m_dVelocityX = 5;
        item.m_dVelocityY = 0.5;
        x = 348;
        y = 0;
        item.Step(1, x, y, &host);
        EXPECT_EQ(x, 347) << scale;
        EXPECT_EQ(item.m_dVelocityX, -5) << scale;
        item.Step(2, x, y, &host);
        EXPECT_EQ(x, 342) << scale;
    }
}

TEST(CRandomMoveItemTest, SteppingTheSameFrameAgainAdvancesOneFrame)
{
    FakeHost host;
    CRandomMoveItem item;
    double x, y;
    Prepare(item, CRandomMoveItem::kBounce, x, y);
    item.m_nStartFrame = 0;
    item.m_nLastSteppedFrame = 9;
    item.m_dVelocityX = 2;
    item.m_dVelocityY = 1;
    x = 0;
    y = 0;
    item.Step(10, x, y, &host);
    // Repeating frame 10 still counts as one frame, so two calls give x = 2 + 2 = 4. The jump to
    // 13 then covers three frames at once: 4 + 3 x 2 = 10.
    item.Step(10, x, y, &host);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 2);
    item.Step(13, x, y, &host);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(item.m_nLastSteppedFrame, 13);
}

TEST(CRandomMoveItemTest, ItemsStayInsideTheArea)
{
    FakeHost host(100, 60);
    const int hw = 400, hh = 300;
    for (int type : {0, 1, 2, 3}) {
        for (unsigned seed : {1u, 2u, 3u, 4u}) {
            std::srand(seed);
            CRandomMoveItem item;
            double x, y;
            Prepare(item, type, x, y, 100, 400, 500, 3000);
            x = 0;
            y = 0;
            // The wander moves the centre, the others keep the medium's edges
            // inside.
            int mx = type == 0 ? 0 : 50, my = type == 0 ? 0 : 30;
            for (int f = 1; f <= 3000; ++f) {
                item.Step(f, x, y, &host);
                // Positions are cut to whole pixels before the comparison, so a fraction over the
                // limit passes: x = 350.9 counts as 350, and the edge is at 400.
                ASSERT_TRUE(std::trunc(x) - mx >= -hw && std::trunc(x) + mx <= hw)
                    << "type " << type << " seed " << seed << " frame " << f << " x " << x;
                ASSERT_TRUE(std::trunc(y) - my >= -hh && std::trunc(y) + my <= hh)
                    << "type " << type << " seed " << seed << " frame " << f << " y " << y;
            }
        }
    }
}

TEST(CRandomMoveItemTest, FlightsCrossTheScreenInTheirDirectionAndStartAgain)
{
    struct {
        // The direction is given as signs only: type 4 goes straight down, 5 down and right, 6
        // down and left, 7 straight up.
        int type;
        int dx, dy;
    } cases[] = {{4, 0, 1}, {5, 1, 1}, {6, -1, 1}, {7, 0, -1}};
    FakeHost host;
    for (auto& c : cases) {
        std::srand(11);
        CRandomMoveItem item;
        double x, y;
        Prepare(item, c.type, x, y);
        item.Step(1, x, y, &host);
        int flights = 0;
        for (int f = 2; f <= 3000; ++f) {
            // Has to be read before the step, which replaces the -1. The jump from the end of one
            // flight to the start of the next has no set direction, so that frame is counted and
            // not compared.
            bool restarts = item.m_nStartFrame == -1;
            double px = x, py = y;
            item.Step(f, x, y, &host);
            if (restarts) {
                ++flights;
                continue;
            }
            int sx = (x > px) - (x < px), sy = (y > py) - (y < py);
            ASSERT_EQ(sx, c.dx) << "type " << c.type << " frame " << f;
            ASSERT_EQ(sy, c.dy) << "type " << c.type << " frame " << f;
        }
        EXPECT_GE(flights, 2) << c.type;
    }
}

TEST(CRandomMoveItemTest, GravityWithoutLossesKeepsItsHeightAndWithLossesRollsOnTheFloor)
{
    FakeHost host(40, 40);
    // The lowest place for the centre: half of the 40 pixel medium above the bottom edge at 300,
    // so 280.
    const double floorY = 300 - 20;
    {
        std::srand(5);
        CRandomMoveItem item;
        double x, y;
        Prepare(item, CRandomMoveItem::kGravity, x, y);
        y = -200;
        // The tops of the bounces after the first landing.
        std::vector<double> tops;
        double py = y, ppy = y;
        bool landed = false;
        for (int f = 1; f <= 3000; ++f) {
            item.Step(f, x, y, &host);
            ASSERT_LE(y, floorY);
            landed = landed || y == floorY;
            // A top is a point higher than the one before it and no lower than the one after. The
            // strict comparison on one side makes a top held for two frames count once, and
            // waiting for the landing leaves out the initial drop.
            if (landed && py < ppy && py <= y)
                tops.push_back(py);
            ppy = py;
            py = y;
        }
        // Makes sure there are enough bounces to compare; with an empty list the loop below would
        // check nothing.
        ASSERT_GE(tops.size(), 10u);
        for (double top : tops)
            EXPECT_NEAR(top, tops[0], 2.0);
        EXPECT_LT(tops[0], 0.0);
    }
    {
        std::srand(5);
        CRandomMoveItem item;
        double x, y;
        Prepare(item, CRandomMoveItem::kGravityLossy, x, y, 100, 120);
        y = -200;
        // Long enough for the bounces to die down. After that the height stays at the floor while
        // x still changes.
        for (int f = 1; f <= 1500; ++f)
            item.Step(f, x, y, &host);
        double px = x;
        for (int f = 1501; f <= 1510; ++f) {
            item.Step(f, x, y, &host);
            EXPECT_NEAR(y, floorY, 1.5) << f;
        }
        EXPECT_NE(x, px);
    }
}

TEST(CRandomMoveItemTest, WanderSplitsItsSpeedBudgetInPixelsPerSecond)
{
    ScopedFrameTime ms(50.0);
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        std::srand(seed);
        CRandomMoveItem item;
        double x, y;
        Prepare(item, CRandomMoveItem::kWander, x, y, 100, 100);
        x = 0;
        y = 0;
        // The host may be null here because the wander moves the centre and does not need the size
        // of the medium. The two velocity parts share one budget: 100 pixels per second at 50 ms
        // gives 5 in total.
        item.Step(0, x, y, nullptr);
        EXPECT_DOUBLE_EQ(std::fabs(item.m_dVelocityX) + std::fabs(item.m_dVelocityY), 5.0) << seed;
    }
}

// A wander that starts outside the area (after the area shrank, say) heads
// back in and never ends further out than it started.
TEST(CRandomMoveItemTest, WanderFromOutsideTheAreaComesBack)
{
    struct {
        double x, y;
    } starts[] = {{450, 0}, {-450, 0}, {0, 350}, {0, -350}, {-700, 500}};
    for (auto& s : starts) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            std::srand(seed);
            CRandomMoveItem item;
            double x, y;
            // At 100 to 400 pixels per second for 3 to 6 seconds, a segment could run from 300 to
            // 2400 pixels, far beyond the area, so the end point has to be limited as well as
            // turned inwards.
            Prepare(item, CRandomMoveItem::kWander, x, y, 100, 400, 3000, 6000);
            x = s.x;
            y = s.y;
            item.Step(0, x, y, nullptr);
            EXPECT_LE(std::abs(item.m_nSegmentEndX), 400) << s.x << "," << s.y << " seed " << seed;
            EXPECT_LE(std::abs(item.m_nSegmentEndY), 300) << s.x << "," << s.y << " seed " << seed;
        }
    }
}

// 1 px/s for 10 s at 20 fps: a 10 pixel segment over 200 frames.
TEST(CRandomMoveItemTest, SlowWanderSegmentsStillMove)
{
    ScopedFrameTime ms(50.0);
    for (unsigned seed : {1u, 2u, 3u}) {
        std::srand(seed);
        CRandomMoveItem item;
        double x, y;
        Prepare(item, CRandomMoveItem::kWander, x, y, 1, 1, 10000, 10000);
        x = 0;
        y = 0;
        item.Step(0, x, y, nullptr);
        // 10000 ms at 50 ms a frame. The steps below depend on this number, hence the assertion.
        ASSERT_EQ(item.m_nSegmentEndFrame, 200);
        // Each frame adds only 0.05 pixels, so a velocity rounded to whole pixels would leave the
        // item standing. Halfway through, 5 of the 10 pixels are done.
        item.Step(100, x, y, nullptr);
        EXPECT_DOUBLE_EQ(std::fabs(x) + std::fabs(y), 5.0) << seed;
        item.Step(200, x, y, nullptr);
        EXPECT_DOUBLE_EQ(std::fabs(x) + std::fabs(y), 10.0) << seed;
    }
}

TEST(CRandomMoveItemTest, GravityStartEndsWhenNoHeightFits)
{
    // 48 pixels of medium in a 50 pixel area leave no start 30 pixels above
    // the floor: the item starts at the top.
    FakeHost host(40, 48);
    for (int type : {2, 3}) {
        CRandomMoveItem item;
        double x, y;
        // The centre has room only from -1 to 1 here, which is also why y = 20 cannot be kept as a
        // start.
        Prepare(item, type, x, y, 100, 120, 1500, 2000, SIZE{800, 50});
        y = 20;
        item.Step(1, x, y, &host);
        EXPECT_EQ(item.m_nStartFrame, 1);
        EXPECT_LE(y, 25 - 24);
    }
}

TEST(CRandomMoveItemTest, BadParametersAndAnEmptyAreaStillStep)
{
    struct {
        int rml, rmb, rmtl, rmtb;
    } params[] = {
        {120, 100, 1500, 2000}, {100, 120, 2000, 1500}, {0, 0, 0, 0},
        {1, 1, -1, -1},         {-50, -10, 1500, 2000}, {100, 120, -5000, -4000},
    };
    FakeHost host;
    for (auto& p : params) {
        for (int type = 0; type <= 7; ++type) {
            for (SIZE area : {kScreen, SIZE{0, 0}, SIZE{1, 1}}) {
                std::srand(9);
                CRandomMoveItem item;
                double x, y;
                Prepare(item, type, x, y, p.rml, p.rmb, p.rmtl, p.rmtb, area);
                for (int f = 1; f <= 30; ++f)
                    item.Step(f, x, y, &host);
                EXPECT_TRUE(std::isfinite(x) && std::isfinite(y))
                    << "type " << type << " rml " << p.rml << " rmb " << p.rmb;
            }
        }
    }
    // Never started: the area is empty, not garbage.
    for (int type = 0; type <= 7; ++type) {
        CRandomMoveItem item;
        item.SetParams(type, 100, 120, 1500, 2000);
        // The mark is set without a call to Start, so Step works with the area the constructor
        // left. The first step begins the run and the second moves on from it.
        item.m_nRestart = 1;
        double x = 0, y = 0;
        item.Step(1, x, y, &host);
        item.Step(2, x, y, &host);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << type;
    }
}
