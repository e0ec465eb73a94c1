/*
 * Checks how a placement turns a key script into frame-ordered keys, edits them and writes them
 * back as text. SetData takes the script, extra bytes and a material, binds the material's media
 * and makes a motion path copy of its own. SeekFrame and direct field writes then set the current
 * state, WriteKey turns that state into one key line, and WriteDB drops temporary keys and stores
 * the rest in a table row. The material is shared by pointer, so the tests keep it alive longer
 * than the placements bound to it.
 */
#include "engine/database/CProgramData.h"

#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/media/CCgrPosValue.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CSoundClip.h"
#include "support/DisplayFixture.h"
#include "support/RecordFileBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace recordfile;

namespace {

// Two keys, at frames 0 and 10. Tests count on these frames: a key written at frame 12 lands at
// index 2, and dropping the temporary keys brings the count back to 2.
const char kPictureScript[] = "key(0,hide,move(0,0))\r\nkey(10,show,move(0,0),mftion(1.0,1.0))\r\n";

// Flattens the keys to frame:line| so that one comparison covers frames, text and order. Each line
// brings its own CR LF, which is why the bar follows a line end in the expected strings. The cast
// to int lets a negative frame print as negative.
std::string Lines(const CProgramData& p)
{
    std::string out;
    for (INT i = 0; i < p.GetKeyCount(); ++i)
        out += std::to_string(int(p.GetKeyFrames()[i])) + ":" + std::string(p.GetKeyLines()[i]) + "|";
    return out;
}

// The material is a fixture member and the placements are locals of the test bodies, so the
// placements are destroyed first, while the pointers they hold into the material are still valid.
class CProgramDataTest : public DisplayFixture {
protected:
    // An 8 x 6 picture material with a linear motion path.
    void MakePicture()
    {
        m_material.m_nKindCode = CObjectData::kindPicture;
        m_material.m_pPicture = new CDrawSurface(8, 6, 32);
        m_material.m_pGraphicMove = new CGraphicMove();
        m_material.m_pGraphicMove->SetMotionText("GraphicMoveType0,");
        m_material.m_pGraphicMove->Rebuild();
    }
    // A placement at frame nFrame, shown at (x, y) with scale 1.
    void ShowAt(CProgramData& p, INT nFrame, double x, double y)
    {
        // The seek comes first, so that the shown flag and the position set after it have the last
        // word on the state WriteKey reads.
        p.SeekFrame(nFrame, 0, TRUE);
        p.m_nStateFlags |= CProgramData::stateShown;
        p.m_pGraphicMove->SetPosition(x, y);
    }
    CObjectData m_material;
};

TEST_F(CProgramDataTest, SetDataParsesTheScriptAndBindsACopyOfTheMotionPath)
{
    MakePicture();
    CProgramData p;
    CByteArray data;
    data.Add(7);
    // The ID, three names, script and bytes are the fields of one table row; the material supplies
    // the media. The single byte in data is only there to be counted below.
    p.SetData(4, "ev", "obj", "pos", kPictureScript, data, &m_material);
    EXPECT_EQ(p.GetKeyCount(), 2);
    EXPECT_EQ(Lines(p), "0:key(0,hide,move(0,0))\r\n|10:key(10,show,move(0,0),mftion(1.0,1.0))\r\n|");
    EXPECT_STREQ(p.m_strScript, kPictureScript);
    ASSERT_EQ(p.m_ProgramData.GetSize(), 1);
    EXPECT_EQ(p.m_pPicture, m_material.m_pPicture);
    ASSERT_NE(p.m_pGraphicMove, nullptr);
    // The picture is shared with the material, but the motion path must be a different object:
    // each placement evaluates it against its own keys, and a shared one would mix up their
    // positions.
    EXPECT_NE(p.m_pGraphicMove, m_material.m_pGraphicMove);
    EXPECT_EQ(p.m_nMotionCopyFlags, 1u);
    // Reset: hidden at the origin, the whole picture in view.
    EXPECT_EQ(p.m_nCurrentFrame, 0);
    EXPECT_EQ(p.m_nStateFlags, 0u);
    EXPECT_EQ(p.m_nViewWidth, 8);
    EXPECT_EQ(p.m_nViewHeight, 6);
    // The copy follows the placement's keys: the move points are read from them.
    p.ParseScript("key(0,hide,move(0,0))\r\nkey(10,show,move(10,0))\r\nkey(20,show,move(30,0))\r\n");
    // Frame 15 lies halfway between key 10 at x = 10 and key 20 at x = 30, so x = 10 + 0.5 x 20 =
    // 20.
    p.m_pGraphicMove->Evaluate(15, &p);
    EXPECT_DOUBLE_EQ(p.m_pGraphicMove->GetX(), 20.0);
}

TEST_F(CProgramDataTest, WriteKeyWritesThePictureStateAsOneLine)
{
    MakePicture();
    // Show, move and mftion are written in each case. Opacity is left out at 1, and the view
    // rectangle when it covers the whole 8 x 6 picture, so a default state gives the shortest
    // line.
    struct Case {
        float opacity;
        INT view[4];
        INT effectType, effectTime;
        const char* line;
    } cases[] = {
        {1.0f, {0, 0, 8, 6}, 0, 0, "key(12,show,move(3.000,-4.500),mftion(1.000,1.000))\r\n"},
        {0.25f, {1, 2, 3, 4}, 0, 0,
         "key(12,show,move(3.000,-4.500),mftion(1.000,1.000),opacity(0.250000),ViewRectKey(1,2,3,4))\r\n"},
        {1.0f, {0, 0, 8, 6}, 3, -1000,
         "key(12,show,move(3.000,-4.500),mftion(1.000,1.000),Effect1(EType3,ETime-1000))\r\n"},
        // An effect needs both values.
        {1.0f, {0, 0, 8, 6}, 3, 0, "key(12,show,move(3.000,-4.500),mftion(1.000,1.000))\r\n"},
    };
    for (const Case& c : cases) {
        CProgramData p;
        p.SetData(0, "", "", "", kPictureScript, CByteArray(), &m_material);
        ShowAt(p, 12, 3.0, -4.5);
        p.m_fOpacity = c.opacity;
        p.m_nViewX = c.view[0];
        p.m_nViewY = c.view[1];
        p.m_nViewWidth = c.view[2];
        p.m_nViewHeight = c.view[3];
        p.m_nEffectType = c.effectType;
        p.m_nEffectTime = c.effectTime;
        // The return value tells an insert from a rewrite: 1 when a key was added, 0 when the line
        // of an existing key was replaced. No key exists at frame 12 here, so the count goes from
        // 2 to 3.
        EXPECT_EQ(p.WriteKey(12, FALSE), 1) << c.line;
        ASSERT_EQ(p.GetKeyCount(), 3);
        EXPECT_EQ(p.GetKeyFrames()[2], 12u);
        EXPECT_STREQ(p.GetKeyLines()[2], c.line);
    }
}

TEST_F(CProgramDataTest, WriteKeyInsertsInFrameOrderAndRewritesAnExistingKey)
{
    MakePicture();
    CProgramData p;
    // Frame 10 occurs twice, so that the rewrite below has to choose between two keys.
    p.SetData(0, "", "", "", "key(0,hide)\r\nkey(10,hide)\r\nkey(10,show)\r\nkey(30,hide)\r\n", CByteArray(),
              &m_material);
    ShowAt(p, 20, 0, 0);
    EXPECT_EQ(p.WriteKey(20, FALSE), 1);
    ShowAt(p, 10, 1, 1);
    // Only the first of the two keys at frame 10 is rewritten. The second keeps its text and the
    // count stays at 5.
    EXPECT_EQ(p.WriteKey(10, FALSE), 0);
    EXPECT_EQ(Lines(p), "0:key(0,hide)\r\n|10:key(10,show,move(1.000,1.000),mftion(1.000,1.000))\r\n|"
                        "10:key(10,show)\r\n|20:key(20,show,move(0.000,0.000),mftion(1.000,1.000))\r\n|"
                        "30:key(30,hide)\r\n|");
    EXPECT_EQ(p.GetKeyCount(), 5);
    // After the last key and before the first.
    ShowAt(p, 40, 0, 0);
    EXPECT_EQ(p.WriteKey(40, FALSE), 1);
    EXPECT_EQ(p.GetKeyFrames()[5], 40u);
    // Negative frames have to sort as signed numbers. Taken as unsigned 32-bit values, -2 would be
    // 4294967294 and end up last instead of at index 0.
    ShowAt(p, -2, 0, 0);
    EXPECT_EQ(p.WriteKey(-2, FALSE), 1);
    EXPECT_EQ(int(p.GetKeyFrames()[0]), -2);
}

TEST_F(CProgramDataTest, WriteKeyOfASoundWritesItsMediaTokens)
{
    m_material.m_nKindCode = CObjectData::kindSound;
    m_material.m_pSound = new CSoundClip();
    CProgramData p;
    p.SetData(0, "", "", "", "key(0,stop)\r\n", CByteArray(), &m_material);
    // The sound material has no motion path to copy, so the placement has none either, and the
    // lines below carry no show, move or mftion.
    EXPECT_EQ(p.m_pGraphicMove, nullptr);
    p.SeekFrame(30, 0, TRUE);
    p.m_nPlayCommand = CProgramData::playPlay;
    p.m_nVolume = 80;
    p.m_nBalance = -20;
    EXPECT_EQ(p.WriteKey(30, FALSE), 1);
    EXPECT_STREQ(p.GetKeyLines()[1], "key(30,play,volume(80),balance(-20))\r\n");
    p.m_nPlayCommand = CProgramData::playPause;
    p.m_nLoopCommand = CProgramData::loopOff;
    // The second write at frame 30 finds the key of the first, so it returns 0 and replaces the
    // line at index 1. The loop token goes before the play token; the first write set no loop
    // command and has no such token.
    EXPECT_EQ(p.WriteKey(30, TRUE), 0);
    EXPECT_STREQ(p.GetKeyLines()[1], "key(30,loopstop,pousetemp,volume(80),balance(-20))\r\n");
}

TEST_F(CProgramDataTest, APermanentWriteOverATemporaryKeyKeepsIt)
{
    MakePicture();
    CProgramData p;
    p.SetData(0, "", "", "", kPictureScript, CByteArray(), &m_material);
    // TRUE makes the key temporary. That is recorded in the line itself, as temp just before the
    // closing bracket, so the mark travels with the text.
    p.SetPositionKey(12, 5.0, 6.0, TRUE);
    EXPECT_STREQ(p.GetKeyLines()[2], "key(12,show,move(5.000,6.000),mftion(1.000,1.000)temp)\r\n");
    ShowAt(p, 12, 7.0, 8.0);
    EXPECT_EQ(p.WriteKey(12, FALSE), 0);
    EXPECT_STREQ(p.GetKeyLines()[2], "key(12,show,move(7.000,8.000),mftion(1.000,1.000))\r\n");
    // Without a table WriteDB still drops temporary keys. The rewritten line has lost its mark, so
    // the key at frame 12 survives with those at 0 and 10, which makes 3.
    p.WriteDB();
    EXPECT_EQ(p.GetKeyCount(), 3);
}

TEST_F(CProgramDataTest, WriteDBStoresTheScriptWithoutTemporaryKeys)
{
    TempFolder dir;
    // The length is given because the bytes contain a zero; built from the bare literal, the
    // string would stop after the first byte.
    std::string program2 = std::string("\x01\x00\x02", 3);
    std::string path = dir.Write(
        "p.vlm", File({{CWorldObjectTableSet::kTableName,
                        {Record({L(0), T("e"), T("o"), T("p"), T("old"), B("")}),
                         Record({L(1), T("e1"), T("o1"), T("p1"), T("old1"), B("zz")})}}}));
    CWorldObjectTableSet table(path.c_str());
    table.Open();

    MakePicture();
    CProgramData p;
    CByteArray data;
    for (char ch : program2)
        data.Add(BYTE(ch));
    // ID 1 is what ties this placement to the second record of the file. The names, script and
    // bytes all differ from the stored ones, so a field that was not written would show up in the
    // comparison.
    p.SetData(1, "ev", "name", "pos", kPictureScript, data, &m_material);
    p.SetPositionKey(5, 1.0, 2.0, TRUE);
    // Set by hand so that the 0 expected after WriteDB shows that saving clears it.
    p.m_nDirty = 1;
    p.WriteDB(&table);
    EXPECT_EQ(p.m_nDirty, 0u);
    EXPECT_STREQ(p.m_strScript, kPictureScript);
    EXPECT_EQ(p.GetKeyCount(), 2);

    std::string expected =
        File({{CWorldObjectTableSet::kTableName,
               {Record({L(0), T("e"), T("o"), T("p"), T("old"), B("")}),
                Record({L(1), T("ev"), T("name"), T("pos"), T(kPictureScript), B(program2)})}}});
    // Comparing the whole file also proves that the record with ID 0 was left untouched and that
    // the temporary key at frame 5 did not reach the disk.
    EXPECT_EQ(TempFolder::Read(path), expected);

    // A placement without a row writes nothing but still drops its
    // temporary keys.
    CProgramData q;
    q.SetData(9, "x", "y", "z", kPictureScript, CByteArray(), &m_material);
    q.SetPositionKey(5, 1.0, 2.0, TRUE);
    q.WriteDB(&table);
    EXPECT_EQ(q.GetKeyCount(), 2);
    EXPECT_EQ(TempFolder::Read(path), expected);

    // Read back through the table.
    ASSERT_TRUE(table.SeekID(1));
    CProgramData r;
    r.SetData(DWORD(table.m_lID), table.m_strEventName, table.m_strObjectName, table.m_strPosition,
              table.m_strProgram1, table.m_Program2, &m_material);
    EXPECT_EQ(Lines(r), Lines(p));
    // All 3 bytes come back, so the zero in the middle did not cut the data short.
    EXPECT_EQ(r.m_ProgramData.GetSize(), 3);
}

TEST_F(CProgramDataTest, MoveKeyRenamesTheLineAndRestoresFrameOrder)
{
    // A move changes the frame in two places, the frame list and the number inside the line:
    // moving 30 to 5 turns key(30,c) into key(5,c) and puts it between 0 and 10.
    struct Case {
        INT from, to;
        const char* lines;
    } cases[] = {
        {30, 5, "0:key(0,a)\r\n|5:key(5,c)\r\n|10:key(10,b)\r\n|"},
        {10, 40, "0:key(0,a)\r\n|30:key(30,c)\r\n|40:key(40,b)\r\n|"},
        // Equal frames: the moved key goes after the one already there.
        {30, 10, "0:key(0,a)\r\n|10:key(10,b)\r\n|10:key(10,c)\r\n|"},
        {0, 20, "10:key(10,b)\r\n|20:key(20,a)\r\n|30:key(30,c)\r\n|"},
    };
    for (const Case& c : cases) {
        CProgramData p;
        p.ParseScript("key(0,a)\r\nkey(10,b)\r\nkey(30,c)\r\n");
        p.MoveKey(c.from, c.to);
        EXPECT_EQ(Lines(p), c.lines) << c.from << "->" << c.to;
    }
    // With no keys, both calls have to return without touching anything.
    CProgramData empty;
    empty.MoveKey(3, 4);
    empty.RemoveKeyAt(3);
    EXPECT_EQ(empty.GetKeyCount(), 0);
}

TEST_F(CProgramDataTest, RemoveKeyAtRemovesTheGoverningKey)
{
    CProgramData p;
    p.ParseScript("key(0,a)\r\nkey(10,b)\r\nkey(30,c)\r\n");
    p.RemoveKeyAt(10);
    EXPECT_EQ(Lines(p), "0:key(0,a)\r\n|30:key(30,c)\r\n|");
    EXPECT_EQ(p.GetKeyCount(), 2);
}

TEST_F(CProgramDataTest, CopyTakesKeysStateAndItsOwnMotionCopy)
{
    MakePicture();
    CProgramData p;
    CByteArray data;
    data.Add(1);
    p.SetData(3, "ev", "obj", "pos", "key(0,hide,move(0,0))\r\nkey(10,show,move(10,0))\r\nkey(20,show,move(30,0))\r\n",
              data, &m_material);
    ShowAt(p, 12, 4.0, 5.0);
    p.m_dScaleX = 2.0;
    p.m_fOpacity = 0.5f;
    p.m_nVolume = 9;
    // Real-time play is the one field set here that the copy must not take over: it stays 0 in q,
    // while scale, opacity, volume and the reserved values follow p.
    p.m_bRealTimePlay = 1;
    p.m_nReserved[2] = 77;

    CProgramData q;
    q.Copy(p);
    EXPECT_EQ(q.m_nID, 3u);
    EXPECT_STREQ(q.m_strObjectName, "obj");
    EXPECT_EQ(Lines(q), Lines(p));
    EXPECT_EQ(q.m_pObject, &m_material);
    EXPECT_EQ(q.m_pPicture, m_material.m_pPicture);
    EXPECT_EQ(q.m_nCurrentFrame, 12);
    EXPECT_EQ(q.m_nStateFlags, p.m_nStateFlags);
    EXPECT_EQ(q.m_dScaleX, 2.0);
    EXPECT_EQ(q.m_fOpacity, 0.5f);
    EXPECT_EQ(q.m_nVolume, 9);
    EXPECT_EQ(q.m_bRealTimePlay, 0);
    EXPECT_EQ(q.m_nReserved[2], 77);
    EXPECT_EQ(q.m_ProgramData.GetSize(), 1);
    ASSERT_NE(q.m_pGraphicMove, nullptr);
    EXPECT_NE(q.m_pGraphicMove, p.m_pGraphicMove);
    // The position set on p's motion path by ShowAt comes along, although the path object itself
    // is a new one.
    EXPECT_EQ(q.m_pGraphicMove->GetX(), 4.0);

    // The copy's path runs on the copy's keys, not on the original's.
    p.ParseScript("key(0,hide)\r\nkey(10,show,move(100,0))\r\nkey(20,show,move(100,0))\r\n");
    // On q's keys frame 15 is halfway from x = 10 to x = 30, giving 20. Had the path read p's new
    // keys, it would give 100.
    q.m_pGraphicMove->Evaluate(15, &q);
    EXPECT_DOUBLE_EQ(q.m_pGraphicMove->GetX(), 20.0);

    // A source without a motion path leaves the copy without one.
    CProgramData none;
    q.Copy(none);
    EXPECT_EQ(q.m_pGraphicMove, nullptr);
}

TEST_F(CProgramDataTest, RebindTakesTheMaterialsNewMedia)
{
    MakePicture();
    CProgramData p;
    p.SetData(0, "", "", "", kPictureScript, CByteArray(), &m_material);
    ShowAt(p, 12, 1.0, 1.0);
    // From here until RebindObject the placement still holds the address of the deleted picture,
    // so nothing may use its media in between.
    delete m_material.m_pPicture;
    m_material.m_pPicture = new CDrawSurface(4, 4, 32);
    // A value other than 1, so that the 1 expected below can only come from the rebind.
    p.m_nMotionCopyFlags = 2;
    p.RebindObject();
    EXPECT_EQ(p.m_pPicture, m_material.m_pPicture);
    EXPECT_EQ(p.m_nMotionCopyFlags, 1u);
    EXPECT_EQ(p.m_nCurrentFrame, 12); // the state is not reset
    EXPECT_EQ(p.GetMediaWidth(), 4);
}

TEST_F(CProgramDataTest, EffectCheckLooksDownFromTheGoverningKey)
{
    // 50 ms a frame: at frame 20, key 2's effect counts 1000 + (20 - 10) x 50.
    struct Case {
        const char* script;
        // The answer is 100 when type and time both match the effect found. Otherwise it is the
        // index of the key holding that effect, here 2, or -1 when there is none.
        INT type, time, answer;
    } cases[] = {
        {"key(0,a)\r\nkey(10,b)\r\nkey(20,Effect1(EType3,ETime1000))\r\n", 3, 1500, 100},
        {"key(0,a)\r\nkey(10,b)\r\nkey(20,Effect1(EType3,ETime1000))\r\n", 2, 1500, 2},
        {"key(0,a)\r\nkey(10,b)\r\nkey(20,Effect1(EType3,ETime1000))\r\n", 3, 1000, 2},
        {"key(0,a)\r\nkey(10,b)\r\nkey(15,Effect1(EType3,ETime-1000))\r\nkey(20,c)\r\n", 3, 1500, 100},
        // Keys 0 and 1 never count; no effect at all gives -1.
        {"key(0,a)\r\nkey(10,Effect1(EType3,ETime1000))\r\nkey(20,c)\r\n", 3, 1500, -1},
        {"key(0,a)\r\nkey(10,b)\r\nkey(20,c)\r\n", 3, 1500, -1},
    };
    for (const Case& c : cases) {
        CProgramData p;
        p.ParseScript(c.script);
        // Frame, type and time are set directly, because the check needs only parsed keys and no
        // bound material.
        p.m_nCurrentFrame = 20;
        p.m_nEffectType = c.type;
        p.m_nEffectTime = c.time;
        EXPECT_EQ(p.CheckEffect(), c.answer) << c.script << " " << c.type << " " << c.time;
    }
}

TEST_F(CProgramDataTest, ContinuousPicturesKeepKeyPositionsOnlyWithTheirFlag)
{
    const char script[] = "key(0,hide)\r\nkey(20,show,move(0.000,0.000),mftion(1.000,1.000),cgrposset(400))\r\n";
    // The same script runs with the flag off and on, so the only difference between the two
    // expected lines is the cgrposset token.
    for (BYTE flag : {BYTE(0), BYTE(1)}) {
        CObjectData material;
        material.m_nKindCode = CObjectData::kindContinuous;
        material.m_pContinuousPicture = new CContinuousPicture();
        material.m_pContinuousPicture->m_KeyPositionFlag = flag;
        material.m_pGraphicMove = new CGraphicMove();
        CProgramData p;
        p.SetData(0, "", "", "", script, CByteArray(), &material);
        ASSERT_NE(p.m_pCgrPosValue, nullptr);
        // No table is passed, yet the lines are rewritten: with the flag at 0 the cgrposset(400)
        // that came with the script is removed from the existing key as well.
        p.WriteDB();
        EXPECT_STREQ(p.GetKeyLines()[1], flag ? "key(20,show,move(0.000,0.000),mftion(1.000,1.000),cgrposset(400))\r\n"
                                              : "key(20,show,move(0.000,0.000),mftion(1.000,1.000))\r\n");
        p.SeekFrame(30, 0, TRUE);
        p.m_nStateFlags |= CProgramData::stateShown;
        p.m_pCgrPosValue->m_BaseTime = 250;
        // With a view size of -1 no ViewRectKey token is written, which keeps the expected line
        // down to the tokens under test.
        p.m_nViewWidth = -1;
        p.m_nViewHeight = -1;
        p.WriteKey(30, FALSE);
        EXPECT_STREQ(p.GetKeyLines()[2], flag ? "key(30,show,move(0.000,0.000),mftion(1.000,1.000),cgrposset(250))\r\n"
                                              : "key(30,show,move(0.000,0.000),mftion(1.000,1.000))\r\n");
    }
}

} // namespace
