/*
 * Edits a text material through m_pText, a text surface that the dialog creates in OnInitDialog
 * and fills from the material's own. The font and colour handlers change that surface at once,
 * while the typed text stays in its edit field until OnFont, OnPreview or OnOK fetches it.
 * OnPreview and OnOK both rebuild the surface with SetText, the first to show it in a window, the
 * second as the result. The motion is kept apart in m_pMotion and is applied on OK.
 */
#include "editor/editors/CObjectTextEditDialog.h"

#include "editor/editors/CTextPreviewDialog.h"
#include "editor/editors/MaterialPreview.h"
#include "editor/editors/MotionControls.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/media/CTextSurface.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CFontDialog.h"
#include "platform/framework/CPaintDC.h"
#include "resources/editor/resource.h"

namespace {
const char kEmptyText[] = "「表示 文字列」に作りたい文を入力してください。";
}

BEGIN_MESSAGE_MAP(CObjectTextEditDialog, CBaseDialog)
    ON_WM_PAINT()
    ON_WM_DRAWITEM()
    ON_BN_CLICKED(IDC_MAT_FONT, OnFont)
    ON_BN_CLICKED(IDC_MAT_TEXT_COLOR, OnTextColour)
    ON_BN_CLICKED(IDC_MAT_KEY_COLOR, OnKeyColour)
    ON_BN_CLICKED(IDC_MAT_PREVIEW_BUTTON, OnPreview)
    ON_BN_CLICKED(IDC_MAT_RANDOM, OnRandomClicked)
    ON_BN_CLICKED(IDC_MAT_BLACK, OnTransparentClicked)
    ON_BN_CLICKED(IDC_MAT_ENTER, OnEnter)
    ON_CBN_SELCHANGE(IDC_MAT_TYPE, OnTypeChange)
END_MESSAGE_MAP()

CObjectTextEditDialog::CObjectTextEditDialog(CObjectData* pMaterial, LPCTSTR lpszName, CWnd* pParent)
    : CBaseDialog(IDD_OBJECT_TEXT_EDIT, pParent), m_pMaterial(pMaterial), m_strName(lpszName ? lpszName : ""),
      m_pMotion(new CGraphicMove)
{
}

CObjectTextEditDialog::~CObjectTextEditDialog()
{
    // Still null if OnInitDialog never ran, which delete accepts.
    delete m_pText;
    delete m_pMotion;
}

void CObjectTextEditDialog::DoDataExchange(CDataExchange* pDX)
{
    // The smooth and random boxes are not exchanged here, so UpdateData neither reads nor sets
    // them.
    CBaseDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MAT_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, 62);
    DDX_Check(pDX, IDC_MAT_BLACK, m_nTransparent);
    DDX_Text(pDX, IDC_MAT_TEXT, m_strDisplayText);
}

BOOL CObjectTextEditDialog::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    int smooth = 0, random = 0;
    if (m_pMaterial) {
        m_nTransparent = (m_pMaterial->m_nFlags & CObjectData::flagBlackTransparent) ? 1 : 0;
        TakeMaterialMotion(m_pMaterial, smooth, random, m_pMotion);
    }
    // These two boxes have no member in DoDataExchange and must be set directly.
    CheckDlgButton(IDC_MAT_SMOOTH, smooth ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MAT_RANDOM, random ? BST_CHECKED : BST_UNCHECKED);
    InitMotionControlsFrom(this, m_pMotion);
    // A new material, or one without a text surface, starts from the defaults of a fresh
    // CTextSurface.
    m_pText = new CTextSurface;
    if (m_pMaterial && m_pMaterial->m_pText)
        m_pText->Assign(m_pMaterial->m_pText);
    m_strDisplayText = m_pText->m_Text;
    ShowFontInformation(this, m_pText->m_LogFont);
    EnableMotionControls(this);
    UpdateData(FALSE);
    return TRUE;
}

void CObjectTextEditDialog::OnPaint()
{
    CPaintDC dc(this);
    // The surface is created late in OnInitDialog, so a paint message that comes earlier finds
    // none.
    if (m_pText) {
        PaintSwatch(this, IDC_MAT_TEXT_COLOR, m_pText->m_TextColour);
        PaintSwatch(this, IDC_MAT_KEY_COLOR, m_pText->m_KeyColour);
    }
}

void CObjectTextEditDialog::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT)
{
    if (!m_pText)
        return;
    if (nIDCtl == IDC_MAT_TEXT_COLOR)
        PaintSwatch(this, IDC_MAT_TEXT_COLOR, m_pText->m_TextColour);
    else if (nIDCtl == IDC_MAT_KEY_COLOR)
        PaintSwatch(this, IDC_MAT_KEY_COLOR, m_pText->m_KeyColour);
}

void CObjectTextEditDialog::OnFont()
{
    UpdateData(TRUE);
    // Stores the typed text even if the font dialog is cancelled, and lets the last line of this
    // method write the same text back.
    m_pText->m_Text = m_strDisplayText;
    // The dialog starts from a copy, so Cancel leaves the surface's font as it was.
    LOGFONT lf = m_pText->m_LogFont;
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT, nullptr, this);
    if (dlg.DoModal() != IDOK)
        return;
    dlg.GetCurrentFont(&m_pText->m_LogFont);
    ShowFontInformation(this, m_pText->m_LogFont);
    SetDlgItemText(IDC_MAT_TEXT, m_pText->m_Text);
}

void CObjectTextEditDialog::OnTextColour()
{
    // The colour is changed in place; the repaint is needed only when the call reports a change.
    if (ChooseSwatchColour(this, m_pText->m_TextColour))
        Invalidate(FALSE);
}

void CObjectTextEditDialog::OnKeyColour()
{
    if (ChooseSwatchColour(this, m_pText->m_KeyColour))
        Invalidate(FALSE);
}

void CObjectTextEditDialog::OnPreview()
{
    CString text;
    GetDlgItemText(IDC_MAT_TEXT, text);
    if (text.IsEmpty()) {
        AfxMessageBox(kEmptyText);
        return;
    }
    // Brings m_nTransparent up to date before it is passed to SetText.
    UpdateData(TRUE);
    // A copy is passed so that SetText does not get a pointer into the surface it is changing.
    LOGFONT lf = m_pText->m_LogFont;
    m_pText->SetText(text, &lf, m_pText->m_TextColour, m_pText->m_KeyColour, m_nTransparent);
    CTextPreviewDialog preview(m_pText, this);
    preview.DoModal();
}

void CObjectTextEditDialog::OnOK()
{
    GetDlgItemText(IDC_MAT_TEXT, m_strText);
    if (m_strText.IsEmpty()) {
        AfxMessageBox(kEmptyText);
        return;
    }
    m_nTransparent = IsDlgButtonChecked(IDC_MAT_BLACK) == BST_CHECKED ? 1 : 0;
    // With the box ticked, the key colour picked by the user gives way to one worked out from the
    // text colour. This must come before SetText, which takes the key colour as an argument.
    if (m_nTransparent)
        m_pText->m_KeyColour = TransparentKeyColour(m_pText->m_TextColour);
    LOGFONT lf = m_pText->m_LogFont;
    m_pText->SetText(m_strText, &lf, m_pText->m_TextColour, m_pText->m_KeyColour, 0);
    // By now the surface already holds the new text; a nonzero result only keeps the dialog open
    // for another try.
    if (ApplyMotionChoice(this, m_pMotion, m_nMotionType) != 0)
        return;
    // The name's length is checked here, so a name over 62 characters also keeps the dialog open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CObjectTextEditDialog::OnRandomClicked()
{
    UpdateData(TRUE);
    EnableMotionControls(this);
    UpdateData(FALSE);
    Invalidate(FALSE);
}

void CObjectTextEditDialog::OnTransparentClicked() { UpdateData(TRUE); }

void CObjectTextEditDialog::OnTypeChange() { ShowMotionDescription(this); }

// Takes the command and does nothing, so it is not routed any further.
void CObjectTextEditDialog::OnEnter() {}
