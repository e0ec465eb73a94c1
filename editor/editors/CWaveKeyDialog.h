// The key dialog of sound placements: the frame, the play group, volume and
// balance. OK writes and stores the key unless nothing changed; there is no
// Apply.
#pragma once

#include "editor/editors/CKeyDialog.h"
#include "editor/editors/CKeyMediaControls.h"

class CWaveKeyDialog : public CKeyDialog {
public:
    CWaveKeyDialog(CProgramData* pProgram, int nIgnored, CFrameView* pFrameView, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void LoadKey() override;
    // bNoStore is not used: every write is stored.
    int ApplyKey(int nFrame, int nCheckMode, BOOL bNoStore = FALSE) override;

    CKeyMediaControls m_Media;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    int MoveCheckMode(BOOL bHasKey, BOOL bTyped) const override;
    int OkCheckMode() const override { return 0; }
    void OnCancel() override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    CKeyMediaControls* MediaControls() override { return &m_Media; }

    DECLARE_MESSAGE_MAP()
};
