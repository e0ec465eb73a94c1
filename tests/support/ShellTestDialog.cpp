/*
 * Routes the repeat button's commands and dropped files to the dialog's handlers.
 */
#include "support/ShellTestDialog.h"

BEGIN_MESSAGE_MAP(ShellTestDialog, CBaseDialog)
    ON_COMMAND(IDC_SHELL_REPEAT, OnRepeat)
    ON_WM_DROPFILES()
END_MESSAGE_MAP()
