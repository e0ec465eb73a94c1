/*
 * Plays sounds through the multimedia streaming interfaces and judges them by the samples that
 * reach the output. The fixture points the audio driver at a raw file in a temporary folder, an
 * OpenSound builds the stream and graph, and PlayFor seeks, runs and stops it. The raw file is
 * then read back and reduced to peaks, audible frames and zero crossings. The driver choice, the
 * played-frame count and the device hooks are global, so the driver is chosen before a sound opens
 * and a test that sets a hook resets it.
 */
#include "platform/media/MediaTestHooks.h"
#include "platform/media/MultiMediaStream.h"
#include "platform/media/MultimediaDevices.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

using namespace veltest;

namespace {

// STREAM_TIME counts units of 100 ns, so a millisecond is 10000 of them and 250 * kMs is a quarter
// of a second.
constexpr STREAM_TIME kMs = 10000;

// A sound opened as the sound clip opens one: the audio stream with its
// renderer, the file rendered in the graph, and the graph's audio interface.
struct OpenSound {
    IAMMultiMediaStream* stream = nullptr;
    // Stays null when a step before the QueryInterface fails, so tests check hr before they touch
    // it.
    IBasicAudio* audio = nullptr;
    // The first failure of the opening steps, or the result of the last one; tests compare it with
    // the exact code they expect.
    HRESULT hr = E_FAIL;

    // Each step after the first AddMediaStream runs only if the one before it succeeded, so a
    // failure is kept in hr and not overwritten by a later call.
    explicit OpenSound(const std::string& path)
    {
        IGraphBuilder* graph = nullptr;
        CreateAMMultiMediaStream(&stream);
        CreateFilterGraph(&graph);
        EXPECT_EQ(stream->Initialize(STREAMTYPE_READ, 0, graph), S_OK);
        // With this flag the call puts the default sound renderer into the graph. That has to
        // precede RenderFile, which connects the file's audio to it.
        hr = stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr);
        if (SUCCEEDED(hr)) {
            std::u16string w = Wide(path);
            hr = graph->RenderFile(w.c_str(), nullptr);
        }
        // The second call, without the flag, adds the audio stream itself, the one GetMediaStream
        // is later asked for.
        if (SUCCEEDED(hr))
            hr = stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, 0, nullptr);
        if (SUCCEEDED(hr))
            hr = graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
        // Dropped on success and failure alike; a successful QueryInterface has taken a reference
        // of its own.
        graph->Release();
    }
    void Close()
    {
        SafeRelease(audio);
        // The null file name has to be passed before the release below, while the stream pointer
        // is still held.
        if (stream)
            stream->OpenFile(nullptr, 0);
        SafeRelease(stream);
    }
    // Leaving the scope closes the sound. Tests put an OpenSound in its own braces so that the
    // output file is read after this has run.
    ~OpenSound() { Close(); }

    // Plays from the position until the output has taken the given number
    // of frames and at least ms have passed, then stops.
    void PlayFor(STREAM_TIME from, LONGLONG frames, int ms);
};

// Waits until the output has taken the given number of frames more than at
// 'since' from playing streams (the machine may be busy; the disk driver
// itself runs faster than real time).
void WaitForPlayed(LONGLONG since, LONGLONG frames)
{
    // The deadline turns an output that takes no frames into a failed check after 20 seconds
    // instead of an endless wait.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (MediaTestFramesPlayed() - since < frames && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A non-fatal check: after a timeout the caller still goes on to stop the stream.
    EXPECT_GE(MediaTestFramesPlayed() - since, frames) << "the output did not play the sound";
}

// Interleaved stereo samples that the disk driver wrote.
std::vector<int16_t> ReadOutput(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two bytes make a sample and an odd last byte is dropped: 7 bytes give 3 samples. A file that
    // cannot be opened gives an empty vector.
    std::vector<int16_t> s(bytes.size() / 2);
    // Low byte first. The casts to uint8_t keep a byte of 0x80 or more from being sign-extended
    // over the other half; 0x20, 0x4E becomes 0x4E20 = 20000.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return s;
}

// Samples at the full level 20000 and at a tenth of it.
std::pair<size_t, size_t> CountLevels(const std::vector<int16_t>& samples)
{
    // Both channels are counted together, and a sample may be 2 off for rounding: 1998 to 2002
    // counts as the tenth.
    size_t full = 0, tenth = 0;
    for (int16_t v : samples) {
        full += std::abs(v - 20000) <= 2;
        tenth += std::abs(v - 2000) <= 2;
    }
    return {full, tenth};
}

// What Stats measures in one channel of the interleaved output.
struct ChannelStats {
    // An int, since the magnitude of -32768 does not fit in an int16_t.
    int peak = 0;
    size_t audible = 0;  // frames not silent
    // One per period of a tone, so crossings divided by seconds give its frequency.
    size_t crossings = 0;  // upward through zero
};

// Channel 0 is the left and 1 the right: the loop starts at that index and steps over the other
// channel's sample. Empty input gives zeros throughout.
ChannelStats Stats(const std::vector<int16_t>& s, int channel)
{
    ChannelStats st;
    int prev = 0;
    for (size_t i = static_cast<size_t>(channel); i < s.size(); i += 2) {
        int v = s[i];
        st.peak = std::max(st.peak, std::abs(v));
        // The threshold ignores near-silence, and with it the few samples of a tone close to zero:
        // about 1 in 100 at a peak of 4096.
        if (std::abs(v) > 64)
            ++st.audible;
        // A zero leaves prev alone, so -5, 0, 3 still counts as one upward crossing. Storing the
        // zero would lose it.
        if (v == 0)
            continue;
        if (prev < 0 && v > 0)
            ++st.crossings;
        prev = v;
    }
    return st;
}

// A stereo WAV at 44100 Hz whose every sample is the given level.
void WriteLevelWav(const std::string& path, int16_t level, int frames)
{
    std::ofstream f(path, std::ios::binary);
    // Writes the value in the machine's own byte order, which matches WAV's on a little-endian
    // machine.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    // A frame is two 16-bit samples, 4 bytes: 8820 frames make 35280 bytes.
    uint32_t data = static_cast<uint32_t>(frames) * 4;
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    f.write("RIFF", 4), u32(36 + data), f.write("WAVEfmt ", 8), u32(16);
    // PCM, two channels, the rate, the bytes per second, the bytes per frame and the bits per
    // sample.
    u16(1), u16(2), u32(44100), u32(44100 * 4), u16(4), u16(16);
    f.write("data", 4), u32(data);
    for (int i = 0; i < frames * 2; ++i)
        u16(static_cast<uint16_t>(level));
}

void OpenSound::PlayFor(STREAM_TIME from, LONGLONG frames, int ms)
{
    // Taken before the stream runs, so that the first frames count towards the wait.
    LONGLONG since = MediaTestFramesPlayed();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(stream->Seek(from), S_OK);
    EXPECT_EQ(stream->SetState(STREAMSTATE_RUN), S_OK);
    WaitForPlayed(since, frames);
    // The frames may be taken faster than real time, so the elapsed time is waited for separately.
    // With ms = 0 this returns at once.
    std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
    EXPECT_EQ(stream->SetState(STREAMSTATE_STOP), S_OK);
}

// Sends the output of each test to a raw file in a folder of its own.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // File names are appended directly, so the folder's path has to end in a separator.
        m_dir = MakeTempFolder();
        m_out = m_dir + "out.raw";
        UseAudioDriver("disk", m_out);
    }
    // Later tests then no longer write to this test's file.
    void TearDown() override { UseAudioDriver("dummy"); }
    std::string m_dir, m_out;
};

struct SoundFile {
    const char* file;
    int channels;
    // When false, the test accepts a duration of up to 3 seconds and skips the peak and frequency
    // checks.
    bool tone;  // a 440 Hz tone at an eighth of full scale
};

class SoundFormat : public SoundTest, public ::testing::WithParamInterface<SoundFile> {};

}  // namespace

TEST_P(SoundFormat, PlaysThroughTheOutput)
{
    const SoundFile& f = GetParam();
    {
        OpenSound s(MediaFixture(f.file));
        ASSERT_EQ(s.hr, S_OK);
        STREAM_TIME d = 0;
        ASSERT_EQ(s.stream->GetDuration(&d), S_OK);
        // A tone must last 490 to 600 ms, which leaves room around its half second.
        EXPECT_GE(d, 490 * kMs);
        EXPECT_LE(d, f.tone ? 600 * kMs : 3000 * kMs);

        IMediaStream* ms = nullptr;
        ASSERT_EQ(s.stream->GetMediaStream(MSPID_PrimaryAudio, &ms), S_OK);
        IAudioMediaStream* as = nullptr;
        ASSERT_EQ(ms->QueryInterface(IID_IAudioMediaStream, reinterpret_cast<void**>(&as)), S_OK);
        WAVEFORMATEX wf{};
        EXPECT_EQ(as->GetFormat(&wf), S_OK);
        // The format reports the file's own channel count, so a mono file gives 1 although its
        // tone must appear in both output channels.
        EXPECT_EQ(wf.nChannels, f.channels);
        EXPECT_EQ(wf.nSamplesPerSec, 44100u);
        as->Release();
        ms->Release();

        EXPECT_EQ(s.audio->put_Volume(0), S_OK);
        // 44100 * 45 / 100 = 19845 frames, or 450 ms, which is less than the shortest duration
        // accepted above.
        s.PlayFor(0, 44100 * 45 / 100, 0);
    }
    std::vector<int16_t> out = ReadOutput(m_out);
    ChannelStats l = Stats(out, 0), r = Stats(out, 1);
    // At least a tenth of a second, 4410 frames, must be audible in each channel.
    EXPECT_GT(l.audible, 44100u / 10) << f.file;
    EXPECT_GT(r.audible, 44100u / 10) << f.file;
    if (f.tone) {
        // Both channels carry the tone: an eighth of full scale at 440 Hz.
        for (const ChannelStats& c : {l, r}) {
            // 32768 / 8 = 4096, so peaks from 3596 to 4596 pass.
            EXPECT_NEAR(c.peak, 4096, 500) << f.file;
            // 198 crossings in 19845 audible frames (0.45 s) give 440 Hz. The samples near zero
            // that Stats leaves out raise the result by about 1 %, well within the 30 Hz allowed.
            double hz = c.crossings / (c.audible / 44100.0);
            EXPECT_NEAR(hz, 440, 30) << f.file;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Media, SoundFormat,
                         ::testing::Values(SoundFile{"mono.wav", 1, true}, SoundFile{"stereo.wav", 2, true},
                                           SoundFile{"mono.mp3", 1, true}, SoundFile{"stereo.mp3", 2, true},
                                           SoundFile{"mono.aif", 1, true}, SoundFile{"stereo.aif", 2, true},
                                           SoundFile{"tone.mid", 2, false}),
                         [](const auto& info) {
                             // Test names may not contain a dot, so "mono.wav" becomes "mono_wav".
                             // A file name without a dot would make find return npos and the index
                             // run out of range.
                             std::string n = info.param.file;
                             n[n.find('.')] = '_';
                             return n;
                         });

TEST_F(SoundTest, VolumeAndBalanceScaleEachChannel)
{
    struct Case {
        // Both in hundredths of a decibel, with 0 as full volume and as centre.
        long volume, balance;
        // Gain is 10^(hundredths / 2000), so -2000 gives 0.1. Balance lowers the far side on top
        // of the volume: -1000 with 4000 leaves the right at -1000 (peak about 6325) and the left
        // at -5000 (about 63).
        double left, right;  // gains
    } cases[] = {
        {0, 0, 1.0, 1.0},
        {-2000, 0, 0.1, 0.1},
        {0, -2000, 1.0, 0.1},       // towards the left: the right is attenuated
        {-1000, 4000, std::pow(10.0, -2.5), std::pow(10.0, -0.5)},
        {0, 10000, 0.0, 1.0},
        {-10000, 0, 0.0, 0.0},
    };
    // 8820 frames, exactly the number that PlayFor waits for below.
    WriteLevelWav(m_dir + "level.wav", 20000, 44100 / 5);
    int n = 0;
    for (const Case& c : cases) {
        // A file for each case keeps the peaks of a louder case out of the next one's result.
        std::string out = m_dir + "out" + std::to_string(n++) + ".raw";
        UseAudioDriver("disk", out);
        {
            OpenSound s(m_dir + "level.wav");
            ASSERT_EQ(s.hr, S_OK);
            EXPECT_EQ(s.audio->put_Balance(c.balance), S_OK);
            EXPECT_EQ(s.audio->put_Volume(c.volume), S_OK);
            s.PlayFor(0, 44100 / 5, 0);
        }
        std::vector<int16_t> samples = ReadOutput(out);
        // Without this an empty file would pass the silent cases, since its peaks are 0 as well.
        ASSERT_FALSE(samples.empty());
        EXPECT_NEAR(Stats(samples, 0).peak, 20000 * c.left, 2) << c.volume << "/" << c.balance;
        EXPECT_NEAR(Stats(samples, 1).peak, 20000 * c.right, 2) << c.volume << "/" << c.balance;
    }

    OpenSound s(m_dir + "level.wav");
    // Each of the three values lies one step outside its range: -10000 to 0 for volume, up to
    // 10000 for balance.
    EXPECT_EQ(s.audio->put_Volume(1), E_INVALIDARG);
    EXPECT_EQ(s.audio->put_Volume(-10001), E_INVALIDARG);
    EXPECT_EQ(s.audio->put_Balance(10001), E_INVALIDARG);
    // Starts at 1 so that the 0 below must have been written by the call. It also shows that the
    // refused values were not stored.
    long v = 1;
    EXPECT_EQ(s.audio->get_Volume(&v), S_OK);
    EXPECT_EQ(v, 0);
}

TEST_F(SoundTest, VolumeChangesWhilePlayingTakeEffect)
{
    // Five seconds, long enough to still be playing when the volume changes.
    WriteLevelWav(m_dir + "level.wav", 20000, 44100 * 5);
    {
        OpenSound s(m_dir + "level.wav");
        ASSERT_EQ(s.hr, S_OK);
        LONGLONG since = MediaTestFramesPlayed();
        EXPECT_EQ(s.stream->SetState(STREAMSTATE_RUN), S_OK);
        WaitForPlayed(since, 4410);
        EXPECT_EQ(s.audio->put_Volume(-2000), S_OK);
        // Counted from the same start, so this waits for 8820 frames beyond the first 4410.
        WaitForPlayed(since, 3 * 4410);
        // The driver writes its file a buffer behind the mixer: wait until
        // the quieter part has reached it, at most until the sound's end.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The file is read again on each pass while the driver is still writing it. The loop ends
        // at the first sample of level 2000, after 220500 frames or after 20 seconds.
        while (!CountLevels(ReadOutput(m_out)).second && MediaTestFramesPlayed() - since < 5 * 44100 &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(s.stream->SetState(STREAMSTATE_STOP), S_OK);
    }
    auto [full, tenth] = CountLevels(ReadOutput(m_out));
    // Both levels must be in one recording: the full one from before the change and the tenth from
    // after it.
    EXPECT_GT(full, 0u);
    EXPECT_GT(tenth, 0u);
}

TEST_F(SoundTest, PlaysFromTheSoughtPositionAndStops)
{
    {
        OpenSound s(MediaFixture("stereo.wav"));
        ASSERT_EQ(s.hr, S_OK);
        // From the middle of the half-second tone to its end.
        s.PlayFor(250 * kMs, 44100 / 4 - 441, 300);
        // The wait above was for 11025 - 441 = 10584 frames, 10 ms short of the quarter second,
        // and for 300 ms of real time, which outlasts the remaining 250 ms.
        STREAM_TIME t = 0, d = 0;
        s.stream->GetTime(&t);
        s.stream->GetDuration(&d);
        EXPECT_EQ(t, d);  // the clock stops at the end
        // A loop is a seek back; the stopped clock stays put.
        EXPECT_EQ(s.stream->Seek(0), S_OK);
        s.stream->GetTime(&t);
        EXPECT_EQ(t, 0);
    }
    ChannelStats l = Stats(ReadOutput(m_out), 0);
    // 11025 frames, give or take 1323. Had the seek been ignored, the whole tone would give about
    // 22050.
    EXPECT_NEAR(static_cast<double>(l.audible), 0.25 * 44100, 0.03 * 44100);
}

TEST_F(SoundTest, StopSilencesTheOutput)
{
    {
        OpenSound s(MediaFixture("mono.wav"));
        ASSERT_EQ(s.hr, S_OK);
        EXPECT_EQ(s.stream->SetState(STREAMSTATE_RUN), S_OK);
        EXPECT_EQ(s.stream->SetState(STREAMSTATE_STOP), S_OK);
        // Stopped at once: hardly anything of the tone reaches the output.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    // The limit is 100 ms of sound, while the tone lasts half a second.
    EXPECT_LT(Stats(ReadOutput(m_out), 0).audible, 44100u / 10);
}

// These tests have no fixture, so each one picks its driver first and undoes its own hooks.
TEST(SoundDevices, CountsFollowTheAudioOutput)
{
    UseAudioDriver("dummy");
    EXPECT_GE(waveOutGetNumDevs(), 1u);
    EXPECT_EQ(mixerGetNumDevs(), 1u);
    EXPECT_EQ(auxGetNumDevs(), 1u);
    EXPECT_EQ(midiOutGetNumDevs(), 1u);
    AUXCAPS caps;
    EXPECT_EQ(auxGetDevCaps(0, &caps, sizeof(caps)), MMSYSERR_NOERROR);
    // Two words, the version, 32 bytes of name, two more words and the support flags: 4 + 4 + 32 +
    // 4 + 4.
    static_assert(sizeof(AUXCAPS) == 48);
    // Device numbers start at 0, so with one device 1 is already out of range.
    EXPECT_EQ(auxGetDevCaps(1, &caps, sizeof(caps)), MMSYSERR_BADDEVICEID);
    // A size smaller than the structure is refused.
    EXPECT_EQ(auxGetDevCaps(0, &caps, 10), MMSYSERR_INVALPARAM);
    DWORD vol = 0;
    EXPECT_EQ(auxGetVolume(0, &vol), MMSYSERR_NOERROR);

    // A driver that does not exist: no output, no mixer, no renderer.
    UseAudioDriver("no-such-driver");
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    EXPECT_EQ(mixerGetNumDevs(), 0u);
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
    EXPECT_EQ(auxGetDevCaps(0, &caps, sizeof(caps)), MMSYSERR_BADDEVICEID);
    {
        OpenSound s(MediaFixture("mono.wav"));
        EXPECT_EQ(s.hr, VFW_E_NO_AUDIO_HARDWARE);
    }
    UseAudioDriver("dummy");

    // Forced counts replace the detected ones; the first is for wave output and the last for the
    // mixer. A -1 returns a count to detection.
    MediaTestSetDeviceCounts(2, 0, 0, 0);
    EXPECT_EQ(waveOutGetNumDevs(), 2u);
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
    EXPECT_EQ(mixerGetNumDevs(), 0u);
    MediaTestSetDeviceCounts(-1, -1, -1, -1);
    EXPECT_EQ(mixerGetNumDevs(), 1u);
}

TEST(SoundDevices, FailureHooks)
{
    UseAudioDriver("dummy");
    const HRESULT chosen = static_cast<HRESULT>(0x8007001FL);
    MediaTestSetAudioDeviceFailure(chosen);
    // A failing audio device also takes the mixer away, as a missing driver does.
    EXPECT_EQ(mixerGetNumDevs(), 0u);
    {
        OpenSound s(MediaFixture("mono.wav"));
        // The injected code must come through the opening steps unchanged.
        EXPECT_EQ(s.hr, chosen);
    }
    // S_OK clears the hook. It has to be cleared before the next case, or this failure would mix
    // with the open failure set there.
    MediaTestSetAudioDeviceFailure(S_OK);
    EXPECT_EQ(mixerGetNumDevs(), 1u);

    MediaTestSetOpenFailure(static_cast<HRESULT>(0x80070005L));
    {
        OpenSound s(MediaFixture("mono.wav"));
        EXPECT_EQ(s.hr, static_cast<HRESULT>(0x80070005L));
    }
    MediaTestSetOpenFailure(S_OK);

    // Without a sound font there is no MIDI device, and MIDI does not open.
    MediaTestSetSoundFont("/nonexistent/font.sf2");
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
    {
        OpenSound s(MediaFixture("tone.mid"));
        // The audio output still works here, so the error is about rendering the file and not
        // about the hardware.
        EXPECT_EQ(s.hr, VFW_E_CANNOT_RENDER);
    }
    // Null brings back the default sound font, which the last open confirms.
    MediaTestSetSoundFont(nullptr);
    OpenSound s(MediaFixture("tone.mid"));
    EXPECT_EQ(s.hr, S_OK);
}

TEST(SoundDevices, TheMixerHasASpeakerVolumeControl)
{
    UseAudioDriver("dummy");
    // Walked as the sound-device census walks it.
    HMIXER mixer = nullptr;
    ASSERT_EQ(mixerOpen(&mixer, 0, 0, 0, MIXER_OBJECTF_MIXER), MMSYSERR_NOERROR);
    MIXERCAPS caps;
    // The call takes a device number or an open handle in the same parameter, hence the cast.
    ASSERT_EQ(mixerGetDevCaps(reinterpret_cast<UINT_PTR>(mixer), &caps, sizeof(caps)), MMSYSERR_NOERROR);
    ASSERT_EQ(caps.cDestinations, 1u);
    MIXERLINE line{};
    // The size has to be filled in before the call, as with the other mixer structures below.
    line.cbStruct = sizeof(line);
    line.dwDestination = 0;
    ASSERT_EQ(mixerGetLineInfo(reinterpret_cast<HMIXEROBJ>(mixer), &line, MIXER_GETLINEINFOF_DESTINATION),
              MMSYSERR_NOERROR);
    EXPECT_EQ(line.dwComponentType, static_cast<DWORD>(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS));
    EXPECT_EQ(line.cChannels, 2u);
    // With one destination, number 1 is the first invalid one.
    line.dwDestination = 1;
    EXPECT_EQ(mixerGetLineInfo(reinterpret_cast<HMIXEROBJ>(mixer), &line, MIXER_GETLINEINFOF_DESTINATION),
              static_cast<MMRESULT>(MIXERR_INVALLINE));
    line.dwDestination = 0;
    // Fetched again after the refused call, because the line's id and its control and channel
    // counts are used below.
    mixerGetLineInfo(reinterpret_cast<HMIXEROBJ>(mixer), &line, MIXER_GETLINEINFOF_DESTINATION);

    // The array must have room for as many controls as the line reports, since the query for all
    // of them fills it through pamxctrl.
    std::vector<MIXERCONTROL> controls(line.cControls);
    MIXERLINECONTROLS lc{};
    lc.cbStruct = sizeof(lc);
    lc.dwLineID = line.dwLineID;
    lc.cControls = line.cControls;
    lc.cbmxctrl = sizeof(MIXERCONTROL);
    lc.pamxctrl = controls.data();
    ASSERT_EQ(mixerGetLineControls(reinterpret_cast<HMIXEROBJ>(mixer), &lc, MIXER_GETLINECONTROLSF_ALL),
              MMSYSERR_NOERROR);
    EXPECT_EQ(controls[0].dwControlType, static_cast<DWORD>(MIXERCONTROL_CONTROLTYPE_VOLUME));
    EXPECT_FALSE(controls[0].fdwControl & MIXERCONTROL_CONTROLF_DISABLED);
    EXPECT_EQ(controls[0].Bounds.dwMaximum, 0xFFFFu);

    // One value for each channel; cbDetails below gives the size of a single value, not of the
    // array.
    std::vector<MIXERCONTROLDETAILS_UNSIGNED> values(line.cChannels);
    MIXERCONTROLDETAILS d{};
    d.cbStruct = sizeof(d);
    d.dwControlID = controls[0].dwControlID;
    d.cChannels = line.cChannels;
    d.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
    d.paDetails = values.data();
    EXPECT_EQ(mixerGetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &d, MIXER_GETCONTROLDETAILSF_VALUE),
              MMSYSERR_NOERROR);
    // The second channel's value, which shows that both were filled in and stand at the maximum.
    EXPECT_EQ(values[1].dwValue, 0xFFFFu);
    d.cChannels = 3;  // more than the buffer the line's channel count sized
    EXPECT_EQ(mixerGetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &d, MIXER_GETCONTROLDETAILSF_VALUE),
              MMSYSERR_INVALPARAM);
    EXPECT_EQ(mixerClose(mixer), MMSYSERR_NOERROR);

    // No mixer: nothing opens.
    MediaTestSetDeviceCounts(-1, -1, -1, 0);
    EXPECT_EQ(mixerOpen(&mixer, 0, 0, 0, MIXER_OBJECTF_MIXER), MMSYSERR_BADDEVICEID);
    // Returns the counts to detection, as the forced 0 would otherwise last into later tests.
    MediaTestSetDeviceCounts(-1, -1, -1, -1);
}
