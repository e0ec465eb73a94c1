// The one display of the process: the DirectDraw object through which every
// surface is made, the list of display modes, and the full-screen mode with
// its primary surface and optional back buffer.
#pragma once

#include "platform/core/CString.h"
#include "platform/display/DirectDraw.h"

class CRetainedScene;

class CDisplayDevice {
public:
    CDisplayDevice();
    ~CDisplayDevice();

    CDisplayDevice(const CDisplayDevice&) = delete;
    CDisplayDevice& operator=(const CDisplayDevice&) = delete;

    INT EnumModes();
    // flags bit 0: a flip chain with one back buffer. 0, the failing
    // result, 67 (no primary) or 68 (no back buffer).
    INT SetFullScreen(DWORD width, DWORD height, DWORD bitsPerPixel, HWND hWnd, DWORD flags);
    INT RestoreWindowed();
    // 0, or 10 when the surface cannot be made.
    INT CreateOffscreenSurface(IDirectDrawSurface** ppSurface, DWORD width, DWORD height);

    IDirectDraw* m_pDirectDraw;
    CRetainedScene* m_pRetainedScene;
    WORD m_DriverCount;
    GUID m_DriverGuid[8];
    char m_DriverDescription[8][128];
    char m_DriverName[8][128];
    DDSURFACEDESC m_ModeDescs[128];
    INT m_ModeCount;
    DDSURFACEDESC m_CurrentMode;
    IDirectDrawSurface* m_pPrimary;
    IDirectDrawSurface* m_pBackBuffer;

private:
    static BOOL DriverCallback(GUID* guid, LPSTR description, LPSTR name, LPVOID context);
    static HRESULT ModeCallback(LPDDSURFACEDESC desc, LPVOID context);
    void ReleaseChain();

    // The display mode was changed and is not restored yet.
    bool m_bModeChanged;
};

extern CDisplayDevice* g_pDisplayDevice;

// Name of a DirectDraw or retained-mode result as the log writes it.
CString DirectXErrorText(HRESULT code);
// Appends the code's name to "DirectXErrSearch.txt" in the current folder
// and, unless it is DD_OK, posts the quit message. Returns the code.
HRESULT ReportDirectXError(HRESULT code);
