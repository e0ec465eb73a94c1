// The range that the frame editor's real-time play and the exports use. The
// play settings dialog sets them; "Play Flag" in the profile keeps the two
// flags (bit 0 automatic range, bit 1 from the current frame).
#pragma once

#include "platform/core/Types.h"

// 1: the range runs from frame 1 to the last key frame.
extern BYTE g_bAutoPlayRange;
// 1: play starts at the timeline's current frame.
extern BYTE g_bPlayFromCurrent;
// The manual range; -1 when not set.
extern int g_nPlayStartFrame;
extern int g_nPlayEndFrame;

// The end of the automatic range: the largest frame of the last key that
// seeking each placement to the last frame applies (g_nFrameCount at most).
int GetLastKeyFrame();
