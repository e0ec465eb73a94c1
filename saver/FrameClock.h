// The saver's frame clock: turns the time elapsed between two timer ticks
// into the frame to show, and the frame time into the one-shot timer's
// interval. Pure over its inputs; the tick count comes from GetTickCount.
#pragma once

#include "platform/core/Types.h"

// Tick count of the previous clock step; 0 = no step yet.
extern DWORD g_dwLastTick;
// Fraction of a frame not yet shown, carried from step to step.
extern double g_dFrameCarry;

struct FrameClockSettings {
    double dFrameTime;   // milliseconds per frame
    int nFrameCount;     // last frame of the project
    int nStartFrame;     // the frame the clock wraps to
    BOOL bFrameByFrame;  // one frame per step instead of the elapsed time
};

// The frame after nFrame. In time mode the first step (dwLastTick 0) starts
// the clock and keeps the frame; later steps advance by the whole frames
// elapsed since dwLastTick plus the carry, never ahead of real time. Past
// the last frame the clock wraps to the start frame, dropping the frames
// beyond the count but keeping the carried fraction; rbWrapped tells the
// caller to restart the scene. A frame time that is not a positive number
// steps one frame at a time.
int StepFrameClock(DWORD& dwLastTick, double& dCarry, int nFrame, const FrameClockSettings& settings,
                   bool& rbWrapped);

// Interval of the frame timer: the frame time truncated to whole
// milliseconds, at least 1 and at most the timer's longest interval.
UINT FrameTimerInterval(double dFrameTime);
