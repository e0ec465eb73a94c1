/*
 * Fills and centres the about box: OnInitDialog joins two globals into the text and sends it
 * through DoDataExchange into the control.
 */
#include "saver/CAboutDialog.h"

#include "resources/saver/resource.h"
#include "saver/SaverScene.h"

namespace {
void CenterOnScreen(CWnd& wnd)
{
    CRect rect;
    wnd.GetWindowRect(&rect);
    int x = (::GetSystemMetrics(SM_CXSCREEN) - rect.Width()) / 2;
    int y = (::GetSystemMetrics(SM_CYSCREEN) - rect.Height()) / 2;
    // A window larger than the screen is held at its top or left edge: width 1000 on 800 gives x =
    // -100, used as 0.
    wnd.SetWindowPos(nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
} // namespace

CAboutDialog::CAboutDialog() : CBaseDialog(IDD_SAVER_ABOUT, nullptr) {}

CAboutDialog::~CAboutDialog() = default;

void CAboutDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ABOUT_TEXT, m_strText);
}

BOOL CAboutDialog::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    CenterOnScreen(*this);
    m_strText = g_strAuthor + "\n" + g_strAppInfo;
    UpdateData(FALSE);
    return TRUE;
}
