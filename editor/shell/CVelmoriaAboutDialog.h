// The about box (dialog 100): the program's icon, name and version.
#pragma once

#include "platform/framework/CDialog.h"

class CVelmoriaAboutDialog : public CDialog {
public:
    explicit CVelmoriaAboutDialog(CWnd* pParent = nullptr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
