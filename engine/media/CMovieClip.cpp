/*
 * Turns a movie into pixels on a DirectDraw surface. OpenFile and OpenData place the movie in a
 * temporary file and hand its path to OpenStream, which links the multimedia stream to a sample
 * that writes into m_pFrameSurface. Later updates of that sample refresh the surface, and the draw
 * methods copy from it after StepTo has brought in the wanted frame. A failed open runs Close
 * before it stores its nonzero status, so a null m_pFrameSurface marks a clip with nothing to
 * show. Positions are milliseconds and become stream time just before a seek.
 */
#include "engine/media/CMovieClip.h"

#include "engine/database/PathUtil.h"
#include "engine/database/ProcessUtil.h"
#include "engine/media/CDisplayDevice.h"
#include "engine/media/CSoundDevices.h"
#include "engine/media/MediaStreamUtil.h"
#include "engine/media/MediaTempFile.h"
#include "platform/gdi/CDC.h"
#include "platform/kernel/Memory.h"

#include <cstring>

namespace {

// The order gives the numbers 1 to 6 that callers receive, so a new entry belongs at the end.
const char* const kMovieExtensions[] = {".avi", ".asf", ".mpg", ".mpeg", ".mov", ".qt"};

}  // namespace

INT IsMovieFile(LPCTSTR lpszExtension)
{
    return MatchMediaExtension(lpszExtension, kMovieExtensions, INT(sizeof(kMovieExtensions) / sizeof(*kMovieExtensions)));
}

// ------------------------------------------------------------ lifetime

CMovieClip::CMovieClip(void* pOwner)
{
    // Reset overwrites pointers without releasing them, so it suits just a fresh object. It leaves
    // m_pTempPath alone, which is why that is cleared separately below.
    Reset();
    m_pOwner = pOwner;
    m_pTempPath = nullptr;
}

// A constructor cannot return the result, so callers read m_Status. The delegated constructor has
// nulled the pointers by then, which the Close inside OpenFile relies on.
CMovieClip::CMovieClip(LPCTSTR lpszPath, void* pOwner) : CMovieClip(pOwner)
{
    m_Status = OpenFile(lpszPath);
}

CMovieClip::CMovieClip(const void* pBytes, DWORD nLength, void* pOwner) : CMovieClip(pOwner)
{
    m_Status = OpenData(pBytes, nLength);
}

CMovieClip::~CMovieClip()
{
    Close();
}

void CMovieClip::Reset()
{
    m_Status = 0;
    m_pFrameFormat = nullptr;
    m_pMMStream = nullptr;
    m_pVideoStream = nullptr;
    m_pDDStream = nullptr;
    m_pFrameSurface = nullptr;
    m_pSample = nullptr;
    m_pAudio = nullptr;
    m_Volume = MEDIA_VOLUME_SILENT;
    m_Balance = 0;
    m_Length = 0;
    m_CurrentPosition = -1;
    m_ExtensionIndex = 0;
    m_Flags = 0;
}

// Tears down in reverse order of building: the sample goes before the surface it writes into, and
// the stream lets go of its file before the temporary copy is removed.
void CMovieClip::Close()
{
    ReleaseInterface(m_pAudio);
    ReleaseInterface(m_pSample);
    delete m_pFrameSurface;
    m_pFrameSurface = nullptr;
    ReleaseInterface(m_pDDStream);
    ReleaseInterface(m_pVideoStream);
    if (m_pMMStream != nullptr) {
        m_pMMStream->OpenFile(nullptr, 0);
        ReleaseInterface(m_pMMStream);
    }
    if (m_pFrameFormat != nullptr) {
        GlobalFree(m_pFrameFormat);
        m_pFrameFormat = nullptr;
    }
    RemoveMediaTempCopy(m_pTempPath, m_ReservedName);
    // Clears any error as well, so a failing caller must store its code after Close, not before.
    // Balance and extension index are kept.
    m_Status = 0;
    m_Length = 0;
    m_CurrentPosition = -1;
    m_Volume = MEDIA_VOLUME_SILENT;
    m_Flags = 0;
}

// ------------------------------------------------------------ opening

INT CMovieClip::OpenFile(LPCTSTR lpszPath)
{
    // A clip that is open already lets go of its stream and copy first.
    Close();
    CString name;
    if (!MakeMediaTempName("avi", name))
        return m_Status = 15;
    char ext[MAX_PATH] = {};
    // Taken from the source path, since the copy's own name no longer tells the original type.
    m_ExtensionIndex = GetPathExtension(ext, sizeof(ext), lpszPath) ? IsMovieFile(ext) : 0;
    // The copy is always named ".avi": the stream recognises the content.
    m_ReservedName = name;
    m_pTempPath = new CString(name + ".avi");
    ListMediaTempFile(*m_pTempPath);
    // Closing after a failed copy also cleans up the temporary names recorded above.
    if (!CopyMediaToTemp(lpszPath, *m_pTempPath)) {
        Close();
        return m_Status = 50;
    }
    return m_Status = OpenStream(*m_pTempPath);
}

INT CMovieClip::OpenData(const void* pBytes, DWORD nLength)
{
    Close();
    CString name;
    if (!MakeMediaTempName("avi", name))
        return m_Status = 15;
    // The bytes go into the reserved file itself, so there is no second name to remember in
    // m_ReservedName.
    m_pTempPath = new CString(name);
    if (!WriteMediaToTemp(name, pBytes, nLength)) {
        Close();
        return m_Status = 50;
    }
    return m_Status = OpenStream(*m_pTempPath);
}

INT CMovieClip::FailStream()
{
    Close();
    return m_Status = 20;
}

INT CMovieClip::OpenStream(LPCTSTR lpszPath)
{
    // Status 55 means no display device, 21 no filter graph and 20 a failure in the stream,
    // surface or timing steps.
    if (g_pDisplayDevice == nullptr) {
        Close();
        return m_Status = 55;
    }
    const bool sound = g_SoundDevices.m_MixerCount != 0;

    if (FAILED(CreateAMMultiMediaStream(&m_pMMStream))) {
        m_pMMStream = nullptr;
        return FailStream();
    }
    // This local reference must be released on each exit until the release below; Close knows
    // nothing of it.
    IGraphBuilder* graph = nullptr;
    if (FAILED(CreateFilterGraph(&graph)) || graph == nullptr) {
        Close();
        return m_Status = 21;
    }
    if (FAILED(m_pMMStream->Initialize(STREAMTYPE_READ, 0, graph)) ||
        FAILED(m_pMMStream->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, nullptr))) {
        graph->Release();
        return FailStream();
    }
    // The result is ignored on purpose of the flow: a movie whose sound cannot be set up still
    // opens with its picture.
    if (sound)
        m_pMMStream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr);

    std::u16string wide = WidePath(lpszPath);
    if (wide.empty() || FAILED(m_pMMStream->OpenFile(wide.c_str(), 0))) {
        graph->Release();
        return FailStream();
    }
    if (sound) {
        // Starts silent because the first frame is fetched below by really running the stream.
        // Play sets the audible volume.
        if (SUCCEEDED(graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&m_pAudio))) && m_pAudio)
            m_pAudio->put_Volume(MEDIA_VOLUME_SILENT);
        else
            m_pAudio = nullptr;
    }
    graph->Release();
    graph = nullptr;
    if (sound)
        m_pMMStream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, 0, nullptr);

    if (FAILED(m_pMMStream->GetMediaStream(MSPID_PrimaryVideo, &m_pVideoStream)) || m_pVideoStream == nullptr) {
        m_pVideoStream = nullptr;
        return FailStream();
    }
    if (FAILED(m_pVideoStream->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&m_pDDStream))) ||
        m_pDDStream == nullptr) {
        m_pDDStream = nullptr;
        return FailStream();
    }
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    // DirectDraw reads dwSize to tell which structure it was given, so it must be set before
    // GetFormat.
    desc.dwSize = sizeof(desc);
    void* palette = nullptr;
    if (FAILED(m_pDDStream->GetFormat(&desc, &palette, nullptr, nullptr)))
        return FailStream();

    m_pFrameSurface = new CDrawSurface;
    // Size and bit depth follow the stream's format, so the sample's rectangle covers the surface
    // exactly.
    if (m_pFrameSurface->CreateBlank(desc.dwWidth, desc.dwHeight, desc.ddpfPixelFormat.dwRGBBitCount) != 0 ||
        m_pFrameSurface->m_pDDSurface == nullptr)
        return FailStream();
    RECT whole = {0, 0, LONG(desc.dwWidth), LONG(desc.dwHeight)};
    if (FAILED(m_pDDStream->CreateSample(m_pFrameSurface->m_pDDSurface, &whole, 0, &m_pSample)) ||
        m_pSample == nullptr) {
        m_pSample = nullptr;
        return FailStream();
    }
    m_pSample->CompletionStatus(COMPSTAT_WAIT, 1000);

    if (FAILED(m_pMMStream->GetFilterGraph(&graph)) || graph == nullptr)
        return FailStream();
    // With GMEM_FIXED the returned handle is itself the pointer, so no GlobalLock is needed; Close
    // pairs it with GlobalFree.
    m_pFrameFormat = static_cast<BITMAPINFOHEADER*>(GlobalAlloc(GMEM_FIXED, sizeof(BITMAPINFOHEADER)));
    if (m_pFrameFormat == nullptr) {
        graph->Release();
        return FailStream();
    }
    std::memset(m_pFrameFormat, 0, sizeof(BITMAPINFOHEADER));
    m_pFrameFormat->biWidth = LONG(desc.dwWidth);
    m_pFrameFormat->biHeight = LONG(desc.dwHeight);
    IMediaPosition* position = nullptr;
    REFTIME stop = 0;
    if (FAILED(graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position))) ||
        position == nullptr || FAILED(position->get_StopTime(&stop))) {
        ReleaseInterface(position);
        graph->Release();
        return FailStream();
    }
    m_Length = MediaLengthFromStopTime(stop);
    // No frame has position -1, so the first StepTo on an open clip cannot mistake its frame for
    // one already shown.
    m_CurrentPosition = -1;
    position->Release();

    // Show the first frame.
    m_pMMStream->Seek(0);
    m_pMMStream->SetState(STREAMSTATE_RUN);
    SetDeadline(1000);
    // Compares with S_OK because a pending update is a success code too and FAILED would miss it.
    // The deadline bounds the wait, and a clip whose first frame comes too late still opens with
    // status 0.
    while (UpdateFrame() != S_OK && !SetDeadline(0)) {
    }
    m_pMMStream->SetState(STREAMSTATE_STOP);
    graph->Release();
    return m_Status = 0;
}

INT CMovieClip::Reopen(const CMovieClip& other)
{
    Close();
    if (other.m_pTempPath == nullptr)
        return m_Status = 50;
    // The other clip must still have its copy at this moment; afterwards the two are independent.
    // The extension index now comes from the copy's name: a ".mov" that OpenFile numbered 5 is
    // numbered 1 here.
    CString source = *other.m_pTempPath;
    return m_Status = OpenFile(source);
}

// ------------------------------------------------------------ frames

HRESULT CMovieClip::UpdateFrame()
{
    // 1000 is positive, so FAILED does not catch it; compare with S_OK to learn whether a frame
    // arrived.
    if (m_pSample == nullptr)
        return 1000;
    return m_pSample->Update(0, nullptr, nullptr, 0);
}

DWORD CMovieClip::GetWidth()
{
    return m_pFrameSurface ? m_pFrameSurface->GetWidth() : 0;
}

DWORD CMovieClip::GetHeight()
{
    return m_pFrameSurface ? m_pFrameSurface->GetHeight() : 0;
}

BOOL CMovieClip::IsRunning()
{
    return IsStreamRunning(m_pMMStream);
}

void CMovieClip::StepTo(LONG p)
{
    // With a length of 3000, both -5 and 3000 become 2999, the last frame. A length of 0 gives -1,
    // hence the guard before the seek.
    if (p < 0 || p >= m_Length)
        p = m_Length - 1;
    // Drawing the same position twice decodes once. A running stream is not seeked: it just
    // delivers the frame it has reached. A stopped one has to run briefly, since the update takes
    // its frame from a running stream.
    if (p != m_CurrentPosition && m_pMMStream != nullptr) {
        bool running = IsRunning() != FALSE;
        if (!running) {
            LONG seek = p < 0 ? 0 : p;
            // The cast comes first so that the product is 64 bits wide: in units of 100 ns, 300000
            // ms is 3000000000, too large for a LONG.
            m_pMMStream->Seek(STREAM_TIME(seek) * kStreamUnitsPerMs);
            m_pMMStream->SetState(STREAMSTATE_RUN);
        }
        UpdateFrame();
        if (!running)
            m_pMMStream->SetState(STREAMSTATE_STOP);
    }
    m_CurrentPosition = p;
}

INT CMovieClip::DrawToSurface(CDrawSurface* pTarget, const DRAWRECT* pDest, const DRAWRECT* pSource, BOOL bUseKey,
                              LONG nPosition, FLOAT fOpacity, DWORD nEffectFlags, DWORD nProgress)
{
    // A closed clip (a failed load) draws nothing.
    if (m_pFrameSurface == nullptr)
        return 0;
    StepTo(nPosition);
    m_pFrameSurface->Render(pTarget, pDest, pSource, bUseKey, 0, 0, fOpacity, nEffectFlags, nProgress);
    return 0;
}

INT CMovieClip::DrawToDC(CDC* pDC, const DRAWRECT* pDest, LONG nPosition)
{
    // Returns 20 where DrawToSurface returns 0 for a closed clip.
    if (m_pFrameSurface == nullptr || m_pFrameSurface->m_pDDSurface == nullptr)
        return 20;
    StepTo(nPosition);
    HDC source = nullptr;
    if (FAILED(m_pFrameSurface->m_pDDSurface->GetDC(&source)) || source == nullptr)
        return 20;
    // Without a target the frame is still stepped and the call succeeds.
    if (pDC != nullptr && pDest != nullptr)
        StretchBlt(pDC->GetSafeHdc(), pDest->x, pDest->y, pDest->width, pDest->height, source, 0, 0,
                   int(m_pFrameSurface->GetWidth()), int(m_pFrameSurface->GetHeight()), SRCCOPY);
    // Must follow each successful GetDC, as the surface stays locked while its DC is out.
    m_pFrameSurface->m_pDDSurface->ReleaseDC(source);
    return 0;
}

// ------------------------------------------------------------ playing

INT CMovieClip::Play(LONG nPosition, LONG nVolume, LONG nBalance)
{
    // Stored even when the clip is closed, for a later PlayFromStart.
    m_Volume = nVolume;
    m_Balance = nBalance;
    if (m_pMMStream == nullptr)
        return 0;
    if (!IsRunning()) {
        // Sound is set before the stream runs, so no moment plays at the old volume.
        if (m_pAudio != nullptr) {
            m_pAudio->put_Volume(nVolume);
            m_pAudio->put_Balance(nBalance);
        }
        m_pMMStream->Seek(STREAM_TIME(nPosition) * kStreamUnitsPerMs);
        m_pMMStream->SetState(STREAMSTATE_RUN);
    } else if (m_Flags & 1) {
        RewindStreamAtEnd(m_pMMStream, m_Length, nPosition);
    }
    return 0;
}

INT CMovieClip::PlayFromStart()
{
    // Opening and closing set the volume to silent, so this is inaudible until Play or
    // SetVolumeBalance has given another.
    return Play(0, m_Volume, m_Balance);
}

HRESULT CMovieClip::Seek(LONG nPosition)
{
    if (nPosition < 0)
        nPosition = 0;
    // The end itself is allowed here: with a length of 3000, 5000 becomes 3000, while StepTo stops
    // at 2999.
    if (nPosition > m_Length)
        nPosition = m_Length;
    m_CurrentPosition = nPosition;
    if (m_pMMStream == nullptr)
        return MS_E_NOTINIT;
    return m_pMMStream->Seek(STREAM_TIME(nPosition) * kStreamUnitsPerMs);
}

INT CMovieClip::Stop(LONG nPosition, INT)
{
    if (!IsRunning())
        return 0;
    // Muted first, because the stream is still running during the seek and update. Those come
    // before the stop so that the frame at nPosition is left in the surface.
    if (m_pAudio != nullptr)
        m_pAudio->put_Volume(MEDIA_VOLUME_SILENT);
    m_pMMStream->Seek(STREAM_TIME(nPosition) * kStreamUnitsPerMs);
    UpdateFrame();
    m_pMMStream->SetState(STREAMSTATE_STOP);
    m_CurrentPosition = nPosition;
    return 0;
}

void CMovieClip::SetVolumeBalance(LONG nVolume, LONG nBalance)
{
    // Only changed values reach the interface, but both are remembered even when the clip is idle.
    if (IsRunning() && m_pAudio != nullptr) {
        if (nBalance != m_Balance)
            m_pAudio->put_Balance(nBalance);
        if (nVolume != m_Volume)
            m_pAudio->put_Volume(nVolume);
    }
    m_Volume = nVolume;
    m_Balance = nBalance;
}
