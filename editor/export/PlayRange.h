// The play range: which frames the editor's play runs through, where the
// picture-sequence output ends by default and how many frames an exported
// saver has. Automatic (1 to the last key frame) or typed by the user.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

extern BYTE g_bAutoPlayRange;   // 1: automatic; bit 0 of "Play Flag"
extern BYTE g_bPlayFromCurrent; // 1: play starts at the current frame; bit 1
extern int g_nPlayStartFrame;   // typed start, -1 when none
extern int g_nPlayEndFrame;     // typed end, -1 when none

// The profile value of the two flags and its section.
extern const char* const kPlayFlagEntry;    // "Play Flag"
extern const char* const kPlayProfileSection; // the editor's settings section, "Config"

// What the timeline knows; the frame view and the frame editor fill these
// in when they exist. Until then the current frame is 1, the last key frame
// 0 and frames are shown as frames.
struct CPlayRangeSources {
    LONG (*pCurrentFrame)() = nullptr;
    LONG (*pLastKeyFrame)() = nullptr;
    BOOL (*pShowSeconds)() = nullptr;
};
void SetPlayRangeSources(const CPlayRangeSources& sources);
LONG PlayCurrentFrame();
LONG PlayLastKeyFrame();
BOOL PlayShowsSeconds();

// The end of the play range: the last key frame when automatic, else the
// typed end.
LONG GetPlayEndFrame();

// Frames and seconds at the project's frame time: seconds are shown with
// one decimal, and a number of seconds is the nearest frame.
CString FormatPlayFrame(LONG nFrame, BOOL bSeconds);
LONG PlayFrameFromValue(double value, BOOL bSeconds);
