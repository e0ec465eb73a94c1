// Putting the composed frame on the full screen: the frame is shrunk to fit
// the screen keeping its aspect (never enlarged) and centred.
#pragma once

#include "platform/core/Types.h"

class CDC;
class CDisplayDevice;
class CDrawSurface;

// Size of the picture last placed on a primary without back buffer; both
// 1048576 until the first frame, so that frame clears the screen.
extern int g_nLastFitWidth;
extern int g_nLastFitHeight;

struct FrameFit {
    int x;
    int y;
    int width;
    int height;
};

// Place of a frame of nFrameWidth x nFrameHeight pixels at dScale on a
// screen of nScreenWidth x nScreenHeight.
FrameFit FitFrame(int nScreenWidth, int nScreenHeight, int nFrameWidth, int nFrameHeight, double dScale);

// Draws pFrame on the device's full-screen chain: with a back buffer the
// buffer is cleared, the frame rendered onto it and the whole buffer copied
// to the primary (no flip), except that a frame that covers the whole
// screen is rendered straight onto the primary, and a frame of the
// screen's own size and format then becomes the primary itself (pFrame is
// attached to it, keeping a reference): the frames after it are composed on
// the screen and presenting them draws nothing. While it is, the primary
// lives on with it, so the device makes no new chain before the frame
// surface is deleted. Without a back buffer the frame goes straight to the
// primary, which is cleared only when the fitted size changes. Returns 0
// (also when there is no device, frame or primary, and nothing is drawn).
INT PresentFrameOn(CDisplayDevice* pDevice, CDrawSurface* pFrame, double dScale);

// The preview's presentation: the whole frame stretched onto the client
// rectangle of the window behind pWindowDC, the aspect not kept. Nothing is
// drawn when the frame has no device context.
void StretchFrameToWindow(CDrawSurface* pFrame, CDC* pWindowDC, const RECT& client);
