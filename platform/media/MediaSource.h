// Layer-internal: a movie or sound file opened for decoding. The video is
// decoded for a stream time straight into caller memory; the sound becomes a
// PCM track at the output rate.
#pragma once

#include "platform/media/PcmTrack.h"

#include <memory>
#include <string>

namespace velmedia {

class CMediaSource {
public:
    // path is the host's (UTF-8) path. A standard MIDI file is rendered
    // through the sound font; anything else is probed by its content.
    static HRESULT Open(const std::string& path, std::unique_ptr<CMediaSource>& out);
    ~CMediaSource();

    bool HasVideo() const;
    bool HasAudio() const;
    LONG Width() const;
    LONG Height() const;
    STREAM_TIME Duration() const;
    WAVEFORMATEX AudioFormat() const;

    // The sound as PCM; decoding starts on the first call.
    std::shared_ptr<CPcmTrack> AudioTrack();

    // Decodes the frame shown at time t into the rectangle of the buffer.
    // S_OK, or MS_S_ENDOFSTREAM when t lies past the last frame (the last
    // frame is delivered then). start and end get the frame's times.
    HRESULT DecodeVideo(STREAM_TIME t, const MEDIA_FRAME_BUFFER& dst, const RECT& rc, STREAM_TIME* start,
                        STREAM_TIME* end);

private:
    CMediaSource();
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace velmedia
