// A plain off-screen surface of a given size in the display's format that
// holds its own references to the transform and display surfaces (the
// workspace's canvas and back buffer).
#pragma once

#include "engine/media/CDrawSurface.h"

class CDisplayDevice;

class CWorkSurface : public CDrawSurface {
public:
    // A width or height below 1 makes the surface 1 x 1. The caller checks
    // m_Result.
    CWorkSurface(void* pOwner, LONG nWidth, LONG nHeight);
    ~CWorkSurface();

    INT m_Result;
    CDisplayDevice* m_pDevice;
    IDXSurface* m_pOwnDXSurface;
    IDirectDrawSurface* m_pOwnDDSurface;
};
