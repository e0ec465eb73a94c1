// The saver's settings window: a live preview of the scene, the project's
// facts and the exit-key option, stored in the saver's profile section.
#pragma once

#include "editor/shell/CBaseDialog.h"
#include "platform/framework/CButton.h"
#include "platform/framework/CStatic.h"

class CSaverSettingsDialog : public CBaseDialog {
public:
    // The preview's saver window is made here, which prepares the data.
    explicit CSaverSettingsDialog(CWnd* pParent = nullptr);
    ~CSaverSettingsDialog() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    LRESULT OnPowerBroadcast(WPARAM wParam, LPARAM lParam);

    CStatic m_wndStopKeyForced;
    CButton m_wndStopKey;
    int m_nBits = 0;
    int m_nHeight = 0;
    CString m_strInfo;
    CString m_strAuthor;
    CString m_strTime;
    UINT m_nWidth = 0;
    int m_nStopKeyCheck = 0;
    HICON m_hIcon = nullptr;
    // The preview's saver window object, owned; null when there is none.
    CWnd* m_pPreview = nullptr;
    // OK could not store the option in the profile (the user was told).
    bool m_bStoreFailed = false;

protected:
    // With the given preview object (owned; null: no preview).
    CSaverSettingsDialog(CWnd* pParent, CWnd* pPreview);

    void DoDataExchange(CDataExchange* pDX) override;
    // Creates the preview's window over the rectangle (dialog coordinates).
    virtual BOOL CreatePreview(const CRect& rect);

    DECLARE_MESSAGE_MAP()
};
