// Base of the programs' dialogs: tooltips from the string table and a grey
// background behind disabled controls.
#pragma once

#include "platform/framework/CDialog.h"

class CDC;

class CBaseDialog : public CDialog {
public:
    CBaseDialog(UINT nIDTemplate, CWnd* pParent = nullptr);
    ~CBaseDialog() override;

    BOOL OnInitDialog() override;
    virtual BOOL OnToolTipNotify(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    UINT m_nIDDialog;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The message map's entry for the tooltip request, which calls the
    // virtual handler so that derived dialogs can answer differently.
    BOOL OnToolTipNotifyEntry(UINT id, NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()
};

// The colour rule for dialogs that handle WM_CTLCOLOR themselves: a disabled
// control gets the light-grey stock brush on a 0xC0C0C0 background; any
// other control keeps hbr. Returns hbr.
HBRUSH CtlColorDisabled(CDC* pDC, CWnd* pWnd, UINT nCtlColor, HBRUSH& hbr);
