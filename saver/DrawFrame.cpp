/*
 * Turns elapsed time into a frame number and has that frame composed.
 */
#include "saver/DrawFrame.h"

#include "engine/database/ProjectGlobals.h"
#include "saver/ComposeFrame.h"
#include "saver/FrameClock.h"
#include "saver/SaverScene.h"

int g_ContentKind = 1;

int AdvanceFrameClock(DWORD& dwLastTick, int nFrame)
{
    FrameClockSettings settings{g_dFrameTime, g_nFrameCount, g_nStartFrame, g_bFrameByFrame != 0};
    bool bWrapped = false;
    int nNext = StepFrameClock(dwLastTick, g_dFrameCarry, nFrame, settings, bWrapped);
    // The rewind happens before the start frame is composed.
    if (bWrapped)
        RewindScene();
    return nNext;
}

void DrawFrame(int nKind, int nAdvance)
{
    if (nKind != 1)
        return;
    // With any other value the current frame is composed again and the clock stands still.
    if (nAdvance == 1)
        g_nCurrentFrame = AdvanceFrameClock(g_dwLastTick, g_nCurrentFrame);
    ComposeFrame(g_pFrameSurface, g_nCurrentFrame);
}
