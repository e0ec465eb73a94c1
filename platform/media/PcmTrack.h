// Layer-internal: a sound track as 16-bit stereo PCM at the output rate,
// filled by a decoding thread while it is read.
#pragma once

#include "platform/media/MediaTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velmedia {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

class CPcmTrack {
public:
    // The producer is called on a thread of its own with a sink for frames
    // (interleaved stereo) and the cancel flag; it returns when done.
    using Sink = std::function<void(const int16_t* frames, size_t count)>;
    using Producer = std::function<void(const Sink& sink, const std::atomic<bool>& cancel)>;

    CPcmTrack() = default;
    ~CPcmTrack();
    CPcmTrack(const CPcmTrack&) = delete;
    CPcmTrack& operator=(const CPcmTrack&) = delete;

    void Start(Producer producer);
    // Appends at once (for tracks rendered before the stream opens).
    void Append(const int16_t* frames, size_t count);
    void MarkComplete();

    // Copies up to count frames from the given frame index; returns how many
    // were available.
    size_t Read(int64_t frameIndex, int16_t* out, size_t count) const;
    int64_t FramesDecoded() const;
    bool Complete() const { return m_complete.load(); }

private:
    static constexpr size_t kChunkFrames = 65536;
    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<int16_t[]>> m_chunks;
    int64_t m_frames = 0;
    std::atomic<bool> m_complete{false};
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
};

}  // namespace velmedia
