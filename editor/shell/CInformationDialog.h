// The information window (dialog 182): name, position, scale and time of
// the first selected placement at a frame. A tool window that shows itself
// while a placement to show is selected and hides otherwise.
#pragma once

#include "editor/shell/CBaseDialog.h"
#include "platform/framework/CEdit.h"

class CInformationSource;

class CInformationDialog : public CBaseDialog {
public:
    CInformationDialog();
    ~CInformationDialog() override;

    // Where the selection and the current frame come from (the frame view).
    void SetSource(CInformationSource* pSource) { m_pSource = pSource; }
    // Shows the placement at the frame (-1: the current frame) while the
    // live refresh is on.
    void Refresh(int nFrame = -1);
    // Switches the live refresh on (refreshing at once) or off.
    void Activate(BOOL bOn);
    BOOL DestroyWindow() override;

    int m_nLastIndex = -1;   // the placement last shown
    BYTE m_bLive = 0;
    CEdit m_NameEdit;
    CString m_strName;
    int m_nY = 0;
    int m_nX = 0;
    double m_dScaleX = 0.0;
    double m_dScaleY = 0.0;
    int m_nFrame = 0;        // shown as m_nFrame - 1
    CString m_strScaleX;
    CString m_strScaleY;
    CString m_strSeconds;
    CREATESTRUCT m_DefaultRect = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    void OnCommand108() {}
    // Clears bit 2 of g_ViewDialogID, stores the rectangle and stops the
    // live refresh.
    void Leave();
    void Clear();

    CInformationSource* m_pSource = nullptr;

    DECLARE_MESSAGE_MAP()
};
