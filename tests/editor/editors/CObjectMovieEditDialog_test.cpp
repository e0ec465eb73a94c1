/*
 * Tests the movie and sound editing dialogs with real media fixtures. The movie preview takes its
 * position from the tick count, so the tests override that clock before opening the dialog and
 * move it on before drawing a frame. The sound dialog is checked through the format texts it shows
 * and through when it rereads the path. In both, OK on an unrecognised file asks whether to give
 * up, and the answer decides whether the dialog closes.
 */
#include "editor/editors/CObjectMovieEditDialog.h"
#include "editor/editors/CObjectWaveEditDialog.h"
#include "editor/editors/MaterialPreview.h"
#include "platform/window/ShellDrop.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CSoundDevices.h"
#include "platform/kernel/Kernel.h"
#include "platform/media/MultimediaDevices.h"
#include "support/ByteFiles.h"
#include "support/MaterialEditorTest.h"
#include "support/MediaFixtures.h"
#include "support/TempFolder.h"

#include <memory>

namespace {

// Builds a material as the dialogs receive it, with a kind, a move and a source path.
std::unique_ptr<CObjectData> MediaMaterial(const std::string& path, int kind)
{
    auto m = std::make_unique<CObjectData>();
    m->m_nKindCode = kind;
    m->m_pGraphicMove = new CGraphicMove;
    m->m_pSourcePath = new CString(path.c_str());
    // A movie also gets an opened clip, while a sound is described by its path alone.
    if (kind == CObjectData::kindMovie)
        m->m_pMovie = new CMovieClip(path.c_str(), nullptr);
    return m;
}

// The tick count override is global, so it is cleared after each test. Otherwise later tests would
// run on a frozen clock.
class MovieEditor : public MaterialEditorTest {
protected:
    void TearDown() override
    {
        vel::ClearTickCountOverride();
        MaterialEditorTest::TearDown();
    }
};

// Sets the global mixer count from the system for the length of a test and restores it afterwards.
class WaveEditor : public MaterialEditorTest {
protected:
    void SetUp() override
    {
        MaterialEditorTest::SetUp();
        m_mixers = g_SoundDevices.m_MixerCount;
        g_SoundDevices.m_MixerCount = mixerGetNumDevs();
    }
    void TearDown() override
    {
        g_SoundDevices.m_MixerCount = m_mixers;
        MaterialEditorTest::TearDown();
    }
    UINT m_mixers = 0;
    TempFolder m_dir;
};

} // namespace

TEST_F(MovieEditor, PreviewLoopsAtTheTimeSinceItStarted)
{
    // Must come before Open, because the preview measures its position from the moment it started.
    vel::SetTickCountOverride(100000);
    auto m = MediaMaterial(veltest::MediaFixture("movie3s.avi"), CObjectData::kindMovie);
    m->m_nFlags = CObjectData::flagBlackTransparent;
    CObjectMovieEditDialog dlg(m.get(), "movie", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_MOVIE_EDIT));
    EXPECT_EQ(Text(dlg, IDC_MAT_PLAY_TIME), "3.00");
    EXPECT_EQ(Text(dlg, IDC_MAT_WIDTH), "160");
    EXPECT_EQ(Text(dlg, IDC_MAT_HEIGHT), "120");
    EXPECT_EQ(vel::TimerIntervalForTest(dlg.m_hWnd, CObjectMovieEditDialog::kPreviewTimer), 100u);
    // 3.5 s into a 3-second movie is 500 ms into it.
    vel::SetTickCountOverride(103500);
    // 103500 - 100000 = 3500 ms elapsed, and 3500 modulo 3000 leaves 500.
    EXPECT_EQ(dlg.DrawPreviewFrame(), 500);
    // The clip may settle on a frame near the requested time, hence the tolerance of 40 ms.
    EXPECT_NEAR(dlg.m_PreviewMovie.GetCurrentPosition(), 500, 40);
    Screenshot(dlg, "editor-movie.png");

    // The hidden flag is carried through; OK stops the preview.
    EXPECT_FALSE(::IsWindowVisible(Item(dlg, IDC_MAT_BLACK)));
    dlg.OnOK();
    EXPECT_TRUE(Closed(dlg));
    // The material's flagBlackTransparent reaches this member although the checkbox is hidden, so
    // OK does not lose it.
    EXPECT_EQ(dlg.m_nBlackTransparent, 1);
    EXPECT_EQ(vel::TimerIntervalForTest(dlg.m_hWnd, CObjectMovieEditDialog::kPreviewTimer), 0u);
    dlg.DestroyWindow();
}

TEST_F(MovieEditor, PreviewShowsTheFrameOfThePositionScaledIntoTheBox)
{
    // Frame N of the fixture has a grey bottom half of level 20 + 20 N.
    vel::SetTickCountOverride(5000);
    auto m = MediaMaterial(veltest::MediaFixture("movie.avi"), CObjectData::kindMovie);
    CObjectMovieEditDialog dlg(m.get(), "movie", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_MOVIE_EDIT));
    vel::SetTickCountOverride(5000 + 700);  // 700 ms into a 400 ms movie: 300 ms, frame 7
    // An ASSERT, since the pixel levels below are meaningful just for this position. At 40 ms a
    // frame, 300 ms falls into frame 7, counted from zero.
    ASSERT_EQ(dlg.DrawPreviewFrame(), 300);
    LONG W = dlg.m_pPreview->GetWidth(), H = dlg.m_pPreview->GetHeight();
    // The rectangle that a 160 x 120 frame takes up inside the preview. The sample points are
    // derived from it, so they hold for other preview sizes.
    DRAWRECT r = PreviewRect(160, 120, W, H);
    CDC* dc = dlg.m_pPreview->GetDC(nullptr);
    // Three quarters down is the middle of the grey half.
    COLORREF grey = dc->GetPixel(r.x + r.width / 2, r.y + r.height * 3 / 4);
    COLORREF red = dc->GetPixel(r.x + r.width / 4, r.y + r.height / 4);
    // Samples the border above the picture if at least two rows exist there, and otherwise the row
    // just below it.
    COLORREF outside = dc->GetPixel(r.x + r.width / 2, r.y > 1 ? r.y - 2 : r.y + r.height + 1);
    dlg.m_pPreview->ReleaseDC();
    // Frame 7 has level 20 + 20 * 7 = 160. Its neighbours have 140 and 180, so a tolerance of 12
    // still tells them apart.
    EXPECT_NEAR(GetGValue(grey), 160, 12);
    EXPECT_GT(GetRValue(red), 180);
    EXPECT_LT(GetGValue(red), 60);
    EXPECT_EQ(outside, RGB(0, 0, 0));
    dlg.DestroyWindow();
}

TEST_F(MovieEditor, WrongFilesAreRefusedOnOK)
{
    TempFolder dir;
    // 64 bytes of text under a movie extension. Together with the genuine sound file below, it
    // shows that OK looks at the content and not just at the name.
    WriteBytes(dir.Path() + "fake.avi", Bytes(64, 'x'));
    CObjectMovieEditDialog dlg(nullptr, "movie", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_MOVIE_EDIT));
    EXPECT_EQ(Text(dlg, IDC_MAT_PATH), "");
    for (std::string path : {dir.Path() + "fake.avi", veltest::MediaFixture("stereo.wav")}) {
        SetText(dlg, IDC_MAT_PATH, path.c_str());
        // Cancel declines to give up, so the dialog stays open for the next path.
        m_boxes.Answer(IDCANCEL);
        dlg.OnOK();
        EXPECT_FALSE(Closed(dlg)) << path;
        ASSERT_FALSE(m_boxes.Shown().empty());
        EXPECT_STREQ(m_boxes.Shown().back().text, "動画ファイルを認識できません。\n終了しますか？");
    }
    // A dropped movie starts the preview.
    vel::DropFilesForTest(dlg.m_hWnd, {veltest::MediaFixture("movie.avi")}, POINT{3, 3});
    vel::ProcessPendingEvents();
    // The drop alone fills in the play time, 400 ms as 0.40, without a further click.
    EXPECT_EQ(Text(dlg, IDC_MAT_PLAY_TIME), "0.40");
    dlg.OnOK();
    EXPECT_TRUE(Closed(dlg));
    dlg.DestroyWindow();
}

TEST(SoundChannels, MonoIsOneChannelOnly)
{
    EXPECT_STREQ(SoundChannelText(1), "モノラル");
    EXPECT_STREQ(SoundChannelText(2), "サラウンド");
    EXPECT_STREQ(SoundChannelText(6), "6ch");
}

TEST_F(WaveEditor, ShowsTheFormatOfTheSound)
{
    // Expected texts for each fixture. The rate is in kilohertz with three decimals, so 44100 Hz
    // reads 44.100.
    struct Case {
        const char* file;
        const char* time;
        const char* rate;
        const char* channels;
        const char* bits;
    } cases[] = {
        {"stereo.wav", "0.50", "44.100", "サラウンド", "16"},
        {"mono.wav", "0.50", "44.100", "モノラル", "16"},
        {"six.wav", "0.50", "48.000", "6ch", "24"},
    };
    for (const Case& c : cases) {
        auto m = MediaMaterial(veltest::MediaFixture(c.file), CObjectData::kindSound);
        CObjectWaveEditDialog dlg(m.get(), "sound", nullptr);
        ASSERT_TRUE(Open(dlg, IDD_OBJECT_WAVE_EDIT));
        EXPECT_EQ(Text(dlg, IDC_MAT_PLAY_TIME), c.time) << c.file;
        EXPECT_EQ(Text(dlg, IDC_MAT_RATE), c.rate) << c.file;
        EXPECT_EQ(Text(dlg, IDC_MAT_CHANNELS), c.channels) << c.file;
        EXPECT_EQ(Text(dlg, IDC_MAT_SAMPLE_BITS), c.bits) << c.file;
        // Wrapped in std::string because comparing two char pointers would compare addresses.
        if (std::string(c.file) == "stereo.wav")
            Screenshot(dlg, "editor-sound.png");
        dlg.DestroyWindow();
    }
}

TEST_F(WaveEditor, EnterRefreshesOnlyForSoundExtensions)
{
    // The upper case extension checks that the test for sound files ignores case.
    std::string upper = m_dir.Path() + "TONE.WAV";
    WriteBytes(upper, ReadBytes(veltest::MediaFixture("mono.wav")));
    WriteBytes(m_dir.Path() + "notes.txt", Bytes{'x'});
    CObjectData m;  // a new material: no source path
    CObjectWaveEditDialog dlg(&m, "sound", nullptr);
    ASSERT_TRUE(Open(dlg, IDD_OBJECT_WAVE_EDIT));
    EXPECT_EQ(Text(dlg, IDC_MAT_PATH), "");
    EXPECT_EQ(Text(dlg, IDC_MAT_RATE), "");

    SetText(dlg, IDC_MAT_PATH, upper.c_str());
    ::SetFocus(Item(dlg, IDC_MAT_PATH));
    // With the focus in the path field, Enter reads the file and refreshes the format instead of
    // closing the dialog.
    Click(dlg, IDC_MAT_ENTER);
    EXPECT_FALSE(Closed(dlg));
    EXPECT_EQ(Text(dlg, IDC_MAT_CHANNELS), "モノラル");

    SetText(dlg, IDC_MAT_PATH, (m_dir.Path() + "notes.txt").c_str());
    ::SetFocus(Item(dlg, IDC_MAT_PATH));
    Click(dlg, IDC_MAT_ENTER);
    // The .txt path is not read on Enter, so the format of the previous file stays on show.
    EXPECT_EQ(Text(dlg, IDC_MAT_CHANNELS), "モノラル");  // unchanged
    // OK means giving up here, the opposite of the Cancel used in the movie test.
    m_boxes.Answer(IDOK);
    dlg.OnOK();
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_STREQ(m_boxes.Shown()[0].text, "音声ファイルを認識できません。\n終了しますか？");
    EXPECT_TRUE(Closed(dlg));  // given up
    dlg.DestroyWindow();

    CObjectWaveEditDialog ok(&m, "sound", nullptr);
    ASSERT_TRUE(Open(ok, IDD_OBJECT_WAVE_EDIT));
    SetText(ok, IDC_MAT_PATH, upper.c_str());
    // No Enter comes first. OK checks the path by itself and keeps it in m_strPath.
    ok.OnOK();
    EXPECT_TRUE(Closed(ok));
    EXPECT_STREQ(ok.m_strPath, upper.c_str());
    ok.DestroyWindow();
}
