// The editor's main window: menu, tool bar, status bar, the workspace view
// as its client, and the tool windows. Its creation opens the start project
// and does not end without one.
#pragma once

#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CStatusBar.h"
#include "platform/framework/CToolBar.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;

    // What a second start sends with WM_COPYDATA: the project to open.
    static constexpr ULONG_PTR kOpenFileTag = 0x564C4D31;

    static constexpr UINT kOpenPendingMessage = WM_APP + 0x31;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    void OnDestroy();
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    LRESULT OnOpenPending(WPARAM, LPARAM);
    CString m_strPendingOpen;

    void OnViewInformation();
    void OnUpdateViewInformation(CCmdUI* pCmdUI);
    void OnViewMotionPath();
    void OnUpdateViewMotionPath(CCmdUI* pCmdUI);
    void OnViewKeyMarks();
    void OnUpdateViewKeyMarks(CCmdUI* pCmdUI);
    void OnViewMaterialsDialog();
    void OnUpdateViewMaterialsDialog(CCmdUI* pCmdUI);
    void OnViewFrameEditor();
    void OnUpdateViewFrameEditor(CCmdUI* pCmdUI);
    void OnViewCreateDialog();
    void OnUpdateViewCreateDialog(CCmdUI* pCmdUI);
    void OnPlaySettings();
    void OnFrameForward();
    void OnFrameBack();
    // The timeline's key and material commands and the key clipboard go to
    // the frame view.
    void OnFrameViewCommand(UINT nID);
    void OnKeyEdit() { OnFrameViewCommand(32778); }
    void OnKeyDelete() { OnFrameViewCommand(32781); }
    void OnKeyPrevious() { OnFrameViewCommand(32782); }
    void OnKeyNext() { OnFrameViewCommand(32783); }
    void OnMaterialDelete() { OnFrameViewCommand(32784); }
    void OnMaterialEdit() { OnFrameViewCommand(32787); }
    void OnMaterialExternalEdit() { OnFrameViewCommand(32817); }
    void OnKeyCopy() { OnFrameViewCommand(57634); }
    void OnKeyCut() { OnFrameViewCommand(57635); }
    void OnKeyPaste() { OnFrameViewCommand(57637); }
    // Enabled when exactly one placement is selected.
    void OnUpdateSingleSelection(CCmdUI* pCmdUI);
    // Reads the files of the selected placements' materials again.
    void OnMaterialReload();
    // Enabled when the focused placement has a key at the current frame.
    void OnUpdateKeyDelete(CCmdUI* pCmdUI);
    void OnViewOptions();
    // The project settings dialog, modal.
    void OnProjectSettings();
    void OnEditUndo();
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnEditRedo();
    void OnUpdateEditRedo(CCmdUI* pCmdUI);
    // The exports: a screen saver, a player file, numbered bitmaps.
    void OnFileExportSaver();
    void OnFileExportPlayer();
    void OnFileExportBmp();
    // Commands whose windows are not in the program yet, and help (there is
    // no help file).
    void OnUpdateDisabled(CCmdUI* pCmdUI);

public:
    // Opens the start project, offering the open and new dialogs until one
    // is open; FALSE when a quit came first.
    BOOL OpenStartProject(const CString& strStartProject);
    // The command line's file failed to open: the start offers the dialogs.
    static BOOL s_bIgnoreCommandLineFile;
protected:
    void RunFirstStart();
    void WriteUninstallEntry();

    DECLARE_MESSAGE_MAP()
};

// The main frame, null while there is none.
extern CMainFrame* g_pMainFrame;
// The desktop's size, set by the main frame's creation.
extern int g_nEditorScreenWidth;
extern int g_nEditorScreenHeight;
