/*
 * Holds one open file, a stream clock in 100-nanosecond units and the voice that plays the file's
 * sound. The clock reads m_base while stopped, and m_base plus the time since m_runStart while
 * running. Starting and seeking copy it into the voice's position, which the mixer then advances
 * on its own. Open and Close take m_lock themselves, so a caller must not hold it; the clock
 * methods take no lock.
 */
#include "platform/media/MediaSession.h"

#include "platform/core/Utf16.h"

#include <algorithm>

namespace velmedia {

std::string Utf16ToUtf8(LPCWSTR text)
{
    return vel::Utf16ToUtf8(text);
}

CMediaSession::~CMediaSession()
{
    Close();
}

HRESULT CMediaSession::Open(LPCWSTR path, bool wantVideo)
{
    // The old file goes first, so a failed open leaves the session empty.
    Close();
    HRESULT hook = OpenFailureHook();
    if (FAILED(hook))
        return hook;
    std::string host = Utf16ToUtf8(path);
    if (host.empty())
        return E_INVALIDARG;
    std::unique_ptr<CMediaSource> src;
    HRESULT hr = CMediaSource::Open(host, src);
    if (FAILED(hr))
        return hr;
    if (wantVideo ? !src->HasVideo() : !src->HasAudio() && !src->HasVideo())
        return VFW_E_CANNOT_RENDER;
    std::lock_guard<std::mutex> guard(m_lock);
    m_source = std::move(src);
    m_base = 0;
    m_running = false;
    m_stopTime = -1;
    if (m_renderAudio)
        StartVoice();
    return S_OK;
}

void CMediaSession::Close()
{
    StopVoice();
    std::lock_guard<std::mutex> guard(m_lock);
    m_source.reset();
    m_running = false;
    m_base = 0;
}

HRESULT CMediaSession::EnableAudioRenderer()
{
    HRESULT hook = S_OK;
    if (CAudioOutput::Instance().OutputDeviceCount() == 0)
        hook = VFW_E_NO_AUDIO_HARDWARE;
    HRESULT dev = CAudioOutput::Instance().EnsureDevice();
    // A device error replaces the code chosen above: after SetFailure(E_FAIL) the count is 0, yet
    // E_FAIL is returned.
    if (FAILED(dev))
        hook = dev;
    if (FAILED(hook))
        return hook;
    m_renderAudio = true;
    if (m_source && !m_voice)
        StartVoice();
    return S_OK;
}

void CMediaSession::StartVoice()
{
    if (!m_source || !m_source->HasAudio())
        return;
    auto voice = std::make_shared<CAudioVoice>(m_source->AudioTrack());
    voice->m_volume = m_volume;
    voice->m_balance = m_balance;
    // A failed attach leaves m_voice empty: the file stays open and runs silently.
    if (SUCCEEDED(CAudioOutput::Instance().Attach(voice)))
        m_voice = voice;
}

void CMediaSession::StopVoice()
{
    if (m_voice) {
        m_voice->m_playing = false;
        CAudioOutput::Instance().Detach(m_voice.get());
        m_voice.reset();
    }
}

int64_t CMediaSession::OutputFrame(STREAM_TIME t) const
{
    // Multiplying first keeps fractions of a second: 5000000 gives half of kOutputRate, while
    // dividing first would give 0.
    return t * kOutputRate / 10000000;
}

STREAM_TIME CMediaSession::Now() const
{
    if (!m_running)
        return m_base;
    auto elapsed = std::chrono::steady_clock::now() - m_runStart;
    STREAM_TIME t = m_base + std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100;
    STREAM_TIME stop = StopTime();
    // A stop time of 0, as with an unknown duration, sets no limit.
    return stop > 0 ? std::min(t, stop) : t;
}

void CMediaSession::SetRunning(bool run)
{
    if (run == m_running)
        return;
    if (run) {
        m_runStart = std::chrono::steady_clock::now();
        m_running = true;
        if (m_voice) {
            CAudioOutput::Instance().EnsureDevice();
            m_voice->m_position = OutputFrame(m_base);
            m_voice->m_playing = true;
        }
    } else {
        // Now() must run before m_running is cleared, or it would return the old m_base and lose
        // the time just played.
        m_base = Now();
        m_running = false;
        if (m_voice)
            m_voice->m_playing = false;
    }
}

HRESULT CMediaSession::Seek(STREAM_TIME t)
{
    if (!m_source)
        return MS_E_NOTINIT;
    t = std::max<STREAM_TIME>(t, 0);
    STREAM_TIME d = Duration();
    if (d > 0)
        t = std::min(t, d);
    m_base = t;
    // Elapsed time counts from the new base; keeping the old start would add the time already run
    // to t.
    m_runStart = std::chrono::steady_clock::now();
    if (m_voice)
        m_voice->m_position = OutputFrame(t);
    return S_OK;
}

void CMediaSession::SetVolume(long v)
{
    m_volume = v;
    if (m_voice)
        m_voice->m_volume = v;
}

void CMediaSession::SetBalance(long b)
{
    m_balance = b;
    if (m_voice)
        m_voice->m_balance = b;
}

}  // namespace velmedia
