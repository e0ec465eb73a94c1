// An exported screen saver as a person meets it: the project's tables
// exported, the saver file written, the project's media then taken away,
// and the file played full screen by a real saver process on an X server
// of the test's own.
#include "editor/export/ExportDatabase.h"
#include "editor/export/SaverFileWriter.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/KeyLine.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CDisplayDevice.h"
#include "platform/display/DisplayTestHooks.h"
#include "support/PictureBuilders.h"
#include "support/RecordFileBuilder.h"
#include "support/SaverDisplayTest.h"
#include "support/SaverRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace recordfile;

namespace {

// Plays one exported project from end to end: a small project file is built by hand, the editor's
// export turns it into a database, and the saver writer joins that database to the real saver
// program. Only then is the project's bitmap deleted and the result started as a separate process,
// so what appears on the screen has to come out of the saver file itself. The order is the point
// of the test: export, write, drop the editor's display state, remove the media, play. The screen
// is judged by its pixels, with some tolerance for colour.
constexpr int kWidth = 640, kHeight = 480, kSquare = 64;
constexpr uint32_t kGround = 0x30A050; // 0xRRGGBB

// Pixels are pushed as blue, green, red, so 0, 0, 255 is pure red. A row of 64 x 3 = 192 bytes is
// already a multiple of four and needs no padding, and since the pixels are all alike the order of
// the rows does not matter.
std::string RedSquare()
{
    picture::BmpSpec bmp;
    bmp.width = kSquare;
    bmp.height = kSquare;
    for (int i = 0; i < kSquare * kSquare; ++i) {
        bmp.pixels.push_back(0);
        bmp.pixels.push_back(0);
        bmp.pixels.push_back(255);
    }
    picture::Bytes b = picture::MakeBmp(bmp);
    return std::string(b.begin(), b.end());
}

// Frame 0 gets ",hide" and any other frame ",show"; the move and mftion parts are the same for
// each key, so only the visibility changes along the script.
CString Key(int frame)
{
    CKeyTokens t;
    t.ShowHide = frame == 0 ? ",hide" : ",show";
    t.Move.Format(",move(%.3f,%.3f)", 0.0, 0.0);
    t.Mftion.Format(",mftion(%.3f,%.3f)", 1.0, 1.0);
    return FormatKeyLine(keyLineImage, frame, t);
}

// Compares the three colour channels one by one and ignores the top byte. A difference of 16 still
// passes, so 0x30 matches 0x20 to 0x40. The project asks for a 16-bit mode, which cannot hold each
// 8-bit channel exactly.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 16)
            return false;
    return true;
}

class ExportPlay : public SaverDisplayTest {};

TEST_F(ExportPlay, ExportedSaverPlaysWithoutTheProjectsMedia)
{
    if (IsSkipped())
        return;
    TempFolder folder, media;
    const std::string square = media.Write("square.bmp", RedSquare());
    // Swaps red and blue, because the table keeps the colour with red in the low byte: 0x30A050
    // becomes 0x50A030.
    const uint32_t colour = ((kGround & 0xFF) << 16) | (kGround & 0xFF00) | (kGround >> 16);
    // Hidden at frame 0, shown from frame 1, with a last key at 20, the same frame that is given
    // below as the end of play.
    const std::string script = std::string(Key(0)) + std::string(Key(1)) + std::string(Key(20));
    // The second object row holds only the bitmap's path and a closing zero byte, not its pixels;
    // the export has to fetch those while the file still exists.
    const std::string project = folder.Write(
        "VPJ1.tmp",
        File({{CEnvironmentSet::kTableName,
               {Record({L(0), L(1001), T(std::string(CEnvironmentSet::FormatScreenMode(kWidth, kHeight, 16))),
                        T("20"), L(0), T("作者"), T("情報"), T("")})}},
              {CObjectTableSet::kTableName,
               {Record({L(0), T(CBKObjectData::kReservedName), B(U32(colour)), T(CBKObjectData::kKindColour), T("")}),
                Record({L(1), T("赤"), B(square + '\0'), T("bmp"), T("GraphicMoveType0,")})}},
              {CWorldObjectTableSet::kTableName,
               {Record({L(0), T("ev0"), T("赤"), T(CWorldObjectTableSet::kPositionText), T(script), B("")})}}}));

    // The editor's side: the project's open tables and loaded materials.
    DDTestReset();
    g_pDisplayDevice = new CDisplayDevice;
    {
        CWorldObjectTableSet programs(project.c_str());
        programs.Open();
        CEnvironmentSet settings(project.c_str());
        settings.Open();
        CObjectTableSet objects;
        objects.m_strDatabase = project.c_str();
        objects.Open();
        CObjectData loaded;
        loaded.m_strName = "赤";
        CPtrArray list;
        // The list holds a bare pointer to a local, as the source does to the tables, so all of
        // them must live until the export has returned.
        list.Add(&loaded);
        CExportSource source;
        source.m_pPrograms = &programs;
        source.m_pSettings = &settings;
        source.m_pObjects = &objects;
        source.m_pObjectList = &list;
        source.m_nPlayEndFrame = 20;
        const std::string database = folder / "tempout.lll";
        CString error;
        ASSERT_EQ(BuildExportDatabase(source, database.c_str(), &error), EXPORTDB_OK) << error.GetString();

        std::filesystem::create_directory(folder / "tmp");
        CSaverFileJob job;
        job.m_strTemplate = VEL_SAVER_PROGRAM;
        job.m_strDatabase = database.c_str();
        job.m_strOutput = (folder / "Square.scr").c_str();
        job.m_strTempDir = (folder / "tmp/").c_str();
        job.m_Protected.Add(project.c_str());
        ASSERT_EQ(WriteSaverFile(job, &error), SAVERFILE_OK) << error.GetString();
    }
    delete g_pDisplayDevice;
    g_pDisplayDevice = nullptr;
    DDTestReset();
    // The bitmap goes after the export and before the saver starts. A saver that still looked for
    // it by its path would show no red.
    std::filesystem::remove(square);

    SaverRun run(folder / "Square.scr");
    run.UseDisplay();
    run.SetEnv("DISPLAY", m_server->Display());
    // The variable names the X authority file of the surrounding session, which has nothing to do
    // with the test's own server.
    run.UnsetEnv("XAUTHORITY");
    // "/s" is the switch with which Windows starts a screen saver full screen.
    ASSERT_TRUE(run.Start({"/s"}));
    bool ground = false, red = false;
    EXPECT_TRUE(WaitFor([&] {
        // Both flags start afresh with each grab, so the two colours must be on the screen at the
        // same moment.
        ground = red = false;
        for (uint32_t p : m_x->GrabScreen()) {
            ground = ground || Near(p, kGround);
            red = red || Near(p, 0xFF0000);
        }
        // A saver that has ended also stops the wait, without sitting out the timeout. The wait
        // then counts as fulfilled, which is why the colours and the running process are checked
        // again below.
        return (ground && red) || !run.IsRunning();
    })) << "the project's ground and its square on the screen";
    EXPECT_TRUE(ground);
    EXPECT_TRUE(red);
    EXPECT_TRUE(run.IsRunning());
    m_x->PressKey(0xFF1B); // Esc
    EXPECT_EQ(run.Wait(20000), 0u);
}

} // namespace
