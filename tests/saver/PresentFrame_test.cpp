/*
 * Checks how a composed frame reaches the screen: the fit that shrinks and centres it, the
 * full-screen paths with and without a back buffer, and the preview's plain stretch into a window.
 * A frame that covers the screen can skip the back buffer, and one of the screen's own size and
 * format even becomes the primary surface. Needless clears and copies leave the same pixels, so
 * the tests count drawing calls as well as read colours. The size of the last fit is kept in
 * globals and decides whether a primary without a back buffer is cleared.
 */
#include "saver/PresentFrame.h"

#include "support/DisplayFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(FitFrame, ShrinksKeepingTheAspectAndCentres)
{
    // The frame is first cut to the screen's width, then to its height, in proportion. 1280 x 1024
    // on 1024 x 768 becomes 1024 x 819, still too high, and then 960 x 768. In the 1030 x 618
    // case, a ratio rounded slightly low would truncate to 383 instead of 384.
    const struct {
        int screenW, screenH, frameW, frameH;
        // Multiplies the frame's size before the fit: 400 x 300 at 2.0 counts as 800 x 600 and is
        // then shrunk to the screen.
        double scale;
        // The halves of screen and frame are truncated separately: for 641 on 1024, x is 512 - 320
        // = 192, whereas half of the difference, 191.5, would give 191. The same holds for y, 384
        // - 240 = 144.
        int x, y, w, h;
    } cases[] = {
        {640, 480, 800, 600, 1.0, 0, 0, 640, 480},        // fills the screen exactly
        {1024, 768, 640, 480, 1.0, 192, 144, 640, 480},   // never enlarged
        {1024, 768, 1280, 1024, 1.0, 32, 0, 960, 768},    // width first, then height
        {640, 480, 640, 480, 1.0, 0, 0, 640, 480},
        {640, 480, 400, 300, 2.0, 0, 0, 640, 480},        // the scale applies first
        {1024, 768, 641, 481, 1.0, 192, 144, 641, 481},   // halves truncate
        {800, 600, 600, 1200, 1.0, 250, 0, 300, 600},     // tall frame
        {640, 480, 1030, 618, 1.0, 0, 48, 640, 384},      // 618 x 640 / 1030 is exactly 384
    };
    for (const auto& c : cases) {
        const FrameFit fit = FitFrame(c.screenW, c.screenH, c.frameW, c.frameH, c.scale);
        EXPECT_EQ(fit.x, c.x) << c.frameW << "x" << c.frameH << " on " << c.screenW << "x" << c.screenH;
        EXPECT_EQ(fit.y, c.y) << c.frameW << "x" << c.frameH << " on " << c.screenW << "x" << c.screenH;
        EXPECT_EQ(fit.width, c.w) << c.frameW << "x" << c.frameH << " on " << c.screenW << "x" << c.screenH;
        EXPECT_EQ(fit.height, c.h) << c.frameW << "x" << c.frameH << " on " << c.screenW << "x" << c.screenH;
    }
}

class PresentFrameTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // Larger than any fit in these tests, so the first presentation of each test counts as a
        // changed fit.
        g_nLastFitWidth = g_nLastFitHeight = 1048576;
    }
};

TEST_F(PresentFrameTest, BackBufferIsClearedFilledAndCopiedEveryFrame)
{
    ASSERT_EQ(g_pDisplayDevice->SetFullScreen(1024, 768, 32, nullptr, 1), 0);
    CDrawSurface frame(640, 480, 32);
    ASSERT_EQ(frame.m_Status, 0);
    FillRaw(frame, 0x00FF0000);
    CDrawSurface back;
    ASSERT_TRUE(back.Attach(g_pDisplayDevice->m_pBackBuffer, nullptr, nullptr));
    CDrawSurface primary;
    ASSERT_TRUE(primary.Attach(g_pDisplayDevice->m_pPrimary, nullptr, nullptr));
    // Green around the frame's place can only turn black if the back buffer is really cleared.
    FillRaw(back, 0x0000FF00);

    const int fills = DDTestCallCount(DDTEST_FILL);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(PresentFrameOn(g_pDisplayDevice, &frame, 1.0), 0);
        // One clear per presentation, even though the second has the same fit as the first.
        EXPECT_EQ(DDTestCallCount(DDTEST_FILL), fills + i);
    }
    // The frame covers x 192 to 831 and y 144 to 623. The points lie just inside and just outside
    // two opposite corners, so a shift or a size wrong by one pixel shows.
    for (CDrawSurface* s : {&back, &primary}) {
        EXPECT_EQ(GetPixel(*s, 191, 144) & 0xFFFFFF, 0u);
        EXPECT_EQ(GetPixel(*s, 192, 144) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(GetPixel(*s, 831, 623) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(GetPixel(*s, 832, 624) & 0xFFFFFF, 0u);
    }
}

// A frame that fills the screen, as it is or shrunk, goes to the primary in
// one draw: no clear, one presentation, the same pixels as through the
// back buffer.
TEST_F(PresentFrameTest, FrameCoveringTheScreenGoesStraightToThePrimary)
{
    ASSERT_EQ(g_pDisplayDevice->SetFullScreen(640, 480, 32, nullptr, 1), 0);
    CDrawSurface primary;
    ASSERT_TRUE(primary.Attach(g_pDisplayDevice->m_pPrimary, nullptr, nullptr));
    // The first frame has the screen's size, the second is 1280 x 960 and is halved.
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        CDrawSurface frame(DWORD(640 * scale), DWORD(480 * scale), 32);
        FillRaw(frame, 0x00FF0000);
        SetPixel(frame, 0, 0, 0x000000FF);
        SetPixel(frame, 640 * scale - 1, 480 * scale - 1, 0x0000FF00);
        const int fills = DDTestCallCount(DDTEST_FILL), presents = DDTestPresentCount();
        EXPECT_EQ(PresentFrameOn(g_pDisplayDevice, &frame, 1.0), 0);
        EXPECT_EQ(DDTestCallCount(DDTEST_FILL), fills);
        EXPECT_EQ(DDTestPresentCount(), presents + 1);
        // When halved, each screen pixel takes the lower right of four frame pixels: (0, 0) reads
        // (1, 1), which is red, so the blue corner is lost, while (639, 479) reads (1279, 959) and
        // keeps the green one.
        EXPECT_EQ(GetPixel(primary, 0, 0) & 0xFFFFFF, scale == 1 ? 0x0000FFu : 0xFF0000u);
        EXPECT_EQ(GetPixel(primary, 320, 240) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(GetPixel(primary, 639, 479) & 0xFFFFFF, 0x00FF00u);
    }
}

// A frame of the screen's own size and format is copied once; from then on
// it is the primary itself, so later frames are composed on the screen and
// presenting them costs nothing. A frame of another format stays apart.
TEST_F(PresentFrameTest, FrameOfTheScreensSizeIsThenComposedOnThePrimary)
{
    ASSERT_EQ(g_pDisplayDevice->SetFullScreen(640, 480, 32, nullptr, 1), 0);
    CDrawSurface frame(640, 480, 32);
    FillRaw(frame, 0x00FF0000);
    PresentFrameOn(g_pDisplayDevice, &frame, 1.0);
    // The frame object now refers to the primary itself instead of a surface of its own.
    EXPECT_EQ(frame.m_pDDSurface, g_pDisplayDevice->m_pPrimary);
    EXPECT_EQ(frame.GetWidth(), 640u);
    CDrawSurface primary;
    ASSERT_TRUE(primary.Attach(g_pDisplayDevice->m_pPrimary, nullptr, nullptr));
    EXPECT_EQ(GetPixel(primary, 639, 479) & 0xFFFFFF, 0xFF0000u);

    // Drawn into the frame after the first presentation; it must show on the primary although the
    // next one copies nothing.
    SetPixel(frame, 5, 5, 0x000000FF);
    const int fills = DDTestCallCount(DDTEST_FILL), blts = DDTestCallCount(DDTEST_BLT),
              fasts = DDTestCallCount(DDTEST_BLTFAST);
    EXPECT_EQ(PresentFrameOn(g_pDisplayDevice, &frame, 1.0), 0);
    EXPECT_EQ(DDTestCallCount(DDTEST_FILL), fills);
    // Both kinds of copy are counted, so it does not matter which of them a presentation would
    // use.
    EXPECT_EQ(DDTestCallCount(DDTEST_BLT) + DDTestCallCount(DDTEST_BLTFAST), blts + fasts);
    EXPECT_EQ(GetPixel(primary, 5, 5) & 0xFFFFFF, 0x0000FFu);

    // The frame may outlive the device whose primary it is.
    {
        // Same size but 16 bits: its pixels have to be converted at each presentation, so it
        // cannot share the 32-bit primary.
        CDrawSurface other;
        ASSERT_EQ(other.CreateBlankOfDepth(640, 480, 16), 0);
        FillRaw(other, 0x001F); // blue in 5-6-5
        PresentFrameOn(g_pDisplayDevice, &other, 1.0);
        EXPECT_NE(other.m_pDDSurface, g_pDisplayDevice->m_pPrimary);
        EXPECT_EQ(other.GetBitCount(), 16u);
        // This pixel was red until now; (5, 5) was already blue and would prove no copy.
        EXPECT_EQ(GetPixel(primary, 6, 5) & 0xFFFFFF, 0x0000FFu);
    }
    // Drawing into the frame and reading it back still has to work, so its surface must stay alive
    // without the old device.
    RecreateDevice();
    SetPixel(frame, 6, 5, 0x00FF0000);
    EXPECT_EQ(GetPixel(frame, 6, 5) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(PresentFrameTest, PrimaryWithoutBackBufferIsClearedOnlyWhenTheFitChanges)
{
    // The last argument asks for no back buffer. Drawing is then visible at once, and a clear
    // before every frame would flicker.
    ASSERT_EQ(g_pDisplayDevice->SetFullScreen(640, 480, 32, nullptr, 0), 0);
    CDrawSurface big(800, 600, 32);
    CDrawSurface small(320, 240, 32);
    FillRaw(big, 0x000000FF);
    FillRaw(small, 0x000000FF);

    const int fills = DDTestCallCount(DDTEST_FILL);
    PresentFrameOn(g_pDisplayDevice, &big, 1.0);
    // The shrunk frame covers the whole screen, yet the clear is made, because the remembered fit
    // differs from 640 x 480.
    EXPECT_EQ(DDTestCallCount(DDTEST_FILL), fills + 1); // before the first frame
    EXPECT_EQ(g_nLastFitWidth, 640);
    EXPECT_EQ(g_nLastFitHeight, 480);
    PresentFrameOn(g_pDisplayDevice, &big, 1.0);
    EXPECT_EQ(DDTestCallCount(DDTEST_FILL), fills + 1);
    // The fit changes to 320 x 240, which leaves a border where the big frame would otherwise
    // still show.
    PresentFrameOn(g_pDisplayDevice, &small, 1.0);
    EXPECT_EQ(DDTestCallCount(DDTEST_FILL), fills + 2);

    CDrawSurface primary;
    ASSERT_TRUE(primary.Attach(g_pDisplayDevice->m_pPrimary, nullptr, nullptr));
    EXPECT_EQ(GetPixel(primary, 0, 0) & 0xFFFFFF, 0u); // the big frame was cleared away
    // The small frame's first pixel: 320 - 160 and 240 - 120.
    EXPECT_EQ(GetPixel(primary, 160, 120) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(PresentFrameTest, PreviewStretchesTheWholeFrameIgnoringTheAspect)
{
    CDrawSurface frame(40, 40, 32);
    FillRaw(frame, 0x00FF0000);
    // The stretch is 5 times in width and 1.25 times in height. Column 39 therefore covers x 195
    // to 199, and row 39 begins at 48.75, so y 47 still belongs to a red row.
    SetPixel(frame, 39, 39, 0x000000FF);
    CDrawSurface window(200, 50, 32);
    // Green left in the window would show a part that the stretch did not reach.
    FillRaw(window, 0x0000FF00);
    CDC* pWindowDC = window.GetDC();
    ASSERT_NE(pWindowDC, nullptr);
    StretchFrameToWindow(&frame, pWindowDC, RECT{0, 0, 200, 50});
    // A DirectDraw surface stays locked while its device context is out, so it is given back
    // before the pixels are read.
    window.ReleaseDC(pWindowDC);
    EXPECT_EQ(GetPixel(window, 0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(GetPixel(window, 150, 20) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(GetPixel(window, 199, 49) & 0xFFFFFF, 0x0000FFu); // the frame's last pixel, 5 wide
    EXPECT_EQ(GetPixel(window, 195, 49) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(GetPixel(window, 194, 49) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(GetPixel(window, 199, 47) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(PresentFrameTest, NothingToPresentOnIsNoFailure)
{
    CDrawSurface frame(64, 64, 32);
    EXPECT_EQ(PresentFrameOn(g_pDisplayDevice, &frame, 1.0), 0); // no full-screen chain
    EXPECT_EQ(PresentFrameOn(nullptr, &frame, 1.0), 0);
    // With a full-screen chain in place, the missing frame is the only reason left for doing
    // nothing.
    ASSERT_EQ(g_pDisplayDevice->SetFullScreen(640, 480, 32, nullptr, 1), 0);
    EXPECT_EQ(PresentFrameOn(g_pDisplayDevice, nullptr, 1.0), 0);
}

}  // namespace
