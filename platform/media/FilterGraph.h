// Layer-internal: the filter graph object, with its position and audio
// interfaces, over one media session.
#pragma once

#include "platform/media/MediaSession.h"
#include "platform/media/MultiMediaStream.h"

#include <atomic>
#include <memory>

namespace velmedia {

// One object serves three COM interfaces, and its single set of AddRef, Release and QueryInterface
// overrides those of each base.
class CFilterGraph final : public IGraphBuilder, public IMediaPosition, public IBasicAudio {
public:
    CFilterGraph();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT RenderFile(LPCWSTR lpcwstrFile, LPCWSTR lpcwstrPlayList) override;

    HRESULT get_Duration(REFTIME* plength) override;
    HRESULT put_CurrentPosition(REFTIME llTime) override;
    HRESULT get_CurrentPosition(REFTIME* pllTime) override;
    HRESULT get_StopTime(REFTIME* pllTime) override;
    HRESULT put_StopTime(REFTIME llTime) override;

    HRESULT put_Volume(long lVolume) override;
    HRESULT get_Volume(long* plVolume) override;
    HRESULT put_Balance(long lBalance) override;
    HRESULT get_Balance(long* plBalance) override;

    // A copy of this pointer keeps the session alive after the graph is gone.
    const std::shared_ptr<CMediaSession>& Session() const { return m_session; }

private:
    // Private, so that the object ends through Release and cannot live on the stack.
    ~CFilterGraph() override = default;
    // Starts at one for the creator.
    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<CMediaSession> m_session;
};

}  // namespace velmedia
