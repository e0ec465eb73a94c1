// Inside the imaging layer: the transform surface over a display surface,
// and the modifier's composite surface.
#pragma once

#include "platform/imaging/DXTransform.h"

class DDSurfaceImpl;

class DXSurfaceImpl final : public IDXSurface {
public:
    // Takes one reference to the display surface.
    explicit DXSurfaceImpl(DDSurfaceImpl* surface);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDirectDrawSurface(REFIID riid, void** ppv) override;
    HRESULT GetBounds(DXBNDS* bounds) override;

    DDSurfaceImpl* Surface() const { return m_surface; }
    static DXSurfaceImpl* From(IUnknown* p);

private:
    ~DXSurfaceImpl();
    ULONG m_ref = 1;
    DDSurfaceImpl* m_surface;
};
