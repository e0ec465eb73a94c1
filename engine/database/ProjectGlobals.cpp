/*
 * Defines the project values and table pointers with their starting state; the two timing values
 * belong together, as 1000 / 20.0 gives 50.0.
 */
#include "engine/database/ProjectGlobals.h"

double g_dFramesPerSecond = 20.0;
double g_dFrameTime = 50.0;
int g_nFrameCount = 1001;
int g_nProjectWidth = 640;
int g_nProjectHeight = 480;
int g_nProjectBits = 16;
BYTE g_bFrameByFrame = 0;

CObjectTableSet* g_pObjectTableSet = nullptr;
CWorldObjectTableSet* g_pWorldObjectTableSet = nullptr;
CEnvironmentSet* g_pEnvironmentSet = nullptr;
CWorkspaceSet* g_pWorkspaceSet = nullptr;
