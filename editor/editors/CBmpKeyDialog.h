// The key dialog of picture, text and clock placements: position, scale,
// visibility, opacity, the part of the medium shown and the appearing
// effect at one key. Apply changes the placement at once and stores it when
// the dialog closes.
#pragma once

#include "editor/editors/CKeyDialog.h"
#include "platform/framework/CSliderCtrl.h"

class CBmpKeyDialog : public CKeyDialog {
public:
    CBmpKeyDialog(CProgramData* pProgram, int nIgnored, CFrameView* pFrameView, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void LoadKey() override;
    int ApplyKey(int nFrame, int nCheckMode, BOOL bNoStore) override;

    int m_nX = 0;
    int m_nY = 0;
    int m_nShow = 0;
    int m_nPriority = 0;
    double m_dScaleX = 0;
    double m_dScaleY = 0;
    float m_fOpacity = 100.0f;
    int m_nViewBottom = 0;
    int m_nViewLeft = 0;
    int m_nViewRight = 0;
    int m_nViewTop = 0;
    CString m_strWidthRange;
    CString m_strHeightRange;
    CString m_strEffectTime;
    int m_nEffect = 0;
    int m_nLoadedX = 0;
    int m_nLoadedY = 0;
    int m_nLoadedShow = 0;
    double m_dLoadedScaleX = 0;
    double m_dLoadedScaleY = 0;
    // The effect time as shown and the milliseconds behind it: an unedited
    // text keeps them exactly.
    CString m_strShownEffectTime;
    int m_nShownEffectMs = 0;
    CSliderCtrl m_OpacitySlider;

protected:
    CBmpKeyDialog(UINT nIDTemplate, CProgramData* pProgram, CFrameView* pFrameView, CWnd* pParent);
    void DoDataExchange(CDataExchange* pDX) override;

    // The picture and effect fields from the placement (LoadKey without the
    // final show).
    void LoadImageFields();
    // The extra checks of a subclass before anything is applied.
    virtual BOOL CheckExtraFields() { return TRUE; }
    // Whether the apply may find nothing to do; the movie dialog always
    // writes.
    virtual BOOL HasUnchangedTest() const { return TRUE; }
    // The subclass's part of the unchanged test and of the state written.
    virtual BOOL ExtraFieldsUnchanged() const { return TRUE; }
    virtual void WriteExtraFields(int nKeyFrame) { (void)nKeyFrame; }
    // The effect time of the field in milliseconds.
    int EffectMilliseconds() const;

    void OnApply();
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnOpacityChanged();
    void OnEffectNone() { m_nEffect = 0; }
    void OnEffectZebraV() { m_nEffect = 1; }
    void OnEffectZebraH() { m_nEffect = 2; }
    void OnEffectGrid() { m_nEffect = 3; }
    // A slider of a subclass moved (released or not).
    virtual void OnOtherSlider(CWnd* pScrollBar, UINT nSBCode) { (void)pScrollBar, (void)nSBCode; }

    DECLARE_MESSAGE_MAP()
};

// The opacity slider's position for an opacity in percent (rounded).
int OpacitySliderPos(double dPercent);
