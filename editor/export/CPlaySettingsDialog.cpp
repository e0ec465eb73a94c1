/*
 * Edits the play range globals through a dialog that shows frames as text, in frames or seconds.
 * OnInitDialog fixes the unit and remembers each shown text with its frame; OnOK turns the texts
 * back into frames through FrameOf and stores them. Apart from the start frame, which export mode
 * resets on opening, the globals change only in OnOK.
 */
#include "editor/export/CPlaySettingsDialog.h"

#include "editor/export/PlayRange.h"
#include "engine/database/ProjectGlobals.h"
#include "platform/framework/CWinApp.h"
#include "platform/framework/DataExchange.h"
#include "resources/editor/resource.h"

#include <algorithm>
#include <cstdlib>

BEGIN_MESSAGE_MAP(CPlaySettingsDialog, CBaseDialog)
    ON_BN_CLICKED(IDC_PLAY_AUTO, OnAuto)
    ON_BN_CLICKED(IDC_PLAY_MANUAL, OnManual)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CPlaySettingsDialog::CPlaySettingsDialog(CWnd* pParent, int nExportMode)
    : CBaseDialog(IDD_PLAY_SETTINGS, pParent), m_bAuto(0), m_bManual(0), m_bFromCurrent(0),
      m_nExportMode(nExportMode)
{
}

CPlaySettingsDialog::~CPlaySettingsDialog() = default;

LONG CPlaySettingsDialog::FrameOf(const CString& text, const CString& shown, LONG nShownFrame) const
{
    // Shown texts are rounded, so converting an untouched one back could land on a neighbouring
    // frame.
    if (text == shown)
        return nShownFrame;
    return std::min<LONG>(PlayFrameFromValue(std::atof(text), m_bSeconds), LONG(g_nFrameCount));
}

void CPlaySettingsDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PLAY_AUTO, m_bAuto);
    DDX_Check(pDX, IDC_PLAY_MANUAL, m_bManual);
    DDX_Check(pDX, IDC_PLAY_FROM_CURRENT, m_bFromCurrent);
    DDX_Text(pDX, IDC_PLAY_MANUAL_END, m_strEnd);
    DDX_Text(pDX, IDC_PLAY_MANUAL_START, m_strStart);
    // The checks below concern typed input only, and they run with the automatic range chosen too.
    if (!pDX->m_bSaveAndValidate)
        return;
    // The range in the dialog's unit; the frame count's bound is rounded
    // as the texts are shown, so that the dialog takes the values it shows.
    const double start = std::atof(m_strStart), end = std::atof(m_strEnd);
    // Formatting the count and reading it back gives it the same rounding as the texts it is
    // compared with.
    const double count = std::atof(FormatPlayFrame(g_nFrameCount, m_bSeconds));
    pDX->PrepareEditCtrl(IDC_PLAY_MANUAL_START);
    // The max keeps this range valid for a negative end: with start 0 and end -5 the start passes,
    // and the check below then rejects the end. PrepareEditCtrl names the field a failed check
    // refers to.
    DDV_MinMaxDouble(pDX, start, 0.0, std::max(end, 0.0));
    pDX->PrepareEditCtrl(IDC_PLAY_MANUAL_END);
    // With start 120, end 130 and a count of 100, the limits become 120 to 120 and the end is
    // refused.
    DDV_MinMaxDouble(pDX, end, start, std::max(count, start));
}

BOOL CPlaySettingsDialog::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    if (m_nExportMode == 1) {
        if (CWnd* start = GetDlgItem(IDC_PLAY_MANUAL_START))
            start->EnableWindow(FALSE);
        if (CWnd* current = GetDlgItem(IDC_PLAY_FROM_CURRENT))
            current->EnableWindow(FALSE);
        // Set before the shown start is taken from it below.
        g_nPlayStartFrame = 0;
    }
    m_bSeconds = PlayShowsSeconds();
    // -1 stands for a frame not set: the end then shows the last frame, g_nFrameCount - 1, and the
    // start shows 0.
    m_nShownEnd = g_nPlayEndFrame == -1 ? LONG(g_nFrameCount - 1) : LONG(g_nPlayEndFrame);
    m_nShownStart = g_nPlayStartFrame == -1 ? 0 : LONG(g_nPlayStartFrame);
    m_strShownEnd = FormatPlayFrame(m_nShownEnd, m_bSeconds);
    m_strShownStart = FormatPlayFrame(m_nShownStart, m_bSeconds);
    m_strEnd = m_strShownEnd;
    m_strStart = m_strShownStart;
    SetDlgItemText(IDC_PLAY_AUTO_START, FormatPlayFrame(0, m_bSeconds));
    SetDlgItemText(IDC_PLAY_AUTO_END, FormatPlayFrame(PlayLastKeyFrame(), m_bSeconds));
    SetDlgItemText(IDC_PLAY_UNIT, m_bSeconds ? "単位：秒" : "単位：フレーム");
    m_bAuto = g_bAutoPlayRange == 1 ? 1 : 0;
    m_bManual = m_bAuto ? 0 : 1;
    m_bFromCurrent = g_bPlayFromCurrent;
    UpdateData(FALSE);
    return TRUE;
}

void CPlaySettingsDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The automatic range leaves the manual start and end frames in the globals untouched.
    if (m_bAuto) {
        g_bAutoPlayRange = 1;
    } else {
        g_bAutoPlayRange = 0;
        g_nPlayStartFrame = int(FrameOf(m_strStart, m_strShownStart, m_nShownStart));
        g_nPlayEndFrame = int(FrameOf(m_strEnd, m_strShownEnd, m_nShownEnd));
    }
    g_bPlayFromCurrent = BYTE(m_bFromCurrent);
    // Both choices share one profile number: 1 for automatic plus 2 for starting at the current
    // frame, so both together are stored as 3.
    if (m_nExportMode != 1) {
        if (CWinApp* app = AfxGetApp())
            app->WriteProfileInt(kPlayProfileSection, kPlayFlagEntry,
                                 (g_bAutoPlayRange == 1 ? 1 : 0) + (g_bPlayFromCurrent == 1 ? 2 : 0));
    }
    EndDialog(IDOK);
}

void CPlaySettingsDialog::OnAuto()
{
    // The result is not needed: DoDataExchange reads both texts before it checks them, so even a
    // refused text is kept and written back below.
    UpdateData(TRUE);
    m_bAuto = 1;
    m_bManual = 0;
    UpdateData(FALSE);
}

void CPlaySettingsDialog::OnManual()
{
    UpdateData(TRUE);
    m_bAuto = 0;
    m_bManual = 1;
    UpdateData(FALSE);
}

HBRUSH CPlaySettingsDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH hbr = CBaseDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    return CtlColorDisabled(pDC, pWnd, nCtlColor, hbr);
}
