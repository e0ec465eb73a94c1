// The key dialog of movie placements: everything of the picture key dialog
// and the play group, volume and balance. Every apply writes the key.
#pragma once

#include "editor/editors/CBmpKeyDialog.h"
#include "editor/editors/CKeyMediaControls.h"

class CMovieKeyDialog : public CBmpKeyDialog {
public:
    CMovieKeyDialog(CProgramData* pProgram, int nIgnored, CFrameView* pFrameView, CWnd* pParent = nullptr);

    void LoadKey() override;

    CKeyMediaControls m_Media;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL HasUnchangedTest() const override { return FALSE; }
    void WriteExtraFields(int nKeyFrame) override;
    void OnOtherSlider(CWnd* pScrollBar, UINT nSBCode) override;
    CKeyMediaControls* MediaControls() override { return &m_Media; }
};
