#include "engine/database/ProjectGlobals.h"

double g_dFrameTime = 50.0;
