/*
 * Passes a higher frame count on to the settings dialog, provided the settings table exists.
 */
#include "editor/shell/FrameLimit.h"

#include "editor/shell/CScreenEditDialog.h"
#include "editor/shell/ProjectFiles.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/ProjectGlobals.h"

BOOL RaiseFrameLimit(LONG lFrameCount)
{
    // With 100 frames, 100 is refused and 101 goes on.
    if (!g_pEnvironmentSet || lFrameCount <= g_nFrameCount)
        return FALSE;
    g_ProjectFlags |= kProjectModified;
    return g_ScreenEditDialog.StoreMaxFrame(lFrameCount);
}
