/*
 * Holds the play, pause, stop, loop, volume and balance part of a key dialog and converts between
 * the placement's units and those shown. Load evaluates the key and remembers the button states,
 * Unchanged compares against them, and WriteTo puts the result into the placement in memory. Load
 * does not move the sliders; ShowSliders does that from the loaded values.
 */
#include "editor/editors/CKeyMediaControls.h"

#include "engine/database/CProgramData.h"
#include "platform/framework/DataExchange.h"
#include "resources/editor/resource.h"

#include <cstdlib>

// -10000 to 0 becomes 0 to 100: -3000 shows as 70, and VolumeToPlacement turns 70 back into -3000.
// Values between steps are cut, so -2550 shows as 74.
int VolumeToDialog(int nVolume) { return int(nVolume * 0.01 + 100); }

int VolumeToPlacement(int nVolume) { return (nVolume - 100) * 100; }

int BalanceToDialog(int nBalance)
{
    const double d = nBalance * 0.005;
    // The cast cuts toward zero, and the 0.4 pushes negative values outward first: -330 gives
    // -1.65 - 0.4 and shows as -2, while 330 shows as 1.
    return int(nBalance < 0 ? d - 0.4 : d);
}

int BalanceToPlacement(int nBalance)
{
    const int b = nBalance * 200;
    return b < -10000 ? -10000 : b > 10000 ? 10000 : b;
}

void CKeyMediaControls::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_KEY_VOLUME_SLIDER, m_VolumeSlider);
    DDX_Control(pDX, IDC_KEY_BALANCE_SLIDER, m_BalanceSlider);
    DDX_Control(pDX, IDC_KEY_PLAY, m_PlayButton);
    DDX_Control(pDX, IDC_KEY_PAUSE, m_PauseButton);
    DDX_Control(pDX, IDC_KEY_STOP, m_StopButton);
    DDX_Check(pDX, IDC_KEY_PLAY, m_nPlay);
    DDX_Check(pDX, IDC_KEY_PAUSE, m_nPause);
    DDX_Check(pDX, IDC_KEY_STOP, m_nStop);
    DDX_Check(pDX, IDC_KEY_LOOP, m_nLoop);
    DDX_Text(pDX, IDC_KEY_STATE, m_strState);
    DDX_Text(pDX, IDC_KEY_VOLUME, m_nVolume);
    DDV_MinMaxInt(pDX, m_nVolume, 0, 100);
    DDX_Text(pDX, IDC_KEY_BALANCE, m_nBalance);
    DDV_MinMaxInt(pDX, m_nBalance, -50, 50);
}

void CKeyMediaControls::InitSliders()
{
    m_VolumeSlider.SetRange(0, 100, TRUE);
    m_VolumeSlider.SetTicFreq(5);
    m_BalanceSlider.SetRange(-50, 50, TRUE);
    m_BalanceSlider.SetTicFreq(5);
}

void CKeyMediaControls::ShowSliders()
{
    m_VolumeSlider.SetPos(m_nVolume);
    m_BalanceSlider.SetPos(m_nBalance);
}

void CKeyMediaControls::Load(CProgramData* pProgram, int nKeyFrame)
{
    // The key is evaluated on a copy, so the reset and the seek leave the placement itself alone.
    // Volume and balance are read from the placement, which therefore has to stand at the key
    // already.
    CProgramData copy;
    copy.Copy(*pProgram);
    copy.ResetState();
    copy.SeekFrame(nKeyFrame, 0, TRUE);
    m_nLoop = (copy.m_nMediaFlags & CProgramData::mediaLooping) ? 1 : 0;
    ShowPlayState(copy);
    m_nLoadedPlay = m_nPlay;
    m_nLoadedPause = m_nPause;
    m_nLoadedStop = m_nStop;
    m_nLoadedLoop = m_nLoop;
    m_nVolume = VolumeToDialog(pProgram->m_nVolume);
    m_nBalance = BalanceToDialog(pProgram->m_nBalance);
}

void CKeyMediaControls::ShowPlayState(const CProgramData& copy)
{
    const BOOL playing = (copy.m_nMediaFlags & CProgramData::mediaPlaying) != 0;
    const BOOL paused = (copy.m_nMediaFlags & CProgramData::mediaPaused) != 0;
    // -1 means no decision: paused without playing matches no case and leaves the text and the
    // buttons' enabling as they were.
    BOOL play = -1, pause = -1, stop = -1;
    if (playing && !paused) {
        m_strState = "再生中";
        play = FALSE, pause = TRUE, stop = TRUE;
    } else if (playing && paused) {
        m_strState = "一時停止中";
        play = TRUE, pause = FALSE, stop = TRUE;
    } else if (!playing && !paused) {
        m_strState = "停止中";
        play = TRUE, pause = FALSE, stop = FALSE;
    }
    if (play >= 0 && m_PlayButton.GetSafeHwnd()) {
        m_PlayButton.EnableWindow(play);
        m_PauseButton.EnableWindow(pause);
        m_StopButton.EnableWindow(stop);
    }
    // The action in force at the key's own frame (the frame after it may
    // hold the next key, whose action is not this key's).
    m_nPlay = copy.m_nPlayCommand == CProgramData::playPlay ? 1 : 0;
    m_nPause = copy.m_nPlayCommand == CProgramData::playPause ? 1 : 0;
    m_nStop = copy.m_nPlayCommand == CProgramData::playStop ? 1 : 0;
}

// Makes the three checks exclude each other. Clearing the checked one is allowed and leaves none
// set, which WriteTo stores as playNone.
void CKeyMediaControls::OnPlayGroup(UINT nID)
{
    CButton* buttons[3] = {&m_PlayButton, &m_PauseButton, &m_StopButton};
    const UINT ids[3] = {IDC_KEY_PLAY, IDC_KEY_PAUSE, IDC_KEY_STOP};
    for (int i = 0; i < 3; ++i) {
        if (ids[i] != nID || buttons[i]->GetCheck() != BST_CHECKED)
            continue;
        for (int j = 0; j < 3; ++j)
            if (j != i)
                buttons[j]->SetCheck(BST_UNCHECKED);
    }
}

BOOL CKeyMediaControls::OnSlider(CWnd* pScrollBar, UINT nSBCode)
{
    if (!pScrollBar || !m_pDialog)
        return FALSE;
    CSliderCtrl* slider = nullptr;
    int edit = 0;
    if (pScrollBar->m_hWnd == m_VolumeSlider.m_hWnd) {
        slider = &m_VolumeSlider;
        edit = IDC_KEY_VOLUME;
    } else if (pScrollBar->m_hWnd == m_BalanceSlider.m_hWnd) {
        slider = &m_BalanceSlider;
        edit = IDC_KEY_BALANCE;
    } else {
        return FALSE;
    }
    // While the thumb is dragged the message counts as handled, but the edit field is filled only
    // at the end.
    if (nSBCode != TB_ENDTRACK)
        return TRUE;
    int pos = slider->GetPos();
    // Positions near the middle snap to 0: 4 becomes 0 and 6 stays. The volume slider goes through
    // the same test.
    if (pos >= -5 && pos <= 5)
        pos = 0;
    slider->SetPos(pos);
    CString text;
    text.Format("%d", pos);
    m_pDialog->SetDlgItemText(edit, text);
    return TRUE;
}

void CKeyMediaControls::OnVolumeEdit()
{
    // The edit can report a change while the dialog is being filled, before the slider is
    // attached.
    if (!m_pDialog || !m_VolumeSlider.GetSafeHwnd())
        return;
    CString text;
    m_pDialog->GetDlgItemText(IDC_KEY_VOLUME, text);
    m_VolumeSlider.SetPos(std::atoi(text));
}

void CKeyMediaControls::OnBalanceEdit()
{
    if (!m_pDialog || !m_BalanceSlider.GetSafeHwnd())
        return;
    CString text;
    m_pDialog->GetDlgItemText(IDC_KEY_BALANCE, text);
    m_BalanceSlider.SetPos(std::atoi(text));
}

void CKeyMediaControls::WriteTo(CProgramData* pProgram) const
{
    // Later tests win, so stop goes before pause and pause before play if more than one is set.
    int action = CProgramData::playNone;
    if (m_nPlay)
        action = CProgramData::playPlay;
    if (m_nPause)
        action = CProgramData::playPause;
    if (m_nStop)
        action = CProgramData::playStop;
    pProgram->m_nPlayCommand = BYTE(action);
    pProgram->m_nLoopCommand = BYTE(m_nLoop ? CProgramData::loopOn : CProgramData::loopOff);
    pProgram->m_nVolume = VolumeToPlacement(m_nVolume);
    pProgram->m_nBalance = BalanceToPlacement(m_nBalance);
}

BOOL CKeyMediaControls::Unchanged(const CProgramData* pProgram) const
{
    // Volume and balance are compared in dialog units, so rounding is not taken for an edit: an
    // untouched -2550 shows as 74 and matches, though 74 would convert back to -2600.
    return m_nPlay == m_nLoadedPlay && m_nPause == m_nLoadedPause && m_nStop == m_nLoadedStop &&
           m_nLoop == m_nLoadedLoop && m_nVolume == VolumeToDialog(pProgram->m_nVolume) &&
           m_nBalance == BalanceToDialog(pProgram->m_nBalance);
}
