/*
 * Implements a reference-counted COM object that turns graph, position and audio calls into calls
 * on one media session. Times are floating-point seconds for the caller and 100-nanosecond units
 * in the session, hence the factor 1e7. Opening a file resets the position and stop time, so those
 * are set after RenderFile, while volume and balance carry over. Volume and balance outside their
 * range are refused, not clamped.
 */
#include "platform/media/FilterGraph.h"

#include <cmath>

namespace velmedia {

CFilterGraph::CFilterGraph() : m_session(std::make_shared<CMediaSession>()) {}

HRESULT CFilterGraph::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // IUnknown gets the same base pointer as IGraphBuilder, so repeated queries give one identity.
    if (riid == IID_IUnknown || riid == IID_IGraphBuilder)
        *ppv = static_cast<IGraphBuilder*>(this);
    else if (riid == IID_IMediaPosition)
        *ppv = static_cast<IMediaPosition*>(this);
    else if (riid == IID_IBasicAudio)
        *ppv = static_cast<IBasicAudio*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CFilterGraph::AddRef()
{
    return ++m_refs;
}

ULONG CFilterGraph::Release()
{
    // The count is copied because m_refs is gone after the delete.
    ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

HRESULT CFilterGraph::RenderFile(LPCWSTR lpcwstrFile, LPCWSTR)
{
    if (!lpcwstrFile)
        return E_POINTER;
    // Rendering a file plays its sound whenever there is an output for it.
    if (!m_session->AudioRendered())
        m_session->EnableAudioRenderer();
    // The result of enabling sound is not checked, so a file still opens without an audio output.
    // Enabling it first lets Open start the voice itself.
    return m_session->Open(lpcwstrFile, false);
}

HRESULT CFilterGraph::get_Duration(REFTIME* plength)
{
    if (!plength)
        return E_POINTER;
    *plength = m_session->Duration() / 1e7;
    return S_OK;
}

HRESULT CFilterGraph::put_CurrentPosition(REFTIME llTime)
{
    // Converting NaN or infinity to an integer is undefined. Negative times pass, because Seek
    // raises them to 0.
    if (!std::isfinite(llTime))
        return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_session->Lock());
    return m_session->Seek(static_cast<STREAM_TIME>(llTime * 1e7));
}

HRESULT CFilterGraph::get_CurrentPosition(REFTIME* pllTime)
{
    if (!pllTime)
        return E_POINTER;
    *pllTime = m_session->Now() / 1e7;
    return S_OK;
}

HRESULT CFilterGraph::get_StopTime(REFTIME* pllTime)
{
    if (!pllTime)
        return E_POINTER;
    *pllTime = m_session->StopTime() / 1e7;
    return S_OK;
}

HRESULT CFilterGraph::put_StopTime(REFTIME llTime)
{
    // Inside the session a negative stop time means that none is set, so it is refused here.
    if (!std::isfinite(llTime) || llTime < 0)
        return E_INVALIDARG;
    m_session->SetStopTime(static_cast<STREAM_TIME>(llTime * 1e7));
    return S_OK;
}

HRESULT CFilterGraph::put_Volume(long lVolume)
{
    if (lVolume < MEDIA_VOLUME_SILENT || lVolume > MEDIA_VOLUME_FULL)
        return E_INVALIDARG;
    m_session->SetVolume(lVolume);
    return S_OK;
}

HRESULT CFilterGraph::get_Volume(long* plVolume)
{
    if (!plVolume)
        return E_POINTER;
    *plVolume = m_session->Volume();
    return S_OK;
}

HRESULT CFilterGraph::put_Balance(long lBalance)
{
    if (lBalance < MEDIA_BALANCE_LEFT || lBalance > MEDIA_BALANCE_RIGHT)
        return E_INVALIDARG;
    m_session->SetBalance(lBalance);
    return S_OK;
}

HRESULT CFilterGraph::get_Balance(long* plBalance)
{
    if (!plBalance)
        return E_POINTER;
    *plBalance = m_session->Balance();
    return S_OK;
}

}  // namespace velmedia

// The new graph already counts one reference, which passes to the caller.
HRESULT CreateFilterGraph(IGraphBuilder** ppGraph)
{
    if (!ppGraph)
        return E_POINTER;
    *ppGraph = new velmedia::CFilterGraph;
    return S_OK;
}
