/*
 * Shows one of two child pages below a kind combo and resizes itself to fit. ShowPage deletes the
 * old page before it creates the next, so at most one page exists at a time. The pages work on
 * m_pBackground, which the editor owns. OK and Cancel are passed to the page with a live window,
 * and the page comes back through EndFromPage to close the editor.
 */
#include "editor/editors/CBKEditorDialog.h"

#include "editor/editors/CBKColorDialog.h"
#include "editor/editors/CBKGraphicDialog.h"
#include "engine/media/CBKObjectData.h"
#include "platform/window/WinUser.h"
#include "resources/editor/resource.h"

namespace {
// The two kinds, set off from the combo's edge as the editor has always
// shown them.
const char kItemColour[] = "             無 地";
const char kItemFile[] = "           背景画像";
} // namespace

BEGIN_MESSAGE_MAP(CBKEditorDialog, CBaseDialog)
    ON_CBN_SELCHANGE(IDC_BK_KIND, OnKindChange)
END_MESSAGE_MAP()

CBKEditorDialog::CBKEditorDialog(CWnd* pParent)
    : CBaseDialog(IDD_BK_EDITOR, pParent), m_rcInitial{0, 0, 0, 0}, m_pGraphicPage(nullptr),
      m_pColorPage(nullptr), m_pBackground(new CBKObjectData(TRUE))
{
}

CBKEditorDialog::~CBKEditorDialog()
{
    // The pages hold a pointer to this editor and reach the background through it, so they go
    // before the background does.
    DeletePages();
    delete m_pBackground;
}

void CBKEditorDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BK_KIND, m_KindCombo);
    DDX_CBString(pDX, IDC_BK_KIND, m_strKind);
}

BOOL CBKEditorDialog::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    // Taken before any page is shown: ShowPage uses it as the editor's bare size.
    GetWindowRect(&m_rcInitial);
    m_KindCombo.ResetContent();
    // The items are added in the order of itemColour and itemFile, because ShowPage takes the
    // combo index as the kind.
    m_KindCombo.AddString(kItemColour);
    m_KindCombo.AddString(kItemFile);
    m_KindCombo.SetCurSel(m_pBackground->m_nKind != CBKObjectData::bkColour ? itemFile : itemColour);
    UpdateData(TRUE);
    ShowPage(m_KindCombo.GetCurSel());
    DragAcceptFiles(TRUE);
    return TRUE;
}

void CBKEditorDialog::DeletePages()
{
    // Destroying a file page stops its preview.
    if (m_pGraphicPage != nullptr) {
        // A page whose Create failed has an object but no window, so the two are checked
        // separately. Clearing the pointers lets this run again, as it does from ShowPage and then
        // from the destructor.
        if (m_pGraphicPage->GetSafeHwnd() != nullptr)
            m_pGraphicPage->DestroyWindow();
        delete m_pGraphicPage;
        m_pGraphicPage = nullptr;
    }
    if (m_pColorPage != nullptr) {
        if (m_pColorPage->GetSafeHwnd() != nullptr)
            m_pColorPage->DestroyWindow();
        delete m_pColorPage;
        m_pColorPage = nullptr;
    }
}

void CBKEditorDialog::ShowPage(int nItem)
{
    DeletePages();
    CWnd* page = nullptr;
    if (nItem == itemColour) {
        m_pColorPage = new CBKColorDialog(this);
        if (m_pColorPage->Create(IDD_BK_COLOR, this))
            page = m_pColorPage;
    } else if (nItem == itemFile) {
        m_pGraphicPage = new CBKGraphicDialog(this);
        if (m_pGraphicPage->Create(IDD_BK_GRAPHIC, this))
            page = m_pGraphicPage;
    }
    LONG pageHeight = 0;
    if (page != nullptr && page->GetSafeHwnd() != nullptr) {
        RECT rc;
        page->GetWindowRect(&rc);
        // The height is worked out from the initial rectangle, not the current one, so that
        // switching pages doesn't add up. An editor 120 high with a page of 200 becomes 120 + 200
        // + 10 = 330; without a page it is 130.
        pageHeight = rc.bottom - rc.top;
    }
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, m_rcInitial.right - m_rcInitial.left,
                   m_rcInitial.bottom - m_rcInitial.top + pageHeight + 10, SWP_NOMOVE);
}

void CBKEditorDialog::OnKindChange()
{
    UpdateData(TRUE);
    ShowPage(m_KindCombo.GetCurSel());
}

void CBKEditorDialog::OnOK()
{
    // The page closes the editor itself through EndFromPage, so nothing is ended here; a page that
    // returns early leaves the editor open.
    if (m_pGraphicPage != nullptr && m_pGraphicPage->GetSafeHwnd() != nullptr)
        m_pGraphicPage->OnOK();
    else if (m_pColorPage != nullptr && m_pColorPage->GetSafeHwnd() != nullptr)
        m_pColorPage->OnOK();
    else
        EndDialog(IDCANCEL);   // no page: nothing was written
}

void CBKEditorDialog::OnCancel()
{
    if (m_pGraphicPage != nullptr && m_pGraphicPage->GetSafeHwnd() != nullptr)
        m_pGraphicPage->OnCancel();
    else if (m_pColorPage != nullptr && m_pColorPage->GetSafeHwnd() != nullptr)
        m_pColorPage->OnCancel();
    else
        EndDialog(IDCANCEL);
}

void CBKEditorDialog::EndFromPage(int nResult) { EndDialog(nResult); }

BOOL CBKEditorDialog::OnToolTipNotify(UINT id, NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<TOOLTIPTEXT*>(pNMHDR);
    // With TTF_IDISHWND set, idFrom carries the control's window handle instead of its id, hence
    // the GetDlgCtrlID call.
    if (info != nullptr && (info->uFlags & TTF_IDISHWND) &&
        ::GetDlgCtrlID(reinterpret_cast<HWND>(info->hdr.idFrom)) == IDC_BK_KIND) {
        // Static because the tooltip reads the text through lpszText after this method has
        // returned.
        static CString s_text;
        if (!s_text.LoadString(IDS_BK_KIND_TIP))
            return FALSE;
        info->lpszText = const_cast<LPSTR>(static_cast<LPCTSTR>(s_text));
        return TRUE;
    }
    return CBaseDialog::OnToolTipNotify(id, pNMHDR, pResult);
}
