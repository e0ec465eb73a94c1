/*
 * Checks sound clips from loading to closing against the real stream layer, along with the helpers
 * for extensions and lengths and the count of sound devices. The clip fixture points the global
 * temporary folder at its own, switches to an output that writes to disk and then counts the
 * devices again, because loading consults those globals. A test builds a clip, confirms its status
 * and then compares up to three views of it: the clip's own fields, the clock of its stream and
 * the frames the output has consumed. The failure tests change globals or hooks that outlive a
 * clip, so each change is undone before the next case.
 */
#include "engine/media/CSoundClip.h"
#include "engine/media/CSoundDevices.h"
#include "engine/media/MediaStreamUtil.h"
#include "platform/media/MediaTestHooks.h"
#include "support/MediaClipFixture.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace veltest;

namespace {

// Stream times count units of 100 nanoseconds, so 10,000 make a millisecond: 250 ms is 2,500,000
// units.
constexpr STREAM_TIME kMs = 10000;

// A sound clip test on the disk driver, with its own temporary folder and
// cleanup list and the device counts of the driver in use.
class SoundClipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The returned path already ends in a separator; the tests append file names to it
        // directly.
        m_dir = MakeTempFolder();
        m_oldTempDir = g_TempDir;
        g_TempDir = m_dir.c_str();
        m_list = std::make_unique<ScopedTempList>();
        UseAudioDriver("disk", MakeTempFolder() + "out.raw");
        // The counts are plain fields of a global object and do not follow a driver switch by
        // themselves. They are saved here and then asked again from the driver now in use.
        m_mixers = g_SoundDevices.m_MixerCount;
        m_midi = g_SoundDevices.m_MidiOutCount;
        g_SoundDevices.m_MixerCount = mixerGetNumDevs();
        g_SoundDevices.m_MidiOutCount = midiOutGetNumDevs();
    }
    void TearDown() override
    {
        g_SoundDevices.m_MixerCount = m_mixers;
        g_SoundDevices.m_MidiOutCount = m_midi;
        UseAudioDriver("dummy");
        // The list goes while g_TempDir still names this test's folder; the old folder is put back
        // after that.
        m_list.reset();
        g_TempDir = m_oldTempDir;
    }

    static STREAM_TIME StreamTime(CSoundClip& clip)
    {
        // Starts at -1 so that a GetTime that writes nothing cannot pass for position 0. The clip
        // must have loaded, since its stream is used without a check.
        STREAM_TIME t = -1;
        clip.m_pMMStream->GetTime(&t);
        return t;
    }
    static void WaitForStreamTime(CSoundClip& clip, LONG ms)
    {
        // Polls for at most ten seconds, so a stalled stream fails the test instead of hanging it.
        // Times are cut to whole milliseconds: 4,999,999 units count as 499 ms. A failed ASSERT
        // here leaves this helper but not the calling test.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (StreamTime(clip) / kMs < ms && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GE(StreamTime(clip) / kMs, ms);
    }
    static void WaitForPlayed(LONGLONG since, LONGLONG frames)
    {
        // The frame counter is judged by its growth since a value the caller took before Play, so
        // frames of earlier sounds do not count.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (MediaTestFramesPlayed() - since < frames && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(MediaTestFramesPlayed() - since, frames) << "the output did not play the sound";
    }

    // A stereo 16-bit WAV of the given number of frames at 44100 Hz.
    std::string WriteWav(const std::string& name, int frames)
    {
        std::string path = MakeTempFolder() + name;
        std::ofstream f(path, std::ios::binary);
        auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        // A frame is two channels of two bytes. Ten frames give 40 data bytes and a RIFF size of
        // 76, because that field leaves out the first 8 bytes of the 44-byte header.
        uint32_t data = uint32_t(frames) * 4;
        f.write("RIFF", 4), u32(36 + data), f.write("WAVEfmt ", 8), u32(16);
        u16(1), u16(2), u32(44100), u32(44100 * 4), u16(4), u16(16);
        f.write("data", 4), u32(data);
        // One value per channel, hence twice the frame count. With 0 frames the file is a valid
        // header with an empty data chunk.
        for (int i = 0; i < frames * 2; ++i)
            u16(uint16_t(1000));
        return path;
    }

    std::string m_dir;
    CString m_oldTempDir;
    std::unique_ptr<ScopedTempList> m_list;
    UINT m_mixers = 0, m_midi = 0;
};

struct SoundFile {
    const char* file;
    // Decides the expected extension of the copy, the upper limit of the length and whether a
    // missing MIDI output skips the case.
    bool midi;
};

class SoundClipFormat : public SoundClipTest, public ::testing::WithParamInterface<SoundFile> {};

}  // namespace

TEST(IsSoundFile, ExtensionsWithOrWithoutDotInAnyCase)
{
    // The leading dot and the letter case do not matter, but the rest must match completely:
    // "wave" and ".midi" are refused although "wav" and "mid" are accepted. Null and empty give 0.
    struct {
        const char* ext;
        INT result;
    } cases[] = {{"wav", 1}, {".wav", 1}, {"WAV", 1}, {".Wav", 1}, {"mid", 1}, {".MID", 1}, {"mp3", 1},
                 {".aif", 1}, {"wave", 0}, {".midi", 0}, {"", 0},   {"avi", 0},  {nullptr, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(IsSoundFile(c.ext), c.result) << (c.ext ? c.ext : "(null)");
    // A dot and 259 letters make 260 characters, which with the terminator is more than a MAX_PATH
    // buffer holds. Such input must simply count as unknown.
    EXPECT_EQ(IsSoundFile(("." + std::string(259, 'w')).c_str()), 0);
}

TEST(MediaLength, MillisecondsOfTheStopTimeNeverBelowOne)
{
    // Seconds become milliseconds by cutting, not rounding: 2.9999 s is 2999.9 and gives 2999.
    // 0.0004 s would give 0 and is raised to 1, as are negative values and NAN. 1e12 s exceeds a
    // LONG and is capped, since converting an out-of-range floating value to an integer is
    // undefined in C++.
    struct {
        REFTIME stop;
        LONG ms;
    } cases[] = {{0.4, 400}, {3.0, 3000}, {2.9999, 2999}, {0.0015, 1}, {0.0004, 1},
                 {0.0, 1},   {-1.0, 1},   {NAN, 1},       {1e12, std::numeric_limits<LONG>::max()}};
    for (const auto& c : cases)
        EXPECT_EQ(MediaLengthFromStopTime(c.stop), c.ms) << c.stop;
}

TEST_P(SoundClipFormat, PlaysSeeksAndStopsFromAPrivateCopy)
{
    const SoundFile& f = GetParam();
    if (f.midi && g_SoundDevices.m_MidiOutCount == 0)
        GTEST_SKIP() << "no MIDI output (no sound font)";
    CSoundClip clip(MediaFixture(f.file).c_str());
    ASSERT_EQ(clip.m_Status, 0);
    EXPECT_GE(clip.m_Length, 490);
    EXPECT_LE(clip.m_Length, f.midi ? 3000 : 600);
    EXPECT_EQ(clip.m_CurrentPosition, 0);
    EXPECT_FALSE(clip.m_bPlaying);

    // The copy: "wave" in the temporary folder, ".mid" for MIDI only, listed.
    ASSERT_NE(clip.m_pTempPath, nullptr);
    std::string temp = clip.m_pTempPath->GetString();
    // Searching backwards from index 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(temp.rfind(m_dir + "wave", 0), 0u) << temp;
    // The size is checked first because substr with a wrapped start position would throw. The
    // comparison with f.midi works both ways: MIDI must have the extension and other sounds must
    // not.
    EXPECT_EQ(temp.size() > 4 && temp.substr(temp.size() - 4) == ".mid", f.midi) << temp;
    if (!f.midi) {
        EXPECT_EQ(temp.substr(temp.size() - 4), ".tmp");
    }
    EXPECT_TRUE(IsListed(temp));
    EXPECT_EQ(ReadBytes(temp), ReadBytes(MediaFixture(f.file)));

    // Loaded silent; Play sets the caller's volume and balance.
    long volume = 0, balance = 0;
    ASSERT_NE(clip.m_pAudio, nullptr);
    clip.m_pAudio->get_Volume(&volume);
    EXPECT_EQ(volume, MEDIA_VOLUME_SILENT);
    // Taken before Play, or frames sent between the two calls would be missed.
    LONGLONG since = MediaTestFramesPlayed();
    EXPECT_EQ(clip.Play(0, -300, 500), 0);
    EXPECT_TRUE(clip.m_bPlaying);
    EXPECT_TRUE(clip.IsRunning());
    clip.m_pAudio->get_Volume(&volume);
    clip.m_pAudio->get_Balance(&balance);
    EXPECT_EQ(volume, -300);
    EXPECT_EQ(balance, 500);
    // 4410 frames are a tenth of a second at 44100 Hz, well inside the 490 ms that the shortest
    // clip must have.
    WaitForPlayed(since, 44100 / 10);

    EXPECT_EQ(clip.Seek(250), 250);
    EXPECT_EQ(clip.m_CurrentPosition, 250);
    // The stream keeps running after the seek, so its time can only be bounded from below. After
    // Stop it stands still and is compared exactly.
    EXPECT_GE(StreamTime(clip), 250 * kMs);

    EXPECT_EQ(clip.Stop(120), 0);
    EXPECT_FALSE(clip.m_bPlaying);
    EXPECT_FALSE(clip.IsRunning());
    EXPECT_EQ(clip.m_CurrentPosition, 120);
    EXPECT_EQ(StreamTime(clip), 120 * kMs);

    // Close must delete the copy itself; the clip object is still alive when the folder is
    // checked.
    clip.Close();
    EXPECT_EQ(clip.m_pTempPath, nullptr);
    EXPECT_TRUE(TempDirFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Media, SoundClipFormat,
                         ::testing::Values(SoundFile{"mono.wav", false}, SoundFile{"stereo.wav", false},
                                           SoundFile{"mono.mp3", false}, SoundFile{"stereo.mp3", false},
                                           SoundFile{"mono.aif", false}, SoundFile{"stereo.aif", false},
                                           SoundFile{"tone.mid", true}),
                         [](const auto& info) {
                             // Test names may not contain a dot, so mono.wav becomes mono_wav.
                             std::string n = info.param.file;
                             n[n.find('.')] = '_';
                             return n;
                         });

TEST_F(SoundClipTest, PlayWhilePlayingOnlyLoopsWithTheLoopFlag)
{
    CSoundClip clip(MediaFixture("mono.wav").c_str());
    ASSERT_EQ(clip.m_Status, 0);
    EXPECT_EQ(clip.Play(0, 0, 0), 0);
    // At its end the stream still counts as playing for the clip, which is the state the next Play
    // call must meet.
    WaitForStreamTime(clip, clip.m_Length);
    // Without the loop flag the stream is not started again, but the
    // positions follow the request.
    EXPECT_EQ(clip.Play(100, -5000, 0), 0);
    EXPECT_GE(StreamTime(clip) / kMs, clip.m_Length);
    EXPECT_EQ(clip.m_CurrentPosition, 100);
    EXPECT_EQ(clip.m_LastRequestedPosition, 100);
    // Starts at a value that is not expected, so a call that writes nothing fails. The result 0 is
    // the first Play's volume: the -5000 of the second was ignored.
    long volume = 1;
    clip.m_pAudio->get_Volume(&volume);
    EXPECT_EQ(volume, 0);
    // With it, the ended stream goes back to the position.
    clip.m_Flags |= 1;
    EXPECT_EQ(clip.Play(100, 0, 0), 0);
    STREAM_TIME t = StreamTime(clip);
    EXPECT_GE(t / kMs, 100);
    // A time below the length proves the stream went back, since it stood at the end before this
    // call.
    EXPECT_LT(t / kMs, clip.m_Length);
    EXPECT_TRUE(clip.m_bPlaying);

    // Stop on a stopped clip does nothing.
    EXPECT_EQ(clip.Stop(50), 0);
    // The first Stop ends playback at 50. The second finds nothing playing and reports success,
    // but its 300 must not replace the 50.
    EXPECT_EQ(clip.Stop(300), 0);
    EXPECT_EQ(clip.m_CurrentPosition, 50);
}

TEST_F(SoundClipTest, VolumeAndBalanceChangeOnlyWhileRunning)
{
    CSoundClip clip(MediaFixture("stereo.wav").c_str());
    ASSERT_EQ(clip.m_Status, 0);
    // Before Play neither the fields nor the audio interface may take these values, otherwise a
    // loaded clip would lose its silent state.
    clip.SetVolumeBalance(-500, 300);
    EXPECT_EQ(clip.m_Volume, MEDIA_VOLUME_SILENT);
    EXPECT_EQ(clip.m_Balance, 0);
    long volume = 0, balance = 1;
    clip.m_pAudio->get_Volume(&volume);
    clip.m_pAudio->get_Balance(&balance);
    EXPECT_EQ(volume, MEDIA_VOLUME_SILENT);
    EXPECT_EQ(balance, 0);

    clip.Play(0, -2000, 1000);
    clip.m_pAudio->get_Volume(&volume);
    clip.m_pAudio->get_Balance(&balance);
    EXPECT_EQ(volume, -2000);
    EXPECT_EQ(balance, 1000);
    clip.SetVolumeBalance(-100, -200);
    EXPECT_EQ(clip.m_Volume, -100);
    EXPECT_EQ(clip.m_Balance, -200);
    clip.m_pAudio->get_Volume(&volume);
    clip.m_pAudio->get_Balance(&balance);
    EXPECT_EQ(volume, -100);
    EXPECT_EQ(balance, -200);

    // PlayFromStart replays with the stored values.
    clip.Stop(0);
    EXPECT_EQ(clip.PlayFromStart(), 0);
    EXPECT_TRUE(clip.IsRunning());
    EXPECT_EQ(clip.m_CurrentPosition, 0);
}

TEST_F(SoundClipTest, LengthOfVeryShortSounds)
{
    // Ten frames: well under a millisecond, still one millisecond long.
    CSoundClip tiny(WriteWav("tiny.wav", 10).c_str());
    ASSERT_EQ(tiny.m_Status, 0);
    // Ten frames at 44100 Hz last 0.23 ms, which is cut to 0 and then raised to 1.
    EXPECT_EQ(tiny.m_Length, 1);

    CSoundClip none(WriteWav("none.wav", 0).c_str());
    ASSERT_EQ(none.m_Status, 0);
    EXPECT_EQ(none.m_Length, 1000);  // a stream that tells no length plays as a second
}

TEST_F(SoundClipTest, ACompressedSoundIsAsLongAsItsSamples)
{
    // One second of MP3: its frames hold 1.045 s, of which the decoder drops
    // the codec's delay and the encoder's padding.
    CSoundClip clip(VEL_TEST_DATA_DIR "/media/onset.mp3");
    ASSERT_EQ(clip.m_Status, 0);
    EXPECT_EQ(clip.m_Length, 1000);
}

TEST_F(SoundClipTest, LoadsBytesWithTheNameTheirHeaderAsksFor)
{
    for (const char* file : {"mono.mp3", "tone.mid"}) {
        bool midi = std::string(file) == "tone.mid";
        // Passes over this file instead of skipping the test, so the MP3 case still counts on a
        // machine without MIDI.
        if (midi && g_SoundDevices.m_MidiOutCount == 0)
            continue;
        std::vector<char> bytes = ReadBytes(MediaFixture(file));
        // Only bytes are passed, no name, so the kind of sound has to come from the data.
        CSoundClip clip(bytes.data(), DWORD(bytes.size()));
        ASSERT_EQ(clip.m_Status, 0) << file;
        std::string temp = clip.m_pTempPath->GetString();
        EXPECT_EQ(temp.substr(temp.size() - 4), midi ? ".mid" : ".tmp");
        EXPECT_TRUE(IsListed(temp));
        EXPECT_GT(clip.m_Length, 400);
    }
    EXPECT_TRUE(TempDirFiles().empty());
}

TEST_F(SoundClipTest, FailedLoadsLeaveNoFileBehind)
{
    std::string dir = MakeTempFolder();
    std::ofstream(dir + "text.wav") << "not a sound, only some text\n";
    // A picture and a silent movie open as media, but hold no sound.
    std::filesystem::copy_file(VEL_TEST_DATA_DIR "/display/blue8x8.jpg", dir + "picture.wav");
    std::filesystem::copy_file(MediaFixture("movie.mov"), dir + "silent.wav");
    struct {
        std::string path;
        INT status;
    } cases[] = {{dir + "missing.wav", 1}, {dir + "text.wav", 1}, {dir, 1}, {dir + "picture.wav", 1},
                 {dir + "silent.wav", 1}};
    for (const auto& c : cases) {
        CSoundClip clip(c.path.c_str());
        EXPECT_EQ(clip.m_Status, c.status) << c.path;
        EXPECT_EQ(clip.m_pTempPath, nullptr);
        EXPECT_EQ(clip.m_Length, 0);
        EXPECT_TRUE(TempDirFiles().empty()) << c.path;
        // An empty clip plays, seeks and stops as nothing.
        EXPECT_EQ(clip.Play(0, 0, 0), 0);
        EXPECT_EQ(clip.Seek(10), 10);
        EXPECT_EQ(clip.Stop(0), 0);
    }
    const char junk[] = "RIFF but nothing more";
    CSoundClip bytes(junk, DWORD(sizeof(junk)));
    EXPECT_EQ(bytes.m_Status, 1);
    EXPECT_TRUE(TempDirFiles().empty());

    // No mixer: no sound material loads.
    g_SoundDevices.m_MixerCount = 0;
    {
        CSoundClip clip(MediaFixture("mono.wav").c_str());
        EXPECT_EQ(clip.m_Status, 1);
        EXPECT_TRUE(TempDirFiles().empty());
    }
    g_SoundDevices.m_MixerCount = 1;

    // No MIDI output: MIDI files are refused, other sounds load.
    g_SoundDevices.m_MidiOutCount = 0;
    {
        CSoundClip midi(MediaFixture("tone.mid").c_str());
        // A status of its own tells a missing MIDI output apart from the general load failure 1.
        EXPECT_EQ(midi.m_Status, 9);
        EXPECT_TRUE(TempDirFiles().empty());
        CSoundClip wav(MediaFixture("mono.wav").c_str());
        EXPECT_EQ(wav.m_Status, 0);
    }

    // The stream layer refuses a good file.
    MediaTestSetOpenFailure(E_OUTOFMEMORY);
    {
        CSoundClip clip(MediaFixture("mono.wav").c_str());
        EXPECT_EQ(clip.m_Status, 1);
    }
    MediaTestSetOpenFailure(S_OK);
    EXPECT_TRUE(TempDirFiles().empty());

    CString tempDir = g_TempDir;
    g_TempDir.Empty();
    {
        CSoundClip clip(MediaFixture("mono.wav").c_str());
        // Without a temporary folder there is no place for the copy, and this has its own status
        // too.
        EXPECT_EQ(clip.m_Status, 15);
    }
    g_TempDir = tempDir;
}

TEST(SoundDevices, CountsTheDevicesTheLayerReports)
{
    // The first, second and fourth numbers reach the wave, MIDI and mixer counts checked below.
    MediaTestSetDeviceCounts(2, 0, 1, 3);
    {
        CSoundDevices d;
        EXPECT_EQ(d.m_WaveOutCount, 2u);
        EXPECT_EQ(d.m_MidiOutCount, 0u);
        EXPECT_EQ(d.m_MixerCount, 3u);
        EXPECT_EQ(d.m_MixerId, 0u);
        EXPECT_STRNE(d.m_AuxCaps.szPname, "");
    }
    // -1 gives the layer's own counts back, so the next part runs only where a mixer exists. The
    // last line of the test does the same for later tests, as no fixture cleans up here.
    MediaTestSetDeviceCounts(-1, -1, -1, -1);
    if (mixerGetNumDevs() != 0) {
        // The speakers' volume control of the output is found and read.
        CSoundDevices d;
        EXPECT_NE(d.m_SpeakerControlId, DWORD(-1));
        EXPECT_EQ(d.m_ChannelCount, 2);
        ASSERT_NE(d.m_pValues, nullptr);
        EXPECT_LT(d.m_ControlMinimum, d.m_ControlMaximum);
        EXPECT_EQ(d.ReadSpeakerVolume(), MMRESULT(MMSYSERR_NOERROR));
        EXPECT_LE(d.m_pValues[0], d.m_ControlMaximum);
    }
    MediaTestSetDeviceCounts(0, 1, 0, 0);
    {
        CSoundDevices d;
        EXPECT_EQ(d.m_WaveOutCount, 0u);
        EXPECT_EQ(d.m_MixerCount, 0u);
        EXPECT_STREQ(d.m_AuxCaps.szPname, "");  // no wave output: caps not read
        EXPECT_EQ(d.m_SpeakerControlId, DWORD(-1));
        EXPECT_EQ(d.m_ChannelCount, -1);
        EXPECT_EQ(d.m_pValues, nullptr);
        EXPECT_EQ(d.ReadSpeakerVolume(), MMRESULT(MMSYSERR_ERROR));
    }
    MediaTestSetDeviceCounts(-1, -1, -1, -1);
}
