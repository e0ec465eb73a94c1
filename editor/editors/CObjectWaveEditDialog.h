// The sound material editor: name and sound file, the sound's length and
// format, and a button that plays it.
#pragma once

#include "editor/editors/CPathDropDialog.h"

class CObjectData;
class CSoundClip;
struct WAVEFORMATEX;

class CObjectWaveEditDialog : public CPathDropDialog {
public:
    CObjectWaveEditDialog(CObjectData* pMaterial, LPCTSTR lpszName, CWnd* pParent = nullptr);
    ~CObjectWaveEditDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Opens the path as the editor's sound and fills the four fields (left
    // empty when it does not open).
    void LoadSoundInformation();

    CObjectData* m_pMaterial;
    CSoundClip* m_pSound = nullptr;
    CString m_strName;
    CString m_strPath;
    CString m_strPlayTime;
    CString m_strRate;
    CString m_strChannels;
    CString m_strBits;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPlay();
    void OnBrowse();
    void OnEnter();
    void HandleDrop(HDROP hDrop) override;

    DECLARE_MESSAGE_MAP()
};

// The channel text of the sound information: "サラウンド" for two channels,
// "モノラル" for one, else the number of channels.
CString SoundChannelText(int nChannels);

// The sound file filter of the browse dialog.
extern const char* const g_SoundFileFilter;
