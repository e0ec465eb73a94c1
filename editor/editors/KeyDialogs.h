// The key dialogs of a placement, shown one after another for each medium it
// has (picture, movie, sound, text, clock, continuous pictures).
#pragma once

class CFrameView;
class CProgramData;

void EditProgramKeys(CProgramData* pProgram, CFrameView* pView);
