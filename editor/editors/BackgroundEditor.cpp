/*
 * Keeps the dialog on the stack for one modal run; any result but IDOK becomes FALSE.
 */
#include "editor/editors/BackgroundEditor.h"

#include "editor/editors/CBKEditorDialog.h"

BOOL RunBackgroundEditor(CWnd* pParent)
{
    CBKEditorDialog dlg(pParent);
    return dlg.DoModal() == IDOK ? TRUE : FALSE;
}
