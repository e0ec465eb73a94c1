/*
 * Edits a clock material on a working CClockSurface of the dialog's own. A change of form, font,
 * colour or transparency goes through RebuildPreview, which replaces that clock with one built
 * from the present choices and restarts the timer; each tick draws the time into m_Preview and
 * paints it. OnInitDialog makes the clock that the handlers read, so it has to run before them.
 * OnOK gives the working clock its final format and leaves it in m_pClock.
 */
#include "editor/editors/CObjectClockEditDialog.h"

#include "editor/editors/MaterialPreview.h"
#include "editor/editors/MotionControls.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/media/CClockSurface.h"
#include "platform/framework/CFontDialog.h"
#include "platform/framework/CPaintDC.h"
#include "resources/editor/resource.h"

BEGIN_MESSAGE_MAP(CObjectClockEditDialog, CBaseDialog)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DRAWITEM()
    ON_BN_CLICKED(IDC_MAT_FONT, OnFont)
    ON_BN_CLICKED(IDC_MAT_TEXT_COLOR, OnTextColour)
    ON_BN_CLICKED(IDC_MAT_KEY_COLOR, OnKeyColour)
    ON_BN_CLICKED(IDC_MAT_RANDOM, OnRandomClicked)
    ON_BN_CLICKED(IDC_MAT_BLACK, OnTransparentClicked)
    ON_BN_CLICKED(IDC_MAT_ENTER, OnEnter)
    ON_CBN_SELCHANGE(IDC_MAT_TYPE, OnTypeChange)
    ON_CBN_SELCHANGE(IDC_MAT_CLOCK_FORM, OnFormChange)
END_MESSAGE_MAP()

CObjectClockEditDialog::CObjectClockEditDialog(CObjectData* pMaterial, LPCTSTR lpszName, CWnd* pParent)
    : CBaseDialog(IDD_OBJECT_CLOCK_EDIT, pParent), m_pMaterial(pMaterial), m_strName(lpszName ? lpszName : ""),
      m_pMotion(new CGraphicMove)
{
}

// m_pClock is still null when the dialog was never opened; deleting null does nothing.
CObjectClockEditDialog::~CObjectClockEditDialog()
{
    delete m_pClock;
    delete m_pMotion;
}

void CObjectClockEditDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MAT_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, 62);
    DDX_Check(pDX, IDC_MAT_BLACK, m_nTransparent);
}

int CObjectClockEditDialog::SelectedForm()
{
    // CB_GETCURSEL gives -1 when nothing is selected. That, like an index past the last form,
    // counts as form 0.
    int form = int(SendDlgItemMessage(IDC_MAT_CLOCK_FORM, CB_GETCURSEL));
    return form < 0 || form >= kClockFormatCount ? 0 : form;
}

BOOL CObjectClockEditDialog::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    int smooth = 0, random = 0;
    if (m_pMaterial) {
        m_nTransparent = (m_pMaterial->m_nFlags & CObjectData::flagBlackTransparent) ? 1 : 0;
        TakeMaterialMotion(m_pMaterial, smooth, random, m_pMotion);
    }
    // These two are set directly because DoDataExchange does not carry them.
    CheckDlgButton(IDC_MAT_SMOOTH, smooth ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MAT_RANDOM, random ? BST_CHECKED : BST_UNCHECKED);
    InitMotionControlsFrom(this, m_pMotion);

    m_pClock = new CClockSurface;
    CClockSurface* source = m_pMaterial ? m_pMaterial->m_pClock : nullptr;
    int form = 0;
    if (source) {
        // A format of -1 is turned into 0 on the material's own clock, before the copy, so that
        // the combo box and both clocks agree.
        if (source->m_Format == -1)
            source->m_Format = 0;
        form = source->m_Format;
        m_pClock->Assign(source);
    }
    SendDlgItemMessage(IDC_MAT_CLOCK_FORM, CB_SETCURSEL, WPARAM(form));
    ShowFontInformation(this, m_pClock->m_LogFont);
    EnableMotionControls(this);
    UpdateData(FALSE);

    // The bitmap has to exist before RebuildPreview runs, as DrawPreview gives up on a width of 0.
    CWnd* frame = GetDlgItem(IDC_MAT_PREVIEW);
    if (frame) {
        RECT rc;
        frame->GetClientRect(&rc);
        m_Preview.Create(nullptr, rc.right, rc.bottom, 24, FALSE);
    }
    RebuildPreview();
    return TRUE;
}

void CObjectClockEditDialog::RebuildPreview()
{
    KillTimer(kClockTimer);
    CByteArray blob;
    // The font and colours are read from the old clock, so the blob must be built before that
    // clock is deleted.
    BuildClockBlob(blob, SelectedForm(), &m_pClock->m_LogFont, m_pClock->m_TextColour, m_pClock->m_KeyColour);
    CClockSurface* clock = new CClockSurface;
    INT result = clock->SetFromBlob(blob.GetData(), DWORD(blob.GetSize()), m_nTransparent);
    // The new clock takes over even when the blob was refused, so m_pClock keeps pointing at a
    // live object. In that case the timer stays off and nothing is drawn.
    delete m_pClock;
    m_pClock = clock;
    if (result == 0) {
        SetTimer(kClockTimer, 500);
        DrawPreview();
    }
}

void CObjectClockEditDialog::DrawPreview()
{
    ClearPreview(&m_Preview);
    if (!m_pClock || m_Preview.GetWidth() == 0)
        return;
    LONG W = m_Preview.GetWidth(), H = m_Preview.GetHeight();
    // The clock renders onto a 32-bit surface, which is then copied to the 24-bit preview through
    // its device context.
    CDrawSurface work(DWORD(W), DWORD(H), 32);
    if (work.m_Status != 0)
        return;
    work.Fill(0);
    LONG w = LONG(m_pClock->GetWidth()), h = LONG(m_pClock->GetHeight());
    // Centres a clock smaller than the preview: 100 wide in 160 starts at (160 - 100) / 2 = 30. A
    // larger one starts at 0 and runs past the right or bottom edge.
    DRAWRECT dest{w < W ? (W - w) / 2 : 0, h < H ? (H - h) / 2 : 0, w, h};
    DRAWRECT source{0, 0, w, h};
    m_pClock->RenderNow(&work, &dest, &source, m_nTransparent, 1.0f, 0, 0);
    if (CDC* dc = m_Preview.GetDC(nullptr)) {
        work.DrawToDC(dc, POINT{0, 0});
        m_Preview.ReleaseDC();
    }
}

void CObjectClockEditDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kClockTimer) {
        CBaseDialog::OnTimer(nIDEvent);
        return;
    }
    if (!m_pClock)
        return;
    DrawPreview();
    // Painted directly rather than through Invalidate, so that a tick touches the preview and not
    // the colour swatches.
    CClientDC dc(this);
    PaintPreview(this, &dc, &m_Preview, IDC_MAT_PREVIEW);
}

void CObjectClockEditDialog::OnPaint()
{
    CPaintDC dc(this);
    PaintPreview(this, &dc, &m_Preview, IDC_MAT_PREVIEW);
    if (m_pClock) {
        PaintSwatch(this, IDC_MAT_TEXT_COLOR, m_pClock->m_TextColour);
        PaintSwatch(this, IDC_MAT_KEY_COLOR, m_pClock->m_KeyColour);
    }
}

void CObjectClockEditDialog::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT)
{
    // The clock is null until OnInitDialog has made it, and a draw request may come earlier.
    if (!m_pClock)
        return;
    if (nIDCtl == IDC_MAT_TEXT_COLOR)
        PaintSwatch(this, IDC_MAT_TEXT_COLOR, m_pClock->m_TextColour);
    else if (nIDCtl == IDC_MAT_KEY_COLOR)
        PaintSwatch(this, IDC_MAT_KEY_COLOR, m_pClock->m_KeyColour);
}

void CObjectClockEditDialog::OnFont()
{
    // The font dialog works on a copy, so a cancel leaves the clock's font as it was.
    LOGFONT lf = m_pClock->m_LogFont;
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT, nullptr, this);
    if (dlg.DoModal() != IDOK)
        return;
    dlg.GetCurrentFont(&m_pClock->m_LogFont);
    ShowFontInformation(this, m_pClock->m_LogFont);
    RebuildPreview();
}

void CObjectClockEditDialog::OnTextColour()
{
    // The choice lands in the clock itself, where RebuildPreview picks it up. Invalidate shows it
    // at once; a font or form change waits for the next tick, about half a second.
    if (ChooseSwatchColour(this, m_pClock->m_TextColour)) {
        RebuildPreview();
        Invalidate(FALSE);
    }
}

void CObjectClockEditDialog::OnKeyColour()
{
    if (ChooseSwatchColour(this, m_pClock->m_KeyColour)) {
        RebuildPreview();
        Invalidate(FALSE);
    }
}

void CObjectClockEditDialog::OnFormChange() { RebuildPreview(); }

void CObjectClockEditDialog::OnRandomClicked()
{
    UpdateData(TRUE);
    EnableMotionControls(this);
    UpdateData(FALSE);
    Invalidate(FALSE);
}

void CObjectClockEditDialog::OnTransparentClicked()
{
    // RebuildPreview reads m_nTransparent, so the check box has to be stored first.
    UpdateData(TRUE);
    RebuildPreview();
}

void CObjectClockEditDialog::OnTypeChange() { ShowMotionDescription(this); }

void CObjectClockEditDialog::OnEnter() {}

void CObjectClockEditDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // With a transparent background the key colour is derived from the text colour and replaces
    // the one chosen by hand.
    int form = SelectedForm();
    if (m_nTransparent)
        m_pClock->m_KeyColour = TransparentKeyColour(m_pClock->m_TextColour);
    // The font is copied out because SetFormat works on the very clock that holds it.
    LOGFONT lf = m_pClock->m_LogFont;
    m_pClock->SetFormat(form, &lf, m_pClock->m_TextColour, m_pClock->m_KeyColour, m_nTransparent);
    // The timer is stopped only after this has succeeded, so a refused motion leaves the dialog
    // open with its preview still running.
    if (ApplyMotionChoice(this, m_pMotion, m_nMotionType) != 0)
        return;
    KillTimer(kClockTimer);
    EndDialog(IDOK);
}
