/*
 * Keeps the play range's settings and converts between frame numbers and what the user reads or
 * types. What the timeline knows comes through replaceable function pointers, each with a fallback
 * while unset.
 */
#include "editor/export/PlayRange.h"

#include "engine/database/ProjectGlobals.h"

#include <cmath>

BYTE g_bAutoPlayRange = 1;
BYTE g_bPlayFromCurrent = 1;
int g_nPlayStartFrame = -1;
int g_nPlayEndFrame = -1;

const char* const kPlayFlagEntry = "Play Flag";
const char* const kPlayProfileSection = "Config";

namespace {
CPlayRangeSources s_sources;
}

void SetPlayRangeSources(const CPlayRangeSources& sources) { s_sources = sources; }

LONG PlayCurrentFrame() { return s_sources.pCurrentFrame ? s_sources.pCurrentFrame() : 1; }
LONG PlayLastKeyFrame() { return s_sources.pLastKeyFrame ? s_sources.pLastKeyFrame() : 0; }
BOOL PlayShowsSeconds() { return s_sources.pShowSeconds ? s_sources.pShowSeconds() : FALSE; }

LONG GetPlayEndFrame() { return g_bAutoPlayRange == 1 ? PlayLastKeyFrame() : LONG(g_nPlayEndFrame); }

CString FormatPlayFrame(LONG nFrame, BOOL bSeconds)
{
    CString text;
    if (bSeconds)
        text.Format("%.1f", double(nFrame) * g_dFrameTime * 0.001);
    else
        text.Format("%d", int(nFrame));
    return text;
}

LONG PlayFrameFromValue(double value, BOOL bSeconds)
{
    // The frame time is in milliseconds: at 50, 1.5 seconds gives 1500 / 50 = 30 frames.
    const double frames = bSeconds ? value * 1000.0 / g_dFrameTime : value;
    // Negated so that NaN, which fails every comparison, gives 0 as well.
    if (!(frames > 0.0))
        return 0;
    // Tested before rounding, because a larger value would not fit a 32-bit LONG.
    if (frames >= 2147483647.0)
        return 2147483647;
    return LONG(std::lround(frames));
}
