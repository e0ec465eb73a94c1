// The whole way of a project to a screen saver: a project with every form of
// material is exported through the editor's own command, its media are then
// taken away, and the exported file plays full screen on an X server of the
// test's own, showing what the editor's view shows.
#include "editor/editors/CFrameView.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/editors/PlayRange.h"
#include "editor/export/OutputScreenSaver.h"
#include "editor/shell/CVelmoriaView.h"
#include "engine/database/AppendedData.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CProgramData.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/KeyLine.h"
#include "engine/database/OwnSaverFile.h"
#include "engine/database/PackFile.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CWorkSurface.h"
#include "resources/editor/resource.h"
#include "support/MediaFixtures.h"
#include "support/PrivateXServer.h"
#include "support/RecordFileBuilder.h"
#include "support/SaverDisplayTest.h"
#include "support/SaverRun.h"
#include "support/SurfacePng.h"
#include "support/ViewComposition.h"
#include "tests/editor/export/EditorExportFixture.h"
#include "tools/x11/XServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace recordfile;

// One size for the X server, the project's screen mode and the compared pictures, so pixels can be
// matched index by index.
constexpr int kWidth = 640, kHeight = 480;
// The last key of every placement. The compared frame, 10, lies between the keys 1 and 40, where
// nothing changes place.
const int kLastKey = 40;

std::string Text(const CString& s) { return static_cast<LPCTSTR>(s); }

// A placement standing still from frame 1 to the last key at a point of
// the project screen (from its top-left corner).
std::string StillScript(int layout, int x, int y)
{
    std::string script;
    // Frame 0 hides the placement or stops its medium, frame 1 shows or plays it, and the last key
    // repeats that state to hold it.
    for (int frame : {0, 1, kLastKey}) {
        // Fresh tokens for each key, so a field the layout does not use stays at its default.
        CKeyTokens t;
        t.ShowHide = frame == 0 ? ",hide" : ",show";
        if (layout == keyLineSound) {
            t.Play = frame == 0 ? ",stop" : ",play";
            t.Volume = ",volume(100)";
            t.Balance = ",balance(0)";
        } else {
            // Key lines count from the screen's centre: the point (60, 60) becomes (60 - 320, 60 -
            // 240) = (-260, -180).
            t.Move.Format(",move(%.3f,%.3f)", double(x - kWidth / 2), double(y - kHeight / 2));
            t.Mftion = ",mftion(1.000,1.000)";
            if (layout == keyLineMovie) {
                t.Loop = ",loop";
                t.Play = frame == 0 ? ",stop" : ",play";
                t.Volume = ",volume(100)";
                t.Balance = ",balance(0)";
            }
        }
        script += Text(FormatKeyLine(layout, frame, t));
    }
    return script;
}

// Gives each test an editor with a cleared output path and the saver template set, and supplies
// the steps of the comparison: MakeProject writes the project, EditorFrame takes the expected
// picture and MovingParts marks the pixels to leave out.
class ExportEndToEnd : public EditorExportTest {
protected:
    void SetUp() override
    {
        EditorExportTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for
        // here. TearDown still runs after a skip.
        if (IsSkipped())
            return;
        ::setenv("VEL_KERNEL_NAMESPACE", ("t" + std::to_string(::getpid())).c_str(), 1);
        RememberedOutputPath().Empty();
        SetSaverTemplatePathForTest(VEL_SAVER_PROGRAM);
    }
    void TearDown() override
    {
        // Both settings outlast the fixture, so they are reset here or the next test would start
        // with this one's paths.
        SetSaverTemplatePathForTest(nullptr);
        RememberedOutputPath().Empty();
        EditorExportTest::TearDown();
    }

    // The sample's materials made with their media in a folder of the test,
    // the media forms the sample lacks added, every one placed standing
    // still, and the sounds playing.
    std::string MakeProject()
    {
        const std::string media = m_files / "media";
        const std::string made = m_files / "made.vlm";
        const std::string command = std::string("'") + VEL_MAKE_SAMPLE_TOOL + "' '" + made + "' '" + media + "'";
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(std::system(command.c_str()), 0);
        struct Material {
            std::string name, blob, kind, other;
        };
        std::vector<Material> materials;
        {
            // The inner scope ends the use of the sample's table before the new project is put
            // together from the copied rows.
            CObjectTableSet sample;
            sample.m_strDatabase = made.c_str();
            sample.Open();
            for (sample.MoveFirst(); !sample.IsEOF(); sample.MoveNext())
                materials.push_back({Text(sample.m_strName),
                                     std::string(reinterpret_cast<const char*>(sample.m_Object.GetData()),
                                                 size_t(sample.m_Object.GetSize())),
                                     Text(sample.m_strKind), Text(sample.m_strOtherData)});
            sample.Close();
        }
        // Source fixture and name in the media folder. The copies come after the sample tool has
        // made that folder, and copy_file throws if a target exists, so the new names must not
        // clash with the tool's own.
        const std::pair<const char*, const char*> copies[] = {{"seq/frame1.png", "still.png"},
                                                              {"mono.mp3", "voice.mp3"},
                                                              {"tone.mid", "tone.mid"},
                                                              {"movie.mpg", "movie.mpg"}};
        for (const auto& c : copies)
            std::filesystem::copy_file(veltest::MediaFixture(c.first), media + "/" + c.second);
        std::filesystem::copy_file(VEL_TEST_DATA_DIR "/display/blue8x8.jpg", media + "/blue.jpg");
        // As in the sample's rows that refer to files, the blob is the path with its closing zero.
        auto path = [&](const char* name) { return media + "/" + name + '\0'; };
        materials.push_back({"緑png", path("still.png"), "bmp", "GraphicMoveType0,"});
        materials.push_back({"青jpg", path("blue.jpg"), "jpg", "GraphicMoveType0,"});
        materials.push_back({"声mp3", path("voice.mp3"), "wav", ""});
        materials.push_back({"音mid", path("tone.mid"), "wav", ""});
        materials.push_back({"動mpg", path("movie.mpg"), "mpg", "GraphicMoveType0,"});

        // The name ties a placement to its material, and the layout decides which tokens
        // StillScript writes. For sounds the point is ignored, hence the zeros.
        struct Placement {
            const char* name;
            int layout, x, y;
        };
        // Points are spread over the screen so that the areas masked for moving parts leave the
        // still pictures to be compared.
        const Placement placements[] = {
            {"ボール", keyLineImage, 60, 60},    {"星", keyLineImage, 160, 60},      {"泡", keyLineImage, 250, 60},
            {"タイトル", keyLineImage, 440, 60}, {"時計", keyLineImage, 320, 440},   {"映像", keyLineMovie, 500, 330},
            {"緑png", keyLineImage, 60, 200},    {"青jpg", keyLineImage, 160, 200},  {"動mpg", keyLineMovie, 200, 330},
            {"チャイム", keyLineSound, 0, 0},   {"声mp3", keyLineSound, 0, 0},     {"音mid", keyLineSound, 0, 0},
        };
        std::vector<std::string> materialRows, placementRows;
        for (size_t i = 0; i < materials.size(); ++i)
            materialRows.push_back(Record({L(int(i)), T(materials[i].name), B(materials[i].blob), T(materials[i].kind),
                                           T(materials[i].other)}));
        int id = 0;
        for (const Placement& p : placements)
            placementRows.push_back(Record({L(id++), T("ev"), T(p.name), T(CWorldObjectTableSet::kPositionText),
                                            T(StillScript(p.layout, p.x, p.y)), B("")}));
        return m_files.Write(
            "Full.vlm",
            File({{CEnvironmentSet::kTableName,
                   {Record({L(0), L(200), T(std::string(CEnvironmentSet::FormatScreenMode(kWidth, kHeight, 16))),
                            T("20"), L(0), T("作者"), T("情報"), T("\n&&ICONPath&&\n&&ExitKeyCheck&&0")})}},
                  {CObjectTableSet::kTableName, materialRows},
                  {CWorldObjectTableSet::kTableName, placementRows}}));
    }

    // The project screen as the editor's view composes frame nFrame, as
    // 0xRRGGBB from the top-left corner.
    std::vector<uint32_t> EditorFrame(int nFrame)
    {
        // The frame has to be set before the scene is drawn, and the canvas copied after that; the
        // copy takes the screen-sized middle of the view's canvas.
        g_pFrameView->SetCurrentFrame(nFrame, 0, 0);
        DrawViewScene();
        CDIBitmap bitmap;
        std::vector<uint32_t> out(size_t(kWidth) * kHeight);
        if (!CopyCanvasCentre(bitmap, kWidth, kHeight, 32)) {
            ADD_FAILURE() << "no bitmap of the screen's size";
            return out;
        }
        for (int y = 0; y < kHeight; ++y) {
            // The bitmap stores its bottom row first: screen row 0 is read from row 479, and row
            // 479 from row 0.
            const BYTE* row = bitmap.GetBits() + size_t(kHeight - 1 - y) * bitmap.GetStride();
            for (int x = 0; x < kWidth; ++x)
                out[size_t(y) * kWidth + x] = uint32_t(row[4 * x]) | uint32_t(row[4 * x + 1]) << 8 |
                                              uint32_t(row[4 * x + 2]) << 16;
        }
        return out;
    }

    // What changes as time goes (movies, the clock, the picture sequence):
    // left out of the comparison.
    std::vector<bool> MovingParts()
    {
        std::vector<bool> mask(size_t(kWidth) * kHeight, false);
        for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
            auto* p = static_cast<CProgramData*>(g_ProgramList[i]);
            // A placement without an object gets -1 and is passed over, as sounds and still
            // pictures are, so its pixels stay in the comparison.
            const int kind = p->m_pObject ? p->m_pObject->m_nKindCode : -1;
            if (kind != CObjectData::kindMovie && kind != CObjectData::kindClock && kind != CObjectData::kindContinuous)
                continue;
            RECT rc;
            p->GetBoundingRect(rc);
            // The rectangle counts from the centre, so half the screen is added. Two pixels of
            // margin go on each side: a left edge of -260 starts at column 58. The limits keep the
            // mask inside the screen when a part reaches over its edge.
            for (int y = std::max(0, int(rc.top) + kHeight / 2 - 2); y < std::min(kHeight, int(rc.bottom) + kHeight / 2 + 2); ++y)
                for (int x = std::max(0, int(rc.left) + kWidth / 2 - 2); x < std::min(kWidth, int(rc.right) + kWidth / 2 + 2); ++x)
                    mask[size_t(y) * kWidth + x] = true;
        }
        return mask;
    }
};

// Allows each colour channel to differ by up to 24: 0x80 against 0x98 passes, 0x99 does not. The
// top byte is ignored.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24)
            return false;
    return true;
}

// The order matters: the project is exported, the editor's frame is taken while the media still
// exist, then the media are deleted, and only then does the saver run. Whatever it shows must come
// from its own file.
TEST_F(ExportEndToEnd, TheExportedSaverShowsTheEditorsFramesWithoutTheProjectsMedia)
{
    PrivateXServer server(kWidth, kHeight);
    // An empty display name means the server could not be started, and the test is skipped rather
    // than failed.
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb";
    XServer x(server.Display().c_str());
    ASSERT_TRUE(x.IsOpen());

    const std::string project = MakeProject();
    ASSERT_TRUE(Start(project));
    ASSERT_EQ(g_ProgramList.GetSize(), 12);
    // One less than the 14 material rows counted in the exported database below, which include the
    // background.
    ASSERT_EQ(g_ObjectList.GetSize(), 13) << "the background is not in the list";
    const std::string working = Text(g_DBWorkFileName), workingBytes = TempFolder::Read(working);

    // The hook and the file answer must be in place before the command, which does not return
    // until its dialogs are closed. The hook is taken away right after so that it presses OK in no
    // later dialog.
    vel::SetModalDialogHook([](UINT, CDialog* d) { Click(d, IDOK); });
    m_dialogs.m_answers = {m_files / "Full.scr"};
    ASSERT_TRUE(Command(ID_FILE_EXPORT_SAVER));
    vel::SetModalDialogHook(nullptr);
    ASSERT_EQ(Said(), std::vector<std::string>{"正常に出力しました。"});

    const std::string saver = m_files / "Full.scr";
    EXPECT_TRUE(IsOwnSaverFile(saver.c_str()));
    // Compared inside EXPECT_TRUE, so a failure does not print two whole binary files.
    EXPECT_TRUE(TempFolder::Read(working) == workingBytes) << "the working copy is unchanged";
    {
        const std::string packed = m_files / "payload.pack", db = m_files / "payload.db";
        // The database sits in the saver in two layers: the appended payload is cut out first,
        // then unpacked into a file the table classes can open.
        ASSERT_EQ(ExtractAppendedPayload(saver.c_str(), packed.c_str()), APPEND_OK);
        ASSERT_EQ(UnpackFile(packed.c_str(), db.c_str(), nullptr, 0, 0), PACK_OK);
        CEnvironmentSet settings(db.c_str());
        settings.Open();
        EXPECT_EQ(settings.GetRecordCount(), 1);
        EXPECT_EQ(settings.m_lID, 1);
        // The project's row says 200; the export must carry the editor's play end, which cannot
        // lie before the last key.
        EXPECT_EQ(settings.m_lFrameCount, GetPlayEndFrame());
        EXPECT_GE(settings.m_lFrameCount, kLastKey);
        settings.Close();
        CObjectTableSet objects;
        objects.m_strDatabase = db.c_str();
        objects.Open();
        EXPECT_EQ(objects.GetRecordCount(), 14) << "every material and the background";
        objects.Close();
    }

    const std::vector<uint32_t> expected = EditorFrame(10);
    const std::vector<bool> moving = MovingParts();
    std::filesystem::remove_all(m_files / "media");

    SaverRun run(saver);
    run.UseDisplay();
    run.SetEnv("DISPLAY", server.Display());
    // The variable would point the saver at the credentials of the surrounding session's server,
    // not of this one.
    run.UnsetEnv("XAUTHORITY");
    ASSERT_TRUE(run.Start({"/s"}));
    size_t compared = 0, same = 0;
    std::vector<uint32_t> screen;
    // Grabs the screen again and again, since the saver needs time to start and to reach the shown
    // frames. The counts start from zero on each grab.
    EXPECT_TRUE(WaitFor([&] {
        screen = x.GrabScreen();
        compared = same = 0;
        // A grab of the wrong size is no match, so waiting goes on unless the saver has ended. An
        // early end also stops the wait as true, and the IsRunning check further down then reports
        // it.
        if (screen.size() != expected.size())
            return !run.IsRunning();
        for (size_t i = 0; i < screen.size(); ++i) {
            if (moving[i])
                continue;
            ++compared;
            same += Near(screen[i], expected[i]) ? 1 : 0;
        }
        // Half a percent may differ: of 200000 compared pixels, 1000.
        return same >= compared - compared / 200 || !run.IsRunning();
    }, 60000)) << same << " of " << compared << " pixels as the editor shows them";
    // Keeps the match from being empty: with no pixel compared, the condition above would hold by
    // itself. More than 153600 of the 307200 pixels must have counted.
    EXPECT_GT(compared, size_t(kWidth) * kHeight / 2);
    // Only when the variable is set are both pictures written, so a mismatch can be looked at.
    if (const char* dir = std::getenv("VEL_SCREENSHOT_DIR")) {
        WriteFileBytes(std::string(dir) + "/export-editor-frame.png",
                       EncodePng(std::vector<DWORD>(expected.begin(), expected.end()), kWidth, kHeight));
        WriteFileBytes(std::string(dir) + "/export-saver-screen.png",
                       EncodePng(std::vector<DWORD>(screen.begin(), screen.end()), kWidth, kHeight));
    }
    // Asked before the key is pressed, so that the exit checked next is the answer to Esc and not
    // an earlier end.
    EXPECT_TRUE(run.IsRunning());
    x.PressKey(0xFF1B); // Esc
    EXPECT_EQ(run.Wait(20000), 0u);
}

} // namespace
