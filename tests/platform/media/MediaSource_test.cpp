#include "platform/media/MediaSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

using velmedia::CMediaSource;
using velmedia::CPcmTrack;

namespace {

// The whole decoded track, once its decoder has finished.
std::vector<int16_t> DecodedFrames(CMediaSource& source)
{
    std::shared_ptr<CPcmTrack> track = source.AudioTrack();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!track->Complete() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(track->Complete());
    std::vector<int16_t> frames(static_cast<size_t>(track->FramesDecoded()) * velmedia::kOutputChannels);
    track->Read(0, frames.data(), frames.size() / velmedia::kOutputChannels);
    return frames;
}

}  // namespace

// onset.mp3: one second at 44100 Hz, mono, silent for half a second and then
// a 440 Hz tone at half of full scale; made with
//   ffmpeg -f lavfi -i "aevalsrc='if(gte(t,0.5),0.5*sin(2*PI*440*t),0)':s=44100:d=1"
//          -c:a libmp3lame -b:a 64k onset.mp3
// Its frames hold 46080 samples, of which the decoder drops 1105 at the start
// (the codec's delay) and 875 at the end (the encoder's padding).
TEST(MediaSource, ACompressedSoundIsAsLongAsItsDecodedSamplesAndStartsOnTime)
{
    std::unique_ptr<CMediaSource> source;
    ASSERT_EQ(CMediaSource::Open(VEL_TEST_DATA_DIR "/media/onset.mp3", source), S_OK);
    ASSERT_TRUE(source->HasAudio());
    EXPECT_EQ(source->Duration(), 10000000) << "one second in 100-nanosecond units";

    std::vector<int16_t> frames = DecodedFrames(*source);
    EXPECT_EQ(frames.size() / 2, 44100u);
    // The tone starts at frame 22050 (half a second), not earlier.
    size_t onset = 0;
    while (onset < frames.size() / 2 && std::abs(frames[onset * 2]) < 8000)
        ++onset;
    EXPECT_NEAR(double(onset), 22050.0, 40.0);
}
