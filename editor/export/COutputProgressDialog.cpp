/*
 * Shows the progress of an operation that runs on the same thread as the window. Create disables
 * the owner, and DestroyWindow or the destructor enables it again. Range and step may be set
 * before the window exists: they are kept in members and OnInitDialog applies them. SetPos,
 * OffsetPos, StepIt and CheckCancel dispatch waiting messages first, which is how a click on
 * Cancel reaches m_bCancel while the operation is busy.
 */
#include "editor/export/COutputProgressDialog.h"

#include "platform/framework/CWinApp.h"
#include "platform/framework/DataExchange.h"
#include "resources/editor/resource.h"
#include "resources/saver/resource.h"

#include <string>

namespace {
// May copy EditorIds although that is defined further down: a table of constants is filled before
// any dynamic initialisation runs. An entry computed at run time would break this.
COutputProgressDialog::Ids s_programIds = COutputProgressDialog::EditorIds;
LPCTSTR const kFallbackCaption = "進行中...";
} // namespace

const COutputProgressDialog::Ids COutputProgressDialog::EditorIds = {
    IDD_OUTPUT_PROGRESS, IDC_OUTPUT_BAR, IDC_OUTPUT_PERCENT, IDC_OUTPUT_STATUS, IDS_OUTPUT_CAPTION};
const COutputProgressDialog::Ids COutputProgressDialog::SaverIds = {
    IDD_STARTUP_PROGRESS, IDC_STARTUP_BAR, IDC_STARTUP_PERCENT, IDC_STARTUP_STATUS, IDS_STARTUP_CAPTION};

void COutputProgressDialog::SetProgramIds(const Ids& ids) { s_programIds = ids; }

COutputProgressDialog::COutputProgressDialog(int nCaptionID) : m_ids(s_programIds)
{
    m_nCaptionID = nCaptionID ? nCaptionID : static_cast<int>(m_ids.nDefaultCaption);
}

COutputProgressDialog::~COutputProgressDialog()
{
    // Must happen here: once this destructor is done, a virtual call from CDialog no longer
    // reaches this class's DestroyWindow, and the owner would stay disabled.
    if (GetSafeHwnd())
        COutputProgressDialog::DestroyWindow();
}

BOOL COutputProgressDialog::Create(CWnd* pOwner)
{
    HWND hTop = nullptr;
    CWnd* pSafeOwner = CWnd::GetSafeOwner(pOwner, &hTop);
    m_hOwner = pSafeOwner ? pSafeOwner->GetSafeHwnd() : nullptr;
    m_pParentWnd = pSafeOwner;
    // Only an owner that was enabled is disabled and noted, so RestoreOwner never enables a window
    // that someone else had disabled.
    if (m_hOwner && ::IsWindowEnabled(m_hOwner)) {
        ::EnableWindow(m_hOwner, FALSE);
        m_bOwnerDisabled = 1;
    }
    if (!CDialog::Create(m_ids.nDialog, pSafeOwner)) {
        RestoreOwner();
        return FALSE;
    }
    return TRUE;
}

BOOL COutputProgressDialog::DestroyWindow()
{
    // Comes before the window goes: with its owner still disabled, Windows would activate some
    // other window instead.
    RestoreOwner();
    return CDialog::DestroyWindow();
}

void COutputProgressDialog::RestoreOwner()
{
    // The owner may have been destroyed meanwhile. Clearing the flag makes a second call harmless.
    if (m_bOwnerDisabled && m_hOwner && ::IsWindow(m_hOwner))
        ::EnableWindow(m_hOwner, TRUE);
    m_bOwnerDisabled = 0;
}

void COutputProgressDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, static_cast<int>(m_ids.nBar), m_Progress);
}

BOOL COutputProgressDialog::OnInitDialog()
{
    // The base call runs the data exchange that attaches m_Progress, so the bar can be set up only
    // after it.
    CDialog::OnInitDialog();
    m_Progress.SetRange32(m_nLower, m_nUpper);
    m_Progress.SetStep(m_nStep);
    m_Progress.SetPos(m_nLower);
    std::string caption;
    if (m_nCaptionID > 0 && LoadStringText(GetProgramResourceModule(), static_cast<UINT>(m_nCaptionID), caption) &&
        !caption.empty())
        SetWindowText(caption.c_str());
    else
        SetWindowText(kFallbackCaption);
    return TRUE;
}

// Empty so that Enter does not close the window in the middle of the operation.
void COutputProgressDialog::OnOK() {}

void COutputProgressDialog::OnCancel() { m_bCancel = 1; }

void COutputProgressDialog::Pump()
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Returns at once after posting the quit again; going on would fetch the same message
        // forever.
        if (msg.message == WM_QUIT) {
            // Left for the loop around the operation to end on.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // The handle is tested for each message, since a dispatched one may have destroyed the
        // window.
        if (GetSafeHwnd() && ::IsDialogMessage(m_hWnd, &msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

CString COutputProgressDialog::PercentText(int nPos) const
{
    // In the range 30 to 70, position 40 gives 100 * 10 / 40 = 25. The 64-bit arithmetic keeps the
    // product from overflowing, and an empty or reversed range gives 0. In the range 0 to 100,
    // position 150 shows "50%".
    long long width = static_cast<long long>(m_nUpper) - m_nLower;
    long long p = width > 0 ? 100LL * (static_cast<long long>(nPos) - m_nLower) / width : 0;
    // Past either end the text wraps round rather than growing.
    if (p != 100)
        p %= 100;
    CString text;
    text.Format("%d%c", static_cast<int>(p), '%');
    return text;
}

void COutputProgressDialog::ShowPercent(int nPos)
{
    CWnd* pText = GetDlgItem(static_cast<int>(m_ids.nPercent));
    if (!pText)
        return;
    CString text = PercentText(nPos);
    CString current;
    pText->GetWindowText(current);
    // Setting the text only when it differs spares a repaint on every report.
    if (current != text)
        pText->SetWindowText(text);
}

void COutputProgressDialog::SetStatus(LPCTSTR lpszText)
{
    if (GetSafeHwnd())
        SetDlgItemText(static_cast<int>(m_ids.nStatus), lpszText);
}

void COutputProgressDialog::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
    if (m_Progress.GetSafeHwnd())
        m_Progress.SetRange32(nLower, nUpper);
}

void COutputProgressDialog::SetStep(int nStep)
{
    m_nStep = nStep;
    if (m_Progress.GetSafeHwnd())
        m_Progress.SetStep(nStep);
}

int COutputProgressDialog::SetPos(int nPos)
{
    if (!GetSafeHwnd())
        return 0;
    Pump();
    // Checked again because the pump may have destroyed the window. A result of 0 can therefore
    // mean either no window or a previous position of 0.
    if (!m_Progress.GetSafeHwnd())
        return 0;
    int previous = m_Progress.SetPos(nPos);
    ShowPercent(nPos);
    return previous;
}

int COutputProgressDialog::OffsetPos(int nDelta)
{
    if (!GetSafeHwnd())
        return 0;
    Pump();
    if (!m_Progress.GetSafeHwnd())
        return 0;
    int previous = m_Progress.OffsetPos(nDelta);
    ShowPercent(previous + nDelta);
    return previous;
}

int COutputProgressDialog::StepIt()
{
    if (!GetSafeHwnd())
        return 0;
    Pump();
    if (!m_Progress.GetSafeHwnd())
        return 0;
    int previous = m_Progress.StepIt();
    // The text follows the sum, not the bar: with step 10 in 0 to 100, a previous position of 100
    // shows "10%".
    ShowPercent(previous + m_nStep);
    return previous;
}

int COutputProgressDialog::CheckCancel()
{
    if (!GetSafeHwnd())
        return 0;
    Pump();
    return TakeCancel();
}

int COutputProgressDialog::TakeCancel()
{
    if (!GetSafeHwnd())
        return 0;
    // Reading clears the flag, so several presses before one call are reported once.
    int cancel = m_bCancel;
    m_bCancel = 0;
    return cancel;
}
