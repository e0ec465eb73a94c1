// The multimedia stream, its primary video and audio streams, and the stream
// samples that decode video into caller memory.
#include "platform/media/MultiMediaStream.h"

#include "platform/media/FilterGraph.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace velmedia {

namespace {

using vel::CRefCounted;

class CMultiMediaStream;

// A target that a sample owns.
class COwnedTarget : public IMediaFrameTarget {
public:
    // IMediaFrameTarget has a protected destructor. Making it public here is what lets a
    // unique_ptr to this class delete either kind of target.
    ~COwnedTarget() override = default;
};

// A target over a fixed block of memory.
class CBufferTarget final : public COwnedTarget {
public:
    explicit CBufferTarget(const MEDIA_FRAME_BUFFER& b) : m_buffer(b) {}
    HRESULT LockFrame(MEDIA_FRAME_BUFFER* p) override
    {
        *p = m_buffer;
        return S_OK;
    }
    void UnlockFrame() override {}

private:
    // A copy of the description only. The pixels remain the caller's and must stay valid for as
    // long as samples draw into them.
    MEDIA_FRAME_BUFFER m_buffer;
};

// A target over a DirectDraw surface's locked memory.
class CSurfaceTarget final : public COwnedTarget {
public:
    // The reference lasts as long as the target, so the client may release its own pointer to the
    // surface while a sample still exists.
    explicit CSurfaceTarget(IDirectDrawSurface* s) : m_surface(s) { m_surface->AddRef(); }
    ~CSurfaceTarget() override { m_surface->Release(); }
    HRESULT LockFrame(MEDIA_FRAME_BUFFER* p) override
    {
        DDSURFACEDESC d = {};
        d.dwSize = sizeof(d);
        // On success the surface stays locked until UnlockFrame. On failure it is left unlocked,
        // so callers pair UnlockFrame only with a LockFrame that succeeded.
        HRESULT hr = m_surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
        if (FAILED(hr))
            return hr;
        const DDPIXELFORMAT& pf = d.ddpfPixelFormat;
        MEDIA_PIXEL_FORMAT f;
        // The channel masks are checked besides the bit count, because equal depths can differ in
        // layout: a 16-bit surface with five green bits has other masks than 0xF800 and 0x07E0 and
        // is refused.
        if (pf.dwRGBBitCount == 32 && pf.dwRBitMask == 0xFF0000 && pf.dwBBitMask == 0xFF)
            f = MEDIA_PIXEL_XRGB32;
        else if (pf.dwRGBBitCount == 24 && pf.dwRBitMask == 0xFF0000 && pf.dwBBitMask == 0xFF)
            f = MEDIA_PIXEL_RGB24;
        else if (pf.dwRGBBitCount == 16 && pf.dwRBitMask == 0xF800 && pf.dwGBitMask == 0x07E0)
            f = MEDIA_PIXEL_RGB565;
        else {
            // The lock already succeeded here, so it has to be undone before reporting failure;
            // the caller will not call UnlockFrame.
            m_surface->Unlock(nullptr);
            return DDERR_INVALIDPIXELFORMAT;
        }
        *p = {d.lpSurface, static_cast<LONG>(d.dwWidth), static_cast<LONG>(d.dwHeight), d.lPitch, f};
        return S_OK;
    }
    void UnlockFrame() override { m_surface->Unlock(nullptr); }

private:
    IDirectDrawSurface* m_surface;
};

// Accepts a block only if a row fits in its pitch. A 640 pixel wide RGB24 block needs a pitch of
// at least 1920 bytes. An unknown format gives bpp 0 and is refused, as is a negative pitch, since
// the width is positive.
bool ValidBuffer(const MEDIA_FRAME_BUFFER& b)
{
    int bpp = b.format == MEDIA_PIXEL_XRGB32 ? 4 : b.format == MEDIA_PIXEL_RGB24 ? 3 : b.format == MEDIA_PIXEL_RGB565 ? 2 : 0;
    return b.bits && bpp && b.width > 0 && b.height > 0 && b.pitch >= b.width * bpp;
}

// What the video and audio streams share: the session they read from, their purpose id and the way
// back to the multimedia stream.
class CStreamBase {
public:
    CStreamBase(CMultiMediaStream* parent, std::shared_ptr<CMediaSession> session, const MSPID& purpose)
        : m_parent(parent), m_session(std::move(session)), m_purpose(purpose)
    {
    }
    // Called by the parent's destructor. A client may hold a stream longer than its parent; from
    // then on GetMultiMediaStream fails instead of using a dead pointer.
    void Detach() { m_parent = nullptr; }
    const MSPID& Purpose() const { return m_purpose; }

protected:
    HRESULT Parent(IAMMultiMediaStream** pp);
    HRESULT Information(MSPID* pPurposeId, STREAM_TYPE* pType)
    {
        if (pPurposeId)
            *pPurposeId = m_purpose;
        if (pType)
            *pType = STREAMTYPE_READ;
        return S_OK;
    }

    // Not counted: the parent holds a reference to each stream, and a counted pointer back would
    // keep both alive for good.
    CMultiMediaStream* m_parent;
    std::shared_ptr<CMediaSession> m_session;
    MSPID m_purpose;
};

class CVideoMediaStream;

// Ties a target and a rectangle to the session. Each Update locks the target, decodes the frame
// due now into it and unlocks it again. The sample keeps its stream and the session alive, but not
// the multimedia stream.
class CStreamSample final : public CRefCounted<IDirectDrawStreamSample> {
public:
    CStreamSample(IDirectDrawMediaStream* stream, std::shared_ptr<CMediaSession> session, IMediaFrameTarget* target,
                  std::unique_ptr<COwnedTarget> own, const RECT& rc)
        : m_stream(stream), m_session(std::move(session)), m_target(target), m_own(std::move(own)), m_rect(rc)
    {
        m_stream->AddRef();
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDirectDrawStreamSample) {
            *ppv = static_cast<IDirectDrawStreamSample*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    HRESULT GetMediaStream(IMediaStream** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = m_stream;
        m_stream->AddRef();
        return S_OK;
    }

    // The first two values are the times of the last decoded frame, both 0 before the first
    // Update. The third is the session's present time, which moves on between updates.
    HRESULT GetSampleTimes(STREAM_TIME* s, STREAM_TIME* e, STREAM_TIME* c) override
    {
        if (s)
            *s = m_start;
        if (e)
            *e = m_end;
        if (c)
            *c = m_session->Now();
        return S_OK;
    }

    // Draws the frame due at the session's current time, before returning. It does not step frame
    // by frame: a client that calls late skips frames, and one that calls early gets the same
    // frame again. Only synchronous updates are supported, so the event and callback arguments are
    // unused.
    HRESULT Update(DWORD dwFlags, HANDLE, void*, DWORD_PTR) override
    {
        if (dwFlags & (SSUPDATE_ASYNC | SSUPDATE_CONTINUOUS))
            return E_NOTIMPL;
        // Held through the whole decode, so that SetState and Seek cannot change the session
        // midway. The mutex is not recursive: a target's LockFrame and UnlockFrame run under it
        // and must not call Update, SetState or Seek on the same session.
        std::lock_guard<std::mutex> guard(m_session->Lock());
        CMediaSource* src = m_session->Source();
        if (!src)
            return MS_E_NOTINIT;
        if (!m_session->Running())
            return MS_E_NOTRUNNING;
        MEDIA_FRAME_BUFFER buf;
        HRESULT hr = m_target->LockFrame(&buf);
        if (FAILED(hr))
            return hr;
        // A target supplied by the client can describe anything, and its answer may differ from
        // one lock to the next, so the block is checked on every update.
        if (!ValidBuffer(buf)) {
            m_target->UnlockFrame();
            return E_INVALIDARG;
        }
        // Never write outside the locked block.
        RECT rc = m_rect;
        // For a 640x480 block, a rectangle of (-8, 0, 700, 480) becomes (0, 0, 640, 480). The
        // clipping works on a copy, so m_rect keeps its full extent for a later, larger block.
        rc.left = std::max<LONG>(rc.left, 0);
        rc.top = std::max<LONG>(rc.top, 0);
        rc.right = std::min<LONG>(rc.right, buf.width);
        rc.bottom = std::min<LONG>(rc.bottom, buf.height);
        // With 25 frames a second a frame lasts 400000 units, so at time 1000000 the frame from
        // 800000 to 1200000 is drawn. MS_S_ENDOFSTREAM is passed on and is a success code, so
        // clients have to compare for it; FAILED does not catch it.
        hr = src->DecodeVideo(m_session->Now(), buf, rc, &m_start, &m_end);
        m_target->UnlockFrame();
        return hr;
    }

    HRESULT CompletionStatus(DWORD, DWORD) override
    {
        // Updates are synchronous: nothing is ever pending.
        return S_OK;
    }

private:
    ~CStreamSample() override { m_stream->Release(); }

    IDirectDrawMediaStream* m_stream;
    std::shared_ptr<CMediaSession> m_session;
    // Points either to m_own or to a target of the client. In the second case m_own is null and
    // the client must keep the target alive as long as the sample.
    IMediaFrameTarget* m_target;
    std::unique_ptr<COwnedTarget> m_own;
    RECT m_rect;
    STREAM_TIME m_start = 0, m_end = 0;
};

class CVideoMediaStream final : public CRefCounted<IDirectDrawMediaStream>, public CStreamBase {
public:
    using CStreamBase::CStreamBase;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IMediaStream || riid == IID_IDirectDrawMediaStream) {
            *ppv = static_cast<IDirectDrawMediaStream*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    HRESULT GetMultiMediaStream(IAMMultiMediaStream** pp) override { return Parent(pp); }
    HRESULT GetInformation(MSPID* p, STREAM_TYPE* t) override { return Information(p, t); }

    // Needs an open file with a picture. The depth is reported as 32 whatever the file holds;
    // samples can still draw into 24-bit and 16-bit targets.
    HRESULT GetFormat(MEDIA_VIDEO_FORMAT* pCurrent) override
    {
        if (!pCurrent)
            return E_POINTER;
        CMediaSource* src = m_session->Source();
        if (!src || !src->HasVideo())
            return MS_E_NOSTREAM;
        pCurrent->dwWidth = static_cast<DWORD>(src->Width());
        pCurrent->dwHeight = static_cast<DWORD>(src->Height());
        pCurrent->dwRGBBitCount = 32;
        return S_OK;
    }

    HRESULT GetFormat(DDSURFACEDESC* pCurrent, void** ppPalette, DDSURFACEDESC* pDesired, DWORD* pdwFlags) override
    {
        MEDIA_VIDEO_FORMAT f;
        HRESULT hr = GetFormat(&f);
        if (FAILED(hr))
            return hr;
        // Both descriptions get the same contents and either may be null. The masks are those
        // CSurfaceTarget takes for XRGB32, so a surface made to this description is accepted by
        // CreateSample.
        for (DDSURFACEDESC* d : {pCurrent, pDesired}) {
            if (!d)
                continue;
            *d = DDSURFACEDESC{};
            d->dwSize = sizeof(DDSURFACEDESC);
            d->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
            d->dwWidth = f.dwWidth;
            d->dwHeight = f.dwHeight;
            d->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
            d->ddpfPixelFormat.dwFlags = DDPF_RGB;
            d->ddpfPixelFormat.dwRGBBitCount = f.dwRGBBitCount;
            d->ddpfPixelFormat.dwRBitMask = 0xFF0000;
            d->ddpfPixelFormat.dwGBitMask = 0x00FF00;
            d->ddpfPixelFormat.dwBBitMask = 0x0000FF;
        }
        if (ppPalette)
            *ppPalette = nullptr;
        if (pdwFlags)
            *pdwFlags = 0;
        return S_OK;
    }

    HRESULT CreateSample(IDirectDrawSurface* pSurface, const RECT* pRect, DWORD, IDirectDrawStreamSample** pp) override
    {
        if (!pp || !pSurface)
            return E_POINTER;
        *pp = nullptr;
        auto own = std::make_unique<CSurfaceTarget>(pSurface);
        // Fetched before the move below, which leaves own empty.
        IMediaFrameTarget* t = own.get();
        // The surface must be one the stream can draw into.
        MEDIA_FRAME_BUFFER probe;
        // A trial lock: a lost surface or an unsupported pixel format is reported now and not at
        // the first Update.
        HRESULT hr = t->LockFrame(&probe);
        if (FAILED(hr))
            return hr;
        t->UnlockFrame();
        return Make(t, std::move(own), pRect, pp);
    }

    HRESULT CreateSample(IMediaFrameTarget* pTarget, const RECT* pRect, DWORD, IDirectDrawStreamSample** pp) override
    {
        if (!pp || !pTarget)
            return E_POINTER;
        *pp = nullptr;
        // No owned target is passed: the sample only borrows the client's.
        return Make(pTarget, nullptr, pRect, pp);
    }

    HRESULT CreateSampleOnBuffer(const MEDIA_FRAME_BUFFER* pBuffer, const RECT* pRect, DWORD,
                                 IDirectDrawStreamSample** pp) override
    {
        if (!pp || !pBuffer)
            return E_POINTER;
        *pp = nullptr;
        if (!ValidBuffer(*pBuffer))
            return E_INVALIDARG;
        auto own = std::make_unique<CBufferTarget>(*pBuffer);
        IMediaFrameTarget* t = own.get();
        return Make(t, std::move(own), pRect, pp);
    }

private:
    // Common end of the three ways to create a sample. A given rectangle must not be empty, but it
    // may reach beyond the target, since Update clips it against the block it has locked.
    HRESULT Make(IMediaFrameTarget* target, std::unique_ptr<COwnedTarget> own, const RECT* pRect,
                 IDirectDrawStreamSample** pp)
    {
        RECT rc;
        if (pRect) {
            rc = *pRect;
            if (rc.right <= rc.left || rc.bottom <= rc.top)
                return E_INVALIDARG;
        } else {
            // Without a rectangle the whole target is used. Its size is known only while it is
            // locked, hence the brief lock. The size is fixed here, so a target that grows later
            // is still filled only to this extent.
            MEDIA_FRAME_BUFFER b;
            HRESULT hr = target->LockFrame(&b);
            if (FAILED(hr))
                return hr;
            target->UnlockFrame();
            rc = {0, 0, b.width, b.height};
        }
        *pp = new CStreamSample(this, m_session, target, std::move(own), rc);
        return S_OK;
    }
};

// Describes the sound and leads back to the parent; it creates no samples.
class CAudioMediaStream final : public CRefCounted<IAudioMediaStream>, public CStreamBase {
public:
    using CStreamBase::CStreamBase;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IMediaStream || riid == IID_IAudioMediaStream) {
            *ppv = static_cast<IAudioMediaStream*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    HRESULT GetMultiMediaStream(IAMMultiMediaStream** pp) override { return Parent(pp); }
    HRESULT GetInformation(MSPID* p, STREAM_TYPE* t) override { return Information(p, t); }

    HRESULT GetFormat(WAVEFORMATEX* pFormat) override
    {
        if (!pFormat)
            return E_POINTER;
        CMediaSource* src = m_session->Source();
        if (!src || !src->HasAudio())
            return MS_E_NOSTREAM;
        *pFormat = src->AudioFormat();
        return S_OK;
    }
};

// Owns the stream objects and a reference to the filter graph, whose session does the real work.
// Initialize has to come first, as it supplies the graph. Streams are normally added next, then
// OpenFile, SetState and the sample updates follow.
class CMultiMediaStream final : public CRefCounted<IAMMultiMediaStream> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IAMMultiMediaStream) {
            *ppv = static_cast<IAMMultiMediaStream*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    // Works once per object: the streams keep the session of the graph they were added with, so
    // the graph is not exchanged later.
    HRESULT Initialize(STREAM_TYPE type, DWORD, IGraphBuilder* pGraph) override
    {
        if (m_graph)
            return MS_E_SOURCEALREADYDEFINED;
        if (type != STREAMTYPE_READ)
            return MS_E_INVALIDSTREAMTYPE;
        if (pGraph) {
            // Only graphs of this layer can carry a stream.
            auto* graph = dynamic_cast<CFilterGraph*>(pGraph);
            if (!graph)
                return E_NOINTERFACE;
            // Balanced by the Release in the destructor; a graph created below is released there
            // too.
            graph->AddRef();
            m_graph = graph;
        } else {
            m_graph = new CFilterGraph;
        }
        return S_OK;
    }

    HRESULT GetFilterGraph(IGraphBuilder** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = m_graph;
        if (!m_graph)
            return MS_E_NOTINIT;
        m_graph->AddRef();
        return S_OK;
    }

    // Adds the primary video or audio stream, each at most once. The new stream belongs to
    // m_streams, and ppNew, which may be null, receives a further reference.
    HRESULT AddMediaStream(IUnknown* pStreamObject, const MSPID* purpose, DWORD dwFlags, IMediaStream** ppNew) override
    {
        if (ppNew)
            *ppNew = nullptr;
        if (!m_graph)
            return MS_E_NOTINIT;
        if (pStreamObject || !purpose)
            return E_NOTIMPL;
        bool video = *purpose == MSPID_PrimaryVideo;
        if (!video && *purpose != MSPID_PrimaryAudio)
            return MS_E_PURPOSEID;
        // The default renderer plays the sound itself, so no stream object is made: ppNew stays
        // null and GetMediaStream will not find an audio stream.
        if (!video && (dwFlags & AMMSF_ADDDEFAULTRENDERER))
            return Session()->EnableAudioRenderer();
        // A file that is open already must carry the stream asked for: a
        // picture or a silent movie has no sound to stream.
        if (!video && Session()->IsOpen() && !Session()->Source()->HasAudio())
            return MS_E_NOSTREAM;
        for (auto& s : m_streams)
            if (s.base->Purpose() == *purpose)
                return MS_E_PURPOSEID;
        Entry e;
        if (video) {
            auto* v = new CVideoMediaStream(this, Session(), *purpose);
            e.stream = v;
            e.base = v;
        } else {
            auto* a = new CAudioMediaStream(this, Session(), *purpose);
            e.stream = a;
            e.base = a;
        }
        // The list takes over the reference the object was created with; the destructor gives it
        // back.
        m_streams.push_back(e);
        if (ppNew) {
            *ppNew = e.stream;
            e.stream->AddRef();
        }
        return S_OK;
    }

    HRESULT OpenFile(LPCWSTR pszFileName, DWORD) override
    {
        if (!m_graph)
            return MS_E_NOTINIT;
        // A null name closes the current file. The graph and the streams remain, so another file
        // can be opened afterwards.
        if (!pszFileName) {
            Session()->Close();
            return S_OK;
        }
        // The session is told whether a video stream exists at this moment, so a client that wants
        // the picture adds that stream before opening the file.
        bool wantVideo = false;
        for (auto& s : m_streams)
            wantVideo |= s.base->Purpose() == MSPID_PrimaryVideo;
        return Session()->Open(pszFileName, wantVideo);
    }

    HRESULT GetMediaStream(REFMSPID id, IMediaStream** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        for (auto& s : m_streams)
            if (s.base->Purpose() == id) {
                *pp = s.stream;
                s.stream->AddRef();
                return S_OK;
            }
        return MS_E_NOSTREAM;
    }

    // Goes through the streams in the order they were added. S_FALSE marks the end and is a
    // success code, so a loop has to test for S_OK.
    HRESULT EnumMediaStreams(long index, IMediaStream** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= m_streams.size())
            return S_FALSE;
        *pp = m_streams[static_cast<size_t>(index)].stream;
        (*pp)->AddRef();
        return S_OK;
    }

    HRESULT GetState(STREAM_STATE* p) override
    {
        // Before Initialize there is no session to ask, and the state is reported as stopped
        // without an error.
        if (!p)
            return E_POINTER;
        *p = m_graph && Session()->Running() ? STREAMSTATE_RUN : STREAMSTATE_STOP;
        return S_OK;
    }

    HRESULT SetState(STREAM_STATE s) override
    {
        if (!m_graph || !Session()->IsOpen())
            return MS_E_NOTINIT;
        if (s != STREAMSTATE_RUN && s != STREAMSTATE_STOP)
            return E_INVALIDARG;
        // Waits for an Update in progress, so the session does not stop or start in the middle of
        // a frame.
        std::lock_guard<std::mutex> guard(Session()->Lock());
        Session()->SetRunning(s == STREAMSTATE_RUN);
        return S_OK;
    }

    HRESULT GetTime(STREAM_TIME* p) override
    {
        if (!p)
            return E_POINTER;
        if (!m_graph || !Session()->IsOpen())
            return MS_E_NOTINIT;
        *p = Session()->Now();
        return S_OK;
    }

    HRESULT GetDuration(STREAM_TIME* p) override
    {
        if (!p)
            return E_POINTER;
        if (!m_graph || !Session()->IsOpen())
            return MS_E_NOTINIT;
        *p = Session()->Duration();
        // S_FALSE tells the client that the file is open but has no known length, for which the
        // value written is not positive.
        return *p > 0 ? S_OK : S_FALSE;
    }

    HRESULT Seek(STREAM_TIME t) override
    {
        if (!m_graph)
            return MS_E_NOTINIT;
        // Seek on the session runs with its lock already held, and Update reads the time under the
        // same lock, so a frame is decoded wholly before or wholly after the jump.
        std::lock_guard<std::mutex> guard(Session()->Lock());
        return Session()->Seek(t);
    }

private:
    ~CMultiMediaStream() override
    {
        for (auto& s : m_streams) {
            // Must precede Release, which may destroy the object that base points into.
            s.base->Detach();
            s.stream->Release();
        }
        if (m_graph)
            m_graph->Release();
    }
    // Dereferences m_graph, so each caller first checks that Initialize has succeeded.
    const std::shared_ptr<CMediaSession>& Session() const { return m_graph->Session(); }

    // Two views of one object, since its interface and CStreamBase are unrelated bases. Only
    // stream carries a reference; base is valid as long as that is held.
    struct Entry {
        IMediaStream* stream;
        CStreamBase* base;
    };
    CFilterGraph* m_graph = nullptr;
    std::vector<Entry> m_streams;
};

// Defined down here because AddRef needs the complete CMultiMediaStream. After Detach it stores
// null and returns E_FAIL.
HRESULT CStreamBase::Parent(IAMMultiMediaStream** pp)
{
    if (!pp)
        return E_POINTER;
    *pp = m_parent;
    if (!m_parent)
        return E_FAIL;
    m_parent->AddRef();
    return S_OK;
}

}  // namespace

}  // namespace velmedia

// The caller owns the returned reference. The object has no graph yet, so AddMediaStream and
// OpenFile return MS_E_NOTINIT until Initialize is called.
HRESULT CreateAMMultiMediaStream(IAMMultiMediaStream** ppStream)
{
    if (!ppStream)
        return E_POINTER;
    *ppStream = new velmedia::CMultiMediaStream;
    return S_OK;
}
