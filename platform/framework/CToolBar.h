// CToolBar: a row of buttons from the tool-bar resource (button size and
// commands) and its bitmap strip, fixed at the top of its frame. A button
// sends its command to the frame; its tooltip and fly-by prompt come from
// the command's string ("prompt\ntooltip"); update handlers enable and check
// it at idle time.
#pragma once

#include "platform/framework/CControlBar.h"

#include <string>
#include <vector>

// Tool-bar control styles.
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_WRAPABLE 0x0200
#define TBSTYLE_ALTDRAG 0x0400
#define TBSTYLE_FLAT 0x0800
#define TBSTYLE_LIST 0x1000
#define TBSTYLE_TRANSPARENT 0x8000
// Button styles and states.
#define TBBS_BUTTON 0x0000
#define TBBS_SEPARATOR 0x0001
#define TBBS_CHECKBOX 0x0002
#define TBBS_CHECKED 0x0100
#define TBBS_PRESSED 0x0200
#define TBBS_DISABLED 0x0400
#define TBBS_INDETERMINATE 0x0800

class QToolBar;

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  CRect rcBorders = CRect(0, 0, 0, 0), UINT nID = AFX_IDW_TOOLBAR);
    BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCE(nIDResource)); }
    BOOL LoadToolBar(LPCTSTR lpszResourceName);
    // Buttons from ids (ID_SEPARATOR for a gap) with images from LoadBitmap.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    void SetSizes(SIZE sizeButton, SIZE sizeImage);

    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    void GetItemRect(int nIndex, LPRECT lpRect) const;

    // Tooltips and fly-by prompts follow CBRS_TOOLTIPS and CBRS_FLYBY.
    void SetBarStyle(DWORD dwStyle) override;
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void OnSize(UINT nType, int cx, int cy);

private:
    struct Button {
        UINT id = 0;
        UINT style = 0;
        int image = -1;
        void* widget = nullptr;  // the host's button
    };
    std::vector<Button> m_buttons;
    SIZE m_sizeButton = {23, 22};
    SIZE m_sizeImage = {16, 15};
    std::vector<std::vector<DWORD>> m_images;  // 0xAARRGGBB, one per button image
    DWORD m_dwCtrlStyle = 0;
    QToolBar* m_bar = nullptr;

    void Rebuild();
    void ApplyState(Button& b);
    friend class CToolCmdUI;

    DECLARE_MESSAGE_MAP()
};

namespace vel {
// Tests: the user clicks the button of this command (only an enabled
// button sends it; the command is dispatched before the call returns).
bool ClickToolBarButtonForTest(CToolBar* pBar, UINT nID);
// Tests: the pointer moves onto the button (bEnter) or away from it.
bool HoverToolBarButtonForTest(CToolBar* pBar, UINT nID, bool bEnter);
// Tests: what the button shows: enabled, checked and its tooltip.
bool ToolBarButtonForTest(CToolBar* pBar, UINT nID, bool* enabled, bool* checked, std::string* toolTip);
} // namespace vel
