// The text editor's preview window: the rendered text in a black frame that
// grows to hold it.
#pragma once

#include "editor/shell/CBaseDialog.h"

class CTextSurface;

class CTextPreviewDialog : public CBaseDialog {
public:
    explicit CTextPreviewDialog(CWnd* pParent = nullptr);
    CTextPreviewDialog(CTextSurface* pText, CWnd* pParent);
    ~CTextPreviewDialog() override;

    BOOL OnInitDialog() override;

    CTextSurface* m_pText = nullptr;
    int m_nMarginLeft = 0;
    int m_nMarginTop = 0;
    int m_nMarginRight = 0;
    int m_nMarginBottom = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPaint();

    DECLARE_MESSAGE_MAP()
};
