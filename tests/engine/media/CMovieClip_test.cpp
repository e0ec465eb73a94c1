/*
 * Opens small movies with CMovieClip and finds out which frame is visible by reading pixels back.
 * Opening makes a private copy in the temporary folder and decodes the first frame into
 * m_pFrameSurface; draws decode into that surface when the position changes and copy it to the
 * target, while Play, Seek and Stop act on the stream. Every frame carries its number as a grey
 * level, which FrameShown turns back into an index. Frames last 40 ms, so position 130 belongs to
 * frame 3. Tests that change the mixer count, display device, temporary folder or open failure put
 * the old value back, as these are global.
 */
#include "engine/media/CMovieClip.h"
#include "engine/media/CSoundDevices.h"
#include "platform/gdi/CDC.h"
#include "support/DisplayFixture.h"
#include "support/MediaClipFixture.h"
#include "platform/media/MediaTestHooks.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace veltest;

namespace {

// Stream times count units of 100 nanoseconds, 10000 to the millisecond, whereas clip positions
// and m_Length are in milliseconds.
constexpr STREAM_TIME kMs = 10000;

class MovieClipTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        m_list = std::make_unique<ScopedTempList>();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, so the list lives wholly within the lifetime
        // of the display fixture.
        m_list.reset();
        DisplayFixture::TearDown();
    }

    // The frame whose pattern a 32-bit surface shows in the rectangle at
    // (x, y) of size w x h: red and blue quarters on top, grey 20 + 20 * N
    // below; -1 when the pattern is not there.
    static int FrameShown(CDrawSurface& s, int tolerance, int x = 0, int y = 0, int w = 160, int h = 120)
    {
        // Coordinates are relative to the rectangle, so the same probe works for a frame drawn at
        // an offset or scaled.
        auto rgb = [&](int px, int py, int* r, int* g, int* b) {
            DWORD v = GetPixel(s, x + px, y + py);
            *r = int((v >> 16) & 0xFF), *g = int((v >> 8) & 0xFF), *b = int(v & 0xFF);
        };
        auto near = [&](int v, int want) { return std::abs(v - want) <= tolerance; };
        int r, g, b;
        // The probes sit in the middle of their areas, for 160 x 120 at (40, 30), (120, 30) and
        // (80, 90), away from edges blurred by compression or scaling.
        rgb(w / 4, h / 4, &r, &g, &b);
        if (!near(r, 220) || !near(g, 20) || !near(b, 20))
            return -1;
        rgb(3 * w / 4, h / 4, &r, &g, &b);
        if (!near(r, 20) || !near(g, 20) || !near(b, 220))
            return -1;
        rgb(w / 2, 3 * h / 4, &r, &g, &b);
        if (!near(r, g) || !near(g, b))
            return -1;
        // Adding half a step rounds to the nearest level: grey 83 gives (83 - 20 + 10) / 20 = 3,
        // whose exact level is 80. The tolerance is then applied to that level.
        int n = (g - 20 + 10) / 20;
        return near(g, 20 + 20 * n) ? n : -1;
    }

    // Waits until the running stream's time has reached ms.
    static void WaitForStreamTime(CMovieClip& clip, LONG ms)
    {
        // The deadline keeps a stalled stream from hanging the test. The loop also ends when
        // GetTime fails, and the assertion below then reports the time reached. It leaves only
        // this helper, not the calling test.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        STREAM_TIME t = 0;
        while (SUCCEEDED(clip.m_pMMStream->GetTime(&t)) && t / kMs < ms && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GE(t / kMs, ms);
    }

    std::unique_ptr<ScopedTempList> m_list;
};

// One movie file with the values expected of it; the parameterised test runs once for each.
struct Container {
    const char* file;
    int index;      // IsMovieFile of the extension
    int tolerance;  // lossy codecs
};

class MovieClipContainer : public MovieClipTest, public ::testing::WithParamInterface<Container> {};

}  // namespace

TEST(IsMovieFile, ExtensionsWithOrWithoutDotInAnyCase)
{
    // At most one leading dot is skipped, so "..avi" is unknown. Unknown, empty and null
    // extensions all give 0, which leaves 1 and up for the known ones.
    struct {
        const char* ext;
        INT index;
    } cases[] = {{"avi", 1}, {".AVI", 1}, {".asf", 2}, {"mpg", 3}, {".mpeg", 4}, {"MOV", 5},
                 {".MoV", 5}, {"mov", 5},  {"qt", 6},   {".qt", 6},  {"movie", 0}, {"", 0},
                 {".", 0},    {"..avi", 0}, {"wav", 0}, {nullptr, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(IsMovieFile(c.ext), c.index) << (c.ext ? c.ext : "(null)");
    std::string longText(259, 'a');
    EXPECT_EQ(IsMovieFile(("." + longText).c_str()), 0);
}

TEST_P(MovieClipContainer, DecodesFramesAtPositionsFromAPrivateCopy)
{
    const Container& c = GetParam();
    CMovieClip clip(MediaFixture(c.file).c_str(), nullptr);
    ASSERT_EQ(clip.m_Status, 0);
    EXPECT_EQ(clip.m_ExtensionIndex, c.index);
    EXPECT_EQ(clip.GetWidth(), 160u);
    EXPECT_EQ(clip.GetHeight(), 120u);
    ASSERT_NE(clip.m_pFrameFormat, nullptr);
    EXPECT_EQ(clip.m_pFrameFormat->biWidth, 160);
    EXPECT_EQ(clip.m_pFrameFormat->biHeight, 120);
    EXPECT_EQ(clip.m_pFrameFormat->biBitCount, 0);
    // Ten frames of 40 ms make 400 ms, but the containers do not agree on the exact length, hence
    // a range.
    EXPECT_GE(clip.m_Length, 390);
    EXPECT_LE(clip.m_Length, 520);
    // The first frame is already decoded, yet no position counts as shown, so the first draw is
    // not mistaken for a repeat.
    EXPECT_EQ(clip.m_CurrentPosition, -1);

    // The copy is named ".avi" whatever the source, lies in the temporary
    // folder and is listed for cleanup.
    ASSERT_NE(clip.m_pTempPath, nullptr);
    std::string temp = clip.m_pTempPath->GetString();
    std::string dir = g_TempDir.GetString();
    EXPECT_EQ(temp.rfind(dir + "avi", 0), 0u) << temp;
    EXPECT_EQ(temp.substr(temp.size() - 4), ".avi");
    EXPECT_TRUE(IsListed(temp));
    EXPECT_EQ(ReadBytes(temp), ReadBytes(MediaFixture(c.file)));

    // Opening shows the first frame.
    EXPECT_EQ(FrameShown(*clip.m_pFrameSurface, c.tolerance), 0);

    // The first sample need not start at time zero, so its start is added to every position below.
    STREAM_TIME first = 0;
    clip.m_pSample->GetSampleTimes(&first, nullptr, nullptr);
    CDrawSurface target(200, 150, 32);
    ASSERT_EQ(target.m_Status, 0);
    DRAWRECT dest = {20, 10, 160, 120}, src = {0, 0, 160, 120};
    // The order jumps forwards and backwards, so seeking is tested in both directions.
    for (int frame : {3, 7, 1, 9, 4, 0}) {
        // The extra 20 ms aim at the middle of a frame: with a start of 0, frame 3 is asked for at
        // 140, between 120 and 160.
        LONG pos = LONG(first / kMs) + frame * 40 + 20;
        EXPECT_EQ(clip.DrawToSurface(&target, &dest, &src, FALSE, pos, 1.0f, 0, 0), 0);
        EXPECT_EQ(clip.m_CurrentPosition, pos);
        EXPECT_EQ(FrameShown(target, c.tolerance, 20, 10), frame) << c.file << " at " << pos;
    }
    // Positions past either end show the frame before the length.
    for (LONG pos : {clip.m_Length, clip.m_Length + 1000, LONG(-5)}) {
        // Goes back to frame 0 first, so that frame 9 below must come from the draw under test and
        // not from the round before.
        clip.DrawToSurface(&target, &dest, &src, FALSE, 0, 1.0f, 0, 0);
        EXPECT_EQ(clip.DrawToSurface(&target, &dest, &src, FALSE, pos, 1.0f, 0, 0), 0);
        // A negative position also ends up at the last millisecond and not at 0, unlike in Seek,
        // which clamps it to the start.
        EXPECT_EQ(clip.m_CurrentPosition, clip.m_Length - 1);
        EXPECT_EQ(FrameShown(target, c.tolerance, 20, 10), 9) << pos;
    }

    clip.Close();
    EXPECT_EQ(clip.m_pTempPath, nullptr);
    EXPECT_EQ(clip.m_pFrameSurface, nullptr);
    EXPECT_EQ(clip.m_CurrentPosition, -1);
    EXPECT_EQ(clip.m_Length, 0);
    // Close must delete the private copy as well as reset the members.
    EXPECT_TRUE(TempDirFiles().empty());
}

// The first six characters, "movie.", are cut from the name because test names may not contain a
// dot; the extension remains. The .mov file needs a tolerance of only 2, the others 24.
INSTANTIATE_TEST_SUITE_P(Media, MovieClipContainer,
                         ::testing::Values(Container{"movie.avi", 1, 24}, Container{"movie.asf", 2, 24},
                                           Container{"movie.mpg", 3, 24}, Container{"movie.mov", 5, 2}),
                         [](const auto& info) { return std::string(info.param.file).substr(6); });

TEST_F(MovieClipTest, ADrawAtTheShownPositionLeavesTheStreamAlone)
{
    CMovieClip clip(MediaFixture("movie.mov").c_str(), nullptr);
    ASSERT_EQ(clip.m_Status, 0);
    CDrawSurface target(160, 120, 32);
    DRAWRECT r = {0, 0, 160, 120};
    clip.DrawToSurface(&target, &r, &r, FALSE, 130, 1.0f, 0, 0);
    EXPECT_EQ(FrameShown(target, 2), 3);
    // Mark the frame surface: a second draw at 130 must not decode over it.
    FillRaw(*clip.m_pFrameSurface, 0x00123456);
    clip.DrawToSurface(&target, &r, &r, FALSE, 130, 1.0f, 0, 0);
    // The marker reached the target, so the frame surface was copied without being decoded again.
    EXPECT_EQ(GetPixel(target, 10, 10) & 0xFFFFFF, 0x123456u);
    // A new position must replace the marker: 250 lies in frame 6, from 240 to 280.
    clip.DrawToSurface(&target, &r, &r, FALSE, 250, 1.0f, 0, 0);
    EXPECT_EQ(FrameShown(target, 2), 6);
}

TEST_F(MovieClipTest, DrawsScaledOntoADeviceContext)
{
    CMovieClip clip(MediaFixture("movie.mov").c_str(), nullptr);
    ASSERT_EQ(clip.m_Status, 0);
    CDrawSurface target(100, 80, 32);
    FillRaw(target, 0);
    HDC hdc = nullptr;
    if (FAILED(target.m_pDDSurface->GetDC(&hdc)))
        GTEST_SKIP() << "surfaces give no device context here";
    CDC dc;
    dc.Attach(hdc);
    DRAWRECT dest = {10, 10, 80, 60};
    EXPECT_EQ(clip.DrawToDC(&dc, &dest, 170), 0);
    // The handle belongs to the surface, so the CDC lets go of it before it is returned through
    // ReleaseDC.
    dc.Detach();
    target.m_pDDSurface->ReleaseDC(hdc);
    // Position 170 falls in frame 4, drawn here at half size; the tolerance is 4 instead of 2 to
    // allow for the scaling.
    EXPECT_EQ(FrameShown(target, 4, 10, 10, 80, 60), 4);
    EXPECT_EQ(GetPixel(target, 5, 5) & 0xFFFFFF, 0u);  // outside the destination

    CMovieClip closed;
    // A closed clip answers 20 here, whereas DrawToSurface on a closed clip returns 0.
    EXPECT_EQ(closed.DrawToDC(&dc, &dest, 0), 20);
}

TEST_F(MovieClipTest, PlaysLoopsAndStops)
{
    CMovieClip clip(MediaFixture("movie.avi").c_str(), nullptr);
    ASSERT_EQ(clip.m_Status, 0);
    // The clip has an audio interface only if a mixer was counted when it was opened, so this is
    // checked before m_pAudio is used.
    ASSERT_NE(g_SoundDevices.m_MixerCount, 0u);
    ASSERT_NE(clip.m_pAudio, nullptr);
    long volume = 0;
    clip.m_pAudio->get_Volume(&volume);
    EXPECT_EQ(volume, MEDIA_VOLUME_SILENT);  // silent until played
    EXPECT_FALSE(clip.IsRunning());

    EXPECT_EQ(clip.Play(0, -600, 2000), 0);
    EXPECT_TRUE(clip.IsRunning());
    long balance = 0;
    clip.m_pAudio->get_Volume(&volume);
    clip.m_pAudio->get_Balance(&balance);
    EXPECT_EQ(volume, -600);
    EXPECT_EQ(balance, 2000);
    // While running, volume and balance follow.
    clip.SetVolumeBalance(-100, -300);
    clip.m_pAudio->get_Volume(&volume);
    clip.m_pAudio->get_Balance(&balance);
    EXPECT_EQ(volume, -100);
    EXPECT_EQ(balance, -300);

    // At the end, Play without the loop flag changes nothing.
    WaitForStreamTime(clip, clip.m_Length);
    EXPECT_EQ(clip.Play(100, -100, -300), 0);
    STREAM_TIME t = 0;
    clip.m_pMMStream->GetTime(&t);
    EXPECT_GE(t / kMs, clip.m_Length);
    // With it, Play seeks back to its position.
    clip.m_Flags |= 1;
    EXPECT_EQ(clip.Play(100, -100, -300), 0);
    clip.m_pMMStream->GetTime(&t);
    // The stream keeps running, so the time may already be past 100; being below the length again
    // proves the seek back.
    EXPECT_GE(t / kMs, 100);
    EXPECT_LT(t / kMs, clip.m_Length);

    // Stop mutes, shows the frame of the position and stops the stream.
    EXPECT_EQ(clip.Stop(290, 1), 0);
    EXPECT_FALSE(clip.IsRunning());
    EXPECT_EQ(clip.m_CurrentPosition, 290);
    clip.m_pAudio->get_Volume(&volume);
    EXPECT_EQ(volume, MEDIA_VOLUME_SILENT);
    // Position 290 lies in frame 7, from 280 to 320.
    EXPECT_EQ(FrameShown(*clip.m_pFrameSurface, 24), 7);
    // Stopped, a stepping draw seeks and decodes silently.
    CDrawSurface target(160, 120, 32);
    DRAWRECT r = {0, 0, 160, 120};
    clip.DrawToSurface(&target, &r, &r, FALSE, 50, 1.0f, 0, 0);
    EXPECT_EQ(FrameShown(target, 24), 1);
    EXPECT_FALSE(clip.IsRunning());

    // Seek clamps to the clip.
    EXPECT_EQ(clip.Seek(-20), S_OK);
    EXPECT_EQ(clip.m_CurrentPosition, 0);
    EXPECT_EQ(clip.Seek(clip.m_Length + 500), S_OK);
    // Seek stops at the length itself, one millisecond further than a draw, which stops at
    // m_Length - 1.
    EXPECT_EQ(clip.m_CurrentPosition, clip.m_Length);
}

TEST_F(MovieClipTest, WithoutAMixerPlaysOnlyTheVideo)
{
    UINT mixers = g_SoundDevices.m_MixerCount;
    g_SoundDevices.m_MixerCount = 0;
    CMovieClip clip(MediaFixture("movie.avi").c_str(), nullptr);
    // The count matters only while the clip opens. It is restored before the first assertion, so a
    // failure there cannot leave other tests without a mixer.
    g_SoundDevices.m_MixerCount = mixers;
    ASSERT_EQ(clip.m_Status, 0);
    EXPECT_EQ(clip.m_pAudio, nullptr);
    EXPECT_EQ(clip.Play(200, 0, 0), 0);
    EXPECT_TRUE(clip.IsRunning());
    // With m_pAudio null, this call and the volume and balance given to Play must simply have no
    // effect.
    clip.SetVolumeBalance(-50, 50);
    EXPECT_EQ(clip.Stop(120, 0), 0);
    EXPECT_FALSE(clip.IsRunning());
    EXPECT_EQ(FrameShown(*clip.m_pFrameSurface, 24), 3);
}

TEST_F(MovieClipTest, FailedOpensLeaveNoFileBehind)
{
    std::string dir = MakeTempFolder();
    // The unnamed stream is destroyed at the end of the statement, so the text is on disk before a
    // clip opens it.
    std::ofstream(dir + "text.avi") << "this is not a movie at all, only some text\n";

    struct {
        std::string path;
        INT status;
    } cases[] = {
        {dir + "missing.avi", 50},
        {dir + "text.avi", 20},
        {MediaFixture("mono.wav"), 20},  // no video
    };
    // A source that cannot be found gives 50; one that is found but yields no video gives 20, and
    // its copy must be gone again.
    for (const auto& c : cases) {
        CMovieClip clip(c.path.c_str(), nullptr);
        EXPECT_EQ(clip.m_Status, c.status) << c.path;
        EXPECT_EQ(clip.m_pTempPath, nullptr);
        EXPECT_EQ(clip.m_pMMStream, nullptr);
        EXPECT_EQ(clip.GetWidth(), 0u);
        EXPECT_TRUE(TempDirFiles().empty()) << c.path;
        // A closed clip draws nothing and plays nothing.
        CDrawSurface target(16, 16, 32);
        DRAWRECT r = {0, 0, 16, 16};
        // Drawing, playing and stopping a clip that failed to open return 0, so callers need not
        // check for it first.
        EXPECT_EQ(clip.DrawToSurface(&target, &r, &r, FALSE, 0, 1.0f, 0, 0), 0);
        EXPECT_EQ(clip.Play(0, 0, 0), 0);
        EXPECT_EQ(clip.Stop(0, 0), 0);
    }

    // The stream layer refuses a good file.
    MediaTestSetOpenFailure(E_OUTOFMEMORY);
    {
        CMovieClip clip(MediaFixture("movie.avi").c_str(), nullptr);
        EXPECT_EQ(clip.m_Status, 20);
    }
    MediaTestSetOpenFailure(S_OK);
    EXPECT_TRUE(TempDirFiles().empty());

    // Without a display device.
    CDisplayDevice* device = g_pDisplayDevice;
    // The pointer is only set aside, not released, because the fixture's device is still needed
    // after the block.
    g_pDisplayDevice = nullptr;
    {
        CMovieClip clip(MediaFixture("movie.avi").c_str(), nullptr);
        EXPECT_EQ(clip.m_Status, 55);
        EXPECT_TRUE(TempDirFiles().empty());
    }
    g_pDisplayDevice = device;

    // Without a temporary folder there is no name for the copy.
    CString tempDir = g_TempDir;
    g_TempDir.Empty();
    {
        CMovieClip clip(MediaFixture("movie.avi").c_str(), nullptr);
        EXPECT_EQ(clip.m_Status, 15);
    }
    // Restored for whatever runs next, since every copy is named from this folder.
    g_TempDir = tempDir;
}

TEST_F(MovieClipTest, OpensBytesAndReopensAnotherClipsCopy)
{
    std::vector<char> bytes = ReadBytes(MediaFixture("movie.mov"));
    CMovieClip clip(bytes.data(), DWORD(bytes.size()), nullptr);
    ASSERT_EQ(clip.m_Status, 0);
    std::string temp = clip.m_pTempPath->GetString();
    EXPECT_EQ(temp.rfind(std::string(g_TempDir.GetString()) + "avi", 0), 0u);
    EXPECT_TRUE(IsListed(temp));
    // Bytes come without a file name, so there is no extension to look up and the index stays 0.
    EXPECT_EQ(clip.m_ExtensionIndex, 0);
    EXPECT_EQ(FrameShown(*clip.m_pFrameSurface, 2), 0);

    CMovieClip other;
    // Reopen makes a second copy under its own name, so each clip can delete its file without
    // pulling it from under the other.
    EXPECT_EQ(other.Reopen(clip), 0);
    EXPECT_NE(std::string(other.m_pTempPath->GetString()), temp);
    EXPECT_EQ(other.m_Length, clip.m_Length);
    other.Close();
    clip.Close();
    EXPECT_TRUE(TempDirFiles().empty());

    const char junk[] = "no movie here";
    CMovieClip bad(junk, DWORD(sizeof(junk)), nullptr);
    // The bytes are first written to a temporary file, so a refused movie must also take that file
    // away.
    EXPECT_EQ(bad.m_Status, 20);
    EXPECT_TRUE(TempDirFiles().empty());
}
