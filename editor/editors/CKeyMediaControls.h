// The play group, volume and balance of the movie and sound key dialogs:
// what the key does to the medium (play, pause or stop, looping) and its
// volume and balance, shown in dialog units (volume 0 ... 100, balance
// -50 ... 50) and kept in the placement's (-10000 ... 0, -10000 ... 10000).
#pragma once

#include "platform/core/CString.h"
#include "platform/framework/CButton.h"
#include "platform/framework/CSliderCtrl.h"

class CDataExchange;
class CProgramData;
class CWnd;

int VolumeToDialog(int nVolume);
int VolumeToPlacement(int nVolume);
int BalanceToDialog(int nBalance);
int BalanceToPlacement(int nBalance);

class CKeyMediaControls {
public:
    // The controls of the dialog; the ranges of the edits are checked.
    void DoDataExchange(CDataExchange* pDX);
    // Slider ranges with a tick every 5.
    void InitSliders();
    // The group from a copy of the placement evaluated at the key frame,
    // volume and balance from the placement itself; the values are kept for
    // the unchanged test.
    void Load(CProgramData* pProgram, int nKeyFrame);
    // The state text and which of play, pause and stop may be pressed, from
    // the evaluated copy; then the action in force is checked.
    void ShowPlayState(const CProgramData& copy);
    // Play, pause and stop act as one choice that may be empty.
    void OnPlayGroup(UINT nID);
    // A slider let go: near the end (volume) or the centre (balance) it
    // snaps there, and its edit follows. FALSE for another slider.
    BOOL OnSlider(CWnd* pScrollBar, UINT nSBCode);
    // An edit changed: its slider follows.
    void OnVolumeEdit();
    void OnBalanceEdit();
    // The action, the loop setting, volume and balance into the placement.
    void WriteTo(CProgramData* pProgram) const;
    // Whether the controls read hold what was loaded.
    BOOL Unchanged(const CProgramData* pProgram) const;
    // Puts the volume and balance on their sliders.
    void ShowSliders();

    CWnd* m_pDialog = nullptr;
    int m_nPlay = 0;
    int m_nPause = 0;
    int m_nStop = 0;
    int m_nLoop = 0;
    int m_nVolume = 100;
    int m_nBalance = 0;
    CString m_strState;
    int m_nLoadedPlay = 0;
    int m_nLoadedPause = 0;
    int m_nLoadedStop = 0;
    int m_nLoadedLoop = 0;
    CSliderCtrl m_VolumeSlider;
    CSliderCtrl m_BalanceSlider;
    CButton m_PlayButton;
    CButton m_PauseButton;
    CButton m_StopButton;
};
