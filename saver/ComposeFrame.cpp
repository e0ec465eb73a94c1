/*
 * Builds a frame from back to front: black, the background, then the placements, all brought to
 * the frame before they are drawn together.
 */
#include "saver/ComposeFrame.h"

#include "engine/database/CProgramData.h"
#include "engine/database/ProgramList.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CDrawSurface.h"

#include <algorithm>

INT ComposeFrame(CDrawSurface* pTarget, int nFrame)
{
    if (!pTarget)
        return 1;
    // A background that covers the whole frame leaves nothing of a clear.
    if (!g_pBackground || !g_pBackground->CoversTarget(pTarget))
        pTarget->Fill(0);
    // A scene without a background ends as a black frame and still counts as success.
    if (!g_pBackground)
        return 0;
    // The background's frames start at 1, so frame 0 is drawn as 1.
    g_pBackground->Draw(std::max(nFrame, 1), pTarget, 0, 0, 1.0);
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
        auto* pProgram = static_cast<CProgramData*>(g_ProgramList[i]);
        if (pProgram)
            pProgram->SeekFrame(nFrame, 0, TRUE);
    }
    DrawAllPrograms(pTarget, g_ProgramList, g_nProjectWidth / 2, g_nProjectHeight / 2, 1.0, nullptr, nullptr);
    return 0;
}
