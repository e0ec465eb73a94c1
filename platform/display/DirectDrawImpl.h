// Inside the display layer: the DirectDraw object. It keeps the cooperative
// level and display mode and shows the primary of a full-screen mode.
#pragma once

#include "platform/display/DirectDraw.h"

class DDSurfaceImpl;
class FullScreenWindow;

class DirectDrawImpl final : public IDirectDraw {
public:
    DirectDrawImpl();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT CreateSurface(LPDDSURFACEDESC desc, IDirectDrawSurface** surface, IUnknown* outer) override;
    HRESULT EnumDisplayModes(DWORD flags, LPDDSURFACEDESC pattern, LPVOID context, LPDDENUMMODESCALLBACK callback) override;
    HRESULT GetDisplayMode(LPDDSURFACEDESC desc) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) override;
    HRESULT RestoreDisplayMode() override;

    // Bit count of the current display format (the desktop's when windowed).
    int DisplayBitCount() const;
    // Shows the surface's pixels when it is the primary of a full-screen mode.
    void Present(DDSurfaceImpl* surface);
    void PrimaryGone(DDSurfaceImpl* surface);

    static DirectDrawImpl* From(IUnknown* p);

private:
    ~DirectDrawImpl();

    ULONG m_ref = 1;
    DWORD m_level = 0;
    // The window that took the display exclusively; it shows the frames.
    HWND m_focusWindow = nullptr;
    bool m_modeSet = false;
    DWORD m_modeWidth = 0;
    DWORD m_modeHeight = 0;
    DWORD m_modeBits = 0;
    DDSurfaceImpl* m_primary = nullptr; // not counted
    FullScreenWindow* m_window = nullptr;
};

// The real screen size (the X display's, or a test's).
void DDScreenSize(int& width, int& height);
// The offered display modes as width, height, bit count triples, unsorted.
void DDOfferedModes(DWORD* out, int& count, int capacity);
