#include "engine/database/CFrameStateCache.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CCgrPosValue.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CSoundClip.h"
#include "support/DisplayFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace {

// The kinds of material the cases put on the world.
enum Kind {
    kPicture,       // 8 x 6 picture, linear motion
    kSound,         // sound of 1000 ms
    kClosedSound,   // sound whose clip is closed (length 0)
    kFlipBook,      // three 4 x 4 pictures, 100 ms each, no key positions
    kFlipBookKeyed, // the same, positioned by its keys
    kFlipBookNoGap, // three pictures with an interval of 0
    kFlipBookEmpty  // a sequence without pictures
};

class KeyEvaluationTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        m_oldFrameTime = g_dFrameTime;
    }
    void TearDown() override
    {
        g_dFrameTime = m_oldFrameTime;
        DisplayFixture::TearDown();
    }

    static void MakeMaterial(CObjectData& m, Kind kind)
    {
        switch (kind) {
        case kPicture:
            m.m_nKindCode = CObjectData::kindPicture;
            m.m_pPicture = new CDrawSurface(8, 6, 32);
            break;
        case kSound:
        case kClosedSound:
            m.m_nKindCode = CObjectData::kindSound;
            m.m_pSound = new CSoundClip();
            m.m_pSound->m_Length = kind == kSound ? 1000 : 0;
            return;
        default:
            m.m_nKindCode = CObjectData::kindContinuous;
            m.m_pContinuousPicture = new CContinuousPicture();
            m.m_pContinuousPicture->m_KeyPositionFlag = kind == kFlipBookKeyed;
            m.m_pContinuousPicture->m_Interval = kind == kFlipBookNoGap ? 0 : 100;
            if (kind != kFlipBookEmpty) {
                for (int i = 0; i < 3; ++i)
                    m.m_pContinuousPicture->Add(new CDrawSurface(4, 4, 32));
            }
            break;
        }
        m.m_pGraphicMove = new CGraphicMove();
        m.m_pGraphicMove->SetMotionText("GraphicMoveType0,");
        m.m_pGraphicMove->Rebuild();
    }

    // Every field of the evaluated state by name.
    static std::map<std::string, std::string> State(CProgramData& p)
    {
        char view[64];
        std::snprintf(view, sizeof view, "%d,%d,%d,%d", p.m_nViewX, p.m_nViewY, p.m_nViewWidth, p.m_nViewHeight);
        auto num = [](double v) {
            std::ostringstream s;
            s << v;
            return s.str();
        };
        std::map<std::string, std::string> s;
        s["shown"] = std::to_string(p.m_nStateFlags & CProgramData::stateShown);
        if (p.m_pGraphicMove)
            s["pos"] = num(p.m_pGraphicMove->GetX()) + "," + num(p.m_pGraphicMove->GetY());
        s["scale"] = num(p.m_dScaleX) + "," + num(p.m_dScaleY);
        s["opacity"] = num(p.m_fOpacity);
        s["view"] = view;
        s["effect"] = std::to_string(p.m_nEffectType) + "," + std::to_string(p.m_nEffectTime) + "," +
                      std::to_string(p.m_nEffectProgress);
        if (p.m_pCgrPosValue)
            s["picture"] = std::to_string(p.m_pCgrPosValue->m_PictureIndex);
        s["media"] = std::to_string(p.m_nMediaFlags);
        s["play"] = std::to_string(p.m_nPlayCommand);
        s["loop"] = std::to_string(p.m_nLoopCommand);
        s["position"] = std::to_string(p.m_nMediaPosition);
        s["stop"] = std::to_string(p.m_nStopPosition);
        s["volume"] = std::to_string(p.m_nVolume);
        return s;
    }

    double m_oldFrameTime = 50.0;
};

TEST_F(KeyEvaluationTest, SeekFrameGivesTheStateTheKeysDescribe)
{
    const char* const picture3 = "key(0,hide)\r\nkey(10,show,mftion(1.0,1.0))\r\nkey(20,show,mftion(2.0,2.0))\r\n";
    const char* const appear = "key(0,hide)\r\nkey(10,show,Effect1(EType3,ETime1000))\r\nkey(40,show)\r\n";
    const char* const vanish = "key(0,hide)\r\nkey(10,show,Effect1(EType3,ETime-1000))\r\nkey(40,show)\r\n";
    const char* const played = "key(0,stop)\r\nkey(10,play,volume(0),balance(0))\r\n";
    const char* const looped = "key(0,stop)\r\nkey(10,loop,play,volume(0),balance(0))\r\n";
    const char* const paused = "key(0,stop)\r\nkey(10,play)\r\nkey(20,pouse)\r\nkey(30,play)\r\n";
    struct Case {
        Kind kind;
        const char* script;
        double fps;
        INT frame;
        const char* expect; // "field=value" pairs that must hold
    } cases[] = {
        // Visibility: the header key is never applied; the first token counts.
        {kPicture, "key(0,show,move(5,5),mftion(2.0,2.0))\r\n", 20, 10, "shown=0 pos=0,0 scale=1,1"},
        {kPicture, "key(0,hide)\r\nkey(10,show,move(3,4))\r\n", 20, 10, "shown=1 pos=3,4"},
        {kPicture, "key(0,hide)\r\nkey(10,show)\r\nkey(20,hide)\r\n", 20, 25, "shown=0"},
        // Scale: interpolated only towards a third key.
        {kPicture, picture3, 20, 15, "scale=1.5,1.5"},
        {kPicture, "key(0,hide,mftion(3.0,3.0))\r\nkey(10,show,mftion(1.0,1.0))\r\n", 20, 15, "scale=1,1"},
        // Opacity: a key without the token counts as 1.
        {kPicture, "key(0,hide)\r\nkey(10,show)\r\nkey(20,show,opacity(0.0))\r\n", 20, 15, "opacity=0.5"},
        // An appearing effect over 20 frames, then over.
        {kPicture, appear, 20, 10, "shown=1 effect=3,1000,1000"},
        {kPicture, appear, 20, 20, "shown=1 effect=3,0,500"},
        {kPicture, appear, 20, 30, "shown=1 effect=0,0,0"},
        // A disappearing one hides the placement once it is over.
        {kPicture, vanish, 20, 10, "shown=1 effect=3,-1000,0"},
        {kPicture, vanish, 20, 20, "shown=1 effect=3,0,500"},
        {kPicture, vanish, 20, 30, "shown=0 effect=0,0,0"},
        // View rectangles: clamped into the medium, mirrored extents kept,
        // interpolated towards the next key.
        {kPicture, "key(0,hide)\r\nkey(10,show,ViewRectKey(-10,0,8,6))\r\n", 20, 10, "view=0,0,8,6"},
        {kPicture, "key(0,hide)\r\nkey(10,show,ViewRectKey(4,2,8,6))\r\n", 20, 10, "view=4,2,4,4"},
        {kPicture, "key(0,hide)\r\nkey(10,show,ViewRectKey(8,0,-8,6))\r\n", 20, 10, "view=8,0,-8,6"},
        {kPicture, "key(0,hide)\r\nkey(10,show)\r\nkey(20,show,ViewRectKey(4,0,4,6))\r\n", 20, 15, "view=2,0,6,6"},
        // Continuous pictures run from the first key of the visible run, or
        // from the time their key gives.
        {kFlipBook, "key(0,hide)\r\nkey(10,show)\r\n", 20, 14, "picture=2"},
        {kFlipBook, "key(0,hide)\r\nkey(10,show)\r\n", 20, 17, "picture=0"},
        {kFlipBook, "key(0,hide)\r\nkey(5,show)\r\nkey(10,show)\r\n", 20, 14, "picture=1"},
        {kFlipBookKeyed, "key(0,hide)\r\nkey(10,show,cgrposset(100))\r\n", 20, 10, "picture=1"},
        {kFlipBookNoGap, "key(0,hide)\r\nkey(10,show)\r\n", 20, 14, "picture=0 shown=1"},
        {kFlipBookEmpty, "key(0,hide)\r\nkey(10,show)\r\n", 20, 14, "picture=0 shown=1"},
        // Sounds: played through the end, then stopped at the length.
        {kSound, played, 20, 0, "play=4 stop=50 media=0"},
        {kSound, played, 20, 30, "play=3 position=1000 media=1"},
        {kSound, played, 20, 31, "play=4 position=1000 stop=1000 media=0"},
        {kSound, played, 10, 15, "play=3 position=500 media=1"},
        {kSound, looped, 20, 35, "play=3 position=250 media=5 loop=1"},
        {kClosedSound, looped, 20, 35, "play=3 position=0 media=5"},
        // A pause keeps the played time; the next play carries on from it.
        {kSound, paused, 20, 25, "play=5 stop=500 media=3"},
        {kSound, paused, 20, 35, "play=3 position=750 media=1"},
        // Volume: the per-frame step is truncated before it is multiplied.
        {kSound, "key(0,stop)\r\nkey(10,play,volume(0))\r\nkey(20,volume(5))\r\n", 20, 15, "volume=0"},
        {kSound, "key(0,stop)\r\nkey(10,play,volume(0))\r\nkey(20,volume(5))\r\n", 20, 20, "volume=5"},
        {kSound, "key(0,stop)\r\nkey(10,play,volume(0))\r\nkey(20,volume(100))\r\n", 20, 15, "volume=50"},
    };
    for (const Case& c : cases) {
        g_dFrameTime = 1000.0 / c.fps;
        CObjectData material;
        MakeMaterial(material, c.kind);
        CProgramData p;
        p.SetData(0, "", "", "", c.script, CByteArray(), &material);
        EXPECT_EQ(p.SeekFrame(c.frame, 0, TRUE), 0);
        EXPECT_EQ(p.m_nCurrentFrame, c.frame);
        std::map<std::string, std::string> state = State(p);
        std::istringstream want(c.expect);
        std::string pair;
        while (want >> pair) {
            std::string key = pair.substr(0, pair.find('='));
            EXPECT_EQ(state[key], pair.substr(pair.find('=') + 1))
                << key << " at frame " << c.frame << " of " << c.script;
        }
    }
}

// A placement evaluated before its keys changed, whichever way they changed,
// evaluates as a fresh placement with the new keys: nothing read from the
// old lines survives, not even from lines of the same length at the same
// index.
TEST_F(KeyEvaluationTest, ChangedKeysAreReadAfresh)
{
    static const char* const before = "key(0,hide)\r\nkey(10,show,move(10,20),mftion(1.0,1.0),opacity(0.250000))\r\n"
                                      "key(30,show,move(30,40),mftion(3.0,3.0),opacity(0.750000))\r\n";
    static const char* const after = "key(0,hide)\r\nkey(10,show,move(50,60),mftion(2.0,2.0),opacity(0.500000))\r\n"
                                     "key(30,hide,move(70,80),mftion(4.0,4.0),opacity(0.125000))\r\n";
    struct Case {
        const char* name;
        void (*change)(CProgramData& p);
    } cases[] = {
        {"script replaced", [](CProgramData& p) { p.ParseScript(after); }},
        {"key rewritten", [](CProgramData& p) {
             p.SeekFrame(20, 0, TRUE);
             p.m_pGraphicMove->SetPosition(-5.0, 7.0);
             p.m_fOpacity = 0.5f;
             p.WriteKey(10, FALSE);
         }},
        {"key moved", [](CProgramData& p) { p.MoveKey(30, 15); }},
        {"key removed", [](CProgramData& p) { p.RemoveKeyAt(30); }},
        {"copied over", [](CProgramData& p) {
             CProgramData other;
             other.SetData(0, "", "", "", after, CByteArray(), p.m_pObject);
             p.Copy(other);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObjectData material;
        MakeMaterial(material, kPicture);
        CProgramData p;
        p.SetData(0, "", "", "", before, CByteArray(), &material);
        for (INT frame : {10, 20, 29})
            p.SeekFrame(frame, 0, TRUE);
        c.change(p);

        CProgramData fresh;
        CString script;
        for (INT i = 0; i < p.GetKeyCount(); ++i)
            script += p.GetKeyLines()[i];
        fresh.SetData(0, "", "", "", script, CByteArray(), &material);
        for (INT frame : {12, 20, 30, 35}) {
            p.SeekFrame(frame, 0, TRUE);
            fresh.SeekFrame(frame, 0, TRUE);
            EXPECT_EQ(State(p), State(fresh)) << "frame " << frame << " of " << script.GetString();
        }
    }
}

TEST_F(KeyEvaluationTest, SeekingBackNeedsTheResetFlag)
{
    CObjectData material;
    MakeMaterial(material, kPicture);
    CProgramData p;
    p.SetData(0, "", "", "", "key(0,hide)\r\nkey(10,show,mftion(2.0,2.0))\r\nkey(20,show)\r\n", CByteArray(),
              &material);
    p.SeekFrame(10, 0, TRUE);
    EXPECT_EQ(p.m_dScaleX, 2.0);
    // Going back without the flag keeps what the later frame left.
    p.SeekFrame(5, 0, FALSE);
    EXPECT_EQ(p.m_dScaleX, 2.0);
    EXPECT_EQ(p.m_nStateFlags & CProgramData::stateShown, DWORD(CProgramData::stateShown));
    p.SeekFrame(10, 0, TRUE);
    p.SeekFrame(5, 0, TRUE);
    EXPECT_EQ(p.m_dScaleX, 1.0);
    EXPECT_EQ(p.m_nStateFlags & CProgramData::stateShown, 0u);
}

TEST_F(KeyEvaluationTest, MovePointsOfTheKeys)
{
    CObjectData material;
    MakeMaterial(material, kPicture);
    CProgramData p;
    p.SetData(0, "", "", "", "key(5,hide,move(2,4))\r\nkey(10,show,move(10,20))\r\nkey(20,show,move(31,40))\r\n",
              CByteArray(), &material);
    struct {
        INT frame;
        LONG x, y;
    } cases[] = {{0, 2, 4}, {5, 2, 4}, {10, 10, 20}, {15, 20, 30}, {25, 31, 40}};
    for (const auto& c : cases) {
        POINT pt{-1, -1};
        p.GetMovePointAt(c.frame, pt);
        EXPECT_EQ(pt.x, c.x) << c.frame;
        EXPECT_EQ(pt.y, c.y) << c.frame;
    }
    CProgramData empty;
    POINT pt{-1, -1};
    empty.GetMovePointAt(10, pt);
    EXPECT_EQ(pt.x, 0);
    EXPECT_EQ(pt.y, 0);
}

TEST_F(KeyEvaluationTest, FrameFlagsComeFromACachedWindow)
{
    CObjectData sound;
    MakeMaterial(sound, kSound);
    CProgramData p;
    p.SetData(0, "", "", "", "key(0,stop)\r\nkey(10,loop,play)\r\nkey(20,pouse)\r\nkey(30,loopstop,stop)\r\n",
              CByteArray(), &sound);
    EXPECT_EQ(p.GetFrameFlags(5), 0);
    EXPECT_EQ(p.GetFrameFlags(15), 0x2 | 0x8);
    EXPECT_EQ(p.GetFrameFlags(25), 0x2 | 0x4 | 0x8);
    EXPECT_EQ(p.GetFrameFlags(30), 0);
    ASSERT_NE(p.m_pFrameCache, nullptr);
    const INT size = p.m_pFrameCache->GetWindowSize();
    EXPECT_GE(size, 250);
    EXPECT_LE(size, 750);
    EXPECT_EQ(p.m_pFrameCache->GetWindowStart(), 0);
    // The placement is left at the window's last frame.
    EXPECT_EQ(p.m_nCurrentFrame, size - 1);

    // A frame past the window moves it; removing a key refills it.
    EXPECT_EQ(p.GetFrameFlags(size + 100), 0);
    EXPECT_EQ(p.m_pFrameCache->GetWindowStart(), size + 100 - size / 2);
    p.RemoveKeyAt(30);
    EXPECT_EQ(p.m_pFrameCache->GetWindowStart(), -1);
    EXPECT_EQ(p.GetFrameFlags(35), 0x2 | 0x4 | 0x8);
    // The window stays inside the frames.
    EXPECT_EQ(p.GetFrameFlags(-1), 0);
    EXPECT_EQ(p.GetFrameFlags(INT_MAX), 0x2 | 0x4 | 0x8);
    EXPECT_EQ(p.m_pFrameCache->GetWindowStart(), INT_MAX - size + 1);
    // So does any other change of the keys.
    p.MoveKey(20, 40);
    EXPECT_EQ(p.GetFrameFlags(35), 0x2 | 0x8);
    p.ParseScript("key(0,stop)\r\n");
    EXPECT_EQ(p.GetFrameFlags(35), 0);
}

TEST_F(KeyEvaluationTest, OnlyTheScenesOwnPlacementStopsTheSharedClip)
{
    CObjectData sound;
    MakeMaterial(sound, kSound);
    CProgramData p;
    p.SetData(0, "", "", "", "key(0,stop)\r\nkey(10,play)\r\n", CByteArray(), &sound);
    sound.m_pSound->m_bPlaying = 1;

    // The timeline's cache refill and its private copies evaluate from the
    // reset state over and over while the scene plays.
    p.SeekFrame(40, 0, TRUE);
    EXPECT_EQ(p.GetFrameFlags(20), 0x2);
    EXPECT_EQ(sound.m_pSound->m_bPlaying, 1);
    CProgramData copy;
    copy.Copy(p);
    copy.ResetState();
    copy.SeekFrame(12, 0, TRUE);
    copy.SeekFrame(5, 0, TRUE);
    EXPECT_EQ(sound.m_pSound->m_bPlaying, 1);

    p.ResetState();
    EXPECT_EQ(sound.m_pSound->m_bPlaying, 0);
}

} // namespace
