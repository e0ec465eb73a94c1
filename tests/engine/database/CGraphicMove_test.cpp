/*
 * Tests the path that gives a material its position at each frame, either from key lines (linear
 * or spline) or from randomly moving items. A test sets the motion text, binds two parallel arrays
 * of frames and lines with SetKeys, calls Evaluate for a frame and then reads the point the object
 * stored. Random paths instead need ResetRandomItems for the frame count and area, then
 * RestartRandom, before Evaluate moves their items. The remaining tests cover the motion text,
 * copying and comparing.
 */
#include "engine/database/CGraphicMove.h"
#include "engine/database/CRandomMoveItem.h"
#include "engine/database/CSplineRun.h"
#include "engine/database/KeyLine.h"

#include "support/MotionFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using veltest::FakeHost;
using veltest::MotionKeys;

namespace {

struct Point {
    double x, y;
};

// Evaluate stores its result in the object, so the coordinates must be read after it. Keyed paths
// are evaluated here without a host.
Point At(CGraphicMove& m, int frame)
{
    m.Evaluate(frame, nullptr);
    return {m.GetX(), m.GetY()};
}

} // namespace

// Frame 15 lies halfway between the keys at 10 and 20, so y is 0 + 100 * 5 / 10 = 50. Before the
// first key the point is (0, 0) and not the first key's (100, 0); after the last key its point is
// held.
TEST(CGraphicMoveTest, LinearMotionInterpolatesBetweenKeysAndHoldsOutside)
{
    MotionKeys keys;
    keys.Add(10, 100, 0).Add(20, 100, 100);
    CGraphicMove m;
    m.SetMotionText("GraphicMoveType0,");
    // The arrays are bound by address, so they are declared before the path and outlive it.
    m.SetKeys(&keys.frames, &keys.lines);
    struct {
        int frame;
        double x, y;
    } cases[] = {{0, 0, 0}, {5, 0, 0}, {10, 100, 0}, {15, 100, 50}, {20, 100, 100}, {30, 100, 100}};
    for (auto& c : cases) {
        Point p = At(m, c.frame);
        EXPECT_DOUBLE_EQ(p.x, c.x) << c.frame;
        EXPECT_DOUBLE_EQ(p.y, c.y) << c.frame;
    }
}

TEST(CGraphicMoveTest, SplineNeedsThreeRealKeys)
{
    // Two keys are too few for a run, so the spline type falls back to a straight line: frame 15
    // gives (50, 50).
    MotionKeys two;
    two.Add(10, 0, 0).Add(20, 100, 100);
    CGraphicMove m;
    m.SetMotionText("GraphicMoveType1,");
    m.SetKeys(&two.frames, &two.lines);
    EXPECT_EQ(m.GetSplineRunCount(), 0);
    Point p = At(m, 15);
    EXPECT_DOUBLE_EQ(p.x, 50);
    EXPECT_DOUBLE_EQ(p.y, 50);

    MotionKeys three;
    three.Add(10, 0, 0).Add(20, 100, 100).Add(30, 200, 0);
    // Binding other keys rebuilds the runs; the motion text need not be set again.
    m.SetKeys(&three.frames, &three.lines);
    ASSERT_EQ(m.GetSplineRunCount(), 1);
    EXPECT_EQ(m.GetSplineRun(0)->GetCount(), 3);
}

// Points (0,0), (100,100), (200,0) have equal chords, so the curve
// parameters are 0, 0.5, 1; the natural spline of y through 0, 100, 0 has
// the second derivative -1200 in the middle and gives 68.75 at 0.25.
TEST(CGraphicMoveTest, RepeatedPointSplitsTheRunsAndTheCurveIsTheNaturalSpline)
{
    MotionKeys keys;
    // The equal points at 20 and 30 cut the keys in two. The left part, 10 and 20, has only two
    // points and stays linear; the right part, 30 to 50, has three and becomes the one run.
    keys.Add(10, -50, 20).Add(20, 0, 0).Add(30, 0, 0).Add(40, 100, 100).Add(50, 200, 0);
    CGraphicMove m;
    m.SetMotionText("GraphicMoveType1,");
    m.SetKeys(&keys.frames, &keys.lines);
    ASSERT_EQ(m.GetSplineRunCount(), 1);
    EXPECT_EQ(m.GetSplineRun(0)->GetFirstFrame(), 30);
    EXPECT_EQ(m.GetSplineRun(0)->GetLastFrame(), 50);

    // Frame 35 is halfway between the keys at 30 and 40, so the curve parameter is 0.25. The
    // straight line gives y = 50 there, and the second derivative of -1200 adds (0.125 - 0.5) *
    // -1200 * 0.25 / 6 = 18.75, which makes 68.75. Frame 45 is its mirror image.
    struct {
        int frame;
        double x, y;
    } cases[] = {
        {15, -25, 10},      // linear from A to B
        {25, 0, 0},         // resting at B
        {35, 50, 68.75},    // on the curve B-C-D
        {45, 150, 68.75},
        {50, 200, 0},
        {70, 200, 0},
    };
    for (auto& c : cases) {
        Point p = At(m, c.frame);
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.frame;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.frame;
    }
}

TEST(CGraphicMoveTest, EveryRealKeyFrameGivesTheKeysPointExactly)
{
    MotionKeys keys;
    // The same point at 30 and 31 splits these keys into two runs of three, 10-17-30 and 31-45-60,
    // so both ends and the middle of a run are checked.
    keys.Add(10, 12.5, -3).Add(17, 40, 80.25).Add(30, -60, 10).Add(31, -60, 10).Add(45, 7, 7).Add(60, 300,
                                                                                                  -120);
    for (const char* text : {"GraphicMoveType0,", "GraphicMoveType1,"}) {
        CGraphicMove m;
        m.SetMotionText(text);
        m.SetKeys(&keys.frames, &keys.lines);
        // Starts at 1 because entry 0 of the arrays is not a real key.
        for (INT_PTR i = 1; i < keys.frames.GetSize(); ++i) {
            double kx, ky;
            // The expected point is read back from the key line, so it is the value the path
            // itself gets to see. The comparison below is exact: no rounding may creep in at a
            // key.
            ParseMovePoint(keys.lines[i], kx, ky);
            Point p = At(m, int(keys.frames[i]));
            EXPECT_EQ(p.x, kx) << text << " key " << i;
            EXPECT_EQ(p.y, ky) << text << " key " << i;
        }
    }
}

TEST(CGraphicMoveTest, MotionTextRoundTrip)
{
    // The written text is normalised: tags that do not belong to the motion are dropped, a random
    // path without values gets one item with defaults, and an empty text on a new object counts as
    // linear.
    struct {
        const char* text;
        int type;
        int items;
        const char* written;
    } cases[] = {
        {"GraphicMoveType0,", 0, 0, "GraphicMoveType0,"},
        {"GraphicMoveType1,黒を透明とする,", 1, 0, "GraphicMoveType1,"},
        {"SubFolder In,GraphicMoveType0,", 0, 0, "GraphicMoveType0,"},
        {"GraphicMoveType2,RMType3,RML10,RMB20,RMTL100,RMTB200,RMNITEMS5", 2, 5,
         "GraphicMoveType2,RMType3,RML10,RMB20,RMTL100,RMTB200,RMNITEMS5"},
        {"GraphicMoveType2,", 2, 1, "GraphicMoveType2,RMType0,RML0,RMB0,RMTL-1,RMTB-1,RMNITEMS1"},
        {"", 0, 0, "GraphicMoveType0,"},
    };
    for (auto& c : cases) {
        CGraphicMove m;
        m.SetMotionText(c.text);
        EXPECT_EQ(m.GetType(), c.type) << c.text;
        EXPECT_EQ(m.GetRandomItemCount(), c.items) << c.text;
        CString out;
        m.FormatMotionText(out);
        EXPECT_STREQ(out, c.written) << c.text;
        // Reading the written text again must give an equal path, so writing loses nothing that
        // IsChanged compares.
        CGraphicMove again;
        again.SetMotionText(out);
        EXPECT_FALSE(again.IsChanged(m)) << c.text;
    }
    CGraphicMove m;
    m.SetMotionText("GraphicMoveType2,RMType3,RML10,RMB20,RMTL100,RMTB200,RMNITEMS5");
    // The text holds one set of values and a count, so each of the five items gets the same
    // parameters.
    for (int i = 0; i < 5; ++i) {
        const CRandomMoveItem* item = m.GetRandomItem(i);
        EXPECT_EQ(item->m_RMType, 3);
        EXPECT_EQ(item->m_RML, 10);
        EXPECT_EQ(item->m_RMB, 20);
        EXPECT_EQ(item->m_RMTL, 100);
        EXPECT_EQ(item->m_RMTB, 200);
    }
    // Without the tag the type stays.
    m.SetMotionText("RMType1,");
    EXPECT_EQ(m.GetType(), 2);
}

TEST(CGraphicMoveTest, ItemCountFromTheTextIsBoundedAndEveryItemHasAPosition)
{
    // The count is clamped to 1 through 50, also when the number is too large for 32 bits.
    struct {
        const char* count;
        int expected;
    } cases[] = {{"0", 1}, {"-3", 1}, {"7", 7}, {"50", 50}, {"51", 50}, {"99999999999", 50}};
    for (auto& c : cases) {
        CGraphicMove m;
        m.SetMotionText(CString("GraphicMoveType2,RMType1,RML100,RMB120,RMNITEMS") + c.count);
        ASSERT_EQ(m.GetRandomItemCount(), c.expected) << c.count;
        // The last index is used because it is the first to fall outside if the positions were
        // sized for fewer items.
        int last = c.expected - 1;
        m.SetItemPosition(last, 3.5, -2);
        double x, y;
        m.GetItemPosition(last, x, y);
        EXPECT_EQ(x, 3.5) << c.count;
        EXPECT_EQ(y, -2) << c.count;

        SIZE area = {200, 100};
        m.ResetRandomItems(100, &area, nullptr);
        m.RestartRandom(1);
        for (int f = 1; f <= 20; ++f)
            m.Evaluate(f, nullptr);
        m.GetItemPosition(last, x, y);
        // After Evaluate the path's own point is that of the last item.
        EXPECT_EQ(m.GetX(), x);
        EXPECT_EQ(m.GetY(), y);
    }
}

TEST(CGraphicMoveTest, CopyDoesNotKeepTheSourcesKeyArrays)
{
    // Source and keys live on the heap so that they can be destroyed before the copy is used.
    auto keys = std::make_unique<MotionKeys>();
    keys->Add(10, 0, 0).Add(20, 100, 100).Add(30, 200, 0).Add(40, 300, 50);
    auto source = std::make_unique<CGraphicMove>();
    source->SetMotionText("GraphicMoveType1,");
    source->SetKeys(&keys->frames, &keys->lines);
    Point onCurve = At(*source, 15);

    CGraphicMove copy(*source);
    source.reset();
    keys.reset();
    // The curve was copied by value; frames that need keys find none.
    EXPECT_EQ(copy.GetSplineRunCount(), 1);
    Point p = At(copy, 15);
    EXPECT_EQ(p.x, onCurve.x);
    EXPECT_EQ(p.y, onCurve.y);
    // Frame 45 lies after the last key at 40, where the path would need the key arrays. The copy
    // has none, so its point stays where the call for frame 15 left it.
    p = At(copy, 45);
    EXPECT_EQ(p.x, onCurve.x);

    // A bound path keeps its own keys and rebuilds its runs from them.
    MotionKeys own;
    own.Add(10, 5, 5).Add(20, 15, 5);
    MotionKeys other;
    other.Add(10, 0, 0).Add(20, 100, 100).Add(30, 200, 0);
    CGraphicMove src;
    src.SetMotionText("GraphicMoveType1,");
    src.SetKeys(&other.frames, &other.lines);
    CGraphicMove dst;
    dst.SetKeys(&own.frames, &own.lines);
    // Takes over the spline type but not the run: the two keys bound to this path are too few for
    // one. Frame 15 is therefore linear between (5, 5) and (15, 5), which gives (10, 5).
    dst.Copy(src);
    EXPECT_EQ(dst.GetType(), 1);
    EXPECT_EQ(dst.GetSplineRunCount(), 0);
    p = At(dst, 15);
    EXPECT_DOUBLE_EQ(p.x, 10);
    EXPECT_DOUBLE_EQ(p.y, 5);
}

TEST(CGraphicMoveTest, CopyOfARandomPathCopiesItemsAndPositions)
{
    CGraphicMove src;
    src.SetMotionText("GraphicMoveType2,RMType1,RML100,RMB120,RMTL1500,RMTB2000,RMNITEMS3");
    SIZE area = {800, 600};
    src.ResetRandomItems(500, &area, nullptr);
    src.RestartRandom(1);
    // Moves the source one frame, so the copy is taken from a path that is already running.
    src.Evaluate(1, nullptr);

    CGraphicMove copy(src);
    EXPECT_FALSE(copy.IsChanged(src));
    EXPECT_TRUE(copy.IsRunning());
    EXPECT_EQ(copy.GetRandomFrameCount(), 500);
    EXPECT_EQ(copy.GetArea().cx, 800);
    for (int i = 0; i < 3; ++i) {
        double sx, sy, cx, cy;
        src.GetItemPosition(i, sx, sy);
        copy.GetItemPosition(i, cx, cy);
        EXPECT_EQ(cx, sx);
        EXPECT_EQ(cy, sy);
        // Copied items wait for their own restart.
        EXPECT_EQ(copy.GetRandomItem(i)->m_nRestart, 0);
    }
}

TEST(CGraphicMoveTest, IsChangedComparesTypeCountAndTheFirstItem)
{
    const char* base = "GraphicMoveType2,RMType1,RML100,RMB120,RMTL1500,RMTB2000,RMNITEMS3";
    CGraphicMove a;
    a.SetMotionText(base);
    // Each random case differs from the base in a single value, so a comparison that skipped it
    // would show.
    struct {
        const char* text;
        BOOL changed;
    } cases[] = {
        {base, FALSE},
        {"GraphicMoveType2,RMType1,RML100,RMB120,RMTL1500,RMTB2000,RMNITEMS4", TRUE},
        {"GraphicMoveType2,RMType2,RML100,RMB120,RMTL1500,RMTB2000,RMNITEMS3", TRUE},
        {"GraphicMoveType2,RMType1,RML100,RMB120,RMTL1500,RMTB2500,RMNITEMS3", TRUE},
        {"GraphicMoveType1,", TRUE},
    };
    for (auto& c : cases) {
        CGraphicMove b;
        b.SetMotionText(c.text);
        EXPECT_EQ(a.IsChanged(b), c.changed) << c.text;
    }
    CGraphicMove b;
    b.Copy(a);
    // The velocity is not part of the motion text, yet a difference in it counts as a change too.
    b.GetRandomItem(0)->m_dVelocityY = 0.5;
    EXPECT_TRUE(a.IsChanged(b));

    CGraphicMove lin0, lin1;
    lin0.SetMotionText("GraphicMoveType0,");
    lin1.SetMotionText("GraphicMoveType0,");
    EXPECT_FALSE(lin0.IsChanged(lin1));
}

TEST(CGraphicMoveTest, SetTypeSurvivesRebindingToKeys)
{
    CRandomMoveItem item;
    item.SetParams(5, 30, 40, 1000, 2500);
    CGraphicMove m;
    m.SetMotionText("GraphicMoveType1,");
    // Also renews the stored motion text. If the old spline text stayed, the SetKeys call on the
    // copy below would turn it back into a spline.
    m.SetType(2, &item, 4);
    ASSERT_EQ(m.GetRandomItemCount(), 4);

    // A placement binding its copy rebuilds from the motion text.
    MotionKeys keys;
    CGraphicMove copy(m);
    copy.SetKeys(&keys.frames, &keys.lines);
    EXPECT_EQ(copy.GetType(), 2);
    EXPECT_EQ(copy.GetRandomItemCount(), 4);
    EXPECT_EQ(copy.GetRandomItem(3)->m_RMType, 5);
    EXPECT_EQ(copy.GetRandomItem(3)->m_RMTB, 2500);

    m.SetType(0, nullptr, 0);
    EXPECT_EQ(m.GetRandomItemCount(), 0);
    EXPECT_STREQ(m.GetMotionText(), "GraphicMoveType0,");
    // The limit of 50 items holds here just as it does for a count read from the text.
    m.SetType(2, &item, 500);
    EXPECT_EQ(m.GetRandomItemCount(), 50);
}

TEST(CGraphicMoveTest, RandomItemsStartInsideTheAreaAndStayAtTheOriginUntilRestarted)
{
    // A fixed seed makes the random positions repeatable from run to run.
    std::srand(7);
    CGraphicMove m;
    m.SetMotionText("GraphicMoveType2,RMType0,RML100,RMB120,RMTL1500,RMTB2000,RMNITEMS4");
    // No frame count yet: nothing starts.
    m.ResetRandomItems(-1, nullptr, nullptr);
    EXPECT_EQ(m.GetRandomFrameCount(), -1);

    SIZE area = {640, 480};
    m.ResetRandomItems(300, &area, nullptr);
    for (int i = 0; i < 4; ++i) {
        double x, y;
        m.GetItemPosition(i, x, y);
        // The area is centred on the origin, so 640x480 allows x from -320 to 320 and y from -240
        // to 240.
        EXPECT_TRUE(x >= -320 && x <= 320 && y >= -240 && y <= 240) << x << "," << y;
    }
    // Evaluating without a restart puts the items at the origin and leaves the path stopped.
    m.Evaluate(5, nullptr);
    for (int i = 0; i < 4; ++i) {
        double x, y;
        m.GetItemPosition(i, x, y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
    EXPECT_FALSE(m.IsRunning());

    // A hide key restarts the items with the remembered count and area.
    m.ResetRandomItems(-1, nullptr, nullptr);
    m.RestartRandom(0);
    EXPECT_TRUE(m.IsRunning());
    FakeHost host(50, 50);
    // Runs past the 300 frames given above, so the bounds are also checked beyond the frame count.
    for (int f = 1; f <= 400; ++f) {
        m.Evaluate(f, &host);
        for (int i = 0; i < 4; ++i) {
            double x, y;
            m.GetItemPosition(i, x, y);
            ASSERT_TRUE(x >= -320 && x <= 320 && y >= -240 && y <= 240) << f << ": " << x << "," << y;
        }
    }
}
