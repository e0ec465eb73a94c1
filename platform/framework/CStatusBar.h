// CStatusBar: the message pane and the indicator panes at the bottom of a
// frame. A pane's text is the string of its id; the Caps, Num and Scroll lock
// indicators show their text only while the lock is on (read from the X
// server at idle time), Kana never.
#pragma once

#include "platform/framework/CControlBar.h"

#include <string>
#include <vector>

#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_OWNERDRAW 0x1000
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar() = default;
    ~CStatusBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                  UINT nID = AFX_IDW_STATUS_BAR);
    // Panes from ids (ID_SEPARATOR: the message pane); their texts are the
    // strings of the ids.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    int GetCount() const { return static_cast<int>(m_panes.size()); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    void GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    void OnSize(UINT nType, int cx, int cy);
    LRESULT OnSetTextMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetTextMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetTextLengthMessage(WPARAM wParam, LPARAM lParam);

private:
    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        CString text;
        void* label = nullptr;  // the host's label
    };
    std::vector<Pane> m_panes;
    void LayoutPanes();
    void ShowPane(Pane& pane);
    friend class CStatusCmdUI;

    DECLARE_MESSAGE_MAP()
};

namespace vel {
// The lock keys as the X server has them: false when it cannot tell.
bool ReadLockKeys(bool* capsLock, bool* numLock, bool* scrollLock);
// Tests: the lock keys are read from this display (null: the program's own)
// and asked for again at the next update.
void SetLockKeyDisplayForTest(const char* display);
} // namespace vel
