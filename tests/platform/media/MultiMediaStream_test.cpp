/*
 * Tests opening movies and sounds as multimedia streams and decoding video frames into memory
 * buffers, custom targets and DirectDraw surfaces. OpenMovie sets up the stream, its graph and the
 * video interface; DecodeAt seeks and updates a sample; FrameShown then reads the frame's number
 * from the drawn colours, so that a test can tell which frame arrived. The movies show ten
 * numbered frames of 40 ms, which is where the times and expected numbers come from. Samples,
 * streams and surfaces are COM objects, released by hand except for the two that OpenMovie holds.
 */
#include "platform/media/MediaTestHooks.h"
#include "platform/media/MultiMediaStream.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace veltest;

namespace {

// A movie opened as the movie clip opens one: a stream on a graph, the
// primary video stream, no sound.
struct OpenMovie {
    IAMMultiMediaStream* stream = nullptr;
    // Stays null when the file did not open, so tests check hr before using it. The stream itself
    // remains usable after a failed open.
    IDirectDrawMediaStream* video = nullptr;
    HRESULT hr = E_FAIL;

    explicit OpenMovie(const std::string& path, bool withAudioStream = false)
    {
        // A constructor cannot use the ASSERT_ macros, since they return from the function. Setup
        // failures are therefore only recorded, and the result of OpenFile is left in hr for the
        // test to judge.
        IGraphBuilder* graph = nullptr;
        EXPECT_EQ(CreateAMMultiMediaStream(&stream), S_OK);
        EXPECT_EQ(CreateFilterGraph(&graph), S_OK);
        EXPECT_EQ(stream->Initialize(STREAMTYPE_READ, 0, graph), S_OK);
        // Drops only the local reference; the stream goes on working with the graph.
        graph->Release();
        EXPECT_EQ(stream->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, nullptr), S_OK);
        if (withAudioStream) {
            EXPECT_EQ(stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, 0, nullptr), S_OK);
        }
        std::u16string w = Wide(path);
        hr = stream->OpenFile(w.c_str(), 0);
        if (SUCCEEDED(hr)) {
            IMediaStream* ms = nullptr;
            EXPECT_EQ(stream->GetMediaStream(MSPID_PrimaryVideo, &ms), S_OK);
            EXPECT_EQ(ms->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&video)), S_OK);
            // The reference from QueryInterface keeps the stream object alive through video.
            ms->Release();
        }
    }
    ~OpenMovie()
    {
        SafeRelease(video);
        if (stream)
            stream->OpenFile(nullptr, 0);
        SafeRelease(stream);
    }
};

struct Pixels {
    std::vector<uint8_t> data;
    // bits points into data of the same object. A copy of Pixels would still point at the first
    // object's bytes, so pass it by reference.
    MEDIA_FRAME_BUFFER buf;
    Pixels(LONG w, LONG h, MEDIA_PIXEL_FORMAT f, LONG extraPitch = 0)
    {
        int bpp = f == MEDIA_PIXEL_XRGB32 ? 4 : f == MEDIA_PIXEL_RGB24 ? 3 : 2;
        // The pitch counts bytes, not pixels: 160 pixels of RGB565 with 12 extra bytes give 160 *
        // 2 + 12 = 332.
        buf = {nullptr, w, h, w * bpp + extraPitch, f};
        // The 0xAB fill lets tests find bytes that the decoder did not write.
        data.assign(static_cast<size_t>(buf.pitch) * h, 0xAB);
        buf.bits = data.data();
    }
    // Red, green and blue of a pixel, 8 bits each.
    void Rgb(int x, int y, int* r, int* g, int* b) const
    {
        // Rows are found by the pitch, which may be larger than the pixels need.
        const uint8_t* p = data.data() + static_cast<size_t>(y) * buf.pitch;
        switch (buf.format) {
        case MEDIA_PIXEL_XRGB32: {
            // Blue is in the lowest byte. The top byte is cast to unsigned first, as shifting it
            // by 24 as an int could reach the sign bit.
            uint32_t v = p[4 * x] | p[4 * x + 1] << 8 | p[4 * x + 2] << 16 | static_cast<uint32_t>(p[4 * x + 3]) << 24;
            *r = (v >> 16) & 0xFF, *g = (v >> 8) & 0xFF, *b = v & 0xFF;
            break;
        }
        case MEDIA_PIXEL_RGB24:
            *b = p[3 * x], *g = p[3 * x + 1], *r = p[3 * x + 2];
            break;
        case MEDIA_PIXEL_RGB565: {
            // The 5 and 6 bit values are shifted back up without filling the low bits, so colours
            // come out slightly darker: a red of 220 is stored as 27 and read as 216, a red of 20
            // as 16.
            unsigned v = p[2 * x] | p[2 * x + 1] << 8;
            *r = ((v >> 11) & 0x1F) << 3, *g = ((v >> 5) & 0x3F) << 2, *b = (v & 0x1F) << 3;
            break;
        }
        }
    }
};

// The frame whose pattern the pixels show: red and blue quarters on top, the
// grey level 20 + 20 * N below; -1 when the pattern is not there.
int FrameShown(const Pixels& p, int tolerance)
{
    // One pixel from the middle of each area is enough, and keeps clear of the edges, where lossy
    // codecs and scaling mix colours. The positions follow the buffer's size, so scaled pictures
    // work too.
    int w = p.buf.width, h = p.buf.height;
    int r, g, b;
    auto near = [&](int v, int want) { return std::abs(v - want) <= tolerance; };
    p.Rgb(w / 4, h / 4, &r, &g, &b);
    if (!near(r, 220) || !near(g, 20) || !near(b, 20))
        return -1;
    p.Rgb(3 * w / 4, h / 4, &r, &g, &b);
    if (!near(r, 20) || !near(g, 20) || !near(b, 220))
        return -1;
    p.Rgb(w / 2, 3 * h / 4, &r, &g, &b);
    if (!near(r, g) || !near(g, b))
        return -1;
    // Adding 10 rounds to the nearest level: a grey of 83 gives 73 / 20 = 3, whose level is 80.
    // The check after it turns away greys between two levels when the tolerance is small: 90 gives
    // 4, whose level of 100 is 10 off.
    int n = (g - 20 + 10) / 20;
    return near(g, 20 + 20 * n) ? n : -1;
}

HRESULT DecodeAt(IAMMultiMediaStream* stream, IDirectDrawStreamSample* sample, STREAM_TIME t)
{
    // The clock runs between SetState and Update, so the frame drawn can belong to a moment
    // slightly after t. Callers therefore ask for times well inside a frame. Update gets no event
    // or callback and is done when it returns; stopping afterwards leaves the stream ready for the
    // next seek.
    EXPECT_EQ(stream->Seek(t), S_OK);
    EXPECT_EQ(stream->SetState(STREAMSTATE_RUN), S_OK);
    HRESULT hr = sample->Update(0, nullptr, nullptr, 0);
    EXPECT_EQ(stream->SetState(STREAMSTATE_STOP), S_OK);
    return hr;
}

// Stream times count units of 100 nanoseconds, 10000 to the millisecond.
constexpr STREAM_TIME kMs = 10000;

struct Container {
    const char* file;
    // The largest difference allowed in a colour channel of 0 to 255.
    int tolerance;  // lossy codecs
    bool audio;
};

class MovieContainer : public ::testing::TestWithParam<Container> {};

}  // namespace

TEST_P(MovieContainer, DecodesTheFrameOfEachPositionForwardAndBack)
{
    const Container& c = GetParam();
    OpenMovie m(MediaFixture(c.file));
    ASSERT_EQ(m.hr, S_OK);

    MEDIA_VIDEO_FORMAT fmt{};
    ASSERT_EQ(m.video->GetFormat(&fmt), S_OK);
    EXPECT_EQ(fmt.dwWidth, 160u);
    EXPECT_EQ(fmt.dwHeight, 120u);
    STREAM_TIME duration = 0;
    ASSERT_EQ(m.stream->GetDuration(&duration), S_OK);
    // Ten frames of 40 ms make 400 ms. The range allows for rounding in the container and for
    // sound that runs longer than the picture.
    EXPECT_GE(duration, 390 * kMs);
    EXPECT_LE(duration, 520 * kMs);

    Pixels px(160, 120, MEDIA_PIXEL_XRGB32);
    IDirectDrawStreamSample* sample = nullptr;
    ASSERT_EQ(m.video->CreateSampleOnBuffer(&px.buf, nullptr, 0, &sample), S_OK);

    // The container may start the video a little after the stream's time 0
    // (the sound starts first): frames count from the first one's start.
    ASSERT_EQ(DecodeAt(m.stream, sample, 0), S_OK);
    EXPECT_EQ(FrameShown(px, c.tolerance), 0);
    STREAM_TIME first = -1;
    sample->GetSampleTimes(&first, nullptr, nullptr);
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 60 * kMs);

    // Frames last 40 ms; ask within each frame, then back across key frames.
    for (int frame : {0, 1, 4, 7, 9, 2, 6, 0, 8}) {
        // The middle of the frame, 20 ms from either edge: frame 4 is asked for at 4 * 40 + 20 =
        // 180 ms after the first one's start.
        STREAM_TIME t = first + (frame * 40 + 20) * kMs;
        // SUCCEEDED also lets through MS_S_ENDOFSTREAM, which is a success code.
        EXPECT_TRUE(SUCCEEDED(DecodeAt(m.stream, sample, t))) << frame;
        EXPECT_EQ(FrameShown(px, c.tolerance), frame) << c.file << " at " << frame * 40 + 20 << " ms";
        STREAM_TIME s = -1, e = -1;
        sample->GetSampleTimes(&s, &e, nullptr);
        // A sample's time span includes its start but not its end, and the time asked for must lie
        // within it.
        EXPECT_LE(s, t);
        EXPECT_GT(e, t);
    }
    // Past the end: the last frame, and the end of the stream.
    EXPECT_EQ(DecodeAt(m.stream, sample, duration), MS_S_ENDOFSTREAM);
    EXPECT_EQ(FrameShown(px, c.tolerance), 9);
    sample->Release();
}

TEST_P(MovieContainer, TellsWhetherThereIsSound)
{
    const Container& c = GetParam();
    OpenMovie m(MediaFixture(c.file), true);
    ASSERT_EQ(m.hr, S_OK);
    IMediaStream* ms = nullptr;
    // The audio stream is there even for a movie without sound, since OpenMovie added it before
    // opening the file. Only GetFormat tells the two cases apart.
    ASSERT_EQ(m.stream->GetMediaStream(MSPID_PrimaryAudio, &ms), S_OK);
    IAudioMediaStream* audio = nullptr;
    ASSERT_EQ(ms->QueryInterface(IID_IAudioMediaStream, reinterpret_cast<void**>(&audio)), S_OK);
    WAVEFORMATEX wf{};
    EXPECT_EQ(audio->GetFormat(&wf) == S_OK, c.audio);
    if (c.audio) {
        EXPECT_EQ(wf.nSamplesPerSec, 44100u);
        EXPECT_EQ(wf.nChannels, 1);
    }
    audio->Release();
    ms->Release();
}

// The name generator drops "movie.", so "movie.avi" becomes the test suffix "avi"; GoogleTest does
// not accept a dot in these names.
INSTANTIATE_TEST_SUITE_P(Media, MovieContainer,
                         ::testing::Values(Container{"movie.avi", 24, true}, Container{"movie.asf", 24, true},
                                           Container{"movie.mpg", 24, true}, Container{"movie.mov", 2, false}),
                         [](const auto& info) { return std::string(info.param.file).substr(6); });

TEST(MultiMediaStream, WritesEachPixelFormatWithItsPitch)
{
    // The lossless movie gives exact colours: the quantisation of 565 is the
    // only loss.
    OpenMovie m(MediaFixture("movie.mov"));
    ASSERT_EQ(m.hr, S_OK);
    for (MEDIA_PIXEL_FORMAT f : {MEDIA_PIXEL_XRGB32, MEDIA_PIXEL_RGB24, MEDIA_PIXEL_RGB565}) {
        // The 12 extra bytes make the pitch differ from the row length in each of the formats, so
        // code that mixes up the two draws a skewed picture.
        Pixels px(160, 120, f, 12);
        IDirectDrawStreamSample* sample = nullptr;
        ASSERT_EQ(m.video->CreateSampleOnBuffer(&px.buf, nullptr, 0, &sample), S_OK);
        // 130 ms lies in frame 3, which lasts from 120 to 160 ms and has a grey level of 20 + 20 *
        // 3 = 80.
        EXPECT_EQ(DecodeAt(m.stream, sample, 130 * kMs), S_OK);
        // RGB565 drops the low 3 bits of red and blue, a loss of up to 7.
        int tol = f == MEDIA_PIXEL_RGB565 ? 8 : 2;
        EXPECT_EQ(FrameShown(px, tol), 3) << f;
        int r, g, b;
        px.Rgb(159, 119, &r, &g, &b);  // last pixel of the last row
        EXPECT_NEAR(g, 80, tol);
        // The bytes between the rows' ends and the pitch are left alone.
        size_t rowEnd = static_cast<size_t>(px.buf.pitch - 12);
        // Steps of 17 check eight rows, from the first to the last (7 * 17 = 119), at the first
        // byte after the pixels.
        for (int y = 0; y < 120; y += 17)
            EXPECT_EQ(px.data[static_cast<size_t>(y) * px.buf.pitch + rowEnd], 0xAB);
        sample->Release();
    }
}

TEST(MultiMediaStream, ASampleDrawsOnlyInsideItsRectangleAndTheBuffer)
{
    OpenMovie m(MediaFixture("movie.mov"));
    ASSERT_EQ(m.hr, S_OK);
    Pixels px(200, 100, MEDIA_PIXEL_XRGB32);
    // A rectangle that runs past the buffer's right and bottom edges.
    RECT rc = {120, 40, 280, 160};
    // The rectangle is 160 by 120, the movie's own size, so nothing is scaled. Only its top left
    // 80 by 60 pixels fit in the buffer, and buffer pixel (125, 45) shows movie pixel (5, 5).
    IDirectDrawStreamSample* sample = nullptr;
    ASSERT_EQ(m.video->CreateSampleOnBuffer(&px.buf, &rc, 0, &sample), S_OK);
    EXPECT_EQ(DecodeAt(m.stream, sample, 0), S_OK);
    int r, g, b;
    px.Rgb(119, 50, &r, &g, &b);
    EXPECT_EQ(r, 0xAB);  // left of the rectangle: untouched
    px.Rgb(130, 30, &r, &g, &b);
    EXPECT_EQ(r, 0xAB);  // above it
    px.Rgb(125, 45, &r, &g, &b);
    EXPECT_NEAR(r, 220, 4);  // inside: the red quarter
    sample->Release();

    // Left equals right, so the width is 0 although the height is 10.
    RECT empty = {10, 10, 10, 20};
    EXPECT_EQ(m.video->CreateSampleOnBuffer(&px.buf, &empty, 0, &sample), E_INVALIDARG);
    MEDIA_FRAME_BUFFER bad = px.buf;
    // A row of 200 pixels at 4 bytes each needs 800 bytes.
    bad.pitch = 10;  // shorter than a row
    EXPECT_EQ(m.video->CreateSampleOnBuffer(&bad, nullptr, 0, &sample), E_INVALIDARG);
}

TEST(MultiMediaStream, ScalesToTheSampleRectangle)
{
    OpenMovie m(MediaFixture("movie.mov"));
    ASSERT_EQ(m.hr, S_OK);
    Pixels px(40, 30, MEDIA_PIXEL_XRGB32);
    IDirectDrawStreamSample* sample = nullptr;
    ASSERT_EQ(m.video->CreateSampleOnBuffer(&px.buf, nullptr, 0, &sample), S_OK);
    // 250 ms lies in frame 6, which lasts from 240 to 280 ms. The picture shrinks to a quarter of
    // its width and height.
    EXPECT_EQ(DecodeAt(m.stream, sample, 250 * kMs), S_OK);
    EXPECT_EQ(FrameShown(px, 4), 6);
    sample->Release();
}

namespace {

// A surface-like target that counts its locks.
struct CountingTarget : IMediaFrameTarget {
    Pixels px{160, 120, MEDIA_PIXEL_RGB565};
    int locks = 0, unlocks = 0;
    // Once set to a failure, LockFrame returns it without counting a lock, so no matching unlock
    // is expected.
    HRESULT fail = S_OK;
    HRESULT LockFrame(MEDIA_FRAME_BUFFER* b) override
    {
        if (FAILED(fail))
            return fail;
        ++locks;
        *b = px.buf;
        return S_OK;
    }
    void UnlockFrame() override { ++unlocks; }
};

}  // namespace

TEST(MultiMediaStream, LocksTheTargetAroundEachUpdate)
{
    OpenMovie m(MediaFixture("movie.avi"));
    ASSERT_EQ(m.hr, S_OK);
    CountingTarget target;
    IDirectDrawStreamSample* sample = nullptr;
    ASSERT_EQ(m.video->CreateSample(&target, nullptr, 0, &sample), S_OK);
    // Holds whether or not creating the sample locks the target: a lock taken there must be given
    // back before CreateSample returns.
    EXPECT_EQ(target.locks, target.unlocks);
    EXPECT_EQ(DecodeAt(m.stream, sample, 300 * kMs), S_OK);
    EXPECT_EQ(FrameShown(target.px, 24), 7);
    EXPECT_EQ(target.locks, target.unlocks);
    target.fail = static_cast<HRESULT>(0x887601C2L);  // a lost surface
    // The target's own error comes back from Update unchanged, so a caller can recognise a lost
    // surface.
    EXPECT_EQ(DecodeAt(m.stream, sample, 0), target.fail);
    sample->Release();
}

TEST(MultiMediaStream, StreamStatesAndClock)
{
    OpenMovie m(MediaFixture("movie.avi"));
    ASSERT_EQ(m.hr, S_OK);
    Pixels px(160, 120, MEDIA_PIXEL_XRGB32);
    IDirectDrawStreamSample* sample = nullptr;
    ASSERT_EQ(m.video->CreateSampleOnBuffer(&px.buf, nullptr, 0, &sample), S_OK);

    // Starts with the opposite value, so that the check shows GetState really wrote it.
    STREAM_STATE st = STREAMSTATE_RUN;
    EXPECT_EQ(m.stream->GetState(&st), S_OK);
    EXPECT_EQ(st, STREAMSTATE_STOP);
    // A stopped stream delivers nothing.
    EXPECT_EQ(sample->Update(0, nullptr, nullptr, 0), MS_E_NOTRUNNING);
    // The refused update left nothing pending, so there is nothing to wait for.
    EXPECT_EQ(sample->CompletionStatus(COMPSTAT_WAIT, 1000), S_OK);

    STREAM_TIME t = -1;
    EXPECT_EQ(m.stream->Seek(120 * kMs), S_OK);
    EXPECT_EQ(m.stream->GetTime(&t), S_OK);
    EXPECT_EQ(t, 120 * kMs);
    // A seek is clamped to the stream.
    EXPECT_EQ(m.stream->Seek(-5), S_OK);
    m.stream->GetTime(&t);
    EXPECT_EQ(t, 0);

    // Running, the clock moves on and stops at the end of the stream.
    EXPECT_EQ(m.stream->Seek(350 * kMs), S_OK);
    EXPECT_EQ(m.stream->SetState(STREAMSTATE_RUN), S_OK);
    m.stream->GetState(&st);
    EXPECT_EQ(st, STREAMSTATE_RUN);
    // 350 ms plus this sleep makes 470 ms, past the end of the ten frames, so the clock has to be
    // held at the duration.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    m.stream->GetTime(&t);
    STREAM_TIME duration = 0;
    m.stream->GetDuration(&duration);
    EXPECT_EQ(t, duration);
    EXPECT_EQ(sample->Update(0, nullptr, nullptr, 0), MS_S_ENDOFSTREAM);
    EXPECT_EQ(FrameShown(px, 24), 9);
    // Looping is a seek back while running.
    EXPECT_EQ(m.stream->Seek(0), S_OK);
    // There is no SetState in between: reaching the end does not stop the stream, and the seek
    // alone makes updates deliver frames again.
    EXPECT_EQ(sample->Update(0, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(FrameShown(px, 24), 0);
    // Stopping freezes the clock.
    EXPECT_EQ(m.stream->SetState(STREAMSTATE_STOP), S_OK);
    STREAM_TIME a = 0, b = 0;
    m.stream->GetTime(&a);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    m.stream->GetTime(&b);
    EXPECT_EQ(a, b);
    // A small value shows that the clock went on from the seek to 0, not from the end reached
    // before.
    EXPECT_LT(a, 100 * kMs);
    sample->Release();

    // The graph's position interface sees the same stream.
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(m.stream->GetFilterGraph(&graph), S_OK);
    IMediaPosition* pos = nullptr;
    ASSERT_EQ(graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&pos)), S_OK);
    REFTIME stop = 0;
    EXPECT_EQ(pos->get_StopTime(&stop), S_OK);
    // REFTIME is a double in seconds, so the duration is divided by the 10,000,000 units of 100
    // nanoseconds in a second.
    EXPECT_DOUBLE_EQ(stop, duration / 1e7);
    EXPECT_EQ(pos->put_CurrentPosition(0.2), S_OK);
    m.stream->GetTime(&t);
    EXPECT_EQ(t, 200 * kMs);
    pos->Release();
    graph->Release();
}

TEST(MultiMediaStream, OpenFailures)
{
    // The folder's path ends in a separator, as file names are appended to it directly.
    std::string dir = MakeTempFolder();
    std::ofstream(dir + "text.avi") << "this is not a movie at all, only some text\n";
    std::ofstream(dir + "empty.avi").flush();

    struct Case {
        std::string path;
        HRESULT hr;
    } cases[] = {
        {dir + "missing.avi", HRESULT_FROM_WIN32_FILE_NOT_FOUND},
        {dir + "text.avi", VFW_E_UNKNOWN_FILE_TYPE},
        {dir + "empty.avi", VFW_E_UNKNOWN_FILE_TYPE},
        // A sound has no video for the video stream.
        {MediaFixture("mono.wav"), VFW_E_CANNOT_RENDER},
    };
    for (const Case& c : cases) {
        OpenMovie m(c.path);
        EXPECT_EQ(m.hr, c.hr) << c.path;
        STREAM_TIME t;
        // After a failed open the stream has no media, so clock and state calls answer as they do
        // before any file is opened.
        EXPECT_EQ(m.stream->GetTime(&t), MS_E_NOTINIT);
        EXPECT_EQ(m.stream->SetState(STREAMSTATE_RUN), MS_E_NOTINIT);
    }

    // The hook makes a good file fail with the chosen result.
    MediaTestSetOpenFailure(E_OUTOFMEMORY);
    {
        // The inner block closes this movie before the hook is reset.
        OpenMovie m(MediaFixture("movie.avi"));
        EXPECT_EQ(m.hr, E_OUTOFMEMORY);
    }
    // S_OK turns the hook off. Left set, it would also fail the opens that follow.
    MediaTestSetOpenFailure(S_OK);
    OpenMovie ok(MediaFixture("movie.avi"));
    EXPECT_EQ(ok.hr, S_OK);
}

TEST(MultiMediaStream, ComShapeAndArguments)
{
    IAMMultiMediaStream* s = nullptr;
    ASSERT_EQ(CreateAMMultiMediaStream(&s), S_OK);
    IMediaStream* ms = nullptr;
    // Nothing works before Initialize.
    EXPECT_EQ(s->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, &ms), MS_E_NOTINIT);
    EXPECT_EQ(s->Initialize(STREAMTYPE_WRITE, 0, nullptr), MS_E_INVALIDSTREAMTYPE);
    // The refused write type did not count as an initialisation, so this call works; only the
    // repeat after a success is turned away.
    EXPECT_EQ(s->Initialize(STREAMTYPE_READ, 0, nullptr), S_OK);
    EXPECT_EQ(s->Initialize(STREAMTYPE_READ, 0, nullptr), MS_E_SOURCEALREADYDEFINED);
    EXPECT_EQ(s->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, &ms), S_OK);
    // A purpose can be added only once, and a purpose that differs by a single bit, as below, is
    // unknown.
    EXPECT_EQ(s->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, nullptr), MS_E_PURPOSEID);
    GUID other = MSPID_PrimaryVideo;
    other.Data4[7] ^= 1;
    EXPECT_EQ(s->AddMediaStream(nullptr, &other, 0, nullptr), MS_E_PURPOSEID);

    MSPID purpose{};
    STREAM_TYPE type = STREAMTYPE_WRITE;
    EXPECT_EQ(ms->GetInformation(&purpose, &type), S_OK);
    EXPECT_TRUE(purpose == MSPID_PrimaryVideo);
    EXPECT_EQ(type, STREAMTYPE_READ);
    IAMMultiMediaStream* parent = nullptr;
    EXPECT_EQ(ms->GetMultiMediaStream(&parent), S_OK);
    EXPECT_EQ(parent, s);
    // GetMultiMediaStream handed out a counted reference, which has to go before the release of s
    // below can be the last one.
    parent->Release();

    IMediaStream* e = nullptr;
    EXPECT_EQ(s->EnumMediaStreams(0, &e), S_OK);
    EXPECT_EQ(e, ms);
    e->Release();
    // Only one stream was added, so index 1 is past the end: S_FALSE and a null pointer, not an
    // error.
    EXPECT_EQ(s->EnumMediaStreams(1, &e), S_FALSE);
    EXPECT_EQ(e, nullptr);
    IBasicAudio* notThere = nullptr;
    EXPECT_EQ(ms->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&notThere)), E_NOINTERFACE);
    EXPECT_EQ(notThere, nullptr);

    // The stream object outlives the multimedia stream safely.
    s->Release();
    // ms does not keep its parent alive. Once the parent is gone the call fails instead of handing
    // out a pointer to it.
    EXPECT_EQ(ms->GetMultiMediaStream(&parent), E_FAIL);
    ms->Release();
}

TEST(MultiMediaStream, DecodesIntoADirectDrawSurface)
{
    OpenMovie m(MediaFixture("movie.avi"));
    ASSERT_EQ(m.hr, S_OK);
    DDSURFACEDESC fmt{};
    // Starts non-null, so that the null expected later shows GetFormat wrote it.
    void* palette = &fmt;
    ASSERT_EQ(m.video->GetFormat(&fmt, &palette, nullptr, nullptr), S_OK);
    EXPECT_EQ(fmt.dwWidth, 160u);
    EXPECT_EQ(fmt.dwHeight, 120u);
    EXPECT_EQ(fmt.ddpfPixelFormat.dwRGBBitCount, 32u);
    EXPECT_EQ(palette, nullptr);

    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    for (DWORD bits : {16u, 24u, 32u}) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof(d);
        // The flags name the fields that are filled in; a field without its flag is not taken into
        // account.
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = fmt.dwWidth;
        d.dwHeight = fmt.dwHeight;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        d.ddpfPixelFormat.dwFlags = DDPF_RGB;
        d.ddpfPixelFormat.dwRGBBitCount = bits;
        // The 16-bit masks give 5 bits to red, 6 to green and 5 to blue, matching
        // MEDIA_PIXEL_RGB565. The wider formats have one byte per channel.
        d.ddpfPixelFormat.dwRBitMask = bits == 16 ? 0xF800 : 0xFF0000;
        d.ddpfPixelFormat.dwGBitMask = bits == 16 ? 0x07E0 : 0x00FF00;
        d.ddpfPixelFormat.dwBBitMask = bits == 16 ? 0x001F : 0x0000FF;
        IDirectDrawSurface* surface = nullptr;
        ASSERT_EQ(dd->CreateSurface(&d, &surface, nullptr), DD_OK);
        IDirectDrawStreamSample* sample = nullptr;
        ASSERT_EQ(m.video->CreateSample(surface, nullptr, 0, &sample), S_OK);
        // 220 ms lies in frame 5, which lasts from 200 to 240 ms.
        EXPECT_EQ(DecodeAt(m.stream, sample, 220 * kMs), S_OK);

        DDSURFACEDESC locked{};
        locked.dwSize = sizeof(locked);
        ASSERT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
        MEDIA_PIXEL_FORMAT f = bits == 32 ? MEDIA_PIXEL_XRGB32 : bits == 24 ? MEDIA_PIXEL_RGB24 : MEDIA_PIXEL_RGB565;
        Pixels view(160, 120, f);
        // Copied row by row because the surface's pitch can be larger than that of view, and
        // before Unlock because lpSurface is valid only while the surface is locked.
        for (int y = 0; y < 120; ++y)
            std::memcpy(&view.data[static_cast<size_t>(y) * view.buf.pitch],
                        static_cast<uint8_t*>(locked.lpSurface) + static_cast<ptrdiff_t>(y) * locked.lPitch,
                        static_cast<size_t>(view.buf.pitch));
        surface->Unlock(nullptr);
        EXPECT_EQ(FrameShown(view, 28), 5) << bits;
        sample->Release();
        surface->Release();
    }
    dd->Release();
}

TEST(MultiMediaStream, RecognisesTheContentWhateverTheName)
{
    // Media are played from temporary copies named "....avi" (movies) or
    // without any extension (sounds).
    std::string dir = MakeTempFolder();
    for (const char* movie : {"movie.mpg", "movie.mov", "movie.asf"}) {
        // Gives names such as "avimovie.mpg.avi", whose extension does not match the content.
        std::string copy = dir + "avi" + movie + ".avi";
        std::filesystem::copy_file(MediaFixture(movie), copy);
        OpenMovie m(copy);
        ASSERT_EQ(m.hr, S_OK) << movie;
        Pixels px(160, 120, MEDIA_PIXEL_XRGB32);
        IDirectDrawStreamSample* sample = nullptr;
        ASSERT_EQ(m.video->CreateSampleOnBuffer(&px.buf, nullptr, 0, &sample), S_OK);
        EXPECT_TRUE(SUCCEEDED(DecodeAt(m.stream, sample, 0))) << movie;
        EXPECT_EQ(FrameShown(px, 24), 0) << movie;
        sample->Release();
    }
    int n = 0;
    for (const char* sound : {"stereo.mp3", "mono.aif", "stereo.wav", "tone.mid"}) {
        std::string copy = dir + "wave" + std::to_string(n++);
        std::filesystem::copy_file(MediaFixture(sound), copy);
        // OpenMovie cannot serve here: it adds a video stream, and a file with only sound then
        // fails to open.
        IAMMultiMediaStream* s = nullptr;
        CreateAMMultiMediaStream(&s);
        s->Initialize(STREAMTYPE_READ, 0, nullptr);
        s->AddMediaStream(nullptr, &MSPID_PrimaryAudio, 0, nullptr);
        std::u16string w = Wide(copy);
        EXPECT_EQ(s->OpenFile(w.c_str(), 0), S_OK) << sound;
        STREAM_TIME d = 0;
        EXPECT_EQ(s->GetDuration(&d), S_OK) << sound;
        EXPECT_GE(d, 490 * kMs) << sound;
        s->Release();
    }
}

TEST(MultiMediaStream, DamagedMoviesDecodeWhatTheyCan)
{
    std::string dir = MakeTempFolder();
    std::ifstream in(MediaFixture("movie.avi"), std::ios::binary);
    // The extra brackets around the first argument keep this from being read as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string truncated = bytes.substr(0, bytes.size() / 2);
    std::string scribbled = bytes;
    // Changes every seventh byte in a stretch of 4000, starting a third of the way in so that the
    // start of the file stays whole. The second limit keeps a small file from being overrun.
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 4000 && i < bytes.size(); i += 7)
        scribbled[i] = static_cast<char>(scribbled[i] ^ 0x5A);
    int n = 0;
    for (const std::string* damaged : {&truncated, &scribbled}) {
        std::string path = dir + "damaged" + std::to_string(n++) + ".avi";
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before the movie is opened.
        std::ofstream(path, std::ios::binary) << *damaged;
        OpenMovie m(path);
        if (FAILED(m.hr))
            continue;  // refusing it is fine too
        Pixels px(160, 120, MEDIA_PIXEL_XRGB32);
        IDirectDrawStreamSample* sample = nullptr;
        ASSERT_EQ(m.video->CreateSampleOnBuffer(&px.buf, nullptr, 0, &sample), S_OK);
        // Goes forward, back and past the end. Only the result codes are checked, since damage may
        // change or drop the pictures themselves.
        for (int ms : {0, 100, 390, 20, 250, 1000}) {
            HRESULT hr = DecodeAt(m.stream, sample, ms * kMs);
            EXPECT_TRUE(hr == S_OK || hr == MS_S_ENDOFSTREAM) << std::hex << hr;
        }
        sample->Release();
    }
}
