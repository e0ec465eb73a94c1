// What the scene does with all its placements at once: drawing them with
// their pending media commands, stopping their media, resetting them.
#pragma once

#include "platform/core/Arrays.h"
#include "platform/core/Types.h"

class CDrawSurface;
class CProgramData;

// Draws the shown placements of the list (CProgramData*) from the last to
// the first, so index 0 ends on top, with world (0, 0) at (x, y) of the
// target and the view's zoom, and hands each its pending media commands.
// pSkip is left out; with pSingle only that placement is drawn. Returns 0.
INT DrawAllPrograms(CDrawSurface* pTarget, const CPtrArray& list, INT x, INT y, double dScale, CProgramData* pSkip,
                    CProgramData* pSingle);
// Stops the sound and the movie of every placement of the list.
void StopAllSounds(const CPtrArray& list);
// ResetState for every placement of g_ProgramList.
void ResetAllPrograms();
