/*
 * Draws lists of scripted placements onto small surfaces and compares rows of pixels as letters,
 * then checks that sound commands reach their clip. Picture makes a material, Place ties it to a
 * script and appends it to the list, and the place in the list decides what lies on top. Frame
 * first seeks every placement to the frame and then draws, because drawing uses the state that the
 * seek left behind.
 */
#include "engine/database/ProgramList.h"

#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CSoundClip.h"
#include "support/DisplayFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const DWORD kRed = 0x00FF0000;
const DWORD kBlue = 0x000000FF;
const DWORD kGreen = 0x0000FF00;

class DrawAllProgramsTest : public DisplayFixture {
protected:
    // A picture material of one colour.
    CObjectData* Picture(DWORD w, DWORD h, DWORD colour)
    {
        auto m = std::make_unique<CObjectData>();
        m->m_nKindCode = CObjectData::kindPicture;
        m->m_pPicture = new CDrawSurface(w, h, 32);
        FillRaw(*m->m_pPicture, colour);
        m->m_pGraphicMove = new CGraphicMove();
        m->m_pGraphicMove->SetMotionText("GraphicMoveType0,");
        m->m_pGraphicMove->Rebuild();
        m_materials.push_back(std::move(m));
        return m_materials.back().get();
    }
    CProgramData* Place(CObjectData* m, const char* script)
    {
        m_programs.push_back(std::make_unique<CProgramData>());
        // The list holds bare pointers while m_programs owns the objects, so growing that vector
        // does not move them.
        CProgramData* p = m_programs.back().get();
        p->SetData(0, "", "", "", script, CByteArray(), m);
        m_list.Add(p);
        return p;
    }
    // The target's pixels along row y, as colour letters.
    std::string Row(CDrawSurface& s, int y)
    {
        std::string out;
        for (int x = 0; x < int(s.GetWidth()); ++x) {
            // The top byte is not part of the colour and is masked off. Any blended colour shows
            // up as a question mark.
            DWORD v = GetPixel(s, x, y) & 0x00FFFFFF;
            out += v == kRed ? 'R' : v == kBlue ? 'B' : v == kGreen ? 'G' : v == 0 ? '.' : '?';
        }
        return out;
    }
    void Frame(CDrawSurface& target, INT frame, CProgramData* pSkip = nullptr, CProgramData* pSingle = nullptr)
    {
        FillRaw(target, 0);
        for (INT_PTR i = 0; i < m_list.GetSize(); ++i)
            static_cast<CProgramData*>(m_list[i])->SeekFrame(frame, 0, TRUE);
        // The point 8, 2 is the middle of a 16 x 4 target, and move(0,0) puts a picture's centre
        // there.
        EXPECT_EQ(DrawAllPrograms(&target, m_list, 8, 2, 1.0, pSkip, pSingle), 0);
    }

    // Members are destroyed in reverse order, so the programs go before the materials they were
    // given.
    std::vector<std::unique_ptr<CObjectData>> m_materials;
    std::vector<std::unique_ptr<CProgramData>> m_programs;
    CPtrArray m_list;
};

TEST_F(DrawAllProgramsTest, DrawsTheShownPlacementsWithIndexZeroOnTop)
{
    CDrawSurface target(16, 4, 32);
    // Index 0: blue 2 x 2 moving right from x 0 to x 4; index 1: red 4 x 2
    // at the origin, doubled in width from frame 10; index 2 never shown.
    CProgramData* blue =
        Place(Picture(2, 2, kBlue), "key(0,hide)\r\nkey(10,show,move(0,0))\r\nkey(20,show,move(4,0))\r\n");
    Place(Picture(4, 2, kRed), "key(0,hide)\r\nkey(5,show,move(0,0))\r\nkey(10,show,move(0,0),mftion(2.0,1.0))\r\n");
    Place(Picture(16, 4, kGreen), "key(0,hide)\r\nkey(5,hide)\r\n");

    Frame(target, 0);
    EXPECT_EQ(Row(target, 1), "................");
    Frame(target, 5);
    // Four pixels centred on x 8 cover 6 to 9. Doubled in width at frame 10, they cover 4 to 11.
    EXPECT_EQ(Row(target, 1), "......RRRR......");
    Frame(target, 10);
    EXPECT_EQ(Row(target, 1), "....RRRBBRRR....");
    // The pictures are two pixels high and cover only rows 1 and 2.
    EXPECT_EQ(Row(target, 3), "................");
    Frame(target, 20);
    // Moved by 4, blue covers 11 and 12 and hides the last red pixel.
    EXPECT_EQ(Row(target, 1), "....RRRRRRRBB...");
    // Left out, or drawn alone.
    Frame(target, 20, blue);
    EXPECT_EQ(Row(target, 1), "....RRRRRRRR....");
    Frame(target, 20, nullptr, blue);
    EXPECT_EQ(Row(target, 1), "...........BB...");
}

TEST_F(DrawAllProgramsTest, HandsPendingMediaCommandsToTheClipOnce)
{
    CObjectData sound;
    sound.m_nKindCode = CObjectData::kindSound;
    sound.m_pSound = new CSoundClip();
    sound.m_pSound->m_Length = 1000;
    CProgramData* p = Place(&sound, "key(0,stop)\r\nkey(10,loop,play,volume(0),balance(0))\r\n");
    CDrawSurface target(4, 4, 32);

    Frame(target, 15);
    EXPECT_EQ(sound.m_pSound->m_Flags & 1, 1u);
    // Frame 15 is five frames after the play key, and 250 is below the length of 1000, so the loop
    // has not started over.
    EXPECT_EQ(sound.m_pSound->m_CurrentPosition, 250);
    // Drawing clears the pending commands, so the next frame does not start the clip again.
    EXPECT_EQ(p->m_nPlayCommand, CProgramData::playNone);
    EXPECT_EQ(p->m_nLoopCommand, CProgramData::loopNone);

    p->ParseScript("key(0,stop)\r\nkey(10,loopstop,play)\r\nkey(20,stop)\r\n");
    Frame(target, 25);
    EXPECT_EQ(sound.m_pSound->m_Flags & 1, 0u);
    EXPECT_EQ(p->m_nPlayCommand, CProgramData::playNone);
    // The sound is local to this test and is destroyed before the fixture's members, so the
    // programs that refer to it must go first.
    m_list.RemoveAll();
    m_programs.clear();
}

} // namespace
