// The background editor: a kind combo ("無 地", a plain colour, or
// "背景画像", a picture, movie or screen-saver file) above the page of the
// chosen kind. The pages write the background row through the editor's
// private copy of the background and end the editor; the editor's own OK
// and Cancel (Enter, Escape, the close box) go to the page shown, so that
// it is the page that decides what is written and stops its preview.
#pragma once

#include "editor/shell/CBaseDialog.h"
#include "platform/core/CString.h"
#include "platform/framework/CComboBox.h"
#include "platform/gdi/Gdi.h"

class CBKColorDialog;
class CBKGraphicDialog;
class CBKObjectData;

class CBKEditorDialog : public CBaseDialog {
public:
    enum { itemColour = 0, itemFile = 1 };

    explicit CBKEditorDialog(CWnd* pParent = nullptr);
    ~CBKEditorDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnToolTipNotify(UINT id, NMHDR* pNMHDR, LRESULT* pResult) override;

    // Destroys the page shown and shows the page of the combo item (none
    // for any other index); the editor's height follows the page.
    void ShowPage(int nItem);
    // A page's end: the editor ends with IDOK (the page wrote the row) or
    // IDCANCEL.
    void EndFromPage(int nResult);

    CComboBox m_KindCombo;
    CString m_strKind;
    RECT m_rcInitial;
    CBKGraphicDialog* m_pGraphicPage;
    CBKColorDialog* m_pColorPage;
    // Built from the materials table with the project's colour bits.
    CBKObjectData* m_pBackground;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnKindChange();
    void DeletePages();

    DECLARE_MESSAGE_MAP()
};
