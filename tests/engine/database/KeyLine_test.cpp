/*
 * Checks the functions that read and write key lines such as "key(12,show,move(3.000,-4.500))".
 * ParseKeyScript splits a script into lines and a parallel array of frame numbers, and
 * FindKeyIndexIn and GetKeyFrameAt search such frames. ParseMovePoint, FormatKeyLine and
 * RemoveCgrPosSetToken work on one line. The tables include broken input, since its exact result
 * is part of what must not change.
 */
#include "engine/database/KeyLine.h"

#include <gtest/gtest.h>

#include <string>

// The first move token wins, and "mftion" does not count as one. A token without numbers is still
// found and gives zeros, and nan and inf are turned into 0 as well.
TEST(KeyLineTest, ParseMovePointReadsTheFirstMoveToken)
{
    struct Case {
        const char* line;
        BOOL found;
        double x, y;
    } cases[] = {
        {"key(12,show,move(3.000,-4.500),mftion(1.000,1.000))\r\n", TRUE, 3.0, -4.5},
        {"key(0,hide,move(0,0))", TRUE, 0.0, 0.0},
        {"key(5,move(1,2),move(7,8))", TRUE, 1.0, 2.0},
        {"key(5,mftion(2.0,3.0))\r\n", FALSE, 0.0, 0.0},
        {"key(5,move(", TRUE, 0.0, 0.0},
        {"key(5,move(nan,inf))", TRUE, 0.0, 0.0},
        {"", FALSE, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        // Neither value appears in the table, so a line without a move token must set both to 0
        // and not leave them alone.
        double x = 99, y = 99;
        EXPECT_EQ(ParseMovePoint(c.line, x, y), c.found) << c.line;
        EXPECT_EQ(x, c.x) << c.line;
        EXPECT_EQ(y, c.y) << c.line;
    }
}

namespace {
// The "|" makes the line borders visible, so a missing or doubled CRLF cannot hide.
std::string Joined(const CStringArray& lines)
{
    std::string out;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        out += std::string(lines[i]) + "|";
    return out;
}
std::string Frames(const CUIntArray& frames)
{
    std::string out;
    // The array holds unsigned values. The cast brings a negative frame back, so -3 is compared as
    // "-3".
    for (INT_PTR i = 0; i < frames.GetSize(); ++i)
        out += std::to_string(int(frames[i])) + " ";
    return out;
}
} // namespace

TEST(KeyLineTest, ParseKeyScriptSplitsLinesAndFrames)
{
    struct Case {
        const char* script;
        const char* lines; // each line followed by "|"
        const char* frames;
    } cases[] = {
        {"key(0,hide,move(0,0))\r\nkey(10,show,move(0,0),mftion(1.0,1.0))\r\n",
         "key(0,hide,move(0,0))\r\n|key(10,show,move(0,0),mftion(1.0,1.0))\r\n|", "0 10 "},
        // A last line without its CRLF is kept with one added.
        {"key(0,stop)\r\nkey(30,play,volume(80)", "key(0,stop)\r\n|key(30,play,volume(80)\r\n|", "0 30 "},
        // Without "key" the unterminated rest is dropped.
        {"key(0,stop)\r\ngarbage", "key(0,stop)\r\n|", "0 "},
        // An empty line ends the lines; the rest becomes one line, its frame
        // read from its fifth character ("\r\nke" are the first four).
        {"key(0,hide)\r\n\r\nkey(7,show)\r\nkey(9,hide)\r\n",
         "key(0,hide)\r\n|\r\nkey(7,show)\r\nkey(9,hide)\r\n\r\n|", "0 0 "},
        {"\r\nkey(25,show)", "\r\nkey(25,show)\r\n|", "0 "},
        // Keys keep the order of the text; no number gives frame 0, a huge
        // one is clamped, a negative one stays negative.
        {"key(20,a)\r\nkey(5,b)\r\nkey(x)\r\nkey(99999999999)\r\nkey(-3)\r\n",
         "key(20,a)\r\n|key(5,b)\r\n|key(x)\r\n|key(99999999999)\r\n|key(-3)\r\n|", "20 5 0 2147483647 -3 "},
        {"", "", ""},
        {"\r\n", "", ""},
        {"key", "key\r\n|", "0 "},
    };
    for (const Case& c : cases) {
        CUIntArray frames;
        CStringArray lines;
        // Old content in both arrays must be gone afterwards, even for an empty script.
        frames.Add(77);
        lines.Add("stale");
        ParseKeyScript(c.script, frames, lines);
        EXPECT_EQ(Joined(lines), c.lines) << c.script;
        EXPECT_EQ(Frames(frames), c.frames) << c.script;
    }
}

// The frames must be in ascending order. Of two keys on the same frame the later one counts: frame
// 10 gives index 2, not 1. A frame before the first key gives index 0, and so does an empty list.
TEST(KeyLineTest, FindKeyIndexPicksTheLastKeyNotAfterTheFrame)
{
    const UINT frames[] = {0, 10, 10, 30};
    struct Case {
        INT frame, index, keyFrame;
    } cases[] = {{-1, 0, 0}, {0, 0, 0}, {9, 0, 0}, {10, 2, 10}, {29, 2, 10}, {30, 3, 30}, {1000, 3, 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(FindKeyIndexIn(c.frame, frames, 4), c.index) << c.frame;
        EXPECT_EQ(GetKeyFrameAt(c.frame, frames, 4), c.keyFrame) << c.frame;
    }
    const UINT late[] = {20, 40};
    EXPECT_EQ(FindKeyIndexIn(5, late, 2), 0);
    EXPECT_EQ(FindKeyIndexIn(5, nullptr, 0), 0);
    EXPECT_EQ(GetKeyFrameAt(5, nullptr, 0), 0);
}

TEST(KeyLineTest, FormatKeyLineUsesEachLayoutsTokenOrder)
{
    // The tokens carry their own leading comma, so an empty one leaves no gap in the line. Temp
    // has none and is joined directly to what stands before it.
    CKeyTokens t;
    t.ShowHide = ",show";
    t.Move = ",move(3.000,-4.500)";
    t.Mftion = ",mftion(1.000,1.000)";
    t.Opacity = ",opacity(0.500000)";
    t.CgrPosSet = ",cgrposset(400)";
    t.ViewRect = ",ViewRectKey(1,2,3,4)";
    t.Effect = ",Effect1(EType1,ETime1000)";
    t.Loop = ",loop";
    t.Play = ",play";
    t.Volume = ",volume(80)";
    t.Balance = ",balance(-20)";
    t.Temp = "temp";
    EXPECT_STREQ(FormatKeyLine(keyLineImage, 12, t),
                 "key(12,show,move(3.000,-4.500),mftion(1.000,1.000),opacity(0.500000),cgrposset(400),"
                 "ViewRectKey(1,2,3,4),Effect1(EType1,ETime1000)temp)\r\n");
    // The sound layout takes only loop, play, Temp, volume and balance and drops the picture
    // tokens. Temp follows play here, while the other two put it just before the closing bracket.
    EXPECT_STREQ(FormatKeyLine(keyLineSound, 30, t), "key(30,loop,playtemp,volume(80),balance(-20))\r\n");
    EXPECT_STREQ(FormatKeyLine(keyLineMovie, 7, t),
                 "key(7,loop,play,show,move(3.000,-4.500),mftion(1.000,1.000),volume(80),balance(-20),"
                 "opacity(0.500000),ViewRectKey(1,2,3,4),Effect1(EType1,ETime1000)temp)\r\n");
    EXPECT_STREQ(FormatKeyLine(keyLineNone, 7, t), "");
    EXPECT_STREQ(FormatKeyLine(keyLineImage, 0, CKeyTokens()), "key(0)\r\n");
}

// A token is cut from its comma to its closing bracket, wherever it stands. Without that bracket
// the cut ends before the CRLF, so the line end survives. Text without the comma in front is not a
// token and stays.
TEST(KeyLineTest, RemoveCgrPosSetTokenCutsEveryCommaLedToken)
{
    struct Case {
        const char* in;
        const char* out;
        BOOL changed;
    } cases[] = {
        {"key(20,show,move(0.000,0.000),mftion(1.000,1.000),cgrposset(400))\r\n",
         "key(20,show,move(0.000,0.000),mftion(1.000,1.000))\r\n", TRUE},
        {"key(1,cgrposset(1),show,cgrposset(2))\r\n", "key(1,show)\r\n", TRUE},
        {"key(1,show,cgrposset(12\r\n", "key(1,show\r\n", TRUE},
        {"key(1,showcgrposset(5))\r\n", "key(1,showcgrposset(5))\r\n", FALSE},
    };
    for (const Case& c : cases) {
        CString line = c.in;
        EXPECT_EQ(RemoveCgrPosSetToken(line), c.changed) << c.in;
        EXPECT_STREQ(line, c.out) << c.in;
    }
}
