// Decoding a 640x480 movie frame after frame into a 32-bit buffer through the
// media stream, beside the libraries' own decode of the same file with
// libswscale's conversion of every frame into the same 32-bit format (the
// same work done the libraries' way), and the movie editor's preview of the
// same frames. The movie is made in a folder of $TMPDIR that is removed at
// the end.
#include "editor/editors/MaterialPreview.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CDisplayDevice.h"
#include "engine/media/CMovieClip.h"
#include "platform/media/MultiMediaStream.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The folder of the benchmark movie, removed when the program ends.
struct MovieFolder {
    MovieFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/velbench-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data()))
            throw std::runtime_error("no temporary folder");
        dir = buf.data();
        std::string cmd = std::string("bash '") + VEL_SOURCE_DIR + "/tools/make-media-fixtures.sh' --bench '" + dir + "'";
        if (std::system(cmd.c_str()) != 0) {
            Remove();
            throw std::runtime_error("the benchmark movie was not made");
        }
        path = dir + "/bench640.avi";
    }
    ~MovieFolder() { Remove(); }
    void Remove()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir, path;
};

const std::string& BenchMovie()
{
    static const MovieFolder folder;
    return folder.path;
}

constexpr int kFrames = 100;               // 4 s at 25 frames a second
constexpr STREAM_TIME kFrameTime = 400000;  // 40 ms

void BM_StreamDecodeXRGB32(benchmark::State& state)
{
    IAMMultiMediaStream* stream = nullptr;
    CreateAMMultiMediaStream(&stream);
    stream->Initialize(STREAMTYPE_READ, 0, nullptr);
    stream->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, nullptr);
    std::string path = BenchMovie();
    std::u16string wide(path.begin(), path.end());
    if (stream->OpenFile(wide.c_str(), 0) != S_OK) {
        state.SkipWithError("open failed");
        stream->Release();
        return;
    }
    IMediaStream* ms = nullptr;
    IDirectDrawMediaStream* video = nullptr;
    stream->GetMediaStream(MSPID_PrimaryVideo, &ms);
    ms->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&video));
    std::vector<uint32_t> pixels(640 * 480);
    MEDIA_FRAME_BUFFER buf = {pixels.data(), 640, 480, 640 * 4, MEDIA_PIXEL_XRGB32};
    IDirectDrawStreamSample* sample = nullptr;
    video->CreateSampleOnBuffer(&buf, nullptr, 0, &sample);

    int64_t frames = 0;
    for (auto _ : state) {
        // Frame after frame, as a stepping draw asks for them.
        for (int i = 0; i < kFrames; ++i) {
            stream->Seek(i * kFrameTime + kFrameTime / 2);
            stream->SetState(STREAMSTATE_RUN);
            sample->Update(0, nullptr, nullptr, 0);
            stream->SetState(STREAMSTATE_STOP);
        }
        frames += kFrames;
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(frames);
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    sample->Release();
    video->Release();
    ms->Release();
    stream->OpenFile(nullptr, 0);
    stream->Release();
}

void BM_LibraryDecodeXRGB32(benchmark::State& state)
{
    av_log_set_level(AV_LOG_QUIET);
    std::string path = BenchMovie();
    int64_t frames = 0;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<uint32_t> pixels(640 * 480);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr, nullptr, nullptr};
    int strides[4] = {640 * 4, 0, 0, 0};
    SwsContext* sws = nullptr;
    // Every frame into the buffer's format (what the stream's XRGB32 is in
    // memory), at the same size.
    auto convert = [&] {
        sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), 640,
                                   480, AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
        if (sws)
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
        ++frames;
        benchmark::DoNotOptimize(pixels.data());
    };
    for (auto _ : state) {
        state.PauseTiming();
        AVFormatContext* fmt = nullptr;
        avformat_open_input(&fmt, path.c_str(), nullptr, nullptr);
        avformat_find_stream_info(fmt, nullptr);
        int vi = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(fmt->streams[vi]->codecpar->codec_id);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, fmt->streams[vi]->codecpar);
        avcodec_open2(ctx, codec, nullptr);
        state.ResumeTiming();
        while (av_read_frame(fmt, pkt) >= 0) {
            if (pkt->stream_index == vi && avcodec_send_packet(ctx, pkt) >= 0)
                while (avcodec_receive_frame(ctx, frame) == 0)
                    convert();
            av_packet_unref(pkt);
        }
        avcodec_send_packet(ctx, nullptr);
        while (avcodec_receive_frame(ctx, frame) == 0)
            convert();
        state.PauseTiming();
        avcodec_free_context(&ctx);
        avformat_close_input(&fmt);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(frames);
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
}

// The movie editor's preview tick: the frame of a position decoded and
// scaled into the preview box (146 x 109 pixels, the editor's frame), frame
// after frame as in the stream decode above.
void BM_MoviePreviewTick(benchmark::State& state)
{
    if (!g_pDisplayDevice)
        g_pDisplayDevice = new CDisplayDevice;
    // The clip works on a copy in the temporary folder.
    const std::string& path = BenchMovie();
    g_TempDir = path.substr(0, path.rfind('/') + 1).c_str();
    CMovieClip movie;
    if (movie.OpenFile(BenchMovie().c_str()) != 0) {
        state.SkipWithError("open failed");
        return;
    }
    CDIBitmap preview;
    if (preview.Create(nullptr, 146, 109, 24, FALSE) != DIB_OK) {
        state.SkipWithError("no preview bitmap");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i)
            benchmark::DoNotOptimize(DrawMovieInPreview(&preview, movie, DWORD(i * 40 + 20)));
        frames += kFrames;
    }
    state.SetItemsProcessed(frames);
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}

}  // namespace

// Wall time: the stream decodes the next frame on a second thread.
BENCHMARK(BM_LibraryDecodeXRGB32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamDecodeXRGB32)->Unit(benchmark::kMillisecond)->UseRealTime();
// Goal: within 1.5 times BM_StreamDecodeXRGB32 a frame.
BENCHMARK(BM_MoviePreviewTick)->Unit(benchmark::kMillisecond)->UseRealTime();
