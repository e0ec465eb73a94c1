// Layer-internal: the one audio output of the process. It mixes every voice
// that plays into one SDL audio device, with each voice's volume and balance.
#pragma once

#include "platform/media/PcmTrack.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace velmedia {

class CAudioVoice {
public:
    explicit CAudioVoice(std::shared_ptr<CPcmTrack> track) : m_track(std::move(track)) {}
    const std::shared_ptr<CPcmTrack>& Track() const { return m_track; }

    std::atomic<int64_t> m_position{0};  // output frames
    std::atomic<bool> m_playing{false};
    std::atomic<long> m_volume{0};
    std::atomic<long> m_balance{0};

private:
    std::shared_ptr<CPcmTrack> m_track;
};

// Channel gains of a volume (-10000..0) and balance (-10000..10000).
void AudioGains(long volume, long balance, float* left, float* right);

class CAudioOutput {
public:
    static CAudioOutput& Instance();

    // Opens the device if needed and mixes the voice from now on.
    HRESULT Attach(const std::shared_ptr<CAudioVoice>& voice);
    void Detach(const CAudioVoice* voice);
    // Reopens the device after a reset when voices are attached.
    HRESULT EnsureDevice();

    // An output exists: an SDL output device, or the dummy or disk driver.
    UINT OutputDeviceCount();

    void SetFailure(HRESULT hr);
    // Frames of sound taken from the voices since the start (all voices).
    int64_t FramesPlayed() const { return m_framesPlayed.load(); }
    void Reset();

    // Mixes count frames of every playing voice into out (interleaved stereo).
    void Mix(int16_t* out, size_t count);

private:
    CAudioOutput() = default;
    HRESULT OpenDeviceLocked();
    bool InitSubsystemLocked();

    std::mutex m_lock;        // device and voice list changes
    std::mutex m_voicesLock;  // taken by the mixer
    std::vector<std::shared_ptr<CAudioVoice>> m_voices;
    std::atomic<int64_t> m_framesPlayed{0};
    std::vector<int32_t> m_mixAcc;  // used by the mixer only
    std::vector<int16_t> m_mixBuf;
    uint32_t m_device = 0;
    bool m_subsystem = false;
    HRESULT m_failure = S_OK;
};

}  // namespace velmedia
