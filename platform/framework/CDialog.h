// CDialog: a dialog made from a template, modal (DoModal: the owner stays
// disabled until EndDialog) or modeless (Create).
#pragma once

#include "platform/framework/CWnd.h"
#include "platform/framework/DataExchange.h"
#include "platform/resources/DialogTemplate.h"

#include <functional>
#include <vector>

class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    virtual INT_PTR DoModal();
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    // From a parsed template and its initial data.
    BOOL CreateIndirect(const DialogTemplate& dialog, CWnd* pParentWnd,
                        const std::vector<DialogInitEntry>* init = nullptr);
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void GotoDlgCtrl(CWnd* pWndCtrl);
    // Dialog units of this dialog's font to pixels.
    void MapDialogRect(LPRECT lpRect) const;

    UINT m_nIDHelp = 0;

    // Tests: the next dialogs read their templates from here (by id) instead
    // of the program's resources.
    static void SetTemplateForTest(UINT nID, const DialogTemplate* dialog,
                                   const std::vector<DialogInitEntry>* init = nullptr);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    LPCTSTR m_lpszTemplateName = nullptr;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
    int m_nModalResult = -1;
    bool m_bInModal = false;
    HFONT m_hFont = nullptr;
    int m_cxChar = 4, m_cyChar = 8;

private:
    bool LoadTemplate(DialogTemplate& dialog, std::vector<DialogInitEntry>& init) const;
};

namespace vel {
// Tests: runs once for every modal dialog as soon as its own loop is running,
// with the dialog's template id and object, so that a test can drive a
// dialog that a command opens inside its handler (press its buttons, type,
// choose, end it). Returns the previous hook; empty: none.
typedef std::function<void(UINT nIDTemplate, CDialog* pDialog)> ModalDialogHook;
ModalDialogHook SetModalDialogHook(ModalDialogHook hook);
} // namespace vel
