// The background editor's colour page: a plain colour behind the scene. Two
// swatches show the chosen colour, and a click on either opens the colour
// dialog.
#pragma once

#include "editor/shell/CBaseDialog.h"
#include "platform/framework/CButton.h"
#include "platform/gdi/Gdi.h"

class CBKEditorDialog;

class CBKColorDialog : public CBaseDialog {
public:
    explicit CBKColorDialog(CBKEditorDialog* pEditor);

    // Writes the colour row unless the background already is that colour,
    // centred; then ends the editor with IDOK.
    void OnOK() override;
    void OnCancel() override;

    CButton m_Swatch;
    CBKEditorDialog* m_pEditor;
    COLORREF m_Colour;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnChooseColour();

    DECLARE_MESSAGE_MAP()
};
