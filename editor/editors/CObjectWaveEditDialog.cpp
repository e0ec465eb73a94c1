/*
 * Lets the user pick a sound file, shows its play time and audio format, and plays it on request.
 * A path comes from the material, the browse dialog, the Enter button or a dropped file, and
 * LoadSoundInformation then replaces m_pSound and refreshes the fields. m_pSound is null whenever
 * no file is loaded, and OnPlay relies on that. OnOK loads the file again into a temporary clip
 * and closes the dialog with success only if that works.
 */
#include "editor/editors/CObjectWaveEditDialog.h"

#include "editor/editors/CObjectBmpEditDialog.h"
#include "editor/editors/MaterialPreview.h"
#include "engine/database/CObjectData.h"
#include "engine/media/CSoundClip.h"
#include "engine/media/MediaStreamUtil.h"
#include "platform/core/MessageBox.h"
#include "platform/window/ShellDrop.h"
#include "resources/editor/resource.h"

const char* const g_SoundFileFilter =
    "音声ﾌｧｲﾙ (*.wav;*.mp3;*.aif;*.mid)|*.wav; *.mp3; *.aif; *.mid|WAVEﾌｧｲﾙ (*.wav)|*.wav|"
    "MP3ﾌｧｲﾙ (*.mp3)|*.mp3|AIFFﾌｧｲﾙ (*.aif)|*.aif|MIDIﾌｧｲﾙ (*.mid)|*.mid|全てのﾌｧｲﾙ (*.*)|*.*||";

namespace {
bool IsSoundPath(const CString& path)
{
    if (path.IsEmpty())
        return false;
    CString ext = PathExtensionOf(path);
    // Lower case lets names such as "A.WAV" match as well.
    ext.MakeLower();
    return IsSoundFile(ext) != 0;
}

// The format of the first primary audio stream among the first ten.
bool PrimaryAudioFormat(IAMMultiMediaStream* pStream, WAVEFORMATEX& format)
{
    for (long i = 0; i < 10; ++i) {
        IMediaStream* stream = nullptr;
        // The call can succeed without handing out a stream, so the pointer is tested too; either
        // case ends the search.
        if (FAILED(pStream->EnumMediaStreams(i, &stream)) || !stream)
            break;
        MSPID purpose{};
        STREAM_TYPE type{};
        bool found = false;
        if (SUCCEEDED(stream->GetInformation(&purpose, &type)) && purpose == MSPID_PrimaryAudio) {
            IAudioMediaStream* audio = nullptr;
            if (SUCCEEDED(stream->QueryInterface(IID_IAudioMediaStream, reinterpret_cast<void**>(&audio))) &&
                audio) {
                // If the format cannot be read, the loop goes on to the next stream.
                found = SUCCEEDED(audio->GetFormat(&format));
                audio->Release();
            }
        }
        // The outcome waits in found so that the stream is released before the method returns.
        stream->Release();
        if (found)
            return true;
    }
    return false;
}
} // namespace

CString SoundChannelText(int nChannels)
{
    if (nChannels == 2)
        return CString("サラウンド");
    if (nChannels == 1)
        return CString("モノラル");
    // Other counts are shown as a number: 6 gives "6ch".
    CString text;
    text.Format("%dch", nChannels);
    return text;
}

BEGIN_MESSAGE_MAP(CObjectWaveEditDialog, CPathDropDialog)
    ON_BN_CLICKED(IDC_MAT_PLAY_SOUND, OnPlay)
    ON_BN_CLICKED(IDC_MAT_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_MAT_ENTER, OnEnter)
END_MESSAGE_MAP()

CObjectWaveEditDialog::CObjectWaveEditDialog(CObjectData* pMaterial, LPCTSTR lpszName, CWnd* pParent)
    : CPathDropDialog(IDD_OBJECT_WAVE_EDIT, pParent), m_pMaterial(pMaterial), m_strName(lpszName ? lpszName : "")
{
}

CObjectWaveEditDialog::~CObjectWaveEditDialog() { delete m_pSound; }

void CObjectWaveEditDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MAT_PATH, m_PathEdit);
    DDX_Text(pDX, IDC_MAT_NAME, m_strName);
    // Must stay right after the name's DDX_Text, since a failed check returns the focus to the
    // last control exchanged.
    DDV_MaxChars(pDX, m_strName, 62);
    DDX_Text(pDX, IDC_MAT_PATH, m_strPath);
    DDX_Text(pDX, IDC_MAT_PLAY_TIME, m_strPlayTime);
    DDX_Text(pDX, IDC_MAT_RATE, m_strRate);
    DDX_Text(pDX, IDC_MAT_CHANNELS, m_strChannels);
    DDX_Text(pDX, IDC_MAT_SAMPLE_BITS, m_strBits);
}

BOOL CObjectWaveEditDialog::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    CString source = MaterialSourcePath(m_pMaterial);
    // Without a source path the fields stay empty and m_pSound stays null.
    if (!source.IsEmpty()) {
        m_strPath = source;
        LoadSoundInformation();
    }
    m_PathEdit.DragAcceptFiles(TRUE);
    DragAcceptFiles(TRUE);
    UpdateData(FALSE);
    return TRUE;
}

void CObjectWaveEditDialog::LoadSoundInformation()
{
    // Emptied before loading, so a file that fails does not show the values of the one before it.
    m_strPlayTime.Empty();
    m_strRate.Empty();
    m_strChannels.Empty();
    m_strBits.Empty();
    delete m_pSound;
    m_pSound = new CSoundClip;
    if (m_pSound->LoadFile(m_strPath) != 0) {
        delete m_pSound;
        // Must be cleared after the delete, as OnPlay, the next load and the destructor all look
        // at this pointer.
        m_pSound = nullptr;
        UpdateData(FALSE);
        return;
    }
    // Milliseconds to seconds: 2500 becomes "2.50".
    m_strPlayTime.Format("%.2f", m_pSound->m_Length * 0.001);
    WAVEFORMATEX format{};
    // A clip with no multimedia stream, or with no primary audio in it, shows its play time but
    // leaves rate, channels and bits empty.
    if (m_pSound->m_pMMStream && PrimaryAudioFormat(m_pSound->m_pMMStream, format)) {
        // Hertz to kilohertz: 44100 becomes "44.100".
        m_strRate.Format("%.3f", format.nSamplesPerSec * 0.001);
        m_strChannels = SoundChannelText(format.nChannels);
        m_strBits.Format("%d", int(format.wBitsPerSample));
    }
    UpdateData(FALSE);
}

void CObjectWaveEditDialog::OnPlay()
{
    if (!m_pSound)
        return;
    // Stopping first makes a click during playback start the sound over.
    m_pSound->Stop(0);
    m_pSound->PlayFromStart();
}

void CObjectWaveEditDialog::OnBrowse()
{
    BrowsePath("CObjectWaveEditDialog OldPathName", g_SoundFileFilter, m_strPath, [this] {
        // Runs as a callback of BrowsePath and reads the path from m_strPath. Another extension
        // leaves the loaded clip in place.
        if (IsSoundPath(m_strPath))
            LoadSoundInformation();
        Invalidate(FALSE);
    });
}

void CObjectWaveEditDialog::OnEnter()
{
    // If the exchange fails, for example on too long a name, the loaded clip is kept.
    if (!UpdateData(TRUE))
        return;
    if (CWnd::GetFocus() != nullptr) {
        UpdateData(TRUE);
        if (IsSoundPath(m_strPath))
            LoadSoundInformation();
        Invalidate(FALSE);
    }
}

void CObjectWaveEditDialog::HandleDrop(HDROP hDrop)
{
    // Saves what was typed in the name field before the UpdateData(FALSE) below writes all fields
    // back.
    UpdateData(TRUE);
    CString file = FirstDroppedFile(hDrop);
    // A rejected file leaves the path and the loaded clip as they were.
    if (file.IsEmpty() || !IsMaterialFileString(file) || !IsSoundPath(file))
        return;
    m_strPath = file;
    UpdateData(FALSE);
    LoadSoundInformation();
    Invalidate(FALSE);
}

void CObjectWaveEditDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (IsSoundPath(m_strPath)) {
        // A temporary clip tests the path as it now stands in the field, which may have been typed
        // without being loaded into m_pSound.
        CSoundClip test;
        bool opens = test.LoadFile(m_strPath) == 0;
        test.Close();
        if (opens) {
            EndDialog(IDOK);
            return;
        }
    }
    // A wrong extension and a failed load both end here. OK closes the dialog as a cancel; Cancel
    // returns to it.
    if (AfxMessageBox("音声ファイルを認識できません。\n終了しますか？", MB_OKCANCEL) == IDOK)
        OnCancel();
}
