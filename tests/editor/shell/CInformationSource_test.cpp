/*
 * Checks that ReadPlacement gives a picture's position and scale at a requested frame, marks a
 * sound as such and refuses an index outside the program list. The test builds one picture and one
 * sound with key scripts, adds both to g_ProgramList and reads them by index. That list is global,
 * so the fixture empties it after the test.
 */
#include "editor/shell/CInformationSource.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CSoundClip.h"
#include "support/DisplayFixture.h"

#include <gtest/gtest.h>

namespace {

// Only the placement reader is under test: the timeline's parts stay empty.
struct ListSource : CInformationSource {
    bool FrameViewExists() override { return true; }
    int GetCurrentFrame() override { return 1; }
    int GetFirstSelected() override { return 0; }
};

class InformationSourceTest : public DisplayFixture {
protected:
    void TearDown() override
    {
        g_ProgramList.RemoveAll();
        DisplayFixture::TearDown();
    }
};

TEST_F(InformationSourceTest, ReadsThePlacementAtTheFrameAndLeavesItWhereItWas)
{
    CObjectData picture;
    picture.m_nKindCode = CObjectData::kindPicture;
    picture.m_pPicture = new CDrawSurface(8, 6, 32);
    picture.m_pGraphicMove = new CGraphicMove();
    picture.m_pGraphicMove->SetMotionText("GraphicMoveType0,");
    picture.m_pGraphicMove->Rebuild();
    CProgramData moving;
    moving.SetData(0, "星", "", "",
                   "key(0,hide)\r\nkey(10,show,move(10,20),mftion(1.0,2.0))\r\n"
                   "key(30,show,move(30,-20),mftion(3.0,2.0))\r\n",
                   CByteArray(), &picture);
    moving.m_strEventName = "星";

    CObjectData sound;
    sound.m_nKindCode = CObjectData::kindSound;
    sound.m_pSound = new CSoundClip();
    CProgramData playing;
    playing.SetData(1, "音", "", "", "key(0,stop)\r\n", CByteArray(), &sound);

    g_ProgramList.Add(&moving);
    g_ProgramList.Add(&playing);
    // Parked on a frame other than the one read below, so that the check of m_nCurrentFrame can
    // notice a reader that leaves the object at frame 20.
    moving.SeekFrame(12, 0, TRUE);

    ListSource source;
    CInformationPlacement info;
    ASSERT_TRUE(source.ReadPlacement(0, 20, info));
    EXPECT_FALSE(info.bSound);
    EXPECT_STREQ(info.strName, "星");
    ASSERT_TRUE(info.bHasMotion);
    // Frame 20 lies halfway between the keys at 10 and 30, so the values are means: x (10 + 30) /
    // 2 = 20, y (20 - 20) / 2 = 0, x scale (1 + 3) / 2 = 2.
    EXPECT_DOUBLE_EQ(info.dX, 20.0);
    EXPECT_DOUBLE_EQ(info.dY, 0.0);
    EXPECT_DOUBLE_EQ(info.dScaleX, 2.0);
    EXPECT_DOUBLE_EQ(info.dScaleY, 2.0);
    EXPECT_EQ(moving.m_nCurrentFrame, 12);

    CInformationPlacement other;
    ASSERT_TRUE(source.ReadPlacement(1, 20, other));
    EXPECT_TRUE(other.bSound);
    // Two entries are listed, so 2 is the first index past the end.
    EXPECT_FALSE(source.ReadPlacement(2, 20, other));
    EXPECT_FALSE(source.ReadPlacement(-1, 20, other));
}

} // namespace
