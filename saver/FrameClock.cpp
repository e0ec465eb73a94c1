/*
 * Converts elapsed ticks into whole frames: a timed step divides the time since the previous step
 * by the frame time, adds the carried fraction and keeps the new remainder for the next step.
 */
#include "saver/FrameClock.h"

#include "platform/kernel/Kernel.h"

#include <cmath>

DWORD g_dwLastTick = 0;
double g_dFrameCarry = 0.0;

namespace {

// Longest interval a window timer takes.
constexpr UINT kMaxTimerInterval = 0x7FFFFFFF;

int Wrap(const FrameClockSettings& settings, bool& rbWrapped)
{
    rbWrapped = true;
    return settings.nStartFrame;
}

}  // namespace

int StepFrameClock(DWORD& dwLastTick, double& dCarry, int nFrame, const FrameClockSettings& settings,
                   bool& rbWrapped)
{
    rbWrapped = false;
    if (settings.bFrameByFrame || !(settings.dFrameTime > 0.0)) {
        if (nFrame >= settings.nFrameCount)
            return Wrap(settings, rbWrapped);
        return nFrame + 1;
    }

    if (dwLastTick == 0) {
        dwLastTick = GetTickCount();
        dCarry = 0.0;
    }
    const DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps past zero. With 40 ms frames,
    // 100 ms elapsed and no carry give x = 2.5: two frames on, 0.5 carried.
    const double x = double(DWORD(now - dwLastTick)) / settings.dFrameTime + dCarry;
    dwLastTick = now;
    if (!(x >= 1.0)) {
        dCarry = x;
        return nFrame;
    }
    const double whole = std::floor(x);
    dCarry = x - whole;
    // Compared in double: after a long pause the frames elapsed can exceed
    // what an int holds.
    if (double(nFrame) + whole > double(settings.nFrameCount))
        return Wrap(settings, rbWrapped);
    return nFrame + int(whole);
}

UINT FrameTimerInterval(double dFrameTime)
{
    // Written as a negated test so that NaN also gives 1.
    if (!(dFrameTime >= 1.0))
        return 1;
    if (dFrameTime >= double(kMaxTimerInterval))
        return kMaxTimerInterval;
    return UINT(dFrameTime);
}
