#include "editor/shell/FrameLimit.h"

#include "engine/database/CEnvironmentSet.h"
#include "engine/database/ProjectGlobals.h"

BOOL RaiseFrameLimit(LONG lFrameCount)
{
    if (!g_pEnvironmentSet || lFrameCount <= g_nFrameCount)
        return FALSE;
    return g_pEnvironmentSet->SetFrameCount(lFrameCount) == 0;
}
