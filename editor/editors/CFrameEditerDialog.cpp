/*
 * Hosts the timeline view under a row of buttons and plays the project in real time from a message
 * loop of its own. OnInitDialog creates the view and gives it a callback for the time label, so a
 * frame change made in the view shows up in the dialog. OnPlay switches the other controls off,
 * sets the selection aside, works out the range, then shows a frame, pumps messages and picks the
 * next frame until OnStop clears m_bPlaying; it then puts everything it changed back. The
 * placements come from the shared g_ProgramList, and the other windows are reached through
 * g_FrameViewHooks, whose entries may be empty and are tested before each call.
 */
#include "editor/editors/CFrameEditerDialog.h"

#include "editor/editors/CFrameView.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/editors/FrameViewHooks.h"
#include "editor/editors/PlayRange.h"
#include "editor/shell/WindowRect.h"
#include "engine/database/CMemBlock.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CProgramData.h"
#include "engine/database/ProgramList.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CBKObjectData.h"
#include "platform/framework/CWinApp.h"
#include "platform/framework/DataExchange.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"
#include "resources/editor/resource.h"

#include <algorithm>

CFrameEditerDialog* g_pFrameEditerDialog = nullptr;
// Set for the whole of OnPlay, its clean-up included, while m_bPlaying covers only the loop. Pump
// dispatches messages inside OnPlay, so a second play command can arrive there; this flag makes it
// return at once.
int CFrameEditerDialog::s_bPlayRunning = 0;

// The order is fixed by index: DoDataExchange attaches kButtonIDs[i] to m_Buttons[i], and other
// code uses m_Buttons[1] as the forward button and m_Buttons[2] as the back button.
const UINT CFrameEditerDialog::kButtonIDs[9] = {IDC_FE_PLAY,     IDC_FE_FORWARD,  IDC_FE_BACK,
                                                IDC_FE_STOP,     ID_FE_PROGRAMKEY, ID_FE_EDITMATERIAL,
                                                ID_FE_KEYEDIT,   ID_FE_PREVKEY,   ID_FE_NEXTKEY};

namespace {

const char kRectName[] = "Frame Editer Dialog";

// Every button of the dialog but play and stop: disabled while playing.
const UINT kPlayDisabled[] = {IDC_FE_BACK,   IDC_FE_FORWARD, ID_FE_PROGRAMKEY, ID_FE_EDITMATERIAL,
                              ID_FE_KEYEDIT, ID_FE_PREVKEY,  ID_FE_NEXTKEY,    ID_FE_PLAYSETTINGS};

// LoadIcon returns shared icons, so no caller here destroys them.
HICON LoadProgramIcon(UINT nID) { return ::LoadIcon(GetProgramResourceModule(), MAKEINTRESOURCE(nID)); }

} // namespace

BEGIN_MESSAGE_MAP(CFrameEditerDialog, CBaseDialog)
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_DROPFILES()
    ON_BN_CLICKED(IDC_FE_FORWARD, OnFrameForward)
    ON_BN_CLICKED(IDC_FE_BACK, OnFrameBack)
    ON_BN_CLICKED(IDC_FE_PLAY, OnPlay)
    ON_COMMAND(IDC_FE_PLAY, OnPlay)
    ON_BN_CLICKED(IDC_FE_STOP, OnStop)
    ON_BN_CLICKED(ID_FE_PLAYSETTINGS, OnPlaySettings)
    ON_BN_CLICKED(IDC_FE_SECONDS, OnHeadTimeViewCheck)
    ON_BN_CLICKED(ID_FE_EDITMATERIAL, OnEditMaterial)
    ON_BN_CLICKED(ID_FE_KEYEDIT, OnKeyEdit)
    ON_BN_CLICKED(ID_FE_PREVKEY, OnPrevKey)
    ON_BN_CLICKED(ID_FE_NEXTKEY, OnNextKey)
END_MESSAGE_MAP()

CFrameEditerDialog::CFrameEditerDialog(CWnd* pParent) : CBaseDialog(IDD_FRAME_EDITER, pParent)
{
    g_pFrameEditerDialog = this;
}

CFrameEditerDialog::~CFrameEditerDialog()
{
    // DestroyWindow sends WM_DESTROY while this object is still complete, so OnDestroy runs,
    // deletes the view and clears the pointer. The delete below then works on null, and matters
    // only when the window is already gone or was not created.
    if (GetSafeHwnd())
        DestroyWindow();
    delete m_pFrameView;
    m_pFrameView = nullptr;
    if (g_pFrameEditerDialog == this)
        g_pFrameEditerDialog = nullptr;
}

BOOL CFrameEditerDialog::Create(CWnd* pParent)
{
    if (!CBaseDialog::Create(IDD_FRAME_EDITER, pParent))
        return FALSE;
    CREATESTRUCT cs = {};
    CRect rc;
    GetWindowRect(&rc);
    cs.x = rc.left;
    cs.y = rc.top;
    cs.cx = rc.Width();
    cs.cy = rc.Height();
    m_CreateParams = cs;
    return TRUE;
}

void CFrameEditerDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    for (int i = 0; i < 9; ++i)
        DDX_Control(pDX, static_cast<int>(kButtonIDs[i]), m_Buttons[i]);
    DDX_Control(pDX, ID_FE_PLAYSETTINGS, m_PlaySettingsButton);
    DDX_Control(pDX, IDC_FE_TIME, m_TimeLabel);
    DDX_Check(pDX, IDC_FE_SECONDS, m_nSeconds);
    m_Buttons[1].m_bAutoRepeat = TRUE;
    m_Buttons[2].m_bAutoRepeat = TRUE;
}

BOOL CFrameEditerDialog::OnInitDialog()
{
    CWinApp* app = AfxGetApp();
    // Both values are set before the base call, because its data exchange carries m_nSeconds into
    // the check box.
    g_bHeadTimeView = static_cast<BYTE>(app ? app->GetProfileInt(FrameViewProfileSection(), "OnHeadTimeViewCheck", 0) : 0);
    m_nSeconds = g_bHeadTimeView;
    CBaseDialog::OnInitDialog();

    delete m_pFrameView;
    m_pFrameView = new CFrameView();
    CRect client;
    GetClientRect(&client);
    m_pFrameView->Create(nullptr, "FrameListViewEx", 0x1001040D, client, this, IDC_FV_VIEW);
    // The callback is set after Create, so the label gets its first text from the direct call
    // below. Frames count from 1 inside and from 0 on screen, hence the - 1: frame 1 shows as 0.
    m_pFrameView->m_TimeLabel = [this](int n) { UpdateTimeLabel(n); };
    UpdateTimeLabel(m_pFrameView->GetCurrentFrame() - 1);
    LayoutView();
    SetButtonIcons(IDI_FE_PLAY);
    DragAcceptFiles(TRUE);
    return TRUE;
}

void CFrameEditerDialog::SetButtonIcons(UINT nPlayIcon)
{
    struct {
        UINT id, icon;
    } const icons[] = {{IDC_FE_BACK, IDI_FE_BACK},
                       {IDC_FE_FORWARD, IDI_FE_FORWARD},
                       {IDC_FE_PLAY, nPlayIcon},
                       {IDC_FE_STOP, IDI_FE_STOP},
                       {ID_FE_PROGRAMKEY, IDI_FE_PROGRAMKEY},
                       {ID_FE_EDITMATERIAL, IDI_FE_EDITMATERIAL},
                       {ID_FE_KEYEDIT, IDI_FE_KEYEDIT},
                       {ID_FE_PREVKEY, IDI_FE_PREVKEY},
                       {ID_FE_NEXTKEY, IDI_FE_NEXTKEY},
                       {ID_FE_PLAYSETTINGS, IDI_FE_PLAYSETTINGS}};
    for (const auto& i : icons) {
        HWND button = ::GetDlgItem(m_hWnd, static_cast<int>(i.id));
        if (button)
            ::SendMessage(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(LoadProgramIcon(i.icon)));
    }
}

void CFrameEditerDialog::LayoutView()
{
    if (!m_pFrameView || !m_pFrameView->GetSafeHwnd())
        return;
    CRect client, play;
    GetClientRect(&client);
    int h = 0;
    // The play button's height stands for the height of the button row. With a button 24 high in a
    // client area of 300, the view starts at 24 and is 276 high; without the button it fills the
    // client area.
    if (HWND button = ::GetDlgItem(m_hWnd, IDC_FE_PLAY)) {
        ::GetWindowRect(button, &play);
        h = play.Height();
    }
    m_pFrameView->MoveWindow(0, h, client.Width(), std::max(0, client.Height() - h));
}

void CFrameEditerDialog::OnSize(UINT, int, int) { LayoutView(); }

void CFrameEditerDialog::RefreshFrameView()
{
    if (m_pFrameView && m_pFrameView->GetSafeHwnd())
        m_pFrameView->ReloadPrograms();
}

void CFrameEditerDialog::OnEditMaterial()
{
    if (m_pFrameView && m_pFrameView->GetSafeHwnd())
        m_pFrameView->OnEditMaterial();
}

void CFrameEditerDialog::AddNewProgram(CObjectData* pObject, int x, int y, int nMode)
{
    if (m_pFrameView && m_pFrameView->GetSafeHwnd())
        m_pFrameView->AddNewProgram(pObject, x, y, nMode);
}

void CFrameEditerDialog::UpdateTimeLabel(int n)
{
    // n counts from 0 and g_dFrameTime is in milliseconds: with a frame time of 100, n = 15 shows
    // 1.50 seconds, or plain 15 when the check box is off. A negative n shows as 0.
    if (n < 0)
        n = 0;
    CString text;
    if (m_nSeconds == 1)
        text.Format("%.2f秒", n * g_dFrameTime * 0.001);
    else
        text.Format("%d", n);
    if (m_TimeLabel.GetSafeHwnd()) {
        m_TimeLabel.SetWindowText(text);
        m_TimeLabel.UpdateWindow();
    } else if (m_hWnd) {
        SetDlgItemText(IDC_FE_TIME, text);
    }
}

void CFrameEditerDialog::OnFrameForward()
{
    if (m_Buttons[1].m_bPressed && m_pFrameView)
        m_pFrameView->StepForward();
}

void CFrameEditerDialog::OnFrameBack()
{
    if (m_Buttons[2].m_bPressed && m_pFrameView)
        m_pFrameView->StepBack();
}

void CFrameEditerDialog::OnHeadTimeViewCheck()
{
    UpdateData(TRUE);
    g_bHeadTimeView = static_cast<BYTE>(m_nSeconds ? 1 : 0);
    if (m_pFrameView) {
        UpdateTimeLabel(m_pFrameView->GetCurrentFrame() - 1);
        m_pFrameView->RedrawWindow();
    }
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(FrameViewProfileSection(), "OnHeadTimeViewCheck", g_bHeadTimeView);
}

void CFrameEditerDialog::OnStop()
{
    // Only clears the flag and silences the sounds. The loop in OnPlay sees the flag at the end of
    // its current pass and does all the restoring, so the controls are still in their play state
    // when this returns.
    m_bPlaying = 0;
    StopAllSounds(g_ProgramList);
}

void CFrameEditerDialog::OnPlaySettings()
{
    if (g_FrameViewHooks.playSettings)
        g_FrameViewHooks.playSettings(this);
}

void CFrameEditerDialog::ForwardToOwner(UINT nID)
{
    CWnd* owner = GetOwner();
    if (owner && owner != this)
        owner->SendMessage(WM_COMMAND, nID, 0);
}

void CFrameEditerDialog::ResetAllToCurrentFrame()
{
    int frame = m_pFrameView ? m_pFrameView->GetCurrentFrame() : 1;
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
        auto* p = static_cast<CProgramData*>(g_ProgramList[i]);
        p->ResetState();
        p->SeekFrame(frame, 0, TRUE);
    }
}

// Empty on purpose of the dialog rules: Enter reaches OnOK, and the base version would end the
// dialog.
void CFrameEditerDialog::OnOK() {}

void CFrameEditerDialog::OnCancel()
{
    if (m_bPlaying) {
        OnStop();
        return;
    }
    OnClose();
}

void CFrameEditerDialog::OnClose()
{
    // The window's close while playing only ends the play: hiding it would
    // leave the other windows disabled with no stop button.
    if (m_bPlaying) {
        OnStop();
        return;
    }
    SaveWindowRect(kRectName, this);
    ShowWindow(SW_HIDE);
    if (g_FrameViewHooks.frameEditorClosed)
        g_FrameViewHooks.frameEditorClosed();
}

void CFrameEditerDialog::OnDestroy()
{
    // The view does not delete itself when its window goes, so the dialog does it here. Clearing
    // the pointer keeps the destructor from deleting it twice and makes the guards in the other
    // methods hold.
    if (m_pFrameView) {
        if (m_pFrameView->GetSafeHwnd())
            m_pFrameView->DestroyWindow();
        delete m_pFrameView;
        m_pFrameView = nullptr;
    }
    SaveWindowRect(kRectName, this);
    CBaseDialog::OnDestroy();
}

void CFrameEditerDialog::OnDropFiles(HDROP hDrop)
{
    // One file that is no material is left alone; anything else goes to the
    // materials, which add the files and place them.
    UINT count = ::DragQueryFile(hDrop, 0xFFFFFFFFu, nullptr, 0);
    // The drop handle must be released once. The two paths that keep it here call DragFinish; with
    // a dropFiles hook the handle is passed on and not touched again.
    if (count == 1) {
        char path[MAX_PATH] = {};
        ::DragQueryFile(hDrop, 0, path, sizeof path);
        if (!IsMaterialFile(path)) {
            ::DragFinish(hDrop);
            return;
        }
    }
    if (g_FrameViewHooks.dropFiles)
        g_FrameViewHooks.dropFiles(hDrop, 1);
    else
        ::DragFinish(hDrop);
}

BOOL CFrameEditerDialog::PreTranslateMessage(MSG* pMsg)
{
    // Keys go to the timeline first, so its shortcuts and arrow keys also work while a button of
    // the dialog has the focus.
    if (m_pFrameView && m_pFrameView->GetSafeHwnd() && pMsg->message >= WM_KEYFIRST &&
        pMsg->message <= WM_KEYLAST && m_pFrameView->PreTranslateMessage(pMsg))
        return TRUE;
    return CBaseDialog::PreTranslateMessage(pMsg);
}

BOOL CFrameEditerDialog::Pump()
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Left for the application's own loop to end on.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return FALSE;
        }
        if (msg.hwnd && (msg.hwnd == m_hWnd || ::IsChild(m_hWnd, msg.hwnd)) && PreTranslateMessage(&msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return TRUE;
}

void CFrameEditerDialog::StepRandom(int nEnd)
{
    SIZE screen = {g_nProjectWidth, g_nProjectHeight};
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i)
        static_cast<CProgramData*>(g_ProgramList[i])->StepRandomMotion(nEnd, &screen);
}

void CFrameEditerDialog::OnPlay()
{
    if (s_bPlayRunning || !m_pFrameView)
        return;
    s_bPlayRunning = 1;

    if (g_FrameViewHooks.enableMainWindows)
        g_FrameViewHooks.enableMainWindows(FALSE);
    CRect before;
    GetWindowRect(&before);

    // The dialog is enabled again right after the hook has disabled the main windows, since the
    // stop button has to stay usable during play.
    ModifyStyle(WS_CAPTION | WS_DISABLED, 0, SWP_FRAMECHANGED);
    ::EnableWindow(m_hWnd, TRUE);
    RedrawWindow();
    m_pFrameView->EnableWindow(FALSE);
    m_TimeLabel.EnableWindow(FALSE);
    m_TimeLabel.RedrawWindow();
    DWORD styles[sizeof kPlayDisabled / sizeof kPlayDisabled[0]] = {};
    for (size_t i = 0; i < sizeof kPlayDisabled / sizeof kPlayDisabled[0]; ++i) {
        HWND button = ::GetDlgItem(m_hWnd, static_cast<int>(kPlayDisabled[i]));
        if (!button)
            continue;
        // The style from before play is kept for each button, so that one already disabled, such
        // as the key buttons with no row selected, is still disabled afterwards.
        styles[i] = static_cast<DWORD>(::GetWindowLong(button, GWL_STYLE));
        ::EnableWindow(button, FALSE);
        ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    SetButtonIcons(IDI_FE_PLAYING);

    // The selection is set aside for the length of play. While it is empty no row is drawn
    // selected, and the view's PaintBuffer, which enables the material and key buttons by the
    // selection, leaves them disabled.
    CMemBlock savedSelection;
    if (g_pSelection) {
        savedSelection.CopyFrom(*g_pSelection);
        if (g_pSelection->GetCount())
            g_pSelection->RemoveDwords(0, g_pSelection->GetCount());
    }

    // The range; the end frame is exclusive.
    int cur = m_pFrameView->GetCurrentFrame();
    int start, end;
    if (g_bAutoPlayRange == 1) {
        start = 1;
        end = GetLastKeyFrame();
    } else {
        start = g_nPlayStartFrame;
        end = g_nPlayEndFrame;
    }
    // A manual end left above a lowered frame count would play frames that
    // do not exist.
    if (end > g_nFrameCount)
        end = g_nFrameCount;
    // Play starts at the current frame only if that is asked for and the end lies beyond it. The
    // tests below repair odd ranges. With 101 frames, start 10 and end 50 shows 10 to 49 and loops
    // to 10. Start 40 and end 20 becomes start 1 and shows 1 to 19. An end of 1 or 0 leaves cur at
    // or past the end, so the end becomes 101 and 1 to 100 are shown.
    if (!(g_bPlayFromCurrent && end > cur))
        cur = start;
    if (cur == 0)
        cur = 1;
    if (start == 0)
        start = 1;
    if (end <= start)
        cur = start = 1;
    if (cur >= end)
        end = g_nFrameCount;
    if (cur <= 0 || cur >= end)
        cur = 1;
    if (start < 1)
        start = 1;

    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i)
        static_cast<CProgramData*>(g_ProgramList[i])->EnableRandomMotion(TRUE);
    StepRandom(end);

    CWnd* workspace = g_FrameViewHooks.workspaceWindow ? g_FrameViewHooks.workspaceWindow() : nullptr;
    if (g_pBackground)
        g_pBackground->StartChildSaver(workspace);

    m_bPlaying = 1;
    BOOL createVisible = g_FrameViewHooks.isCreateWindowVisible ? g_FrameViewHooks.isCreateWindowVisible() : FALSE;
    if (createVisible && g_FrameViewHooks.showCreateWindow)
        g_FrameViewHooks.showCreateWindow(FALSE);
    if (g_FrameViewHooks.refreshInformation)
        g_FrameViewHooks.refreshInformation(cur);

    int frame = cur, base = cur;
    DWORD t0 = ::GetTickCount();
    do {
        m_pFrameView->SetPlayFrame(frame);
        UpdateTimeLabel(frame - 1);
        if (g_FrameViewHooks.redrawWorkspace)
            g_FrameViewHooks.redrawWorkspace();
        if (!Pump()) {
            m_bPlaying = 0;
            break;
        }
        if (!g_bFrameByFrame) {
            // Unsigned: the difference stays right when the tick count wraps.
            DWORD elapsed = ::GetTickCount() - t0;
            // The frame follows the clock, so slow drawing skips frames instead of slowing play:
            // with base 10, a frame time of 100 and 250 ms gone, the next frame is 10 + 2 + 1 =
            // 13. On reaching the end, base and t0 must restart together.
            frame = base + static_cast<int>(elapsed / g_dFrameTime) + 1;
            if (frame >= end) {
                frame = base = start;
                StepRandom(end);
                ResetAllPrograms();
                t0 = ::GetTickCount();
            }
        } else {
            DWORD now;
            // In this mode no frame is skipped. The wait does not pump messages, so input is
            // handled once per frame.
            while ((now = ::GetTickCount()) - t0 < g_dFrameTime) {
            }
            ++frame;
            t0 = now;
            if (frame >= end) {
                frame = start;
                StepRandom(end);
                ResetAllPrograms();
            }
        }
    } while (m_bPlaying == 1);

    if (g_pBackground)
        g_pBackground->StopChildSaver(workspace);
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i)
        static_cast<CProgramData*>(g_ProgramList[i])->EnableRandomMotion(FALSE);
    if (g_FrameViewHooks.enableMainWindows)
        g_FrameViewHooks.enableMainWindows(TRUE);

    if (m_hWnd) {
        ModifyStyle(0, WS_CAPTION, SWP_FRAMECHANGED);
        RedrawWindow();
        m_pFrameView->EnableWindow(TRUE);
        m_TimeLabel.EnableWindow(TRUE);
        m_TimeLabel.RedrawWindow();
        for (size_t i = 0; i < sizeof kPlayDisabled / sizeof kPlayDisabled[0]; ++i) {
            HWND button = ::GetDlgItem(m_hWnd, static_cast<int>(kPlayDisabled[i]));
            if (!button)
                continue;
            DWORD style = static_cast<DWORD>(::GetWindowLong(button, GWL_STYLE)) & ~DWORD(WS_DISABLED);
            ::SetWindowLong(button, GWL_STYLE, static_cast<LONG>(style | styles[i]));
            ::EnableWindow(button, (styles[i] & WS_DISABLED) ? FALSE : TRUE);
            ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
        SetButtonIcons(IDI_FE_PLAY);
        // The window goes back exactly where it was.
        CRect after;
        GetWindowRect(&after);
        if (after != before)
            ::SetWindowPos(m_hWnd, HWND_TOP, before.left, before.top, before.Width(), before.Height(), 0);
    }

    // The selection comes back before SetCurrentFrame, whose redraw then shows it.
    if (g_pSelection)
        g_pSelection->CopyFrom(savedSelection);
    m_pFrameView->SetCurrentFrame(frame, 1, 0);

    s_bPlayRunning = 0;
    if (createVisible && g_FrameViewHooks.showCreateWindow)
        g_FrameViewHooks.showCreateWindow(TRUE);
    if (g_FrameViewHooks.refreshInformation)
        g_FrameViewHooks.refreshInformation(m_pFrameView->GetCurrentFrame());
}

int GetLastKeyFrame()
{
    // No placements, no keys: the whole timeline.
    if (g_ProgramList.GetSize() == 0)
        return g_nFrameCount;
    int largest = 0;
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
        auto* p = static_cast<CProgramData*>(g_ProgramList[i]);
        // Seeking to the end makes m_nLastReachedFrame tell how far the placement got. The
        // placements are left evaluated at that frame, not where they were, and an early return
        // leaves the later ones unvisited. The result can be 0, which OnPlay handles as an empty
        // range.
        p->SeekFrame(g_nFrameCount, 0, TRUE);
        largest = std::max(largest, static_cast<int>(p->m_nLastReachedFrame));
        if (largest >= g_nFrameCount)
            return g_nFrameCount;
    }
    return largest;
}
