// The timeline's editing: adding placements.
#include "editor/editors/CFrameView.h"

void CFrameView::AddNewProgram(CObjectData* pObject, int x, int y, int nMode)
{
    (void)pObject;
    (void)x;
    (void)y;
    (void)nMode;
}

void CFrameView::AddNewProgramAndSelect(CObjectData* pObject, int x, int y, int nMode)
{
    AddNewProgram(pObject, x, y, nMode);
}
