// The base of the material editors that take a dropped file into their path
// field: files dropped on the dialog or on the path field (which hands them
// on), and the command 107 that carries a drop handle, all reach the
// editor's HandleDrop; the drop is then finished.
#pragma once

#include "editor/shell/CBaseDialog.h"
#include "editor/shell/CDropEdit.h"

class CPathDropDialog : public CBaseDialog {
public:
    CPathDropDialog(UINT nIDTemplate, CWnd* pParent);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnDropFiles(HDROP hDropInfo);

    CDropEdit m_PathEdit;

protected:
    // Takes the first dropped file when it is of the editor's kind.
    virtual void HandleDrop(HDROP hDrop) = 0;

    DECLARE_MESSAGE_MAP()
};
