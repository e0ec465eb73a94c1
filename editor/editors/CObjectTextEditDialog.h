// The text material editor: name, the text, its font and colours, a
// transparent background, the motion, and a preview window.
#pragma once

#include "editor/shell/CBaseDialog.h"

class CGraphicMove;
class CObjectData;
class CTextSurface;

class CObjectTextEditDialog : public CBaseDialog {
public:
    CObjectTextEditDialog(CObjectData* pMaterial, LPCTSTR lpszName, CWnd* pParent = nullptr);
    ~CObjectTextEditDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    CObjectData* m_pMaterial;
    CString m_strName;
    int m_nTransparent = 0;
    CString m_strDisplayText;
    CTextSurface* m_pText = nullptr;
    CGraphicMove* m_pMotion;
    CString m_strText;
    int m_nMotionType = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPaint();
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnFont();
    void OnTextColour();
    void OnKeyColour();
    void OnPreview();
    void OnRandomClicked();
    void OnTransparentClicked();
    void OnTypeChange();
    void OnEnter();

    DECLARE_MESSAGE_MAP()
};
