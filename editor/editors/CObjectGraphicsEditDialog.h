// The continuous-picture editor: a numbered sequence of picture files played
// like a flip book. Name, folder and search pattern, the time to the next
// picture (in seconds and in frames), the motion, a preview that steps or
// plays through the set, and the set found by the last scan.
#pragma once

#include "editor/editors/CPathDropDialog.h"
#include "platform/framework/CButton.h"
#include "platform/framework/CComboBox.h"
#include "platform/framework/CStatic.h"

class CContinuousPicture;
class CDIBitmap;
class CGraphicMove;
class CObjectData;

class CObjectGraphicsEditDialog : public CPathDropDialog {
public:
    enum { kPlayTimer = 5 };

    CObjectGraphicsEditDialog(CObjectData* pMaterial, LPCTSTR lpszName, CWnd* pParent = nullptr);
    ~CObjectGraphicsEditDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Scans the path's folder (and its sub-folders when asked) for the
    // pictures that match its name part.
    void Scan();
    void ShowPictureAt(int nIndex);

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
    int m_nKeyPositions = 1;
    CString m_strSeconds;
    CString m_strFrames;
    int m_nPictureNo = 0;
    int m_nPictureCount = 0;
    CString m_strFileName;
    int m_nSubFolders = 1;
    CDIBitmap* m_pPreview;
    int m_nMotionType = 0;
    CGraphicMove* m_pMotion;
    CContinuousPicture* m_pPictures = nullptr;
    double m_dPreviewScale = 1.0;
    int m_nPlayTimer = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void StopPlay();
    void UpdateCounters();
    void Step(int nDelta);
    // Writes the seconds and frames into their fields, except into the one
    // being typed in, which gets its value when it loses the focus.
    void ShowTimes();
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    void OnBrowse();
    void OnEnter();
    void OnScan();
    void OnPrevious();
    void OnNext();
    void OnPlay();
    void OnSecondsUpdate();
    void OnFramesUpdate();
    void OnTimeKillFocus();
    void OnRandomClicked();
    void OnCheckClicked();
    void OnTypeChange();
    void HandleDrop(HDROP hDrop) override;

    bool m_bShowingTimes = false;

    DECLARE_MESSAGE_MAP()
};

// The frames of a time to the next picture: the seconds rounded to two
// decimals, times 1000, over the milliseconds of a frame, truncated.
CString FramesFromSeconds(const CString& seconds, double dFrameTime);
// The seconds of a number of frames, "%.2f".
CString SecondsFromFrames(const CString& frames, double dFrameTime);
