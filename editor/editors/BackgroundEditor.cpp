#include "editor/editors/BackgroundEditor.h"

BOOL RunBackgroundEditor(CWnd* pParent)
{
    (void)pParent;
    return FALSE;
}
