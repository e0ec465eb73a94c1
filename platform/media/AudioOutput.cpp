/*
 * Mixes the playing voices into one SDL device, which is opened on demand and closed when the last
 * voice is detached. SDL's audio thread calls Mix through the callback; Mix reads each playing
 * voice's track, applies its gains, adds it to the sum and advances its position. m_lock covers
 * the device and failure state and is taken first; m_voicesLock covers the voice list and is the
 * one lock Mix takes. Closing a device waits for a running callback, so m_voicesLock must not be
 * held then.
 */
#include "platform/media/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmedia {

// Volume is in hundredths of a decibel, hence the division by 2000: -600 gives 10^-0.3, about 0.5.
// With balance 600 the left side is roughly halved again and the right keeps its gain. -10000 is
// made exact silence.
void AudioGains(long volume, long balance, float* left, float* right)
{
    volume = std::clamp(volume, -10000L, 0L);
    balance = std::clamp(balance, -10000L, 10000L);
    float gain = volume <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, volume / 2000.0));
    // The balance attenuates the other side by |balance| hundredths of a decibel.
    float attenuated = balance == 0 ? 1.0f
                       : std::abs(balance) >= 10000 ? 0.0f
                                                    : static_cast<float>(std::pow(10.0, -std::abs(balance) / 2000.0));
    *left = gain * (balance > 0 ? attenuated : 1.0f);
    *right = gain * (balance < 0 ? attenuated : 1.0f);
}

CAudioOutput& CAudioOutput::Instance()
{
    static CAudioOutput* output = new CAudioOutput;  // lives to the end of the process
    return *output;
}

static void SDLCALL MixCallback(void* userdata, Uint8* stream, int len)
{
    static_cast<CAudioOutput*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream),
                                              static_cast<size_t>(len) / (sizeof(int16_t) * kOutputChannels));
}

void CAudioOutput::Mix(int16_t* out, size_t count)
{
    std::lock_guard<std::mutex> guard(m_voicesLock);
    // The buffers grow once to the device's period and are reused.
    std::vector<int32_t>& acc = m_mixAcc;
    std::vector<int16_t>& buf = m_mixBuf;
    // Zeroed sums make a period without playing voices silent, and their exact size bounds the
    // output loop below.
    acc.assign(count * kOutputChannels, 0);
    if (buf.size() < count * kOutputChannels)
        buf.resize(count * kOutputChannels);
    {
        for (const auto& voice : m_voices) {
            if (!voice->m_playing.load())
                continue;
            int64_t pos = voice->m_position.load();
            size_t got = voice->Track()->Read(pos, buf.data(), count);
            m_framesPlayed += static_cast<int64_t>(got);
            float gl, gr;
            AudioGains(voice->m_volume.load(), voice->m_balance.load(), &gl, &gr);
            for (size_t i = 0; i < got; ++i) {
                acc[2 * i] += static_cast<int32_t>(std::lrint(buf[2 * i] * gl));
                acc[2 * i + 1] += static_cast<int32_t>(std::lrint(buf[2 * i + 1] * gr));
            }
            // A track still decoding is waited for rather than skipped; past
            // the end of a complete one the position runs on with the period.
            int64_t step = voice->Track()->Complete() ? static_cast<int64_t>(count) : static_cast<int64_t>(got);
            // A seek may store a new position while this period is mixed. The exchange then fails,
            // and the seek's value stands instead of being overwritten by pos + step.
            if (step > 0)
                voice->m_position.compare_exchange_strong(pos, pos + step);
        }
    }
    // Clamping waits for the full sum: 30000 + 10000 becomes 32767 here rather than wrapping.
    for (size_t i = 0; i < acc.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
}

bool CAudioOutput::InitSubsystemLocked()
{
    if (!m_subsystem) {
        // The termination signals stay the program's: the audio library
        // would otherwise turn them into events that nobody reads.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        m_subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    return m_subsystem;
}

// Expects m_lock to be held. A failure that was set wins even over an open device.
HRESULT CAudioOutput::OpenDeviceLocked()
{
    if (m_failure != S_OK)
        return m_failure;
    if (m_device != 0)
        return S_OK;
    if (!InitSubsystemLocked())
        return VFW_E_NO_AUDIO_HARDWARE;
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof(want));
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = kOutputChannels;
    want.samples = 1024;
    want.callback = MixCallback;
    want.userdata = this;
    SDL_AudioSpec have;
    // Allowing no changes makes SDL convert as needed, so Mix can rely on the format asked for.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0)
        return VFW_E_NO_AUDIO_HARDWARE;
    m_device = dev;
    // SDL opens a device paused; without this the callback would not run.
    SDL_PauseAudioDevice(dev, 0);
    return S_OK;
}

HRESULT CAudioOutput::Attach(const std::shared_ptr<CAudioVoice>& voice)
{
    std::lock_guard<std::mutex> guard(m_lock);
    HRESULT hr = OpenDeviceLocked();
    if (FAILED(hr))
        return hr;
    std::lock_guard<std::mutex> voices(m_voicesLock);
    m_voices.push_back(voice);
    return S_OK;
}

void CAudioOutput::Detach(const CAudioVoice* voice)
{
    std::lock_guard<std::mutex> guard(m_lock);
    {
        std::lock_guard<std::mutex> voices(m_voicesLock);
        m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                      [voice](const std::shared_ptr<CAudioVoice>& v) { return v.get() == voice; }),
                       m_voices.end());
        if (!m_voices.empty())
            return;
    }
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
}

HRESULT CAudioOutput::EnsureDevice()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return OpenDeviceLocked();
}

UINT CAudioOutput::OutputDeviceCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_failure != S_OK || !InitSubsystemLocked())
        return 0;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0))
        return 1;
    // SDL gives -1 when it cannot list the devices, which counts as none here.
    int n = SDL_GetNumAudioDevices(0);
    return n > 0 ? static_cast<UINT>(n) : 0;
}

// Stays in force until S_OK is set, even across Reset; an open device is not closed.
void CAudioOutput::SetFailure(HRESULT hr)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_failure = hr;
}

// Attached voices stay in the list, so they are mixed again once EnsureDevice or Attach reopens
// the device.
void CAudioOutput::Reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    if (m_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
    }
}

}  // namespace velmedia
