// The base of the material editors that take a dropped file into their path
// field: files dropped on the dialog or on the path field (which hands them
// on), and the command 107 that carries a drop handle, all reach the
// editor's HandleDrop; the drop is then finished.
#pragma once

#include "editor/shell/CBaseDialog.h"
#include "editor/shell/CDropEdit.h"
#include "platform/core/CString.h"

#include <functional>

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
    // The browse button: asks for the editor's file into strPath (its
    // folder remembered under the entry of section "Config"), one browse at
    // a time across the editors; when one is chosen the fields show it and
    // chosen() follows. A framework exception is reported.
    void BrowsePath(LPCTSTR lpszEntry, LPCTSTR lpszFilter, CString& strPath, const std::function<void()>& chosen);

    DECLARE_MESSAGE_MAP()
};
