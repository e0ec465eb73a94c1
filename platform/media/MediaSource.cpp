#include "platform/media/MediaSource.h"

#include "platform/media/MidiRenderer.h"
#include "platform/media/YuvConvert.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstring>
#include <vector>

namespace velmedia {
namespace {

constexpr AVRational kStreamTimeBase = {1, 10000000};

// One step of a short busy wait: the thread keeps its core, so the other
// side's answer is seen at once even on a loaded machine.
inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}
// A forward step longer than this seeks instead of decoding every frame.
constexpr STREAM_TIME kForwardDecodeLimit = 20000000;

void QuietAvLog()
{
    static bool done = false;
    if (!done) {
        av_log_set_level(AV_LOG_QUIET);
        done = true;
    }
}

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

HRESULT OpenFormat(const std::string& path, FormatPtr& out)
{
    AVFormatContext* f = nullptr;
    int err = avformat_open_input(&f, path.c_str(), nullptr, nullptr);
    if (err < 0)
        return err == AVERROR(ENOENT) ? HRESULT_FROM_WIN32_FILE_NOT_FOUND : VFW_E_UNKNOWN_FILE_TYPE;
    out.reset(f);
    if (avformat_find_stream_info(f, nullptr) < 0)
        return VFW_E_INVALID_FILE_FORMAT;
    return S_OK;
}

HRESULT OpenDecoder(AVStream* st, int threads, CodecPtr& out)
{
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        return VFW_E_CANNOT_RENDER;
    CodecPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), st->codecpar) < 0)
        return E_OUTOFMEMORY;
    // Slice threads only: frame threads would delay the first frame after
    // every seek.
    ctx->thread_count = threads;
    ctx->thread_type = FF_THREAD_SLICE;
    // With the packets' time base the decoder moves a frame's timestamp past
    // the samples it drops (the codec's delay at the start of a sound), so
    // that the first frame it gives starts where the stream does.
    ctx->pkt_timebase = st->time_base;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return VFW_E_CANNOT_RENDER;
    out = std::move(ctx);
    return S_OK;
}

// The length of what the decoder gives for audio stream ai: the packets'
// durations less the samples that the stream tells the decoder to drop at
// its start (the codec's delay) and end (the encoder's padding). Reads the
// whole stream; 0 when a packet tells no duration.
STREAM_TIME DecodedAudioLength(AVFormatContext* f, int ai)
{
    AVStream* st = f->streams[ai];
    const int rate = st->codecpar->sample_rate;
    if (rate <= 0)
        return 0;
    PacketPtr pkt(av_packet_alloc());
    if (!pkt)
        return 0;
    int64_t total = 0;   // stream time base
    int64_t dropped = 0; // samples
    bool any = false;
    while (av_read_frame(f, pkt.get()) >= 0) {
        if (pkt->stream_index == ai) {
            if (pkt->duration <= 0) {
                av_packet_unref(pkt.get());
                return 0;
            }
            any = true;
            total += pkt->duration;
            size_t size = 0;
            const uint8_t* skip = av_packet_get_side_data(pkt.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
            if (skip && size >= 8) {
                uint32_t start, end;
                std::memcpy(&start, skip, 4);
                std::memcpy(&end, skip + 4, 4);
                dropped += int64_t(start) + int64_t(end);
            }
        }
        av_packet_unref(pkt.get());
    }
    if (!any)
        return 0;
    STREAM_TIME length =
        av_rescale_q(total, st->time_base, kStreamTimeBase) - av_rescale_q(dropped, AVRational{1, rate}, kStreamTimeBase);
    return std::max<STREAM_TIME>(length, 0);
}

bool IsPcmCodec(AVCodecID id)
{
    return id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

bool IsMidiFile(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char head[4] = {};
    size_t n = std::fread(head, 1, 4, f);
    std::fclose(f);
    return n == 4 && std::memcmp(head, "MThd", 4) == 0;
}

AVPixelFormat TargetFormat(MEDIA_PIXEL_FORMAT f)
{
    switch (f) {
    case MEDIA_PIXEL_RGB24:
        return AV_PIX_FMT_BGR24;
    case MEDIA_PIXEL_RGB565:
        return AV_PIX_FMT_RGB565LE;
    case MEDIA_PIXEL_XRGB32:
    default:
        return AV_PIX_FMT_BGR0;
    }
}

}  // namespace

struct CMediaSource::Impl {
    std::string path;
    bool midi = false;
    STREAM_TIME duration = 0;
    int64_t startTime = 0;  // container start, AV_TIME_BASE units

    // video
    FormatPtr fmt;
    CodecPtr video;
    int videoIndex = -1;
    LONG width = 0, height = 0;
    FramePtr current;  // frame now delivered
    FramePtr pending;  // decoded ahead, not yet due
    bool haveCurrent = false, havePending = false;
    bool eof = false;
    bool endReached = false;  // no frame after 'pending'
    int64_t lastPts = AV_NOPTS_VALUE;  // of the frame decoded last, stream units
    PacketPtr packet;
    SwsContext* sws = nullptr;
    int swsKey[6] = {};

    // audio
    bool hasAudio = false;
    WAVEFORMATEX audioFormat{};
    std::shared_ptr<CPcmTrack> track;

    ~Impl()
    {
        StopAhead();
        track.reset();
        sws_freeContext(sws);
    }

    STREAM_TIME FrameTime(const AVFrame* f) const
    {
        AVStream* st = fmt->streams[videoIndex];
        int64_t pts = f->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = f->pts;
        if (pts == AV_NOPTS_VALUE)
            return 0;
        int64_t start = startTime == AV_NOPTS_VALUE ? 0 : av_rescale_q(startTime, AV_TIME_BASE_Q, st->time_base);
        return av_rescale_q(pts - start, st->time_base, kStreamTimeBase);
    }

    STREAM_TIME FrameDuration(const AVFrame* f) const
    {
        AVStream* st = fmt->streams[videoIndex];
        if (f->pkt_duration > 0)
            return av_rescale_q(f->pkt_duration, st->time_base, kStreamTimeBase);
        AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        if (rate.num > 0 && rate.den > 0)
            return av_rescale(10000000, rate.den, rate.num);
        return 400000;
    }

    // Decodes the next frame into *into; false at the end of the stream.
    bool DecodeNext(AVFrame* into)
    {
        for (;;) {
            int r = avcodec_receive_frame(video.get(), into);
            if (r == 0) {
                // Some containers leave frames without a time: they follow
                // the frame before.
                int64_t pts = into->best_effort_timestamp;
                if (pts == AV_NOPTS_VALUE)
                    pts = into->pts;
                if (pts == AV_NOPTS_VALUE && lastPts != AV_NOPTS_VALUE) {
                    AVStream* st = fmt->streams[videoIndex];
                    pts = lastPts + av_rescale_q(FrameDuration(into), kStreamTimeBase, st->time_base);
                }
                into->best_effort_timestamp = pts;
                lastPts = pts;
                return true;
            }
            if (r == AVERROR_EOF) {
                eof = true;
                return false;
            }
            if (r != AVERROR(EAGAIN))
                return false;
            // The decoder wants input.
            for (;;) {
                int rr = av_read_frame(fmt.get(), packet.get());
                if (rr < 0) {
                    avcodec_send_packet(video.get(), nullptr);  // drain
                    break;
                }
                if (packet->stream_index == videoIndex) {
                    int s = avcodec_send_packet(video.get(), packet.get());
                    av_packet_unref(packet.get());
                    if (s < 0 && s != AVERROR(EAGAIN))
                        continue;  // a damaged packet: skip it
                    break;
                }
                av_packet_unref(packet.get());
            }
        }
    }

    // The frame after the one just taken is decoded on a thread of its own
    // while the caller converts and draws, so that stepping through a movie
    // costs about one decode a frame.
    std::thread ahead;
    std::mutex aheadLock;
    std::condition_variable aheadWake;
    enum { kIdle, kWanted, kDone };
    std::atomic<int> aheadState{kIdle};
    std::atomic<bool> aheadQuit{false};
    bool aheadOk = false;
    FramePtr aheadFrame;

    // Both sides spin a moment before they sleep: a frame takes about a
    // millisecond, and a wake-up on a busy machine takes a good part of that.
    // The spin ends after 1.5 ms, so an idle movie costs nothing.
    template <class Ready>
    static void SpinFor(Ready ready)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(1500);
        while (!ready() && std::chrono::steady_clock::now() < until)
            CpuRelax();
    }

    void AheadLoop()
    {
        for (;;) {
            SpinFor([this] { return aheadQuit.load() || aheadState.load() == kWanted; });
            std::unique_lock<std::mutex> lock(aheadLock);
            aheadWake.wait(lock, [this] { return aheadQuit.load() || aheadState.load() == kWanted; });
            if (aheadQuit.load())
                return;
            lock.unlock();
            bool ok = DecodeNext(aheadFrame.get());
            lock.lock();
            aheadOk = ok;
            aheadState = kDone;
            aheadWake.notify_all();
        }
    }

    void StartAhead()
    {
        if (eof)
            return;
        if (!ahead.joinable()) {
            aheadFrame.reset(av_frame_alloc());
            if (!aheadFrame)
                return;
            ahead = std::thread([this] { AheadLoop(); });
        }
        std::lock_guard<std::mutex> guard(aheadLock);
        aheadState = kWanted;
        aheadWake.notify_all();
    }

    // Waits for the decode ahead; true when it delivered a frame.
    bool WaitAhead()
    {
        if (aheadState.load() == kIdle)
            return false;
        SpinFor([this] { return aheadState.load() == kDone; });
        std::unique_lock<std::mutex> lock(aheadLock);
        aheadWake.wait(lock, [this] { return aheadState.load() == kDone; });
        aheadState = kIdle;
        return aheadOk;
    }

    // The next frame in decoding order, into 'into'.
    bool Fetch(FramePtr& into)
    {
        bool ok;
        if (aheadState.load() != kIdle) {
            ok = WaitAhead();
            if (ok) {
                av_frame_unref(into.get());
                std::swap(into, aheadFrame);
            }
        } else {
            ok = !eof && DecodeNext(into.get());
        }
        if (ok)
            StartAhead();
        else
            endReached = true;
        return ok;
    }

    void StopAhead()
    {
        if (!ahead.joinable())
            return;
        WaitAhead();
        {
            std::lock_guard<std::mutex> guard(aheadLock);
            aheadQuit = true;
            aheadWake.notify_all();
        }
        ahead.join();
    }

    void SeekTo(STREAM_TIME t)
    {
        WaitAhead();  // the decoder is ours again; that frame is dropped
        endReached = false;
        AVStream* st = fmt->streams[videoIndex];
        int64_t ts = av_rescale_q(std::max<STREAM_TIME>(t, 0), kStreamTimeBase, st->time_base);
        if (startTime != AV_NOPTS_VALUE)
            ts += av_rescale_q(startTime, AV_TIME_BASE_Q, st->time_base);
        if (avformat_seek_file(fmt.get(), videoIndex, INT64_MIN, ts, ts, 0) < 0 &&
            av_seek_frame(fmt.get(), videoIndex, ts, AVSEEK_FLAG_BACKWARD) < 0) {
            // No timestamp seeking here: start again from the first byte.
            if (!(fmt->iformat->flags & AVFMT_NO_BYTE_SEEK))
                av_seek_frame(fmt.get(), -1, 0, AVSEEK_FLAG_BYTE);
        }
        avcodec_flush_buffers(video.get());
        lastPts = AV_NOPTS_VALUE;
        haveCurrent = havePending = false;
        eof = false;
    }

    // Brings 'current' to the frame shown at t; false when there is none.
    bool Advance(STREAM_TIME t)
    {
        bool backwards = haveCurrent && t < FrameTime(current.get());
        bool farAhead = haveCurrent && t - FrameTime(current.get()) > kForwardDecodeLimit;
        if (!haveCurrent || backwards || farAhead) {
            // Seek, and seek earlier again when the stream lands past t.
            STREAM_TIME back = 0;
            for (int attempt = 0; attempt < 4; ++attempt) {
                SeekTo(attempt == 3 ? 0 : t - back);
                if (!Fetch(current))
                    break;
                haveCurrent = true;
                if (FrameTime(current.get()) <= t || attempt == 3 || t - back <= 0)
                    break;
                back += 10000000;
            }
            if (!haveCurrent)
                return false;
        }
        for (;;) {
            if (!havePending) {
                if (!Fetch(pending))
                    return true;
                havePending = true;
            }
            if (FrameTime(pending.get()) > t)
                return true;
            std::swap(current, pending);
            havePending = false;
        }
    }

    HRESULT Convert(const MEDIA_FRAME_BUFFER& dst, const RECT& rc)
    {
        int w = rc.right - rc.left, h = rc.bottom - rc.top;
        if (w <= 0 || h <= 0)
            return S_OK;
        AVFrame* f = current.get();
        AVPixelFormat out = TargetFormat(dst.format);
        int bpp = dst.format == MEDIA_PIXEL_XRGB32 ? 4 : dst.format == MEDIA_PIXEL_RGB24 ? 3 : 2;
        uint8_t* origin = static_cast<uint8_t*>(dst.bits) + static_cast<ptrdiff_t>(rc.top) * dst.pitch +
                          static_cast<ptrdiff_t>(rc.left) * bpp;
        // The common case, 4:2:0 video unscaled into 32 bits, has a converter
        // of its own.
        if (f->format == AV_PIX_FMT_YUV420P && dst.format == MEDIA_PIXEL_XRGB32 && w == f->width && h == f->height) {
            YuvPlanes planes = {f->data[0], f->data[1], f->data[2], f->linesize[0], f->linesize[1], f->linesize[2]};
            Yuv420ToXrgb32(planes, w, h, origin, dst.pitch);
            return S_OK;
        }
        // The scaler is made again only when a size or format changes.
        int key[6] = {f->width, f->height, f->format, w, h, out};
        if (!sws || std::memcmp(key, swsKey, sizeof(key)) != 0) {
            sws_freeContext(sws);
            sws = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), w, h, out, SWS_BILINEAR,
                                 nullptr, nullptr, nullptr);
            if (!sws)
                return E_FAIL;
            std::memcpy(swsKey, key, sizeof(key));
        }
        uint8_t* planes[4] = {origin, nullptr, nullptr, nullptr};
        int strides[4] = {dst.pitch, 0, 0, 0};
        sws_scale(sws, f->data, f->linesize, 0, f->height, planes, strides);
        return S_OK;
    }
};

CMediaSource::CMediaSource() : m(new Impl) {}
CMediaSource::~CMediaSource() = default;

bool CMediaSource::HasVideo() const { return m->videoIndex >= 0; }
bool CMediaSource::HasAudio() const { return m->hasAudio; }
LONG CMediaSource::Width() const { return m->width; }
LONG CMediaSource::Height() const { return m->height; }
STREAM_TIME CMediaSource::Duration() const { return m->duration; }
WAVEFORMATEX CMediaSource::AudioFormat() const { return m->audioFormat; }

HRESULT CMediaSource::Open(const std::string& path, std::unique_ptr<CMediaSource>& out)
{
    QuietAvLog();
    std::unique_ptr<CMediaSource> src(new CMediaSource);
    Impl& s = *src->m;
    s.path = path;

    if (IsMidiFile(path)) {
        s.midi = true;
        s.track = std::make_shared<CPcmTrack>();
        if (!RenderMidiFile(path, *s.track))
            return VFW_E_CANNOT_RENDER;
        s.hasAudio = true;
        s.duration = s.track->FramesDecoded() * 10000000 / kOutputRate;
        s.audioFormat = {WAVE_FORMAT_PCM, kOutputChannels, kOutputRate, kOutputRate * 4, 4, 16, 0};
        out = std::move(src);
        return S_OK;
    }

    HRESULT hr = OpenFormat(path, s.fmt);
    if (FAILED(hr))
        return hr;
    AVFormatContext* f = s.fmt.get();
    s.startTime = f->start_time;

    int vi = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (vi >= 0 && !(f->streams[vi]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        if (SUCCEEDED(OpenDecoder(f->streams[vi], 1, s.video))) {
            s.videoIndex = vi;
            s.width = s.video->width;
            s.height = s.video->height;
            for (unsigned i = 0; i < f->nb_streams; ++i)
                if (static_cast<int>(i) != vi)
                    f->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    int ai = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (ai >= 0 && avcodec_find_decoder(f->streams[ai]->codecpar->codec_id)) {
        const AVCodecParameters* p = f->streams[ai]->codecpar;
        s.hasAudio = true;
        WORD ch = static_cast<WORD>(std::clamp(p->ch_layout.nb_channels, 1, 8));
        // What the track decodes to: PCM keeps its own sample size, other
        // codecs give 16-bit samples.
        int bits = av_get_bits_per_sample(p->codec_id);
        if (!IsPcmCodec(p->codec_id) || bits <= 0)
            bits = 16;
        WORD align = static_cast<WORD>(ch * ((bits + 7) / 8));
        s.audioFormat = {WAVE_FORMAT_PCM, ch, static_cast<DWORD>(p->sample_rate),
                         static_cast<DWORD>(p->sample_rate) * align, align, static_cast<WORD>(bits), 0};
    }
    if (s.videoIndex < 0 && !s.hasAudio)
        return VFW_E_CANNOT_RENDER;

    if (f->duration != AV_NOPTS_VALUE && f->duration > 0) {
        s.duration = av_rescale_q(f->duration, AV_TIME_BASE_Q, kStreamTimeBase);
    } else {
        for (unsigned i = 0; i < f->nb_streams; ++i) {
            AVStream* st = f->streams[i];
            if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
                s.duration = std::max(s.duration, av_rescale_q(st->duration, st->time_base, kStreamTimeBase));
        }
    }
    if (s.videoIndex >= 0) {
        s.current.reset(av_frame_alloc());
        s.pending.reset(av_frame_alloc());
        s.packet.reset(av_packet_alloc());
        if (!s.current || !s.pending || !s.packet)
            return E_OUTOFMEMORY;
    } else {
        // A compressed sound decodes to fewer samples than its packets hold
        // (the codec's delay and the encoder's padding are dropped): its
        // length is that of the decoded sound. PCM is exact as it stands.
        if (ai >= 0 && !IsPcmCodec(f->streams[ai]->codecpar->codec_id)) {
            for (unsigned i = 0; i < f->nb_streams; ++i)
                if (static_cast<int>(i) != ai)
                    f->streams[i]->discard = AVDISCARD_ALL;
            if (STREAM_TIME decoded = DecodedAudioLength(f, ai); decoded > 0)
                s.duration = decoded;
        }
        s.fmt.reset();  // the sound decodes on its own context
    }
    out = std::move(src);
    return S_OK;
}

namespace {

// Decodes the best audio stream of a file to the output format, from the
// container's start.
void DecodeAudioFile(const std::string& path, const CPcmTrack::Sink& sink, const std::atomic<bool>& cancel)
{
    FormatPtr fmt;
    if (FAILED(OpenFormat(path, fmt)))
        return;
    AVFormatContext* f = fmt.get();
    int ai = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (ai < 0)
        return;
    for (unsigned i = 0; i < f->nb_streams; ++i)
        if (static_cast<int>(i) != ai)
            f->streams[i]->discard = AVDISCARD_ALL;
    AVStream* st = f->streams[ai];
    CodecPtr dec;
    if (FAILED(OpenDecoder(st, 1, dec)))
        return;
    SwrContext* swr = nullptr;
    // A mono track plays at its own level on both sides.
    static const double kMonoToStereo[2] = {1.0, 1.0};
    AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout inLayout;
    if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || dec->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&inLayout, std::max(1, dec->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&inLayout, &dec->ch_layout);
    if (swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, kOutputRate, &inLayout, dec->sample_fmt,
                            dec->sample_rate, 0, nullptr) < 0 ||
        (inLayout.nb_channels == 1 && swr_set_matrix(swr, kMonoToStereo, 1) < 0) || swr_init(swr) < 0) {
        av_channel_layout_uninit(&inLayout);
        swr_free(&swr);
        return;
    }
    av_channel_layout_uninit(&inLayout);

    PacketPtr pkt(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    std::vector<int16_t> out;
    bool first = true;
    int64_t start = f->start_time == AV_NOPTS_VALUE ? 0 : f->start_time;
    int64_t skip = 0;  // output frames to drop before the container start

    // The whole track is kept as PCM: a very long one is cut at half an hour
    // (about 320 MB) rather than exhausting memory.
    constexpr int64_t kMaxFrames = static_cast<int64_t>(kOutputRate) * 60 * 30;
    int64_t produced = 0;
    auto limited = [&](const int16_t* p, size_t n) {
        if (produced >= kMaxFrames)
            return;
        n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), kMaxFrames - produced));
        produced += static_cast<int64_t>(n);
        sink(p, n);
    };
    auto emit = [&](const uint8_t** data, int samples) {
        int cap = swr_get_out_samples(swr, samples);
        if (cap <= 0)
            return;
        out.resize(static_cast<size_t>(cap) * kOutputChannels);
        uint8_t* o = reinterpret_cast<uint8_t*>(out.data());
        int got = swr_convert(swr, &o, cap, data, samples);
        if (got <= 0)
            return;
        const int16_t* p = out.data();
        if (skip > 0) {
            int64_t drop = std::min<int64_t>(skip, got);
            skip -= drop;
            p += drop * kOutputChannels;
            got -= static_cast<int>(drop);
        }
        if (got > 0)
            limited(p, static_cast<size_t>(got));
    };
    auto receive = [&]() {
        while (avcodec_receive_frame(dec.get(), frame.get()) == 0) {
            if (first) {
                first = false;
                int64_t pts = frame->best_effort_timestamp;
                if (pts != AV_NOPTS_VALUE) {
                    int64_t offset = av_rescale_q(pts, st->time_base, AVRational{1, kOutputRate}) -
                                     av_rescale_q(start, AV_TIME_BASE_Q, AVRational{1, kOutputRate});
                    if (offset > 0 && offset < kOutputRate * 10) {
                        std::vector<int16_t> silence(static_cast<size_t>(offset) * kOutputChannels, 0);
                        limited(silence.data(), static_cast<size_t>(offset));
                    } else if (offset < 0) {
                        skip = -offset;
                    }
                }
            }
            emit(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame.get());
        }
    };
    while (!cancel.load() && produced < kMaxFrames && av_read_frame(f, pkt.get()) >= 0) {
        if (pkt->stream_index == ai && avcodec_send_packet(dec.get(), pkt.get()) >= 0)
            receive();
        av_packet_unref(pkt.get());
    }
    if (!cancel.load()) {
        avcodec_send_packet(dec.get(), nullptr);
        receive();
        emit(nullptr, 0);  // what the resampler still holds
    }
    swr_free(&swr);
}

}  // namespace

std::shared_ptr<CPcmTrack> CMediaSource::AudioTrack()
{
    if (!m->hasAudio)
        return nullptr;
    if (!m->track) {
        m->track = std::make_shared<CPcmTrack>();
        std::string path = m->path;
        m->track->Start([path](const CPcmTrack::Sink& sink, const std::atomic<bool>& cancel) {
            DecodeAudioFile(path, sink, cancel);
        });
    }
    return m->track;
}

HRESULT CMediaSource::DecodeVideo(STREAM_TIME t, const MEDIA_FRAME_BUFFER& dst, const RECT& rc, STREAM_TIME* start,
                                  STREAM_TIME* end)
{
    if (m->videoIndex < 0)
        return MS_E_NOSTREAM;
    if (!m->Advance(t))
        return MS_S_ENDOFSTREAM;
    HRESULT hr = m->Convert(dst, rc);
    if (FAILED(hr))
        return hr;
    STREAM_TIME fs = m->FrameTime(m->current.get());
    STREAM_TIME fe = fs + m->FrameDuration(m->current.get());
    if (start)
        *start = fs;
    if (end)
        *end = fe;
    // Past the last frame: the stream has ended.
    if (m->endReached && !m->havePending && t >= fe)
        return MS_S_ENDOFSTREAM;
    return S_OK;
}

}  // namespace velmedia
