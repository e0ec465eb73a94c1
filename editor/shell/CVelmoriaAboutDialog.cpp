/*
 * Runs the dialog template IDD_ABOUTBOX; no control is bound to a member variable.
 */
#include "editor/shell/CVelmoriaAboutDialog.h"

#include "resources/editor/resource.h"

CVelmoriaAboutDialog::CVelmoriaAboutDialog(CWnd* pParent) : CDialog(IDD_ABOUTBOX, pParent) {}

void CVelmoriaAboutDialog::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }
