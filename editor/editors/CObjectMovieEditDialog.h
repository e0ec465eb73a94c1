// The movie material editor: name, movie file, the motion, and a silent
// preview that loops at real speed while the editor is open.
#pragma once

#include "editor/editors/CPathDropDialog.h"
#include "engine/media/CMovieClip.h"
#include "platform/framework/CButton.h"
#include "platform/framework/CComboBox.h"
#include "platform/framework/CStatic.h"

class CDIBitmap;
class CGraphicMove;
class CObjectData;

class CObjectMovieEditDialog : public CPathDropDialog {
public:
    enum { kPreviewTimer = 50 };

    CObjectMovieEditDialog(CObjectData* pMaterial, LPCTSTR lpszName, CWnd* pParent = nullptr);
    ~CObjectMovieEditDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Opens the path in the preview movie and starts timer 50.
    void StartPreview();
    // Draws the frame of the time since the preview started into the
    // preview bitmap; returns the position drawn (ms), -1 when none.
    LONG DrawPreviewFrame();

    CObjectData* m_pMaterial;
    CMovieClip m_PreviewMovie;
    DWORD m_nPreviewStart = 0;
    CComboBox m_TypeCombo;
    CComboBox m_CountCombo;
    CButton m_SmoothCheck;
    CStatic m_PreviewFrame;
    int m_nSmooth = 0;
    int m_nBlackTransparent = 0;
    CString m_strPath;
    int m_nHeight = 0;
    int m_nWidth = 0;
    int m_nColorBits = 0;
    int m_nRandom = 0;
    CString m_strPlayTime;
    CString m_strName;
    CDIBitmap* m_pPreview;
    int m_nMotionType = 0;
    CGraphicMove* m_pMotion;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    void OnBrowse();
    void OnEnter();
    void OnRandomClicked();
    void OnSmoothClicked();
    void OnTypeChange();
    void HandleDrop(HDROP hDrop) override;

    DECLARE_MESSAGE_MAP()
};

// The movie file filter of the browse dialog.
extern const char* const g_MovieFileFilter;
