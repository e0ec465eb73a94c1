// A small single-document application for the framework's document, frame,
// bar and scroll-view tests: its own resources (DocFrame.rc), a document that
// keeps one line of text in its file, a scroll view, a frame with a tool bar
// and a status bar, and a profile in a fresh folder.
#pragma once

#include "platform/framework/Afx.h"
#include "platform/registry/Registry.h"
#include "platform/framework/data/DocFrameIds.h"
#include "support/ProgramResources.h"
#include "support/TempFolder.h"

#include <string>

class CDocFrameDoc : public CDocument {
    DECLARE_DYNCREATE(CDocFrameDoc)
public:
    CDocFrameDoc();
    ~CDocFrameDoc() override;

    std::string m_text;
    BOOL m_canPlay = FALSE;
    int m_playCount = 0;
    int m_newCalls = 0;
    int m_openCalls = 0;
    // The path and title when OnNewDocument ran.
    CString m_pathAtNew;

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    // The command whose handler asked for the save (the current message).
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    UINT m_commandAtSave = 0;
    void OnPlay() { ++m_playCount; }
    void OnUpdatePlay(CCmdUI* pCmdUI) { pCmdUI->Enable(m_canPlay); }

    static CDocFrameDoc* s_live;
    DECLARE_MESSAGE_MAP()
};

class CDocFrameView : public CScrollView {
    DECLARE_DYNCREATE(CDocFrameView)
public:
    BOOL m_grid = FALSE;
    int m_draws = 0;
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    void OnGrid() { m_grid = !m_grid; }
    void OnUpdateGrid(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_grid ? 1 : 0); }
    DECLARE_MESSAGE_MAP()
};

class CDocFrameFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CDocFrameFrame)
public:
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
    int OnCreate(LPCREATESTRUCT lpcs);

    // A file the frame opens from inside its creation (as the editor's main
    // frame does), and what the document had right after that.
    static CString s_openDuringCreate;
    static BOOL s_openBeforeClient;  // before the framework's part of the creation
    static CString s_pathAfterNestedOpen;
    static BOOL s_nestedResult;
    static BOOL s_autoMenuEnable;
    DECLARE_MESSAGE_MAP()
};

class CDocFrameApp : public CWinApp {
public:
    CDocFrameApp();
    BOOL InitInstance() override;
    int m_appOnlyCount = 0;
    void OnAppOnly() { ++m_appOnlyCount; }

    CDocFrameFrame* Frame() const { return dynamic_cast<CDocFrameFrame*>(m_pMainWnd); }
    CDocFrameDoc* Doc() const { return CDocFrameDoc::s_live; }
    CDocFrameView* View() const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;
};

// The resources, the profile folder and the application, made in that order
// and gone in the other.
class DocFrameFixture {
public:
    DocFrameFixture() : m_resources(VEL_DOCFRAME_RES)
    {
        vel_registry_test::SetFolder(m_profile.Path().c_str());
        CDocFrameFrame::s_openDuringCreate.Empty();
        CDocFrameFrame::s_pathAfterNestedOpen.Empty();
        CDocFrameFrame::s_autoMenuEnable = TRUE;
        CDocFrameFrame::s_openBeforeClient = FALSE;
    }
    ~DocFrameFixture() { vel_registry_test::SetFolder(nullptr); }

    bool Loaded() const { return m_resources.Loaded(); }
    const TempFolder& Files() const { return m_files; }

private:
    ProgramResources m_resources;
    TempFolder m_profile;
    TempFolder m_files;
};
