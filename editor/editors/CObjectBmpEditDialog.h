// The picture material editor: name, picture file, black as the transparent
// colour, the motion, and a scaled preview with the picture's size.
#pragma once

#include "editor/editors/CPathDropDialog.h"
#include "platform/framework/CButton.h"
#include "platform/framework/CComboBox.h"
#include "platform/framework/CStatic.h"

class CDIBitmap;
class CDrawSurface;
class CGraphicMove;
class CObjectData;

class CObjectBmpEditDialog : public CPathDropDialog {
public:
    CObjectBmpEditDialog(CObjectData* pMaterial, LPCTSTR lpszName, CWnd* pParent = nullptr);
    ~CObjectBmpEditDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    CObjectData* m_pMaterial;
    CComboBox m_TypeCombo;
    CComboBox m_CountCombo;
    CButton m_SmoothCheck;
    CStatic m_PreviewFrame;
    CString m_strName;
    int m_nSmooth = 0;
    int m_nBlackTransparent = 0;
    CString m_strPath;
    int m_nHeight = 0;
    int m_nWidth = 0;
    int m_nColorBits = 0;
    int m_nRandom = 0;
    CDIBitmap* m_pPreview;
    int m_nMotionType = 0;
    CGraphicMove* m_pMotion;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Clears the preview and, when the path names a picture that loads,
    // shows it with its size and depth.
    void ShowPicture(CDrawSurface* pPicture);
    void LoadPathPicture();
    void OnPaint();
    void OnBrowse();
    void OnEnter();
    void OnRandomClicked();
    void OnSmoothClicked();
    void OnTypeChange();
    void HandleDrop(HDROP hDrop) override;

    DECLARE_MESSAGE_MAP()
};
