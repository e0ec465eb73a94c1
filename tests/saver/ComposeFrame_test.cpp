/*
 * Checks how one frame of a project is composed: the surface is cleared to black, the background
 * is drawn at the project's size, and the placements in the program list are asked for the given
 * frame number. The project's size and the background reach the code through globals, so the
 * fixture sets them to 8 x 6 x 32 and puts them back. Each test first fills its surface with
 * green, so a pixel that nothing wrote fails the comparison.
 */
#include "saver/ComposeFrame.h"

#include "engine/database/CProgramData.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CBKObjectData.h"
#include "support/DisplayFixture.h"

#include <gtest/gtest.h>

namespace {

class ComposeFrameTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        m_oldWidth = g_nProjectWidth;
        m_oldHeight = g_nProjectHeight;
        m_oldBits = g_nProjectBits;
        g_nProjectWidth = 8;
        g_nProjectHeight = 6;
        g_nProjectBits = 32;
    }
    void TearDown() override
    {
        // The placement in the list is a local of the test body, so its address must not stay for
        // the next test.
        g_ProgramList.RemoveAll();
        delete g_pBackground;
        g_pBackground = nullptr;
        g_nProjectWidth = m_oldWidth;
        g_nProjectHeight = m_oldHeight;
        g_nProjectBits = m_oldBits;
        DisplayFixture::TearDown();
    }
    static void ExpectFilled(CDrawSurface& s, DWORD rgb)
    {
        // A failed ASSERT leaves only this helper: the first wrong pixel is reported and the test
        // goes on.
        for (int y = 0; y < int(s.GetHeight()); ++y)
            for (int x = 0; x < int(s.GetWidth()); ++x)
                ASSERT_EQ(GetPixel(s, x, y) & 0xFFFFFF, rgb) << x << "," << y;
    }

    int m_oldWidth = 0, m_oldHeight = 0, m_oldBits = 0;
};

TEST_F(ComposeFrameTest, WithoutBackgroundTheFrameIsBlack)
{
    CDrawSurface frame(8, 6, 32);
    FillRaw(frame, 0x0000FF00);
    EXPECT_EQ(ComposeFrame(&frame, 3), 0);
    ExpectFilled(frame, 0);
    // A missing surface is reported as 1, while a missing background above is no failure.
    EXPECT_EQ(ComposeFrame(nullptr, 3), 1);
}

TEST_F(ComposeFrameTest, BackgroundThenPlacementsBroughtToTheFrame)
{
    CByteArray colour;
    // Read low byte first this is 0x00FF0000, blue in the third byte; in the surface's pixels blue
    // is the low byte, 0x0000FF.
    for (BYTE b : {BYTE(0x00), BYTE(0x00), BYTE(0xFF), BYTE(0x00)}) // COLORREF of pure blue
        colour.Add(b);
    g_pBackground = new CBKObjectData(CBKObjectData::kKindColour, colour);
    CProgramData placement;
    g_ProgramList.Add(&placement);

    CDrawSurface frame(8, 6, 32);
    FillRaw(frame, 0x0000FF00);
    EXPECT_EQ(ComposeFrame(&frame, 7), 0);
    ExpectFilled(frame, 0x0000FF);
    EXPECT_EQ(placement.m_nRequestedFrame, 7);
    EXPECT_EQ(ComposeFrame(&frame, 2), 0); // back after a wrap
    EXPECT_EQ(placement.m_nRequestedFrame, 2);
}

// A background that leaves part of the frame uncovered: the frame is
// still cleared first.
TEST_F(ComposeFrameTest, FrameLargerThanTheBackgroundIsClearedAround)
{
    CByteArray colour;
    for (BYTE b : {BYTE(0x00), BYTE(0x00), BYTE(0xFF), BYTE(0x00)})
        colour.Add(b);
    g_pBackground = new CBKObjectData(CBKObjectData::kKindColour, colour);
    CDrawSurface frame(12, 9, 32);
    FillRaw(frame, 0x0000FF00);
    EXPECT_EQ(ComposeFrame(&frame, 1), 0);
    // The background covers x 0 to 7 and y 0 to 5; the columns from 8 and the rows from 6 must
    // have turned from green to black.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(GetPixel(frame, x, y) & 0xFFFFFF, x < 8 && y < 6 ? 0x0000FFu : 0u) << x << "," << y;
}

}  // namespace
