// Layer-internal: what a filter graph and the multimedia stream on it share:
// the open file, the stream clock, and the voice that plays its sound.
#pragma once

#include "platform/media/AudioOutput.h"
#include "platform/media/MediaSource.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace velmedia {

std::string Utf16ToUtf8(LPCWSTR text);

// Hook state shared by the media objects.
HRESULT OpenFailureHook();

class CMediaSession {
public:
    ~CMediaSession();

    // Opens the file; wantVideo fails the open when the file has none.
    HRESULT Open(LPCWSTR path, bool wantVideo);
    void Close();
    bool IsOpen() const { return m_source != nullptr; }

    // The sound plays through the audio output while the stream runs.
    HRESULT EnableAudioRenderer();
    bool AudioRendered() const { return m_renderAudio; }

    bool Running() const { return m_running; }
    void SetRunning(bool run);
    STREAM_TIME Now() const;
    HRESULT Seek(STREAM_TIME t);
    STREAM_TIME Duration() const { return m_source ? m_source->Duration() : 0; }
    STREAM_TIME StopTime() const { return m_stopTime >= 0 ? m_stopTime : Duration(); }
    void SetStopTime(STREAM_TIME t) { m_stopTime = t; }

    long Volume() const { return m_volume; }
    long Balance() const { return m_balance; }
    void SetVolume(long v);
    void SetBalance(long b);

    CMediaSource* Source() { return m_source.get(); }
    std::mutex& Lock() { return m_lock; }

private:
    void StartVoice();
    void StopVoice();
    int64_t OutputFrame(STREAM_TIME t) const;

    std::mutex m_lock;
    std::unique_ptr<CMediaSource> m_source;
    std::shared_ptr<CAudioVoice> m_voice;
    bool m_renderAudio = false;
    bool m_running = false;
    STREAM_TIME m_base = 0;
    STREAM_TIME m_stopTime = -1;
    std::chrono::steady_clock::time_point m_runStart;
    long m_volume = 0;
    long m_balance = 0;
};

}  // namespace velmedia
