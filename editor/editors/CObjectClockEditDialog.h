// The clock material editor: name, display form, font and colours, a
// transparent background, the motion, and a live preview redrawn twice a
// second.
#pragma once

#include "editor/shell/CBaseDialog.h"
#include "engine/media/CDIBitmap.h"

class CClockSurface;
class CGraphicMove;
class CObjectData;

class CObjectClockEditDialog : public CBaseDialog {
public:
    enum { kClockTimer = 7 };

    CObjectClockEditDialog(CObjectData* pMaterial, LPCTSTR lpszName, CWnd* pParent = nullptr);
    ~CObjectClockEditDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Rebuilds the clock from the chosen form, font and colours and restarts
    // the preview timer.
    void RebuildPreview();
    // Draws the clock's current time into the preview bitmap.
    void DrawPreview();

    CObjectData* m_pMaterial;
    CDIBitmap m_Preview;
    CString m_strName;
    int m_nTransparent = 0;
    CClockSurface* m_pClock = nullptr;
    CGraphicMove* m_pMotion;
    int m_nMotionType = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    int SelectedForm();
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnFont();
    void OnTextColour();
    void OnKeyColour();
    void OnFormChange();
    void OnRandomClicked();
    void OnTransparentClicked();
    void OnTypeChange();
    void OnEnter();

    DECLARE_MESSAGE_MAP()
};
