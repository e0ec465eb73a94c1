/*
 * Stores stereo frames in fixed-size chunks, so a track can grow while it is read, with m_lock
 * guarding both sides. Start runs a producer on a worker thread that feeds Append and finally
 * calls MarkComplete, while Read copies what has arrived so far.
 */
#include "platform/media/PcmTrack.h"

#include <algorithm>
#include <cstring>

namespace velmedia {

CPcmTrack::~CPcmTrack()
{
    // Must precede the join, which waits until the producer notices the flag or finishes.
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

void CPcmTrack::Start(Producer producer)
{
    m_worker = std::thread([this, producer = std::move(producer)] {
        producer([this](const int16_t* frames, size_t count) { Append(frames, count); }, m_cancel);
        // Also reached after a cancel, so completion means that no more frames will come from the
        // producer.
        MarkComplete();
    });
}

void CPcmTrack::Append(const int16_t* frames, size_t count)
{
    std::lock_guard<std::mutex> guard(m_lock);
    while (count > 0) {
        size_t offset = static_cast<size_t>(m_frames % kChunkFrames);
        // At frame 65536 the offset is 0 and the index 1 equals the chunk count, so a second chunk
        // is added.
        if (offset == 0 && static_cast<size_t>(m_frames / kChunkFrames) == m_chunks.size())
            m_chunks.emplace_back(new int16_t[kChunkFrames * kOutputChannels]);
        size_t n = std::min(count, kChunkFrames - offset);
        std::memcpy(m_chunks.back().get() + offset * kOutputChannels, frames, n * kOutputChannels * sizeof(int16_t));
        frames += n * kOutputChannels;
        count -= n;
        m_frames += static_cast<int64_t>(n);
    }
}

void CPcmTrack::MarkComplete()
{
    m_complete = true;
}

size_t CPcmTrack::Read(int64_t frameIndex, int16_t* out, size_t count) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Zero can also mean not decoded yet; Complete tells the two apart.
    if (frameIndex < 0 || frameIndex >= m_frames)
        return 0;
    size_t done = 0;
    while (done < count && frameIndex < m_frames) {
        size_t chunk = static_cast<size_t>(frameIndex / kChunkFrames);
        size_t offset = static_cast<size_t>(frameIndex % kChunkFrames);
        size_t n = std::min({count - done, kChunkFrames - offset, static_cast<size_t>(m_frames - frameIndex)});
        std::memcpy(out + done * kOutputChannels, m_chunks[chunk].get() + offset * kOutputChannels,
                    n * kOutputChannels * sizeof(int16_t));
        done += n;
        frameIndex += static_cast<int64_t>(n);
    }
    return done;
}

int64_t CPcmTrack::FramesDecoded() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frames;
}

}  // namespace velmedia
