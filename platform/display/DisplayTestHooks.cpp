/*
 * Holds the display layer's test settings in file-wide variables. Tests write them through the
 * DDTest functions; the layer reads them through ddstate and calls DDTestCheck at its entry
 * points. The settings outlast a test, so DDTestReset has to run between tests.
 */
#include "platform/display/DisplayTestHooks.h"
#include "platform/display/DisplayState.h"

#include <cstring>
#include <vector>

namespace {

// A times of 0 means no failure is planned; a negative one never runs out.
struct Failure {
    HRESULT result = S_OK;
    int skip = 0;
    int times = 0;
};

Failure g_failures[DDTEST_OP_COUNT];
int g_calls[DDTEST_OP_COUNT];
int g_driverCount = 1;
std::vector<DWORD> g_offeredModes;
// Separate from the list, so an empty list can mean that no modes are offered.
bool g_modesOverridden = false;
DWORD g_desktopDepth = 32;
int g_screenWidth = 0;
int g_screenHeight = 0;
int g_presentCount = 0;
bool g_sharedPresent = true;

} // namespace

void DDTestFail(DDTestOp op, HRESULT result, int skip, int times)
{
    // Replaces any earlier plan for this operation; its call count goes on.
    g_failures[op] = Failure{result, skip, times};
}

int DDTestCallCount(DDTestOp op) { return g_calls[op]; }

void DDTestSetDriverCount(int count) { g_driverCount = count; }

void DDTestSetOfferedModes(const DWORD* triples, int count)
{
    g_offeredModes.clear();
    g_modesOverridden = triples != nullptr;
    if (triples)
        g_offeredModes.assign(triples, triples + 3 * count);
}

void DDTestSetDesktopDepth(DWORD bitsPerPixel) { g_desktopDepth = bitsPerPixel; }

void DDTestSetScreenSize(int width, int height)
{
    g_screenWidth = width;
    g_screenHeight = height;
}

int DDTestPresentCount() { return g_presentCount; }

void DDTestSetSharedPresent(bool allowed) { g_sharedPresent = allowed; }

void DDTestReset()
{
    for (auto& f : g_failures)
        f = Failure{};
    std::memset(g_calls, 0, sizeof(g_calls));
    // These values must match the initial ones above.
    g_driverCount = 1;
    g_offeredModes.clear();
    g_modesOverridden = false;
    g_desktopDepth = 32;
    g_screenWidth = 0;
    g_screenHeight = 0;
    g_presentCount = 0;
    g_sharedPresent = true;
}

HRESULT DDTestCheck(DDTestOp op)
{
    ++g_calls[op];
    Failure& f = g_failures[op];
    if (f.times == 0)
        return S_OK;
    // Skips are used up first. With skip 1 and times 2, call 1 passes, calls 2 and 3 fail, and
    // call 4 passes.
    if (f.skip > 0) {
        --f.skip;
        return S_OK;
    }
    if (f.times > 0)
        --f.times;
    return f.result;
}

namespace ddstate {

int DriverCount() { return g_driverCount; }
const std::vector<DWORD>* OfferedModesOverride() { return g_modesOverridden ? &g_offeredModes : nullptr; }
DWORD DesktopDepth() { return g_desktopDepth; }
bool ScreenSizeOverride(int& width, int& height)
{
    // Both sizes must be positive, or the real screen counts.
    if (g_screenWidth <= 0 || g_screenHeight <= 0)
        return false;
    width = g_screenWidth;
    height = g_screenHeight;
    return true;
}
void CountPresent() { ++g_presentCount; }
bool SharedPresentAllowed() { return g_sharedPresent; }

} // namespace ddstate
