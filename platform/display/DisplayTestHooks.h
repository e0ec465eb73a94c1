// Test hooks of the display layer: make a call fail with a chosen result,
// change what the display offers (drivers, modes, desktop depth, screen
// size) and count calls. Tests reset them in their fixtures.
#pragma once

#include "platform/core/Types.h"

enum DDTestOp {
    DDTEST_ENUMERATE,           // DirectDrawEnumerateA
    DDTEST_CREATE,              // DirectDrawCreate
    DDTEST_COOPERATIVE_NORMAL,  // SetCooperativeLevel with DDSCL_NORMAL
    DDTEST_COOPERATIVE_EXCLUSIVE,
    DDTEST_ENUMMODES,           // IDirectDraw::EnumDisplayModes
    DDTEST_SETMODE,             // IDirectDraw::SetDisplayMode
    DDTEST_CREATESURFACE,       // IDirectDraw::CreateSurface of a plain surface
    DDTEST_CREATEPRIMARY,       // IDirectDraw::CreateSurface of a primary
    DDTEST_ATTACHED,            // IDirectDrawSurface::GetAttachedSurface
    DDTEST_BLT,                 // IDirectDrawSurface::Blt (not colour fills)
    DDTEST_BLTFAST,
    DDTEST_FILL,                // IDirectDrawSurface::Blt with DDBLT_COLORFILL
    DDTEST_LOCK,
    DDTEST_GETDC,
    DDTEST_GETDESC,             // IDirectDrawSurface::GetSurfaceDesc
    DDTEST_FACTORY_CREATE,      // IDXSurfaceFactory::CreateSurface
    DDTEST_FACTORY_LOAD,        // IDXSurfaceFactory::LoadImage
    DDTEST_FACTORY_CONVERT,     // IDXSurfaceFactory::CopySurfaceToNewFormat
    DDTEST_FACTORY_BITBLT,      // IDXSurfaceFactory::BitBltSurface
    DDTEST_COCREATE_FACTORY,    // creating the surface factory
    DDTEST_COCREATE_MODIFIER,   // creating the surface modifier
    DDTEST_OP_COUNT
};

// The call after `skip` further successful calls of `op` fails with `result`,
// `times` times in a row (times < 0: every call from then on).
void DDTestFail(DDTestOp op, HRESULT result, int skip = 0, int times = 1);
// Number of calls of `op` since the last reset (failed ones included).
int DDTestCallCount(DDTestOp op);

// Number of display drivers that DirectDrawEnumerateA offers (default 1).
void DDTestSetDriverCount(int count);
// Display modes offered by EnumDisplayModes, as width, height, bit count
// triples; null restores the built-in list.
void DDTestSetOfferedModes(const DWORD* triples, int count);
// Depth of the windowed desktop (default 32).
void DDTestSetDesktopDepth(DWORD bitsPerPixel);
// Size of the real screen (default: the X display's, else 1920 x 1080).
void DDTestSetScreenSize(int width, int height);
// Number of frames the full-screen window was handed since the last reset.
int DDTestPresentCount();
// Whether a full-screen window is open and shown, with the size of the last
// frame it was given and that frame's pixel at (x, y) as 0x00RRGGBB.
bool DDTestFullScreenWindow(int* frameWidth, int* frameHeight, int x = 0, int y = 0, DWORD* rgb = nullptr);

// Paints the full-screen window at once and waits until the window system
// has the picture (for benchmarks of the whole presentation); false when no
// full-screen window is shown.
bool DDTestPaintFullScreenNow();
// Hands the picture already in the full-screen window's shared image to the
// window system again, nothing stretched, and waits until it has it (for
// benchmarks: the window system's own share of a presentation); false when
// the window shows no frame through shared memory.
bool DDTestRecopyFullScreenNow();

// Whether a full-screen window may show its frames through memory shared
// with the X server (default true; false: through the window's own paint,
// as on a server without that extension).
void DDTestSetSharedPresent(bool allowed);
// Whether the shown full-screen window presents through shared memory.
bool DDTestFullScreenPresentsShared();

void DDTestReset();

// Layer side: counts the call and gives the result a test asked for, or S_OK.
HRESULT DDTestCheck(DDTestOp op);
