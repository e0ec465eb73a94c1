// The shell tests' dialog (ShellTest.rc): a repeating button whose commands
// are counted while it is pressed, a path field bound to m_path and the
// files dropped on it.
#pragma once

#include "editor/shell/CBaseDialog.h"
#include "editor/shell/CDropEdit.h"
#include "editor/shell/CRepeatBitmapButton.h"
#include "editor/shell/data/ShellTestIds.h"
#include "platform/framework/DataExchange.h"

class ShellTestDialog : public CBaseDialog {
public:
    ShellTestDialog() : CBaseDialog(IDD_SHELL_TEST) {}

    CRepeatBitmapButton m_repeat;
    CDropEdit m_pathEdit;
    CString m_path;
    int m_pressedCommands = 0;
    int m_otherCommands = 0;
    HDROP m_dropped = nullptr;

    void OnRepeat()
    {
        if (m_repeat.m_bPressed)
            ++m_pressedCommands;
        else
            ++m_otherCommands;
    }
    void OnDropFiles(HDROP hDrop) { m_dropped = hDrop; }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CBaseDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_SHELL_REPEAT, m_repeat);
        DDX_Control(pDX, IDC_SHELL_PATH, m_pathEdit);
        DDX_Text(pDX, IDC_SHELL_PATH, m_path);
    }
    DECLARE_MESSAGE_MAP()
};
