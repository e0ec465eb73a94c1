/*
 * Lets the user pick a plain background colour and stores it through the editor's background
 * object. The page works on its own copy, m_Colour, which starts from the background's colour and
 * reaches the background only in OnOK. Both ways out go through the editor's EndFromPage, since
 * the page is a child and the editor owns the modal loop.
 */
#include "editor/editors/CBKColorDialog.h"

#include "editor/editors/CBKEditorDialog.h"
#include "editor/editors/MaterialPreview.h"
#include "editor/shell/ProjectFiles.h"
#include "editor/shell/UndoStore.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CBKObjectData.h"
#include "resources/editor/resource.h"

BEGIN_MESSAGE_MAP(CBKColorDialog, CBaseDialog)
    ON_WM_DRAWITEM()
    ON_BN_CLICKED(IDC_BK_COLOR, OnChooseColour)
    ON_BN_CLICKED(IDC_BK_PREVIEW, OnChooseColour)
END_MESSAGE_MAP()

CBKColorDialog::CBKColorDialog(CBKEditorDialog* pEditor)
    : CBaseDialog(IDD_BK_COLOR, pEditor), m_pEditor(pEditor), m_Colour(pEditor->m_pBackground->m_Colour)
{
}

void CBKColorDialog::DoDataExchange(CDataExchange* pDX)
{
    CBaseDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BK_COLOR, m_Swatch);
}

void CBKColorDialog::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (nIDCtl == IDC_BK_COLOR || nIDCtl == IDC_BK_PREVIEW)
        PaintSwatch(this, nIDCtl, m_Colour);
    else
        CBaseDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

void CBKColorDialog::OnChooseColour()
{
    if (!ChooseSwatchColour(this, m_Colour))
        return;
    // The swatches are child windows, so RDW_ALLCHILDREN is needed for both to be repainted with
    // the new colour.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CBKColorDialog::OnOK()
{
    CBKObjectData* bk = m_pEditor->m_pBackground;
    // Only the low 24 bits, the red, green and blue of a COLORREF, are compared: 0xFF102030 and
    // 0x00102030 count as the same colour.
    const bool unchanged = bk->m_nKind == CBKObjectData::bkColour && bk->m_nPlacement == CBKObjectData::placeCentre &&
                           (bk->m_Colour & 0xFFFFFFu) == (m_Colour & 0xFFFFFFu);
    if (!unchanged) {
        bk->m_nKind = CBKObjectData::bkColour;
        bk->m_nPlacement = CBKObjectData::placeCentre;
        bk->m_Colour = m_Colour & 0xFFFFFFu;
        g_ProjectFlags |= kProjectModified;
        // The snapshot comes before WriteDB, so that it holds the project as it was before the row
        // changed.
        SaveUndoSnapshot("DB_MOBJECT_GRAPHIC_FILE_NAME", "CBKColorDialogA", "CBKColorDialogB");
        if (bk->WriteDB(g_pObjectTableSet, 0) != 0)
            return;   // said by the table; the editor stays open
    }
    m_pEditor->EndFromPage(IDOK);
}

void CBKColorDialog::OnCancel() { m_pEditor->EndFromPage(IDCANCEL); }
