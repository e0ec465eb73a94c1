// The frame editor: the modeless tool window that holds the timeline, the
// frame step buttons, the time label and the real-time play of the project.
#pragma once

#include "editor/shell/CBaseDialog.h"
#include "editor/shell/CRepeatBitmapButton.h"
#include "platform/framework/CEdit.h"

class CFrameView;
class CObjectData;

class CFrameEditerDialog : public CBaseDialog {
public:
    explicit CFrameEditerDialog(CWnd* pParent = nullptr);
    ~CFrameEditerDialog() override;

    // Creates the modeless window (hidden until shown).
    BOOL Create(CWnd* pParent);

    void RefreshFrameView();
    // Lets other windows add a placement through the timeline.
    void AddNewProgram(CObjectData* pObject, int x, int y, int nMode);
    void UpdateTimeLabel(int n);
    void OnFrameForward();
    void OnFrameBack();
    void OnHeadTimeViewCheck();
    // The play loop; returns when play has stopped.
    void OnPlay();
    void OnStop();
    void OnPlaySettings();
    // Resets every placement and evaluates it at the current frame.
    void ResetAllToCurrentFrame();

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    // Escape: stops play; when idle it closes the window like its close box.
    void OnCancel() override;

    CFrameView* m_pFrameView = nullptr;
    CREATESTRUCT m_CreateParams = {};
    BYTE m_bPlaying = 0;
    CRepeatBitmapButton m_Buttons[9];
    CButton m_PlaySettingsButton;
    CEdit m_TimeLabel;
    int m_nSeconds = 0;

    // The ids of the buttons in member order, and of every button whose
    // state play changes.
    static const UINT kButtonIDs[9];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSize(UINT nType, int cx, int cy);
    void OnClose();
    void OnDestroy();
    void OnDropFiles(HDROP hDrop);
    // The material editor of the timeline's focused placement.
    void OnEditMaterial();
    void OnKeyEdit() { ForwardToOwner(32778); }
    void OnPrevKey() { ForwardToOwner(32782); }
    void OnNextKey() { ForwardToOwner(32783); }
    DECLARE_MESSAGE_MAP()

private:
    void LayoutView();
    void SetButtonIcons(UINT nPlayIcon);
    void ForwardToOwner(UINT nID);
    // Every pending message; FALSE when a quit was posted (it is posted
    // again for the loop around).
    BOOL Pump();
    void StepRandom(int nEnd);
    static int s_bPlayRunning;
};

// The program's one frame editor, while it exists.
extern CFrameEditerDialog* g_pFrameEditerDialog;
