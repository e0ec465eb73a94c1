/*
 * Shows the name, position, scale and time of the first selected item, pulled from a source object
 * on each refresh. Activate switches updating on, and Refresh then fills the fields and shows or
 * hides the window to suit the selection. Closing or destroying goes through Leave, which saves
 * the window's place and switches updating off.
 */
#include "editor/shell/CInformationDialog.h"

#include "editor/shell/CInformationSource.h"
#include "editor/shell/EditorGlobals.h"
#include "editor/shell/WindowRect.h"
#include "engine/database/ProjectGlobals.h"
#include "platform/framework/CWinApp.h"
#include "resources/editor/resource.h"

namespace {
const char kRectName[] = "g_EditViewInfomationDialog";
const UINT_PTR kRefreshTimer = 150;
const UINT kNoAction = 108;
} // namespace

BEGIN_MESSAGE_MAP(CInformationDialog, CBaseDialog)
    ON_WM_CREATE()
    ON_COMMAND(kNoAction, OnCommand108)
    ON_WM_CLOSE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CInformationDialog::CInformationDialog() : CBaseDialog(IDD_INFORMATION) {}

CInformationDialog::~CInformationDialog() = default;

void CInformationDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INFO_NAME, m_NameEdit);
    DDX_Text(pDX, IDC_INFO_NAME, m_strName);
    DDX_Text(pDX, IDC_INFO_Y, m_nY);
    DDX_Text(pDX, IDC_INFO_X, m_nX);
    // Frames count from 1 inside but from 0 on screen, so frame 1 reads 0. The exchange uses a
    // local copy, so a number read back from the control never reaches m_nFrame.
    int shownFrame = m_nFrame - 1;
    DDX_Text(pDX, IDC_INFO_FRAME, shownFrame);
    DDX_Text(pDX, IDC_INFO_SCALE_X, m_strScaleX);
    DDX_Text(pDX, IDC_INFO_SCALE_Y, m_strScaleY);
    DDX_Text(pDX, IDC_INFO_SECONDS, m_strSeconds);
}

int CInformationDialog::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (lpCreateStruct)
        m_DefaultRect = *lpCreateStruct;
    return CBaseDialog::OnCreate(lpCreateStruct);
}

void CInformationDialog::Clear()
{
    m_strName.Empty();
    m_strScaleX.Empty();
    m_strScaleY.Empty();
    m_strSeconds.Empty();
    m_nX = m_nY = 0;
    m_dScaleX = m_dScaleY = 0.0;
}

// A negative frame means the source's current one. Nothing happens until the dialog is live and
// has a source.
void CInformationDialog::Refresh(int nFrame)
{
    if (!m_bLive || !m_pSource)
        return;
    m_nFrame = nFrame < 0 ? m_pSource->GetCurrentFrame() : nFrame;
    if (!m_pSource->FrameViewExists())
        return;

    const int index = m_pSource->GetFirstSelected();
    CInformationPlacement placement;
    if (index >= 0 && m_pSource->ReadPlacement(index, m_nFrame, placement) && !placement.bSound) {
        // Time also starts at 0 for frame 1: with a frame time of 50 ms, frame 31 gives 30 * 50 *
        // 0.001 = "1.50".
        m_strSeconds.Format("%.2f", (m_nFrame - 1) * g_dFrameTime * 0.001);
        m_strName = placement.strName;
        if (placement.bHasMotion) {
            m_nX = static_cast<int>(placement.dX);
            m_nY = static_cast<int>(placement.dY);
            m_dScaleX = placement.dScaleX;
            m_dScaleY = placement.dScaleY;
            m_strScaleX.Format("%.2f", m_dScaleX);
            m_strScaleY.Format("%.2f", m_dScaleY);
        } else {
            // An item without motion still shows its name and time; its scales are left blank
            // rather than shown as zero.
            m_nX = m_nY = 0;
            m_dScaleX = m_dScaleY = 0.0;
            m_strScaleX.Empty();
            m_strScaleY.Empty();
        }
        if (m_hWnd) {
            UpdateData(FALSE);
            if (!IsWindowVisible())
                ShowWindow(SW_SHOWNA);
        }
        m_nLastIndex = index;
        return;
    }
    // With no selection, an unreadable placement or a sound, the fields are emptied before hiding,
    // so old values do not linger.
    Clear();
    if (m_hWnd) {
        UpdateData(FALSE);
        if (IsWindowVisible())
            ShowWindow(SW_HIDE);
    }
}

void CInformationDialog::Activate(BOOL bOn)
{
    m_bLive = bOn ? 1 : 0;
    if (bOn)
        Refresh(-1);
}

// Can run twice in one teardown, from DestroyWindow and again from OnDestroy, so its steps must
// bear repeating.
void CInformationDialog::Leave()
{
    g_ViewDialogID &= ~4u;
    if (m_hWnd)
        SaveWindowRect(kRectName, this);
    m_bLive = 0;
}

void CInformationDialog::OnClose()
{
    // Comes before the profile write, so the stored mask already has this dialog's bit cleared.
    // The window is only hidden, and the cleared live flag keeps a later refresh from showing it
    // again.
    Leave();
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(g_ProfileSection, "g_ViewDialogID", static_cast<int>(g_ViewDialogID));
    ShowWindow(SW_HIDE);
}

BOOL CInformationDialog::DestroyWindow()
{
    // Done while the window still exists, since its rectangle cannot be read afterwards.
    if (m_hWnd)
        Leave();
    return CBaseDialog::DestroyWindow();
}

void CInformationDialog::OnDestroy()
{
    Leave();
    CBaseDialog::OnDestroy();
}

void CInformationDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kRefreshTimer)
        Refresh(-1);
}
