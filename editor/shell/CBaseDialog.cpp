/*
 * Answers tooltip requests and control colouring for dialogs built on this class. The colour rule
 * is a free function, so dialogs with another base can call it from their own handler.
 */
#include "editor/shell/CBaseDialog.h"

#include "editor/shell/ToolTipText.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Gdi.h"

namespace {
const COLORREF kDisabledBackground = 0xC0C0C0;

bool IsDisabledControl(CWnd* pWnd)
{
    return pWnd && pWnd->GetSafeHwnd() && (pWnd->GetStyle() & WS_DISABLED);
}
} // namespace

BEGIN_MESSAGE_MAP(CBaseDialog, CDialog)
    ON_WM_CTLCOLOR()
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipNotifyEntry)
END_MESSAGE_MAP()

CBaseDialog::CBaseDialog(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent), m_nIDDialog(nIDTemplate) {}

CBaseDialog::~CBaseDialog() = default;

void CBaseDialog::DoDataExchange(CDataExchange*) {}

BOOL CBaseDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    EnableToolTips(TRUE);
    return TRUE;
}

BOOL CBaseDialog::OnToolTipNotifyEntry(UINT id, NMHDR* pNMHDR, LRESULT* pResult)
{
    return OnToolTipNotify(id, pNMHDR, pResult);
}

BOOL CBaseDialog::OnToolTipNotify(UINT id, NMHDR* pNMHDR, LRESULT* pResult)
{
    return GetToolTipText(id, pNMHDR, pResult);
}

HBRUSH CBaseDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The base runs first because its brush is the one an enabled control keeps.
    HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    return CtlColorDisabled(pDC, pWnd, nCtlColor, hbr);
}

HBRUSH CtlColorDisabled(CDC* pDC, CWnd* pWnd, UINT, HBRUSH& hbr)
{
    if (!IsDisabledControl(pWnd))
        return hbr;
    // The background colour applies behind the text and the brush to the rest of the control, so
    // both must be grey to match.
    if (pDC)
        pDC->SetBkColor(kDisabledBackground);
    // Written through the reference, so the caller's variable changes along with the return value.
    hbr = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    return hbr;
}
