#include "editor/editors/KeyDialogs.h"

void EditProgramKeys(CProgramData* pProgram, CFrameView* pView)
{
    (void)pProgram;
    (void)pView;
}
