/*
 * Keeps a foreground and a background surface and combines a region of them into a destination
 * buffer on request. The setters only record state, and Composite reads it when called, so a
 * background must be set by then. The modifier and its inner Surface act as one COM object: the
 * inner one forwards reference counting and interface queries to the modifier, so a pointer to
 * either keeps both alive. Each stored surface is held by a reference until it is replaced or the
 * modifier is destroyed.
 */
#include "platform/display/DDSurfaceImpl.h"
#include "platform/imaging/DXSurfaceImpl.h"
#include "platform/imaging/SurfaceModifierImpl.h"

#include <cstring>
#include <new>

// The composite surface is part of the modifier and shares its count.
class SurfaceModifierImpl::Surface final : public IDXSurface {
public:
    explicit Surface(SurfaceModifierImpl* owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_owner->QueryInterface(riid, ppv); }
    ULONG AddRef() override { return m_owner->AddRef(); }
    ULONG Release() override { return m_owner->Release(); }
    HRESULT GetDirectDrawSurface(REFIID, void** ppv) override
    {
        if (ppv)
            *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT GetBounds(DXBNDS* bounds) override
    {
        if (!bounds)
            return E_POINTER;
        if (!m_owner->m_background)
            return E_FAIL;
        return m_owner->m_background->GetBounds(bounds);
    }
    // Not counted: a reference from here to the owner would keep its count from ever reaching
    // zero.
    SurfaceModifierImpl* m_owner;
};

SurfaceModifierImpl* SurfaceModifierImpl::Create() { return new (std::nothrow) SurfaceModifierImpl; }

SurfaceModifierImpl::SurfaceModifierImpl() : m_surface(new Surface(this)) {}

SurfaceModifierImpl::~SurfaceModifierImpl()
{
    if (m_foreground)
        m_foreground->Release();
    if (m_background)
        m_background->Release();
    // Deleted directly, because Release on the inner surface would forward to this modifier's own
    // count.
    delete m_surface;
}

SurfaceModifierImpl* SurfaceModifierImpl::FromSurface(IUnknown* p)
{
    Surface* s = dynamic_cast<Surface*>(p);
    return s ? s->m_owner : nullptr;
}

HRESULT SurfaceModifierImpl::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // Both interfaces answer IID_IUnknown with this same pointer, as COM identity requires.
    if (riid == IID_IUnknown || riid == IID_IDXSurfaceModifier) {
        *ppv = static_cast<IDXSurfaceModifier*>(this);
    } else if (riid == IID_IDXSurface) {
        *ppv = static_cast<IDXSurface*>(m_surface);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG SurfaceModifierImpl::AddRef() { return ++m_ref; }

ULONG SurfaceModifierImpl::Release()
{
    // The count is copied because m_ref no longer exists after delete this.
    ULONG r = --m_ref;
    if (r == 0)
        delete this;
    return r;
}

HRESULT SurfaceModifierImpl::SetForeground(IDXSurface* surface, BOOL tile, const POINT* origin)
{
    // Null clears the foreground; a surface that From does not recognise is refused before any
    // state changes.
    DXSurfaceImpl* s = surface ? DXSurfaceImpl::From(surface) : nullptr;
    if (surface && !s)
        return E_INVALIDARG;
    if (tile)
        return E_NOTIMPL;
    // The new surface is referenced before the old one is released, so setting the same surface
    // again cannot destroy it in between.
    if (s)
        s->AddRef();
    if (m_foreground)
        m_foreground->Release();
    m_foreground = s;
    m_origin = origin ? *origin : POINT{0, 0};
    return S_OK;
}

HRESULT SurfaceModifierImpl::SetBackground(IDXSurface* surface)
{
    DXSurfaceImpl* s = surface ? DXSurfaceImpl::From(surface) : nullptr;
    if (surface && !s)
        return E_INVALIDARG;
    if (s)
        s->AddRef();
    if (m_background)
        m_background->Release();
    m_background = s;
    return S_OK;
}

HRESULT SurfaceModifierImpl::SetOpacity(float opacity)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(opacity >= 0.0f && opacity <= 1.0f))
        return E_INVALIDARG;
    m_opacity = opacity;
    return S_OK;
}

HRESULT SurfaceModifierImpl::GetOpacity(float* opacity)
{
    if (!opacity)
        return E_POINTER;
    *opacity = m_opacity;
    return S_OK;
}

HRESULT SurfaceModifierImpl::SetBackgroundKey(BOOL useKey, DWORD low, DWORD high)
{
    if (useKey && high < low)
        return E_INVALIDARG;
    m_useKey = useKey != FALSE;
    m_keyLow = useKey ? low : 0;
    m_keyHigh = useKey ? high : 0;
    return S_OK;
}

HRESULT SurfaceModifierImpl::Composite(const BlitBuffer& dst, int dx, int dy, int x, int y, int width, int height)
{
    if (!m_background)
        return E_FAIL;
    BlitBuffer bg = m_background->Surface()->Buffer();
    if (x < 0 || y < 0 || x + width > bg.width || y + height > bg.height)
        return E_INVALIDARG;
    // With a background alone the region is copied at equal size, and the opacity plays no part.
    if (!m_foreground) {
        BlitRect r{x, y, x + width, y + height};
        BlitCopy(dst, BlitRect{dx, dy, dx + width, dy + height}, bg, r, false, false, m_useKey, m_keyLow, m_keyHigh);
        return S_OK;
    }
    BlitBuffer fg = m_foreground->Surface()->Buffer();
    // The origin is the foreground's top-left corner in background coordinates: with origin (10,
    // 5), region corner (12, 9) reads the foreground from (2, 4). A region reaching outside the
    // foreground is refused, not clipped.
    const int fx = x - m_origin.x, fy = y - m_origin.y;
    if (fx < 0 || fy < 0 || fx + width > fg.width || fy + height > fg.height)
        return E_INVALIDARG;
    BlitBlend(dst, dx, dy, fg, fx, fy, bg, x, y, width, height, m_opacity, m_useKey, m_keyLow, m_keyHigh);
    return S_OK;
}
