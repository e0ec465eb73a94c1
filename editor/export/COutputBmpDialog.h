// The settings of the continuous BMP output: the first file's name, the
// frame range (0-based frame numbers), the colour depth and the size of the
// pictures.
#pragma once

#include "editor/shell/CBaseDialog.h"

class COutputBmpDialog : public CBaseDialog {
public:
    explicit COutputBmpDialog(CWnd* pParent = nullptr);
    ~COutputBmpDialog() override;

    int m_b16Bits;
    int m_b24Bits;
    int m_b32Bits;
    UINT m_nWidth;
    UINT m_nHeight;
    int m_nEndFrame;
    int m_nStartFrame;
    CString m_strPath;

    // The last frame the output may write: the timeline's last frame is
    // g_nFrameCount - 1, which is frame g_nFrameCount - 2 here.
    static int LastFrame();
    // The depth chosen: 24 or 32, else 16.
    int Bits() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void On16Bits();
    void On24Bits();
    void On32Bits();
    void OnBrowse();

    DECLARE_MESSAGE_MAP()

private:
    void ChooseBits(int nBits);
};
