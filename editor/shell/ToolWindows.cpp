/*
 * Owns the editor's tool windows and connects them to each other and to the workspace view.
 * CreateToolWindows installs the hooks first and then makes the windows; DestroyToolWindows takes
 * the windows down and empties the hooks last. Calls between windows pass through three small
 * adapter objects and a table of lambdas, which look up their target at each call, so a window
 * that does not exist yet gives a default answer or no action. The show and hide functions keep
 * window places through the WindowRect functions and visibility through the application profile.
 */
#include "editor/shell/ToolWindows.h"

#include "editor/editors/CCreateDialog.h"
#include "editor/editors/CFrameEditerDialog.h"
#include "editor/editors/CFrameView.h"
#include "editor/editors/CMaintainListCtrlTN.h"
#include "editor/editors/CMaintainObjectsDialog.h"
#include "editor/editors/CMaintainObjectsHost.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/editors/FrameViewHooks.h"
#include "editor/editors/MaterialEditorHooks.h"
#include "editor/editors/PlayRange.h"
#include "editor/export/CPlaySettingsDialog.h"
#include "editor/shell/CInformationDialog.h"
#include "editor/shell/CInformationSource.h"
#include "editor/shell/CVelmoriaView.h"
#include "editor/shell/EditorGlobals.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/TimelineLink.h"
#include "editor/shell/WindowRect.h"
#include "engine/database/CMemBlock.h"
#include "engine/database/CObjectData.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/CommCtrl.h"
#include "resources/editor/resource.h"

// The object exists for the whole process; only its window is made and destroyed below, so code
// here tests m_hWnd and not a pointer.
CInformationDialog g_InformationDialog;
CMaintainObjectsDialog* g_pMaintainObjectsDialog = nullptr;
CCreateDialog* g_pCreateDialog = nullptr;

namespace {

// Null both before the object is made and while it has no window, so one test covers both cases.
// The two helpers below work the same way.
HWND Materials() { return g_pMaintainObjectsDialog ? g_pMaintainObjectsDialog->m_hWnd : nullptr; }
HWND CreateWindowHandle() { return g_pCreateDialog ? g_pCreateDialog->m_hWnd : nullptr; }
// The frame editor that CreateToolWindows made.
CFrameEditerDialog* s_pFrameEditor = nullptr;
HWND FrameEditor() { return s_pFrameEditor ? s_pFrameEditor->m_hWnd : nullptr; }

// Prefixes of the stored rectangle entries. The materials name is also used alone as the
// visibility entry, so changing it loses both the stored place and the stored visibility.
const char kMaterialsRect[] = "Maintain Objects Dialog";
const char kFrameEditorRect[] = "Frame Editer Dialog";

// The frame view counts as present only with a window. Nearly everything that asks the timeline
// goes through this test, so callers get either a usable view or null.
CFrameView* ReadyFrameView() { return g_pFrameView && g_pFrameView->m_hWnd ? g_pFrameView : nullptr; }

INT SelectionCount() { return g_pSelection ? static_cast<INT>(g_pSelection->GetCount()) : 0; }

// The bounds test comes before GetData, so an empty or missing selection gives -1 and the array is
// not read. With two placements selected, i = 2 gives -1.
INT SelectionAt(INT_PTR i)
{
    if (!g_pSelection || i < 0 || i >= SelectionCount())
        return -1;
    return static_cast<INT>(reinterpret_cast<const DWORD*>(g_pSelection->GetData())[i]);
}

// Frame 1 stands in while there is no timeline window, the same answer TimelineLink.h gives
// without a link.
INT CurrentFrame()
{
    CFrameView* pView = ReadyFrameView();
    return pView ? pView->GetCurrentFrame() : 1;
}

// The workspace view reads the frame and the selection of the timeline.
class CFrameViewLink : public CTimelineLink {
public:
    INT GetCurrentFrame() const override { return CurrentFrame(); }
    INT_PTR GetSelectionCount() const override { return SelectionCount(); }
    INT GetSelectedIndex(INT_PTR i) const override { return SelectionAt(i); }
    BOOL IsReady() const override { return ReadyFrameView() != nullptr; }
    void SelectPlacement(INT nIndex, BOOL bExclusive) override
    {
        CFrameView* pView = ReadyFrameView();
        if (!pView)
            return;
        // Emptied without the exclusive flag: the exclusive form empties the
        // list first and then finds nothing to redraw.
        if (nIndex < 0)
            pView->SelectProgram(-1, 1, 0, 0);
        else
            pView->SelectProgram(nIndex, 1, bExclusive ? 1 : 0, 0);
    }
    void KeysChanged() override
    {
        if (CFrameView* pView = ReadyFrameView()) {
            pView->InvalidateRows();
            pView->UpdateLayout(0, 1);
        }
    }
    // The command is sent, not posted: the timeline's handler has finished when this returns.
    void SendCommand(UINT nID) override
    {
        if (CFrameView* pView = ReadyFrameView())
            pView->SendMessage(WM_COMMAND, nID, 0);
    }
    // The window argument is not used; the frame view opens its own menu at the screen point.
    void ShowContextMenu(HWND, POINT ptScreen) override
    {
        if (CFrameView* pView = ReadyFrameView())
            pView->ShowContextMenuAt(ptScreen);
    }
};

// The information window reads the same.
class CFrameViewInformation : public CInformationSource {
public:
    bool FrameViewExists() override { return ReadyFrameView() != nullptr; }
    int GetCurrentFrame() override { return CurrentFrame(); }
    // Gives -1 when nothing is selected, because SelectionAt rejects index 0 of an empty list.
    int GetFirstSelected() override { return SelectionAt(0); }
};

// The materials dialog's view of the editor.
class CEditorMaterialsHost : public CMaintainObjectsHost {
public:
    CString GetProjectFileName() override { return g_DBFileName; }
    // TRUE only when there is an application object and it returned a document for the path.
    BOOL OpenDocumentFile(LPCTSTR lpszPath) override
    {
        CWinApp* pApp = AfxGetApp();
        return pApp && pApp->OpenDocumentFile(lpszPath) != nullptr;
    }
    // The static s_pFrameEditor is used after testing FrameEditor(), which proves both the object
    // and its window. Without them the request is dropped.
    void RefreshFrameView() override
    {
        if (FrameEditor())
            s_pFrameEditor->RefreshFrameView();
    }
    void RecreateViewSurfaces() override
    {
        if (g_pView && g_pView->m_hWnd)
            g_pView->RecreateSurfaces();
    }
    // Without a view window the point is left unconverted, as the caller passed it.
    void ClientToCanvas(POINT& pt) override
    {
        if (g_pView && g_pView->m_hWnd)
            g_pView->ClientToCanvas(pt);
    }
    void AddNewProgram(CObjectData* pObject, int x, int y, int nMode) override
    {
        if (FrameEditor())
            s_pFrameEditor->AddNewProgram(pObject, x, y, nMode);
    }
};

// The hooks keep plain pointers to these three objects. They have static storage, so the pointers
// stay valid from InstallHooks until RemoveHooks, and no one deletes them.
CFrameViewLink s_link;
CFrameViewInformation s_information;
CEditorMaterialsHost s_materialsHost;

// Goes through the main window's WM_COMMAND handling, so undo and redo asked for by the frame view
// take the same route as the menu commands.
void SendMainCommand(UINT nID)
{
    if (CWnd* pMain = AfxGetMainWnd())
        if (pMain->m_hWnd)
            pMain->SendMessage(WM_COMMAND, nID, 0);
}

// Writes the whole bit set, not just the frame editor's bit; callers change g_ViewDialogID first
// and then call this.
void WriteViewDialogID()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt(g_ProfileSection, "g_ViewDialogID", static_cast<int>(g_ViewDialogID));
}

// Runs before any tool window exists, so each lambda that needs a window tests for it when called.
// Installing twice is harmless because every entry is simply set again.
void InstallHooks()
{
    g_pTimelineLink = &s_link;
    g_InformationDialog.SetSource(&s_information);
    CMaintainObjectsDialog::SetHost(&s_materialsHost);
    SetProjectFileNameHook([] { return g_DBFileName; });

    CPlayRangeSources sources;
    // The play range gets functions and not values, so it reads the frame, the last key and the
    // display mode as they are when it asks.
    sources.pCurrentFrame = [] { return static_cast<LONG>(CurrentFrame()); };
    sources.pLastKeyFrame = [] { return static_cast<LONG>(GetLastKeyFrame()); };
    sources.pShowSeconds = [] { return static_cast<BOOL>(g_bHeadTimeView ? TRUE : FALSE); };
    SetPlayRangeSources(sources);

    CFrameViewHooks& h = g_FrameViewHooks;
    h.redrawWorkspace = [] {
        if (g_pView && g_pView->m_hWnd)
            ::RedrawWindow(g_pView->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    };
    h.workspaceWindow = []() -> CWnd* { return g_pView && g_pView->m_hWnd ? g_pView : nullptr; };
    h.refreshInformation = [](int nFrame) {
        if (g_InformationDialog.m_hWnd)
            g_InformationDialog.Refresh(nFrame);
    };
    h.enableMainWindows = [](BOOL bEnable) { EnableMainWindows(bEnable != FALSE); };
    h.undo = [] { SendMainCommand(ID_EDIT_UNDO); };
    h.redo = [] { SendMainCommand(ID_EDIT_REDO); };
    h.isCreateWindowVisible = [] { return IsCreateDialogVisible(); };
    h.showCreateWindow = [](BOOL bShow) { ShowCreateDialog(bShow != FALSE); };
    // Clears bit 1 when the frame editor reports its closing. With the bit still set, the next
    // ToggleFrameEditor would take the hiding branch and the window would not appear.
    h.frameEditorClosed = [] {
        g_ViewDialogID &= ~2u;
        WriteViewDialogID();
    };
    // Without a materials window nobody takes the drop, so DragFinish releases its memory here.
    h.dropFiles = [](HDROP hDrop, int nSource) {
        if (Materials())
            g_pMaintainObjectsDialog->AddDroppedFiles(hDrop, nSource);
        else
            DragFinish(hDrop);
    };
    h.playSettings = [](CWnd* pParent) {
        CPlaySettingsDialog dialog(pParent);
        dialog.DoModal();
    };
    h.profileSection = [] { return g_ProfileSection; };
    // The size argument is ignored: the picture is drawn at the image list's own size. FALSE tells
    // the caller that nothing was drawn, for an object without an image or before the list exists.
    h.drawThumbnail = [](HDC hdc, int x, int y, int /*nSize*/, CObjectData* pObject) -> BOOL {
        if (!pObject || pObject->m_nImageIndex < 0 || !g_ObjectImageList.m_hImageList)
            return FALSE;
        return ImageList_Draw(g_ObjectImageList.m_hImageList, pObject->m_nImageIndex, hdc, x, y, ILD_NORMAL);
    };
}

// Puts back empty defaults. The host and the link are cleared only while they are still the ones
// installed here, so a replacement set by other code stays in place.
void RemoveHooks()
{
    g_FrameViewHooks = CFrameViewHooks();
    SetPlayRangeSources(CPlayRangeSources());
    SetProjectFileNameHook(ProjectFileNameHook());
    if (CMaintainObjectsDialog::GetHost() == &s_materialsHost)
        CMaintainObjectsDialog::SetHost(nullptr);
    g_InformationDialog.SetSource(nullptr);
    if (g_pTimelineLink == &s_link)
        g_pTimelineLink = nullptr;
}

} // namespace

// Each step is skipped when its object or window already exists, so a call after a failure goes on
// from what was made. On FALSE the hooks and the earlier windows remain until DestroyToolWindows.
BOOL CreateToolWindows(CWnd* pFrame)
{
    InstallHooks();
    if (!g_pCreateDialog)
        g_pCreateDialog = new CCreateDialog;
    if (!CreateWindowHandle()) {
        if (!g_pCreateDialog->Create(IDD_CREATE_DIALOG, pFrame))
            return FALSE;
        g_pCreateDialog->ShowWindow(SW_HIDE);
    }
    if (!g_pMaintainObjectsDialog)
        g_pMaintainObjectsDialog = new CMaintainObjectsDialog;
    if (!Materials()) {
        if (!g_pMaintainObjectsDialog->Create(IDD_MAINTAIN_OBJECTS, pFrame))
            return FALSE;
        g_pMaintainObjectsDialog->ShowWindow(SW_HIDE);
    }
    if (!s_pFrameEditor)
        s_pFrameEditor = new CFrameEditerDialog; // also g_pFrameEditerDialog
    if (!FrameEditor() && !s_pFrameEditor->Create(pFrame))
        return FALSE;
    if (!g_InformationDialog.m_hWnd) {
        if (!g_InformationDialog.Create(IDD_INFORMATION, pFrame))
            return FALSE;
        // Until a place is stored: the screen's top-right corner, below the
        // main window's bars.
        RECT r;
        ::GetWindowRect(g_InformationDialog.m_hWnd, &r);
        // These are the defaults for the time before a place is stored. On a screen 1920 wide, a
        // window 300 wide gets x = 1920 - 300 - 10 = 1610.
        CREATESTRUCT& cs = g_InformationDialog.m_DefaultRect;
        cs.cx = r.right - r.left;
        cs.cy = r.bottom - r.top;
        cs.x = ::GetSystemMetrics(SM_CXSCREEN) - cs.cx - 10;
        cs.y = 80;
    }
    return TRUE;
}

// Accepts a partly finished CreateToolWindows, since each object and each window is tested on its
// own. Every window is destroyed before its object is deleted.
void DestroyToolWindows()
{
    if (g_pCreateDialog) {
        if (CreateWindowHandle())
            g_pCreateDialog->DestroyWindow();
        delete g_pCreateDialog;
        g_pCreateDialog = nullptr;
    }
    // The materials go while the placements and the view still exist.
    if (g_pMaintainObjectsDialog) {
        g_pMaintainObjectsDialog->FreeAllMaterials();
        if (Materials())
            g_pMaintainObjectsDialog->DestroyWindow();
        delete g_pMaintainObjectsDialog;
        g_pMaintainObjectsDialog = nullptr;
    }
    if (s_pFrameEditor) {
        if (FrameEditor())
            s_pFrameEditor->DestroyWindow();
        delete s_pFrameEditor;
        s_pFrameEditor = nullptr;
    }
    if (g_InformationDialog.m_hWnd) {
        // The rectangle has to be read before DestroyWindow, as SaveWindowRect does nothing
        // without a window handle.
        SaveWindowRect("g_EditViewInfomationDialog", &g_InformationDialog);
        g_InformationDialog.DestroyWindow();
    }
    // Last, because the windows may still call the hooks while they are being destroyed.
    RemoveHooks();
}

// The frame editor is not touched here, nor is the information window. Calls do not nest: one
// enabling call undoes any number of disabling ones.
void EnableMainWindows(bool bEnable)
{
    if (CWnd* pMain = AfxGetMainWnd())
        if (pMain->m_hWnd)
            ::EnableWindow(pMain->m_hWnd, bEnable ? TRUE : FALSE);
    if (Materials())
        ::EnableWindow(Materials(), bEnable ? TRUE : FALSE);
    if (CreateWindowHandle())
        ::EnableWindow(CreateWindowHandle(), bEnable ? TRUE : FALSE);
}

void RefreshToolWindows()
{
    // With a materials window, RefreshProject is the only call made here. Without one, the two
    // host functions are called directly, rows first and surfaces after.
    if (Materials()) {
        g_pMaintainObjectsDialog->RefreshProject();
        return;
    }
    s_materialsHost.RefreshFrameView();
    s_materialsHost.RecreateViewSurfaces();
}

BOOL IsMaterialsDialogVisible()
{
    return Materials() && ::IsWindowVisible(Materials());
}

// Decides by the window's real visibility and not by the stored value, which is only written here.
void ToggleMaterialsDialog()
{
    if (!Materials())
        return;
    CWinApp* pApp = AfxGetApp();
    if (!IsMaterialsDialogVisible()) {
        RECT r;
        ::GetWindowRect(Materials(), &r);
        // The window's present rectangle serves as the default, so with no stored place it appears
        // where it already is, at its present size.
        CREATESTRUCT cs = {};
        cs.x = r.left;
        cs.y = r.top;
        cs.cx = r.right - r.left;
        cs.cy = r.bottom - r.top;
        RestoreWindowRect(kMaterialsRect, cs, g_pMaintainObjectsDialog, true, true);
        if (pApp)
            pApp->WriteProfileInt(g_ProfileSection, kMaterialsRect, 1);
    } else {
        ::SetWindowPos(Materials(), nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Saving after hiding works because the hiding call neither moves nor resizes the window,
        // and a hidden window still reports its rectangle.
        SaveWindowRect(kMaterialsRect, g_pMaintainObjectsDialog);
        if (pApp)
            pApp->WriteProfileInt(g_ProfileSection, kMaterialsRect, 0);
    }
}

void ToggleFrameEditor()
{
    if (!FrameEditor())
        return;
    // Bit 1 (value 2) decides, not the window's visibility, so whatever hides the window by
    // another way must clear the bit too, as the frameEditorClosed hook does.
    if (g_ViewDialogID & 2) {
        g_ViewDialogID &= ~2u;
        SaveWindowRect(kFrameEditorRect, s_pFrameEditor);
        ::SetWindowPos(FrameEditor(), nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        g_ViewDialogID |= 2u;
        RestoreWindowRect(kFrameEditorRect, s_pFrameEditor->m_CreateParams, s_pFrameEditor, true, true);
    }
    WriteViewDialogID();
}

BOOL IsCreateDialogVisible() { return CreateWindowHandle() && ::IsWindowVisible(CreateWindowHandle()); }

// Showing passes false for the size, so only the stored position is applied and the window keeps
// its present size. Hiding an already hidden window does nothing, which leaves the stored place
// alone.
void ShowCreateDialog(bool bShow)
{
    if (!CreateWindowHandle())
        return;
    if (bShow) {
        // Until a place is stored: the screen's top-left corner, below the
        // main window's bars.
        CREATESTRUCT cs = {};
        RECT r;
        ::GetWindowRect(CreateWindowHandle(), &r);
        cs.x = 10;
        cs.y = 80;
        cs.cx = r.right - r.left;
        cs.cy = r.bottom - r.top;
        RestoreWindowRect(CCreateDialog::kProfileName, cs, g_pCreateDialog, false, true);
    } else if (IsCreateDialogVisible()) {
        SaveWindowRect(CCreateDialog::kProfileName, g_pCreateDialog);
        ::SetWindowPos(CreateWindowHandle(), nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void ToggleCreateDialog()
{
    if (!CreateWindowHandle())
        return;
    // Taken before the call, since ShowCreateDialog changes the visibility this reads; the same
    // value is then stored as 1 or 0.
    const bool bShow = !IsCreateDialogVisible();
    ShowCreateDialog(bShow);
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt(g_ProfileSection, CCreateDialog::kProfileName, bShow ? 1 : 0);
}
