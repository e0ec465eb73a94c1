/*
 * Checks how the settings row of a project file is opened, repaired, written back and mirrored
 * into the project globals. The fixture tests build record file bytes with Settings and
 * SettingsFile, put them in p.vlm, open a CEnvironmentSet on that path and compare its fields, the
 * globals or the raw bytes. Only the table that g_pEnvironmentSet points at fills the globals, so
 * tests that read them set the pointer before Open. The modes a stored screen text is matched
 * against come from Offer, which therefore has to run before Open too.
 */
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/ProjectGlobals.h"
#include "platform/window/WinUser.h"
#include "support/DisplayFixture.h"
#include "support/RecordFileBuilder.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace recordfile;

namespace {

// The fields are positional and must follow the column order of the table, because whole files are
// compared byte by byte. Speed and mode are text columns, which lets a test store values such as
// "abc" or "?".
std::string Settings(int32_t frames, const std::string& mode, const std::string& speed, int32_t byFrame = 0,
                     const std::string& packed = "")
{
    return Record({L(0), L(frames), T(mode), T(speed), L(byFrame), T(CEnvironmentSet::kDefaultAuthor),
                   T(CEnvironmentSet::kDefaultAppInfo), T(packed)});
}

// With no rows, marked false stands for a table that never held a row, and marked true for one
// whose row was deleted.
std::string SettingsFile(const std::vector<std::string>& rows, bool marked = true)
{
    return File({{CEnvironmentSet::kTableName, rows, marked}});
}

// Uses the class's own formatter, so stored and expected texts keep the same form; the first test
// pins that form with a literal.
std::string Mode(int w, int h, int b)
{
    return std::string(CEnvironmentSet::FormatScreenMode(w, h, b));
}

// The display offers the given modes; the globals are put back afterwards.
class CEnvironmentSetTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // Aggregate initialisation: the order here has to match the member order of Saved, or a
        // value would be restored into the wrong global.
        m_saved = {g_dFramesPerSecond, g_dFrameTime, g_nFrameCount, g_nProjectWidth, g_nProjectHeight, g_nProjectBits,
                   g_bFrameByFrame};
        Offer({640, 480, 16, 800, 600, 16, 1024, 768, 16});
    }
    void TearDown() override
    {
        // Tests leave this pointing at a table that was local to the test body and is gone by now.
        g_pEnvironmentSet = nullptr;
        g_dFramesPerSecond = m_saved.fps;
        g_dFrameTime = m_saved.frameTime;
        g_nFrameCount = m_saved.frames;
        g_nProjectWidth = m_saved.w;
        g_nProjectHeight = m_saved.h;
        g_nProjectBits = m_saved.b;
        g_bFrameByFrame = m_saved.byFrame;
        // A failed retry in the setter test posts a quit, which would otherwise still be seen by
        // later tests that expect none.
        vel::ResetQuitState();
        DisplayFixture::TearDown();
    }
    // Takes a flat list of width, height and depth triples, so nine numbers are three modes. The
    // list is kept in a member because it is handed over by pointer, and the device is recreated
    // after the new list is in place.
    void Offer(const std::vector<DWORD>& triples)
    {
        m_offered = triples;
        DDTestSetOfferedModes(m_offered.data(), int(m_offered.size() / 3));
        RecreateDevice();
    }
    std::string Path() const { return m_dir + "/p.vlm"; }
    std::string Write(const std::string& bytes) const
    {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the path is returned.
        std::ofstream(Path(), std::ios::binary) << bytes;
        return Path();
    }
    std::string Bytes() const { return TempFolder::Read(Path()); }

    struct Saved {
        double fps, frameTime;
        int frames, w, h, b;
        BYTE byFrame;
    } m_saved;
    std::vector<DWORD> m_offered;
};

TEST_F(CEnvironmentSetTest, NewOrEmptyTableGetsTheDefaultRow)
{
    // A new file, a table that never held a row and one whose row was
    // deleted all end with the default row.
    for (int shape = 0; shape < 3; ++shape) {
        // Removes the file of the previous round, so that shape 0 really opens a path without a
        // file.
        std::filesystem::remove(Path());
        if (shape == 1)
            Write(SettingsFile({}, false));
        if (shape == 2)
            Write(SettingsFile({}, true));
        CEnvironmentSet env(Path().c_str());
        env.Open();
        // The default row has 1001 frames and a speed of 20, and its mode is one the display
        // offers.
        EXPECT_EQ(Bytes(), SettingsFile({Settings(1001, Mode(640, 480, 16), "20")})) << shape;
        // Spelled out rather than built with Mode, so a change in the text format itself is
        // noticed.
        EXPECT_STREQ(env.m_strPixelFormat, "横640, 縦480, 色ビット16");
    }
}

TEST_F(CEnvironmentSetTest, OpenFillsTheGlobalsOnlyForTheProjectTable)
{
    Write(SettingsFile({Settings(300, Mode(800, 600, 16), "25", 1)}));
    CEnvironmentSet env(Path().c_str());
    g_pEnvironmentSet = &env;
    env.Open();
    EXPECT_DOUBLE_EQ(g_dFramesPerSecond, 25.0);
    // The frame time is in milliseconds: 1000 / 25 = 40.
    EXPECT_DOUBLE_EQ(g_dFrameTime, 40.0);
    EXPECT_EQ(g_nFrameCount, 300);
    EXPECT_EQ(g_nProjectWidth, 800);
    EXPECT_EQ(g_nProjectHeight, 600);
    EXPECT_EQ(g_nProjectBits, 16);
    EXPECT_EQ(g_bFrameByFrame, 1);

    // Another table, on the export's file, leaves them alone.
    std::string other = m_dir + "/out.lll";
    {
        std::ofstream(other, std::ios::binary) << SettingsFile({Settings(5, Mode(1024, 768, 16), "10")});
    }
    CEnvironmentSet export_(other.c_str());
    export_.Open();
    // SetFrameCount takes its argument by reference and may write the old value back, so it needs
    // a variable rather than a literal.
    LONG frames = 7;
    export_.SetFrameCount(frames);
    EXPECT_EQ(g_nFrameCount, 300);
    EXPECT_DOUBLE_EQ(g_dFramesPerSecond, 25.0);

    // Writing the project's row sets them again.
    CString speed = "10";
    EXPECT_EQ(env.SetSpeed(speed), 0);
    EXPECT_DOUBLE_EQ(g_dFrameTime, 100.0);
}

TEST_F(CEnvironmentSetTest, SpeedAndFrameCountFallBackAndStayBounded)
{
    // Speeds that are zero, negative or not a number fall back to 20, while positive ones are
    // clamped to 1 through 100: 0.001 gives 1 and 1e9 gives 100. Frame counts below 2 fall back to
    // 1001. The two repairs are independent, so "-5" with 10 frames keeps its 10.
    struct Case {
        const char* speed;
        int32_t frames;
        double fps;
        int expectFrames;
    } cases[] = {
        {"0", 0, 20.0, 1001},     {"abc", -3, 20.0, 1001}, {"-5", 10, 20.0, 10},
        {"0.001", 10, 1.0, 10},   {"1e9", 10, 100.0, 10},  {"12.5", 10, 12.5, 10},
        // One frame leaves no valid frame (frame 1 .. count - 1).
        {"10", 1, 10.0, 1001},    {"10", 2, 10.0, 2},
    };
    for (const Case& c : cases) {
        Write(SettingsFile({Settings(c.frames, Mode(640, 480, 16), c.speed)}));
        CEnvironmentSet env(Path().c_str());
        g_pEnvironmentSet = &env;
        env.Open();
        EXPECT_DOUBLE_EQ(g_dFramesPerSecond, c.fps) << c.speed;
        // The frame time follows the bounded speed, not the stored one: "0.001" becomes 1 frame
        // per second and so 1000 ms.
        EXPECT_DOUBLE_EQ(g_dFrameTime, 1000.0 / c.fps) << c.speed;
        EXPECT_EQ(g_nFrameCount, c.expectFrames) << c.speed;
        // The table is local to this round, so the global must let go of it before it is
        // destroyed.
        g_pEnvironmentSet = nullptr;
    }
}

// One row of the mode table: the modes on offer as flat triples, the text stored in the file, the
// keep flag, the expected numbers and the text the file should hold afterwards.
struct ModeCase {
    std::vector<DWORD> offered;
    std::string text;
    BOOL keep;
    int w, h, b;
    std::string stored;
};

TEST_F(CEnvironmentSetTest, ParseScreenModeChoosesTheNearestOfferedMode)
{
    const std::vector<DWORD> depths = {640, 480, 8, 640, 480, 16, 640, 480, 24, 640, 480, 32};
    const std::vector<DWORD> around = {640, 480, 16, 1024, 768, 16};
    // Size is decided before depth. For 800x600x16 with 1280x1024, 1024x768 and 1024x600 on offer,
    // 1024x600 is the smallest that covers both sides, so it wins with 32 bits although 1024x768
    // has the requested 16. For 800x450 with 640x480 and 1024x400, each mode is larger on one side
    // and smaller on the other, so neither search finds one and the first mode is taken.
    const ModeCase cases[] = {
        // Offered as it stands.
        {around, Mode(1024, 768, 16), FALSE, 1024, 768, 16, Mode(1024, 768, 16)},
        // Portrait texts are read landscape.
        {around, Mode(480, 640, 16), FALSE, 640, 480, 16, Mode(640, 480, 16)},
        // Same size: 24 bits before 16 before 32 before others.
        {depths, Mode(640, 480, 15), FALSE, 640, 480, 24, Mode(640, 480, 24)},
        {{640, 480, 8, 640, 480, 32, 640, 480, 16}, Mode(640, 480, 15), FALSE, 640, 480, 16, Mode(640, 480, 16)},
        {{640, 480, 8, 640, 480, 15}, Mode(640, 480, 24), FALSE, 640, 480, 15, Mode(640, 480, 15)},
        // The smallest larger mode, then the largest smaller one.
        {around, Mode(800, 600, 16), FALSE, 1024, 768, 16, Mode(1024, 768, 16)},
        {{1280, 1024, 32, 1024, 768, 16, 1024, 768, 32, 1024, 600, 32}, Mode(800, 600, 16), FALSE, 1024, 600, 32,
         Mode(1024, 600, 32)},
        {{1024, 768, 32, 1024, 768, 16}, Mode(800, 600, 8), FALSE, 1024, 768, 16, Mode(1024, 768, 16)},
        {{640, 480, 16}, Mode(800, 600, 16), FALSE, 640, 480, 16, Mode(640, 480, 16)},
        {{320, 240, 16, 640, 400, 16, 640, 480, 32}, Mode(800, 600, 16), FALSE, 640, 480, 32, Mode(640, 480, 32)},
        // Nothing fits either way: the first mode.
        {{640, 480, 16, 1024, 400, 16}, Mode(800, 450, 16), FALSE, 640, 480, 16, Mode(640, 480, 16)},
        // An empty text takes the first mode.
        {around, "", FALSE, 640, 480, 16, Mode(640, 480, 16)},
        // Keeping the requested mode beside the chosen one.
        {around, Mode(800, 600, 16), TRUE, 1024, 768, 16, Mode(1024, 768, 16) + ", OScreenMode" + Mode(800, 600, 16)},
        {around, Mode(1024, 768, 16) + ", OScreenMode" + Mode(800, 600, 16), TRUE, 1024, 768, 16,
         Mode(1024, 768, 16) + ", OScreenMode" + Mode(800, 600, 16)},
        {{800, 600, 16, 1024, 768, 16}, Mode(1024, 768, 16) + ", OScreenMode" + Mode(800, 600, 16), TRUE, 800, 600, 16,
         Mode(800, 600, 16)},
        {around, Mode(640, 480, 24), TRUE, 640, 480, 16, Mode(640, 480, 16)},
        // A text without numbers asks for no mode worth keeping.
        {around, "?", TRUE, 640, 480, 16, Mode(640, 480, 16)},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.text + (c.keep ? " kept" : ""));
        Offer(c.offered);
        Write(SettingsFile({Settings(10, c.text, "20")}));
        CEnvironmentSet env(Path().c_str());
        // Set before Open, so that it holds for any correction of the row from Open onwards.
        env.m_bKeepRequestedMode = c.keep;
        env.Open();
        int w = 0, h = 0, b = 0;
        // The numbers come back through the reference arguments; the text checked below must
        // describe the same choice.
        EXPECT_EQ(env.ParseScreenMode(w, h, b), 0);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(b, c.b);
        // A shorter last record leaves stale bytes at the end of the file.
        std::string expected = SettingsFile({Settings(10, c.stored, "20")});
        // Only the leading part is compared. When the requested mode is offered again, the ",
        // OScreenMode" part is dropped and the new record is shorter than the one it overwrites.
        EXPECT_EQ(Bytes().substr(0, expected.size()), expected);
    }
}

TEST_F(CEnvironmentSetTest, OfferedModeTextIsNotRewritten)
{
    Write(SettingsFile({Settings(10, Mode(800, 600, 16), "20")}));
    // Dated an hour back, so that even a rewrite with identical bytes would show as a newer time.
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(Path(), old);
    CEnvironmentSet env(Path().c_str());
    g_pEnvironmentSet = &env;
    env.Open();
    EXPECT_EQ(std::filesystem::last_write_time(Path()), old);
}

TEST_F(CEnvironmentSetTest, ProjectTableChoosesItsModeWhenOpened)
{
    // The project asks for a mode the display lacks: the row is corrected
    // while the globals are set, and they hold the chosen mode.
    Write(SettingsFile({Settings(10, Mode(700, 500, 16), "20")}));
    CEnvironmentSet env(Path().c_str());
    g_pEnvironmentSet = &env;
    env.Open();
    EXPECT_EQ(g_nProjectWidth, 800);
    EXPECT_EQ(g_nProjectHeight, 600);
    // The whole file can be compared here: 700x500 and 800x600 have equally long texts, so the
    // corrected record leaves no stale bytes.
    EXPECT_EQ(Bytes(), SettingsFile({Settings(10, Mode(800, 600, 16), "20")}));
}

// Fails the next `failures` writes with a disk-full error.
class FailingEnvironment : public CEnvironmentSet {
public:
    using CEnvironmentSet::CEnvironmentSet;
    // The setters store their row through this virtual method. A failing call throws before the
    // base class writes, so the file keeps its former bytes, and the counter drops first so that
    // the retry sees one failure fewer.
    void Update() override
    {
        if (failures > 0) {
            --failures;
            AfxThrowFileException(CFileException::diskFull);
        }
        CEnvironmentSet::Update();
    }
    int failures = 0;
};

TEST_F(CEnvironmentSetTest, SettersRetryWithTheOldValue)
{
    Write(SettingsFile({Settings(300, Mode(800, 600, 16), "20")}));
    FailingEnvironment env(Path().c_str());
    env.Open();

    LONG frames = 500;
    EXPECT_EQ(env.SetFrameCount(frames), 0);
    EXPECT_EQ(Bytes(), SettingsFile({Settings(500, Mode(800, 600, 16), "20")}));

    {
        ScriptedMessageBoxes boxes;
        // One failure: storing the new mode fails and storing the old one succeeds. The setter
        // returns 1, shows one message, and puts the old mode back into both the field and the
        // caller's variable.
        env.failures = 1;
        CString mode = Mode(1024, 768, 16).c_str();
        EXPECT_EQ(env.SetPixelFormat(mode), 1);
        EXPECT_STREQ(mode, Mode(800, 600, 16).c_str());
        EXPECT_STREQ(env.m_strPixelFormat, Mode(800, 600, 16).c_str());
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_FALSE(vel::IsQuitPosted());
    }
    {
        ScriptedMessageBoxes boxes;
        // Two failures: the retry with the old value fails as well. The setter returns 2, shows a
        // second message and posts a quit with code 1.
        env.failures = 2;
        frames = 900;
        EXPECT_EQ(env.SetFrameCount(frames), 2);
        EXPECT_EQ(frames, 500);
        EXPECT_EQ(env.m_lFrameCount, 500);
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_STREQ(boxes.Shown()[1].text, "プログラムに重大なエラーが起こりました。\nアプリケーションを終了します。");
        EXPECT_TRUE(vel::IsQuitPosted());
        EXPECT_EQ(vel::GetQuitCode(), 1);
    }
    // The 500 written by the first, successful call is still in the file; neither 1024x768 nor 900
    // reached it.
    EXPECT_EQ(Bytes(), SettingsFile({Settings(500, Mode(800, 600, 16), "20")}));
}

TEST_F(CEnvironmentSetTest, NoDisplayModeEndsTheStartAsAFailure)
{
    // An empty list means zero modes, so there is not even a first mode to fall back on.
    Offer({});
    Write(SettingsFile({Settings(10, Mode(640, 480, 16), "20")}));
    std::string path = Path();
    // The statement runs in a child process, so its exit with code 1 does not end the test
    // program.
    EXPECT_EXIT(
        {
            ScriptedMessageBoxes boxes;
            CEnvironmentSet env(path.c_str());
            env.Open();
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(CEnvironmentSetPackedTest, PackedSettingsSplitAtTheMarkers)
{
    // Without the icon marker both outputs keep what the caller put in, here "old" and 7. With it,
    // the icon path runs up to the exit key marker or the end of the text and may be empty; a
    // missing exit key marker leaves the 7.
    struct Case {
        std::string text;
        BOOL hasIcon;
        const char* icon;
        int exitKey;
    } cases[] = {
        {"", FALSE, "old", 7},
        {"anything", FALSE, "old", 7},
        {"lead\n&&ICONPath&&/a/b.ico", TRUE, "/a/b.ico", 7},
        {"\n&&ICONPath&&/a.ico\n&&ExitKeyCheck&&1", TRUE, "/a.ico", 1},
        {"\n&&ICONPath&&\n&&ExitKeyCheck&&0", TRUE, "", 0},
    };
    for (const Case& c : cases) {
        CString icon = "old";
        int exitKey = 7;
        EXPECT_EQ(CEnvironmentSet::ReadPackedSettings(c.text.c_str(), icon, exitKey), c.hasIcon) << c.text;
        EXPECT_STREQ(icon, c.icon) << c.text;
        EXPECT_EQ(exitKey, c.exitKey) << c.text;
    }
    // Writing puts the icon first and the exit key second, the same shape as the fourth case
    // above, so the reader can split it again.
    EXPECT_STREQ(CEnvironmentSet::MakePackedSettings("/i.ico", 1), "\n&&ICONPath&&/i.ico\n&&ExitKeyCheck&&1");
}

} // namespace
