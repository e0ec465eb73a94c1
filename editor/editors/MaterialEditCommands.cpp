#include "editor/editors/MaterialEditCommands.h"

void Action_NewCObjectEditDialog(CString strKind)
{
    (void)strKind;
}

void Action_CObjectEditDialog(int nIndex)
{
    (void)nIndex;
}
