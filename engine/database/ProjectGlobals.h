// Project globals that the scene model reads. They are filled from the
// project's settings row when a project opens (CEnvironmentSet::Open of the
// table g_pEnvironmentSet points to); until then they hold the defaults of a
// project without settings.
#pragma once

#include "platform/core/Types.h"

class CObjectTableSet;
class CWorldObjectTableSet;
class CEnvironmentSet;
class CWorkspaceSet;

// Frames per second, from the row's speed text (20 when it gives none).
extern double g_dFramesPerSecond;
// Milliseconds per frame (1000 / frames per second).
extern double g_dFrameTime;
// Frames of the project (the frame limit; 1001 when the row holds none).
extern int g_nFrameCount;
// The project screen: width, height and colour bits (640 x 480 x 16 when the
// row gives none).
extern int g_nProjectWidth;
extern int g_nProjectHeight;
extern int g_nProjectBits;
// 0: the frame follows the elapsed time; 1: one frame per timer tick.
extern BYTE g_bFrameByFrame;

// The open tables of the project: materials, placements, settings and the
// workspace state; null while no project is open.
extern CObjectTableSet* g_pObjectTableSet;
extern CWorldObjectTableSet* g_pWorldObjectTableSet;
extern CEnvironmentSet* g_pEnvironmentSet;
extern CWorkspaceSet* g_pWorkspaceSet;
