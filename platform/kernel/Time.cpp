/*
 * Serves the Windows tick and sleep calls from the monotonic clock, or from a settable counter
 * that replaces it. With the override on, a tick read returns the counter and then adds the step,
 * and Sleep adds its delay and returns at once. One mutex guards the override state.
 */
#include "platform/kernel/Kernel.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>

namespace {

std::mutex g_tickMutex;
bool g_tickOverridden = false;
DWORD g_tickValue = 0;
DWORD g_tickStep = 0;

ULONGLONG MonotonicMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000u + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000u;
}

} // namespace

namespace vel {

void SetTickCountOverride(DWORD value, DWORD step)
{
    std::lock_guard<std::mutex> lock(g_tickMutex);
    g_tickOverridden = true;
    g_tickValue = value;
    g_tickStep = step;
}

void ClearTickCountOverride()
{
    std::lock_guard<std::mutex> lock(g_tickMutex);
    g_tickOverridden = false;
}

} // namespace vel

DWORD GetTickCount()
{
    {
        std::lock_guard<std::mutex> lock(g_tickMutex);
        if (g_tickOverridden) {
            // With value 100 and step 16, successive reads give 100, 116, 132.
            DWORD now = g_tickValue;
            g_tickValue += g_tickStep;
            return now;
        }
    }
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<DWORD>(MonotonicMs());
}

ULONGLONG GetTickCount64()
{
    {
        std::lock_guard<std::mutex> lock(g_tickMutex);
        if (g_tickOverridden) {
            DWORD now = g_tickValue;
            g_tickValue += g_tickStep;
            return now;
        }
    }
    return MonotonicMs();
}

void Sleep(DWORD dwMilliseconds)
{
    {
        std::lock_guard<std::mutex> lock(g_tickMutex);
        if (g_tickOverridden) {
            g_tickValue += dwMilliseconds;
            return;
        }
    }
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(dwMilliseconds / 1000);
    ts.tv_nsec = static_cast<long>(dwMilliseconds % 1000) * 1000000L;
    // An interrupted nanosleep writes the remaining time into ts, so the loop waits only for the
    // rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
