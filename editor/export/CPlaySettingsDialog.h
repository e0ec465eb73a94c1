// The play settings dialog: the play range automatic or typed, in frames or
// in seconds as the timeline shows them, and whether play starts at the
// current frame. In export mode the start is fixed at 0 and nothing goes to
// the profile.
#pragma once

#include "editor/shell/CBaseDialog.h"

class CPlaySettingsDialog : public CBaseDialog {
public:
    explicit CPlaySettingsDialog(CWnd* pParent = nullptr, int nExportMode = 0);
    ~CPlaySettingsDialog() override;

    int m_bAuto;
    int m_bManual;
    int m_bFromCurrent;
    CString m_strEnd;
    CString m_strStart;
    int m_nExportMode;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnAuto();
    void OnManual();
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    DECLARE_MESSAGE_MAP()

private:
    // A text the user left as it was shown stands for the frame it was
    // shown for, so that OK alone never moves a frame.
    LONG FrameOf(const CString& text, const CString& shown, LONG nShownFrame) const;

    BOOL m_bSeconds = FALSE;
    CString m_strShownStart, m_strShownEnd;
    LONG m_nShownStart = 0, m_nShownEnd = 0;
};
