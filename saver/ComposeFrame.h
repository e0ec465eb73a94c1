// Composition of one frame of the scene on the frame surface.
#pragma once

#include "platform/core/Types.h"

class CDrawSurface;

// Clears pTarget to black, unless the background (g_pBackground) covers it
// whole; then, when there is a background, draws it and every placement of g_ProgramList brought to nFrame (going
// back starts a placement again from frame 0), with the project's centre at
// the middle of the project screen. Returns 0; 1 when there is no target.
INT ComposeFrame(CDrawSurface* pTarget, int nFrame);
