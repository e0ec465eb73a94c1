/*
 * Computes a short synthetic clip from a pixel formula and stores it as MPEG-4 part 2 video in an
 * AVI file through libavcodec and libavformat. WriteSampleMovie calls Write, which sets up muxer
 * and encoder, then for each frame number has FillFrame turn SampleMoviePixel's RGB values into
 * YUV planes and Encode pass the picture on to the file. The order is fixed: open the encoder,
 * describe the stream, write the header, send the frames, drain the encoder, write the trailer.
 * Errors travel up as text, and an empty string means success.
 */
#include "tools/sample/SampleMovie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <cstdio>
#include <memory>

namespace {

std::string AvError(const char* what, int err)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, text, sizeof text);
    return std::string(what) + ": " + text;
}

struct OutputCloser {
    void operator()(AVFormatContext* f) const
    {
        // pb stays null until avio_open succeeds, so a failure before that has only the context to
        // free.
        if (f->pb != nullptr)
            avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

int Clamp8(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Full-range RGB to the limited-range YCbCr of BT.601, in integers.
void ToYuv(unsigned rgb, int& y, int& u, int& v)
{
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    // Adding 128 before the shift rounds to nearest. White gives (220 * 255 + 128) >> 8 = 219,
    // plus 16 = 235; black gives 16.
    y = Clamp8(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    u = Clamp8(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    v = Clamp8(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

void FillFrame(AVFrame* f, int n)
{
    for (int y = 0; y < kSampleMovieHeight; ++y) {
        for (int x = 0; x < kSampleMovieWidth; ++x) {
            int Y, U, V;
            ToYuv(SampleMoviePixel(n, x, y), Y, U, V);
            // Rows are linesize bytes apart, which can be more than the width because of alignment
            // padding.
            f->data[0][y * f->linesize[0] + x] = uint8_t(Y);
            // 4:2:0 keeps one U and one V per 2 x 2 block; the block's top left pixel supplies
            // them, with no averaging.
            if ((x & 1) == 0 && (y & 1) == 0) {
                f->data[1][(y / 2) * f->linesize[1] + x / 2] = uint8_t(U);
                f->data[2][(y / 2) * f->linesize[2] + x / 2] = uint8_t(V);
            }
        }
    }
}

// Sends one frame (or the end, with null) and writes every packet that
// comes back.
int Encode(AVCodecContext* c, AVFrame* frame, AVPacket* pkt, AVFormatContext* out, AVStream* st)
{
    int err = avcodec_send_frame(c, frame);
    if (err < 0)
        return err;
    for (;;) {
        err = avcodec_receive_packet(c, pkt);
        // EAGAIN means the encoder wants another frame, EOF that it is fully drained; both end the
        // loop as success.
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
            return 0;
        if (err < 0)
            return err;
        // The muxer may have replaced the stream's time base while writing the header, so
        // timestamps are converted from the encoder's units.
        av_packet_rescale_ts(pkt, c->time_base, st->time_base);
        pkt->stream_index = st->index;
        // Takes over the packet's reference and leaves the packet blank, so the same one can be
        // used again.
        err = av_interleaved_write_frame(out, pkt);
        if (err < 0)
            return err;
    }
}

std::string Write(const std::string& path)
{
    AVFormatContext* raw = nullptr;
    int err = avformat_alloc_output_context2(&raw, nullptr, "avi", path.c_str());
    if (err < 0 || raw == nullptr)
        return AvError("no AVI muxer", err);
    std::unique_ptr<AVFormatContext, OutputCloser> out(raw);
    out->flags |= AVFMT_FLAG_BITEXACT;

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (codec == nullptr)
        return "no MPEG-4 part 2 encoder";
    std::unique_ptr<AVCodecContext, CodecCloser> c(avcodec_alloc_context3(codec));
    if (!c)
        return "out of memory";
    c->width = kSampleMovieWidth;
    c->height = kSampleMovieHeight;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, kSampleMovieFps};
    c->framerate = AVRational{kSampleMovieFps, 1};
    c->gop_size = kSampleMovieFps;
    c->max_b_frames = 0;
    c->thread_count = 1;
    // QSCALE selects a fixed quantizer, here 3 in lambda units, instead of a target bit rate.
    c->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * 3;
    c->codec_tag = MKTAG('F', 'M', 'P', '4');

    AVStream* st = avformat_new_stream(out.get(), nullptr);
    if (st == nullptr)
        return "out of memory";
    st->time_base = c->time_base;
    // Has to be set before avcodec_open2, since the encoder prepares its global headers while
    // opening.
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    err = avcodec_open2(c.get(), codec, nullptr);
    if (err < 0)
        return AvError("cannot open the encoder", err);
    err = avcodec_parameters_from_context(st->codecpar, c.get());
    if (err < 0)
        return AvError("cannot describe the stream", err);

    err = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (err < 0)
        return AvError("cannot create the file", err);
    err = avformat_write_header(out.get(), nullptr);
    if (err < 0)
        return AvError("cannot write the header", err);

    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketCloser> pkt(av_packet_alloc());
    if (!frame || !pkt)
        return "out of memory";
    frame->format = c->pix_fmt;
    frame->width = c->width;
    frame->height = c->height;
    err = av_frame_get_buffer(frame.get(), 0);
    if (err < 0)
        return AvError("no frame buffer", err);
    for (int n = 0; n < kSampleMovieFrames; ++n) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame its own buffer before it is overwritten.
        err = av_frame_make_writable(frame.get());
        if (err < 0)
            return AvError("no frame buffer", err);
        FillFrame(frame.get(), n);
        // Counted in the encoder's time base of one frame, so the frame number is the timestamp.
        frame->pts = n;
        frame->quality = c->global_quality;
        err = Encode(c.get(), frame.get(), pkt.get(), out.get(), st);
        if (err < 0)
            return AvError("cannot encode a frame", err);
    }
    // A null frame starts draining; packets still held back must be written before the trailer.
    err = Encode(c.get(), nullptr, pkt.get(), out.get(), st);
    if (err < 0)
        return AvError("cannot finish the stream", err);
    err = av_write_trailer(out.get());
    if (err < 0)
        return AvError("cannot write the index", err);
    return std::string();
}

} // namespace

unsigned SampleMoviePixel(int n, int x, int y)
{
    // Dividing by the frame count less one puts the bar at x = 0 in the first frame and flush with
    // the right edge in the last. It is tested first, so it covers the square where they meet.
    const int barLeft = n * (kSampleMovieWidth - 16) / (kSampleMovieFrames - 1);
    if (x >= barLeft && x < barLeft + 16 && y < kSampleMovieHeight / 2)
        return 0xF0F0A0u;
    // Red grows by 7 a frame: n = 10 gives 110, or 0x6E3020. It fits its byte up to n = 30.
    if (x >= 60 && x < 100 && y >= 70 && y < 110)
        return unsigned(40 + n * 7) << 16 | 0x3020u;
    return 0x102040u + unsigned(y / 2);
}

std::string WriteSampleMovie(const std::string& path)
{
    av_log_set_level(AV_LOG_ERROR);
    std::string error = Write(path);
    // Write's owners have closed the file by now, so a half-written movie can be removed.
    if (!error.empty())
        std::remove(path.c_str());
    return error;
}
