// CFrameWnd: a top-level or child frame window of the framework. It is made
// from the framework's frame class (or a class of its own) with the sunken
// client edge, deletes its object when its window is gone, and ends the
// message loop when it was the application's main window.
//
// A frame made by LoadFrame from one resource id has that id's menu (as a
// menu bar), accelerators, icon and title; its client is the view that the
// create context names, with the control bars around it (RecalcLayout).
// Commands go to the active view, its document, the frame and the
// application, in that order; update handlers run when a menu opens and, for
// the bars, at idle time.
#pragma once

#include "platform/core/CRuntimeClass.h"
#include "platform/framework/AfxRes.h"
#include "platform/framework/CWnd.h"
#include "platform/window/Menus.h"

#include <vector>

class CControlBar;
class CDocTemplate;
class CDocument;
class CMenu;
class CView;

// Frame styles (the low word of the window style).
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L

// Framework messages.
#define WM_SETMESSAGESTRING 0x0362  // wParam: string id, or lParam: the text
#define WM_IDLEUPDATECMDUI 0x0363   // wParam: disable commands without a handler
#define WM_INITIALUPDATE 0x0364

// What a frame needs to make its view.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    class CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    static const CRect rectDefault;

    // The window class of frames made without a class of their own.
    static LPCTSTR FrameClassName();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Frames are made with new and die with their window.
    void PostNcDestroy() override;

    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                        DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // Menu, accelerators, icon and title (the first part of the string) of
    // one resource id.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL LoadAccelTable(LPCTSTR lpszResourceName);

    // The menu bar.
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }

    // Client area: the view, and the bars around it.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // Bars place themselves when the layout is recalculated.
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    CControlBar* GetControlBar(UINT nID) const;
    void EnableDocking(DWORD) {}
    void DockControlBar(CControlBar*) { RecalcLayout(); }
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual void ActivateFrame(int nCmdShow = -1);
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);

    // The title: the window's own part and the document's name.
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
    CString GetTitle() const { return m_strTitle; }
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);

    // The status bar's message pane: a text, or the prompt of a command
    // (the first line of its string).
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    virtual void GetMessageString(UINT nID, CString& rMessage) const;
    CWnd* GetMessageBar();

    // Update handlers of the bars (WM_IDLEUPDATECMDUI).
    void OnIdleUpdateCmdUI();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Menu items without an update handler or command handler are disabled
    // when this is set.
    BOOL m_bAutoMenuEnable = TRUE;
    HACCEL m_hAccelTable = nullptr;
    UINT m_nIDHelp = 0;

    int OnCreate(LPCREATESTRUCT lpcs);
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    void OnSize(UINT nType, int cx, int cy);
    void OnSetFocus(CWnd* pOldWnd);
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    void OnDropFiles(HDROP hDropInfo);
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    LRESULT OnIdleUpdateCmdUIMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMenuSelect(WPARAM wParam, LPARAM lParam);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

protected:
    CString m_strTitle;
    CView* m_pViewActive = nullptr;
    HMENU m_hMenuDefault = nullptr;
    std::vector<CControlBar*> m_listControlBars;
    UINT m_nIDLastMessage = 0;
    bool m_inRecalcLayout = false;

    DECLARE_MESSAGE_MAP()
};

namespace vel {
// The frame whose LoadFrame is running (innermost), or null: a document
// opened from inside the frame's creation goes into it.
CFrameWnd* FrameInCreation();
} // namespace vel
