// Inside the imaging layer: the surface modifier and its composite surface.
#pragma once

#include "platform/display/Blitter.h"
#include "platform/imaging/DXTransform.h"

class DXSurfaceImpl;

class SurfaceModifierImpl final : public IDXSurfaceModifier {
public:
    static SurfaceModifierImpl* Create();
    // The modifier behind its composite surface interface, or null.
    static SurfaceModifierImpl* FromSurface(IUnknown* p);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetForeground(IDXSurface* surface, BOOL tile, const POINT* origin) override;
    HRESULT SetBackground(IDXSurface* surface) override;
    HRESULT SetOpacity(float opacity) override;
    HRESULT GetOpacity(float* opacity) override;
    HRESULT SetBackgroundKey(BOOL useKey, DWORD low, DWORD high) override;

    // Writes the modifier's region (x, y, width, height) to dst at (dx, dy):
    // the foreground weighted by the opacity over the background.
    HRESULT Composite(const BlitBuffer& dst, int dx, int dy, int x, int y, int width, int height);

private:
    SurfaceModifierImpl();
    ~SurfaceModifierImpl();

    class Surface;
    ULONG m_ref = 1;
    Surface* m_surface;
    DXSurfaceImpl* m_foreground = nullptr;
    DXSurfaceImpl* m_background = nullptr;
    POINT m_origin{0, 0};
    float m_opacity = 1.0f;
    bool m_useKey = false;
    DWORD m_keyLow = 0, m_keyHigh = 0;
};
