/*
 * Shows the settings window: a live preview of the scene, facts about the project and the exit-key
 * option. Building the dialog also builds the preview's window object, so the project globals are
 * ready when OnInitDialog creates the preview and copies them into the members that DoDataExchange
 * moves to the controls. OnOK reads the controls back and stores the option, and the destructor
 * takes the preview down.
 */
#include "saver/CSaverSettingsDialog.h"

#include "engine/database/PathUtil.h"
#include "engine/database/ProjectGlobals.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CPaintDC.h"
#include "platform/framework/CWinApp.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"
#include "platform/window/Menus.h"
#include "resources/saver/resource.h"
#include "saver/CAboutDialog.h"
#include "saver/SaverScene.h"
#include "saver/SaverGlobals.h"
#include "saver/SaverModes.h"

namespace {
// Timer of the preview's saver window that draws the frames.
const UINT_PTR kPreviewTimer = 1;

void CenterOnScreen(CWnd& wnd)
{
    CRect rect;
    wnd.GetWindowRect(&rect);
    // Half of the free space goes to each side: a window 400 pixels wide on a screen of 1024 lands
    // at x = 312. A window larger than the screen gives a negative value, which is raised to 0 so
    // that its top left corner stays visible.
    int x = (::GetSystemMetrics(SM_CXSCREEN) - rect.Width()) / 2;
    int y = (::GetSystemMetrics(SM_CYSCREEN) - rect.Height()) / 2;
    wnd.SetWindowPos(nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HICON LoadSaverIcon()
{
    CWinApp* app = AfxGetApp();
    return app ? app->LoadIcon(IDI_SAVER) : ::LoadIcon(GetProgramResourceModule(), MAKEINTRESOURCE(IDI_SAVER));
}
} // namespace

BEGIN_MESSAGE_MAP(CSaverSettingsDialog, CBaseDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_MESSAGE(WM_POWERBROADCAST, OnPowerBroadcast)
END_MESSAGE_MAP()

CSaverSettingsDialog::CSaverSettingsDialog(CWnd* pParent)
    : CSaverSettingsDialog(pParent, NewSaverWindow(SAVER_MODE_SETTINGS))
{
}

// Takes ownership of pPreview; null is allowed and means a dialog without a preview.
CSaverSettingsDialog::CSaverSettingsDialog(CWnd* pParent, CWnd* pPreview)
    : CBaseDialog(IDD_SAVER_SETTINGS, pParent), m_hIcon(LoadSaverIcon()), m_pPreview(pPreview)
{
}

CSaverSettingsDialog::~CSaverSettingsDialog()
{
    // The window may never have been created, or may already be gone with the dialog's, so the
    // handle is checked before it is destroyed.
    if (m_pPreview != nullptr && m_pPreview->GetSafeHwnd() != nullptr)
        m_pPreview->DestroyWindow();
    delete m_pPreview;
}

void CSaverSettingsDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    // The exit-key check box is exchanged twice, here as a window that can be hidden and below as
    // a value.
    DDX_Control(pDX, IDC_SETTINGS_STOPKEY_FORCED, m_wndStopKeyForced);
    DDX_Control(pDX, IDC_SETTINGS_STOPKEY, m_wndStopKey);
    DDX_Text(pDX, IDC_SETTINGS_BITS, m_nBits);
    DDX_Text(pDX, IDC_SETTINGS_HEIGHT, m_nHeight);
    DDX_Text(pDX, IDC_SETTINGS_INFO, m_strInfo);
    DDX_Text(pDX, IDC_SETTINGS_AUTHOR, m_strAuthor);
    DDX_Text(pDX, IDC_SETTINGS_TIME, m_strTime);
    DDX_Text(pDX, IDC_SETTINGS_WIDTH, m_nWidth);
    DDX_Check(pDX, IDC_SETTINGS_STOPKEY, m_nStopKeyCheck);
}

BOOL CSaverSettingsDialog::PreTranslateMessage(MSG* pMsg) { return CBaseDialog::PreTranslateMessage(pMsg); }

BOOL CSaverSettingsDialog::CreatePreview(const CRect& rect)
{
    // The preview stretches every frame over its client area.
    return CreateSaverWindow(m_pPreview, 0, WS_CHILD | WS_VISIBLE, rect, m_hWnd);
}

BOOL CSaverSettingsDialog::OnInitDialog()
{
    CBaseDialog::OnInitDialog();

    // Without a preview object the dialog shows the facts alone.
    if (m_pPreview != nullptr) {
        CRect rect;
        if (CWnd* place = GetDlgItem(IDC_SETTINGS_PREVIEW)) {
            // The placeholder's rectangle comes in screen coordinates, but a child window is
            // placed in the client coordinates of its parent.
            place->GetWindowRect(&rect);
            ScreenToClient(&rect);
        }
        if (!CreatePreview(rect)) {
            // The close is posted, not sent, so that it is handled after the initialisation has
            // returned.
            PostMessage(WM_CLOSE);
            return FALSE;
        }
    }

    CenterOnScreen(*this);

    CString about;
    about.LoadString(IDS_ABOUT_SAVER);
    if (!about.IsEmpty()) {
        if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
            ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenu(menu, MF_STRING, IDM_SAVER_ABOUTBOX, about);
        }
    }

    SetWindowText(GetProgramBaseName());

    m_nBits = g_nProjectBits;
    m_nHeight = g_nProjectHeight;
    m_nWidth = static_cast<UINT>(g_nProjectWidth);
    m_strInfo = g_strAppInfo;
    m_strAuthor = g_strAuthor;
    // The frame time is in milliseconds, so 300 frames of 50 ms show as 15.00 seconds.
    m_strTime.Format("%.2f", g_nFrameCount * g_dFrameTime * 0.001);

    // A forced exit key leaves the user no choice: the check box gives way to the fixed notice and
    // counts as checked.
    if (g_ExitKeyForced != 0) {
        m_wndStopKey.ShowWindow(SW_HIDE);
        m_wndStopKey.EnableWindow(FALSE);
        m_nStopKeyCheck = 1;
    } else {
        m_wndStopKeyForced.ShowWindow(SW_HIDE);
        m_nStopKeyCheck = g_StopKeyCheck;
    }

    // Moves the members set above into the controls, so it has to follow all of them.
    UpdateData(FALSE);

    // The progress dialog stays until here because creating the preview can load the scene and
    // report to it.
    DestroyStartupProgressDialog();

    SetIcon(m_hIcon, FALSE);
    SetIcon(m_hIcon, TRUE);
    return TRUE;
}

void CSaverSettingsDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // A forced option is not written, so a choice stored earlier stays in the profile.
    if (g_ExitKeyForced == 0) {
        CWinApp* app = AfxGetApp();
        if (app != nullptr && !app->WriteProfileInt(g_ConfigSection, "StopKeyCheck", m_nStopKeyCheck)) {
            m_bStoreFailed = true;
            AfxMessageBox("設定を保存できませんでした。\n"
                          "設定フォルダ ($XDG_CONFIG_HOME またはホームの .config) に\n書き込めるか確かめてください。",
                          MB_OK | MB_ICONEXCLAMATION);
        }
        // The choice holds for this process even when it could not be stored.
        g_StopKeyCheck = static_cast<BYTE>(m_nStopKeyCheck);
    }
    EndDialog(IDOK);
}

void CSaverSettingsDialog::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of a system command itself, so they are masked off: 0xF063
    // compares as 0xF060. The menu ID must keep those bits zero.
    if ((nID & 0xFFF0) == IDM_SAVER_ABOUTBOX) {
        CAboutDialog about;
        about.DoModal();
        return;
    }
    CBaseDialog::OnSysCommand(nID, lParam);
}

void CSaverSettingsDialog::OnPaint()
{
    // A minimised dialog is shown by the window manager with the icon set
    // in OnInitDialog; there is no client area to draw it into.
    CBaseDialog::OnPaint();
}

HCURSOR CSaverSettingsDialog::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

LRESULT CSaverSettingsDialog::OnPowerBroadcast(WPARAM wParam, LPARAM)
{
    if (wParam == PBT_APMSUSPEND || wParam == PBT_APMRESUMESUSPEND) {
        // The preview's timer stops first, so that no further frame is started while the windows
        // close.
        if (m_pPreview != nullptr && m_pPreview->GetSafeHwnd() != nullptr)
            m_pPreview->KillTimer(kPreviewTimer);
        CWnd* main = AfxGetMainWnd();
        (main != nullptr ? main : this)->SendMessage(WM_CLOSE);
    }
    return TRUE;
}
