// What the key dialogs of every medium share: one key of a placement at a
// frame (0-based in the frame field, one below the timeline's frame), the
// question before a key is created, moving to the next or previous key or to
// a typed frame, and storing the placement's row.
#pragma once

#include "editor/shell/CBaseDialog.h"
#include "platform/core/CString.h"

class CFrameView;
class CKeyMediaControls;
class CProgramData;

class CKeyDialog : public CBaseDialog {
public:
    // What ApplyKey did.
    enum { applyRefused = 0, applyUnchanged = 1, applyWritten = 2 };

    CKeyDialog(UINT nIDTemplate, CProgramData* pProgram, CFrameView* pFrameView, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;

    // Fills the members from the placement's state at its current frame and
    // shows them.
    virtual void LoadKey() = 0;
    // Reads the controls and writes the key at the frame (-1: the frame
    // field). The unchanged test is made with check mode 0, and with any
    // other mode while the frame is the placement's own; bNoStore leaves the
    // row unwritten (an Apply).
    virtual int ApplyKey(int nFrame, int nCheckMode, BOOL bNoStore) = 0;

    // The timeline frame a next (previous) key move goes to from the
    // timeline frame, or -1 to stay: the keys after the frame-0 key that lie
    // on valid frames (1 to g_nFrameCount - 1) take part, wrapping round.
    static int MoveTarget(const CProgramData* pProgram, int nFrame, BOOL bNext);
    // Enter in the frame field: the key at the frame shown is applied (after
    // the question when there is none), then the typed frame is shown.
    void GoToTypedFrame();

    CProgramData* m_pProgram;
    CFrameView* m_pFrameView;
    int m_nFrame = 0;
    CString m_strName;
    CString m_strScript;
    CString m_strTime;
    int m_nPending = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    // The check mode of the apply before a move, with or without a key at
    // the frame; bTyped for the move to a typed frame.
    virtual int MoveCheckMode(BOOL bHasKey, BOOL bTyped) const;
    // The check mode of OK's apply.
    virtual int OkCheckMode() const { return 2; }

    // Whether the placement has a key at the timeline frame of the 0-based
    // frame.
    BOOL HasKeyAt(int nFrame) const;
    // "Create a key at this frame?" TRUE on OK.
    BOOL AskCreateKey(int nFrame) const;
    // Frame, event name and script from the placement's current frame.
    void LoadCommon();
    // Marks the project modified, takes the undo snapshot and writes the
    // placement's row; nothing is pending afterwards.
    void StoreProgram();
    // The placement's keys changed in memory.
    void KeysChanged();
    // The frame view shows the timeline frame and the placement is evaluated
    // there.
    void GoToFrame(int nFrame);
    void MoveToKey(BOOL bNext);

    void OnPrevKey() { MoveToKey(FALSE); }
    void OnNextKey() { MoveToKey(TRUE); }
    void OnEnterKey();

    // The play group, volume and balance of the dialogs of movies and
    // sounds; nullptr for the others. Their controls are attached and the
    // sliders' ranges set at the start, before the key is loaded, and their
    // buttons and edits are handled here.
    virtual CKeyMediaControls* MediaControls() { return nullptr; }
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnVolumeEdit();
    void OnBalanceEdit();

    DECLARE_MESSAGE_MAP()
};

// The text shown for a 0-based frame: its time in seconds, "%.2f秒".
CString KeyFrameTimeText(int nFrame);
