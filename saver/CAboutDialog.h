// The saver's about box: the program's version, the project's author and
// its information.
#pragma once

#include "editor/shell/CBaseDialog.h"

class CAboutDialog : public CBaseDialog {
public:
    CAboutDialog();
    ~CAboutDialog() override;

    BOOL OnInitDialog() override;

    CString m_strText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
