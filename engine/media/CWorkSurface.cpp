/*
 * Creates a system-memory surface through the DirectX transform surface factory and keeps both of
 * its interfaces. The constructor asks the factory for the transform surface, takes the DirectDraw
 * surface from it and lends the two to the base class for drawing. A failure leaves both own
 * pointers null and nothing attached, with the code in m_Result. The destructor makes the base let
 * go before it gives up the references.
 */
#include "engine/media/CWorkSurface.h"

#include "engine/media/CDisplayDevice.h"

#include <cstring>

CWorkSurface::CWorkSurface(void* /*pOwner*/, LONG nWidth, LONG nHeight)
    : m_Result(0), m_pDevice(g_pDisplayDevice), m_pOwnDXSurface(nullptr), m_pOwnDDSurface(nullptr)
{
    if (nWidth < 1 || nHeight < 1)
        nWidth = nHeight = 1;
    if (!g_pSurfaceFactory) {
        // 1 is not a failing HRESULT, so a caller has to compare m_Result with 0; FAILED would
        // miss it.
        m_Result = 1;
        return;
    }
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = DWORD(nWidth);
    desc.dwHeight = DWORD(nHeight);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    DXBNDS bounds;
    std::memset(&bounds, 0, sizeof(bounds));
    bounds.eType = DXBT_DISCRETE;
    bounds.u.D[0].Max = nWidth;
    bounds.u.D[1].Max = nHeight;
    bounds.u.D[2].Max = 1;
    bounds.u.D[3].Max = 0x7FFFFFFF;
    IDirectDraw* dd = m_pDevice ? m_pDevice->m_pDirectDraw : nullptr;
    m_Result = g_pSurfaceFactory->CreateSurface(dd, &desc, nullptr, &bounds, 0, nullptr, IID_IDXSurface,
                                                reinterpret_cast<void**>(&m_pOwnDXSurface));
    if (FAILED(m_Result)) {
        m_pOwnDXSurface = nullptr;
        return;
    }
    m_Result = m_pOwnDXSurface->GetDirectDrawSurface(IID_IDirectDrawSurface,
                                                     reinterpret_cast<void**>(&m_pOwnDDSurface));
    if (FAILED(m_Result)) {
        m_pOwnDDSurface = nullptr;
        // The two pointers are held together or not at all, so the transform surface is given back
        // too.
        m_pOwnDXSurface->Release();
        m_pOwnDXSurface = nullptr;
        return;
    }
    Attach(m_pOwnDDSurface, m_pOwnDXSurface, nullptr);
}

CWorkSurface::~CWorkSurface()
{
    // The base only borrows them: let it drop them (and any lock) first.
    Release();
    if (m_pOwnDXSurface)
        m_pOwnDXSurface->Release();
    if (m_pOwnDDSurface)
        m_pOwnDDSurface->Release();
    m_pOwnDXSurface = nullptr;
    m_pOwnDDSurface = nullptr;
}
