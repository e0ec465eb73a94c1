/*
 * Plays a sound, MIDI included, from a temporary copy through a multimedia stream. LoadFile and
 * LoadMemory share one path: PrepareTempPath picks the name from the first bytes, the data is
 * written there, and OpenStream builds the stream and measures its length. Play and Stop are then
 * steered by m_bPlaying, which records what was asked for, while IsRunning asks the stream itself.
 * Loading again closes the previous sound first.
 */
#include "engine/media/CSoundClip.h"

#include "engine/media/CSoundDevices.h"
#include "engine/media/MediaStreamUtil.h"
#include "engine/media/MediaTempFile.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"

#include <cstring>

namespace {

// The order has no meaning here, as the match is reduced to 1 or 0.
const char* const kSoundExtensions[] = {".wav", ".mp3", ".aif", ".mid"};

bool IsMidiHeader(const BYTE* pHeader, DWORD nHeader)
{
    // Content decides, not the extension. The length test comes first, so a three-byte file is
    // never compared past its end.
    return pHeader != nullptr && nHeader >= 4 && std::memcmp(pHeader, "MThd", 4) == 0;
}

}  // namespace

INT IsSoundFile(LPCTSTR lpszExtension)
{
    return MatchMediaExtension(lpszExtension, kSoundExtensions, INT(sizeof(kSoundExtensions) / sizeof(*kSoundExtensions)))
               ? 1
               : 0;
}

// ------------------------------------------------------------ lifetime

CSoundClip::CSoundClip()
    : m_Length(0),
      m_CurrentPosition(0),
      m_pTempPath(nullptr),
      m_Flags(0),
      m_Volume(MEDIA_VOLUME_SILENT),
      m_Balance(0),
      m_Status(0),
      m_pMMStream(nullptr),
      m_pAudio(nullptr),
      m_bPlaying(0),
      m_LastRequestedPosition(0)
{
}

CSoundClip::CSoundClip(LPCTSTR lpszPath) : CSoundClip()
{
    m_Status = LoadFile(lpszPath);
}

CSoundClip::CSoundClip(const void* pBytes, DWORD nLength) : CSoundClip()
{
    m_Status = LoadMemory(pBytes, nLength);
}

// Both numbers are ignored and nothing is loaded.
CSoundClip::CSoundClip(INT, INT) : CSoundClip() {}

CSoundClip::~CSoundClip()
{
    Close();
}

// The stream gives up the file before its temporary copy is removed. Volume, balance and status
// survive, so a newly loaded sound can start with the previous settings.
void CSoundClip::Close()
{
    ReleaseInterface(m_pAudio);
    if (m_pMMStream != nullptr) {
        m_pMMStream->OpenFile(nullptr, 0);
        ReleaseInterface(m_pMMStream);
    }
    RemoveMediaTempCopy(m_pTempPath, m_ReservedName);
    m_Flags = 0;
    m_bPlaying = 0;
    m_Length = 0;
    m_CurrentPosition = 0;
}

// ------------------------------------------------------------ loading

INT CSoundClip::PrepareTempPath(const BYTE* pHeader, DWORD nHeader)
{
    // On 0, m_pTempPath is set and ready to be written. 15 means no temporary name could be made,
    // 9 that a MIDI sound has no output device.
    CString name;
    if (!MakeMediaTempName("wave", name))
        return 15;
    if (IsMidiHeader(pHeader, nHeader)) {
        // The reservation stays until the clip closes, so that no other
        // medium is given the same name.
        m_ReservedName = name;
        if (g_SoundDevices.m_MidiOutCount == 0) {
            Close();
            return 9;
        }
        m_pTempPath = new CString(name + ".mid");
        ListMediaTempFile(*m_pTempPath);
    } else {
        // Other sounds are written into the reserved file itself, so no separate reservation is
        // recorded.
        m_pTempPath = new CString(name);
    }
    return 0;
}

INT CSoundClip::LoadFile(LPCTSTR lpszPath)
{
    Close();
    BYTE header[5] = {};
    UINT got = 0;
    {
        // The inner block ends the use of the source before it is copied. A file shorter than the
        // buffer is fine, since the count read is passed on.
        CFile file;
        CFileException fe;
        if (lpszPath == nullptr || !file.Open(lpszPath, CFile::modeRead | CFile::shareDenyNone, &fe))
            return m_Status = 1;
        try {
            got = file.Read(header, sizeof(header));
        } catch (CException* e) {
            e->Delete();
            file.Abort();
            return m_Status = 1;
        }
        // Abort closes the file without throwing, so no handler is needed around it.
        file.Abort();
    }
    INT result = PrepareTempPath(header, got);
    if (result != 0)
        return m_Status = result;
    // OpenStream can fail with the stream half built; the Close here is what cleans it up. Copy
    // and stream failures both give 1.
    if (!CopyMediaToTemp(lpszPath, *m_pTempPath) || !OpenStream(*m_pTempPath)) {
        Close();
        return m_Status = 1;
    }
    return m_Status = 0;
}

INT CSoundClip::LoadMemory(const void* pBytes, DWORD nLength)
{
    Close();
    // A null pointer counts as no bytes, whatever nLength says.
    INT result = PrepareTempPath(static_cast<const BYTE*>(pBytes), pBytes ? nLength : 0);
    if (result != 0)
        return m_Status = result;
    if (!WriteMediaToTemp(*m_pTempPath, pBytes, pBytes ? nLength : 0) || !OpenStream(*m_pTempPath)) {
        Close();
        return m_Status = 1;
    }
    return m_Status = 0;
}

BOOL CSoundClip::OpenStream(LPCTSTR lpszPath)
{
    // Sound is all there is here, so a machine without a mixer cannot load the clip, whereas a
    // movie still opens without its audio.
    if (g_SoundDevices.m_MixerCount == 0)
        return FALSE;
    if (FAILED(CreateAMMultiMediaStream(&m_pMMStream)) || m_pMMStream == nullptr) {
        m_pMMStream = nullptr;
        return FALSE;
    }
    IGraphBuilder* graph = nullptr;
    if (FAILED(CreateFilterGraph(&graph)) || graph == nullptr)
        return FALSE;
    std::u16string wide = WidePath(lpszPath);
    // The default renderer is added before RenderFile, so that the file's audio has an output to
    // connect to.
    if (FAILED(m_pMMStream->Initialize(STREAMTYPE_READ, 0, graph)) ||
        FAILED(m_pMMStream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr)) ||
        wide.empty() || FAILED(graph->RenderFile(wide.c_str(), nullptr))) {
        graph->Release();
        return FALSE;
    }
    STREAM_TIME duration = 0;
    m_pMMStream->GetDuration(&duration);
    IGraphBuilder* streamGraph = nullptr;
    IMediaPosition* position = nullptr;
    REFTIME stop = 0;
    if (FAILED(m_pMMStream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, 0, nullptr)) ||
        FAILED(m_pMMStream->GetFilterGraph(&streamGraph)) || streamGraph == nullptr ||
        FAILED(streamGraph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position))) ||
        position == nullptr || FAILED(position->get_StopTime(&stop))) {
        ReleaseInterface(position);
        ReleaseInterface(streamGraph);
        graph->Release();
        return FALSE;
    }
    // Silent until Play sets a volume. A missing audio interface does not fail the load; Play then
    // just leaves the volume alone.
    if (SUCCEEDED(graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&m_pAudio))) && m_pAudio)
        m_pAudio->put_Volume(MEDIA_VOLUME_SILENT);
    else
        m_pAudio = nullptr;
    // Just the local reference goes; the stream was initialised with this graph and keeps its own.
    graph->Release();
    // A stream that tells no length plays as one second.
    if (stop == 0.0)
        stop = 1.0;
    m_Length = MediaLengthFromStopTime(stop);
    m_CurrentPosition = 0;
    position->Release();
    streamGraph->Release();
    return TRUE;
}

// ------------------------------------------------------------ playing

BOOL CSoundClip::IsRunning()
{
    return IsStreamRunning(m_pMMStream);
}

INT CSoundClip::Play(LONG nPosition, LONG nVolume, LONG nBalance)
{
    try {
        if (m_pMMStream != nullptr) {
            // The flag is cleared by Stop and Close, not by the sound reaching its end. A finished
            // sound therefore needs Stop before Play starts it again, unless bit 0 of m_Flags lets
            // the rewind helper act.
            if (!m_bPlaying) {
                m_bPlaying = 1;
                if (m_pAudio != nullptr) {
                    // Remembered just when there is an audio interface to receive them.
                    m_Volume = nVolume;
                    m_Balance = nBalance;
                    m_pAudio->put_Balance(nBalance);
                    m_pAudio->put_Volume(nVolume);
                }
                m_pMMStream->Seek(STREAM_TIME(nPosition) * kStreamUnitsPerMs);
                m_pMMStream->SetState(STREAMSTATE_RUN);
            } else if (m_Flags & 1) {
                RewindStreamAtEnd(m_pMMStream, m_Length, nPosition);
            }
        }
        m_LastRequestedPosition = nPosition;
        m_CurrentPosition = nPosition;
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        return 3;
    }
    return 0;
}

INT CSoundClip::PlayFromStart()
{
    // Uses the last volume that reached the audio interface, which is silent for a clip never
    // played.
    return Play(0, m_Volume, m_Balance);
}

// Nothing is clamped: the position is stored and returned as given, even without a stream.
LONG CSoundClip::Seek(LONG nPosition)
{
    m_CurrentPosition = nPosition;
    if (m_pMMStream != nullptr)
        m_pMMStream->Seek(STREAM_TIME(nPosition) * kStreamUnitsPerMs);
    return nPosition;
}

INT CSoundClip::Stop(LONG nPosition)
{
    // Tests the flag rather than the stream, so a sound that has run out is still reset to
    // nPosition.
    if (!m_bPlaying)
        return 0;
    m_bPlaying = 0;
    if (m_pMMStream != nullptr) {
        // Stops before seeking, so nothing is heard from the new position. A movie does it the
        // other way round to fetch a frame.
        m_pMMStream->SetState(STREAMSTATE_STOP);
        m_pMMStream->Seek(STREAM_TIME(nPosition) * kStreamUnitsPerMs);
    }
    m_CurrentPosition = nPosition;
    return 0;
}

void CSoundClip::SetVolumeBalance(LONG nVolume, LONG nBalance)
{
    // While the sound is not running the new values are dropped, not stored, so PlayFromStart
    // keeps using the earlier ones.
    if (!IsRunning() || m_pAudio == nullptr)
        return;
    if (nBalance != m_Balance) {
        m_Balance = nBalance;
        m_pAudio->put_Balance(nBalance);
    }
    if (nVolume != m_Volume) {
        m_Volume = nVolume;
        m_pAudio->put_Volume(nVolume);
    }
}
