// One step of the saver's frame loop: the frame clock moves on and the frame
// it calls for is composed on g_pFrameSurface.
#pragma once

#include "platform/core/Types.h"

// Content kind of the frame loop: 1 is a project.
extern int g_ContentKind;

// The frame after nFrame by the project's clock (g_dFrameTime,
// g_nFrameCount, g_bFrameByFrame, g_nStartFrame); at the wrap the scene is
// rewound and the start frame returned.
int AdvanceFrameClock(DWORD& dwLastTick, int nFrame);

// nAdvance 1 steps the clock into g_nCurrentFrame first; then the frame is
// composed on g_pFrameSurface. Only kind 1 (a project) draws anything.
void DrawFrame(int nKind, int nAdvance);
