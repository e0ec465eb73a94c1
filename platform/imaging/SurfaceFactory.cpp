/*
 * Builds display surfaces from descriptions, bounds, picture files or other surfaces and hands
 * them out as reference-counted transform surfaces. CoCreateInstance makes the factory, whose
 * creating methods produce or borrow a DDSurfaceImpl and pass it through Wrap, where a
 * DXSurfaceImpl takes its own reference. Pixels are then moved through the buffers of the display
 * surfaces. BitBltSurface alone also accepts a modifier as its source and lets it composite
 * straight into the destination.
 */
#include "platform/display/DDSurfaceImpl.h"
#include "platform/display/DirectDrawImpl.h"
#include "platform/display/DisplayTestHooks.h"
#include "platform/imaging/DXSurfaceImpl.h"
#include "platform/imaging/SurfaceModifierImpl.h"
#include "platform/shell/ShellLink.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdio>
#include <cstring>
#include <new>

// ------------------------------------------------------------ DXSurfaceImpl

DXSurfaceImpl::DXSurfaceImpl(DDSurfaceImpl* surface) : m_surface(surface) { m_surface->AddRef(); }

// Gives back the constructor's reference; the display surface lives on if someone else still holds
// it.
DXSurfaceImpl::~DXSurfaceImpl() { m_surface->Release(); }

// Null when p is null or another kind of surface, such as a modifier's composite, so callers must
// test the result.
DXSurfaceImpl* DXSurfaceImpl::From(IUnknown* p) { return dynamic_cast<DXSurfaceImpl*>(p); }

HRESULT DXSurfaceImpl::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDXSurface) {
        *ppv = static_cast<IDXSurface*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG DXSurfaceImpl::AddRef() { return ++m_ref; }

ULONG DXSurfaceImpl::Release()
{
    // The count is kept in a local because the member is gone once the object has deleted itself.
    ULONG r = --m_ref;
    if (r == 0)
        delete this;
    return r;
}

// Hands out the display surface itself, not a copy, so drawing on it changes this surface too. The
// reference obtained belongs to the display surface and does not keep this wrapper alive.
HRESULT DXSurfaceImpl::GetDirectDrawSurface(REFIID riid, void** ppv)
{
    return m_surface->QueryInterface(riid, ppv);
}

HRESULT DXSurfaceImpl::GetBounds(DXBNDS* bounds)
{
    if (!bounds)
        return E_POINTER;
    // Clearing first makes every Min 0, so only the upper ends need setting: a 640 x 480 surface
    // reports 0..640 and 0..480.
    std::memset(bounds, 0, sizeof(*bounds));
    bounds->eType = DXBT_DISCRETE;
    bounds->u.D[0].Max = m_surface->Width();
    bounds->u.D[1].Max = m_surface->Height();
    bounds->u.D[2].Max = 1;
    bounds->u.D[3].Max = 0x7FFFFFFF;
    return S_OK;
}

// ------------------------------------------------------------ the factory

namespace {

// The factory's own format: the display's when it has one of 16 bits or
// more, else 32 bits.
int DefaultBitCount(IUnknown* directDraw)
{
    DirectDrawImpl* dd = DirectDrawImpl::From(directDraw);
    int bits = dd ? dd->DisplayBitCount() : 32;
    // An 8-bit display therefore yields 32-bit surfaces.
    return bits >= 16 ? bits : 32;
}

// Uses up the caller's reference to the surface whether it succeeds or fails, so callers must not
// release it afterwards.
HRESULT Wrap(DDSurfaceImpl* surface, REFIID riid, void** ppv)
{
    DXSurfaceImpl* dx = new (std::nothrow) DXSurfaceImpl(surface);
    // The wrapper has taken its own reference by now. If its allocation failed, this drops the
    // surface instead of leaking it.
    surface->Release();
    if (!dx)
        return E_OUTOFMEMORY;
    HRESULT hr = dx->QueryInterface(riid, ppv);
    // On success the interface from QueryInterface keeps the wrapper alive; on an unknown riid
    // this was the last reference, and the wrapper goes together with its hold on the surface.
    dx->Release();
    return hr;
}

// Max is exclusive, so 10..30 is 20 wide. Empty or reversed bounds are refused, as are types other
// than DXBT_DISCRETE.
bool BoundsSize(const DXBNDS* bounds, int& width, int& height)
{
    if (!bounds || bounds->eType != DXBT_DISCRETE)
        return false;
    width = bounds->u.D[0].Max - bounds->u.D[0].Min;
    height = bounds->u.D[1].Max - bounds->u.D[1].Min;
    return width > 0 && height > 0;
}

QImage::Format QtFormat(int bitCount)
{
    // These formats must match the surface's byte order, since LoadImage copies rows unchanged;
    // BGR888 stores blue, green, red bytes.
    return bitCount == 16 ? QImage::Format_RGB16 : bitCount == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
}

// The picture composed over black: transparent parts are black and a partly
// transparent pixel keeps its colour times its opacity. Premultiplied pixels
// are exactly that once their alpha is dropped.
QImage OverBlack(const QImage& picture)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] |= 0xFF000000u;
    }
    // Only relabels the pixels. A convertToFormat here could alter the values, while the
    // premultiplied ones are already the wanted result.
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

class SurfaceFactoryImpl final : public vel::CUnknownImpl<IDXSurfaceFactory> {
public:
    SurfaceFactoryImpl() : CUnknownImpl(&IID_IDXSurfaceFactory) {}

    HRESULT CreateSurface(IUnknown* directDraw, const DDSURFACEDESC* desc, const GUID* format, const DXBNDS* bounds,
                          DWORD flags, IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return E_NOINTERFACE;
        // A failure from the test hook ends the call before anything is created.
        if (HRESULT hr = DDTestCheck(DDTEST_FACTORY_CREATE); FAILED(hr))
            return hr;
        DDSurfaceImpl* surface = nullptr;
        if (desc) {
            // Works on a copy so that dwSize can be filled in without touching the caller's
            // description.
            DDSURFACEDESC d = *desc;
            d.dwSize = sizeof(d);
            IDirectDraw* dd = DirectDrawImpl::From(directDraw);
            // With a DirectDraw object the description decides everything. Without one the surface
            // is a plain one in system memory, needs both width and height, and is 32-bit unless a
            // pixel format is given.
            if (dd) {
                IDirectDrawSurface* s;
                HRESULT hr = dd->CreateSurface(&d, &s, nullptr);
                if (FAILED(hr))
                    return hr;
                surface = DDSurfaceImpl::From(s);
            } else {
                if (!(d.dwFlags & DDSD_WIDTH) || !(d.dwFlags & DDSD_HEIGHT))
                    return E_INVALIDARG;
                int bits = (d.dwFlags & DDSD_PIXELFORMAT) ? int(d.ddpfPixelFormat.dwRGBBitCount) : 32;
                HRESULT hr = DDSurfaceImpl::Create(int(d.dwWidth), int(d.dwHeight), bits,
                                                   DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, &surface);
                if (FAILED(hr))
                    return hr;
            }
        } else {
            int w, h;
            if (!BoundsSize(bounds, w, h))
                return E_INVALIDARG;
            HRESULT hr = DDSurfaceImpl::Create(w, h, DefaultBitCount(directDraw),
                                               DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, &surface);
            if (FAILED(hr))
                return hr;
        }
        return Wrap(surface, riid, ppv);
    }

    HRESULT CreateFromDDSurface(IUnknown* ddSurface, const GUID* format, DWORD flags, IUnknown* outer, REFIID riid,
                                void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        DDSurfaceImpl* s = DDSurfaceImpl::From(ddSurface);
        if (!s)
            return E_INVALIDARG;
        // Wrap releases one reference, so one is added first; the caller's own reference stays
        // untouched.
        s->AddRef();
        return Wrap(s, riid, ppv);
    }

    HRESULT LoadImage(const WCHAR* fileName, IUnknown* directDraw, const DDSURFACEDESC* desc, const GUID* format,
                      REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (!fileName)
            return E_INVALIDARG;
        if (HRESULT hr = DDTestCheck(DDTEST_FACTORY_LOAD); FAILED(hr))
            return hr;
        const QString name = QString::fromUtf16(fileName);
        QImageReader reader(name);
        // The file's content decides the format, so a misleading extension does no harm.
        reader.setDecideFormatFromContent(true);
        // The reader may take as much as the largest surface holds (its own
        // default is far less).
        reader.setAllocationLimit(int(DDSurfaceImpl::kMaxBytes >> 20));
        int bits = desc && (desc->dwFlags & DDSD_PIXELFORMAT) ? int(desc->ddpfPixelFormat.dwRGBBitCount)
                                                              : DefaultBitCount(directDraw);
        // Asks for the size before decoding, so an oversized picture is refused without reading
        // its pixels. When the reader cannot tell the size in advance, the check is skipped.
        const QSize size = reader.size();
        if (size.isValid()) {
            if (HRESULT hr = DDSurfaceImpl::CheckSize(size.width(), size.height(), bits); FAILED(hr)) {
                std::fprintf(stderr,
                             "%s: a picture of %d x %d pixels is larger than a surface can hold "
                             "(%d pixels a side, %lld MiB at %d bits a pixel)\n",
                             name.toUtf8().constData(), size.width(), size.height(), DDSurfaceImpl::kMaxSide,
                             static_cast<long long>(DDSurfaceImpl::kMaxBytes >> 20), bits);
                return hr;
            }
        }
        QImage image = reader.read();
        if (image.isNull())
            return E_FAIL;
        DDSurfaceImpl* surface;
        HRESULT hr = DDSurfaceImpl::Create(image.width(), image.height(), bits,
                                           DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, &surface);
        if (FAILED(hr))
            return hr;
        // This must precede the conversion below: merely dropping the alpha would bring out
        // colours hidden under transparent pixels.
        if (image.hasAlphaChannel())
            image = OverBlack(image);
        image = image.convertToFormat(QtFormat(bits));
        BlitBuffer b = surface->Buffer();
        // Rows are copied one at a time because the two pitches may differ. Only pixel bytes are
        // taken: 5 pixels at 24 bits are 15 bytes, while a QImage row is padded to 16.
        const int rowBytes = b.width * (bits / 8);
        for (int y = 0; y < b.height; ++y)
            std::memcpy(b.bits + LONG(y) * b.pitch, image.constScanLine(y), size_t(rowBytes));
        return Wrap(surface, riid, ppv);
    }

    HRESULT CopySurfaceToNewFormat(IDXSurface* source, IUnknown* directDraw, const DDSURFACEDESC* desc,
                                   const GUID* format, IDXSurface** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (HRESULT hr = DDTestCheck(DDTEST_FACTORY_CONVERT); FAILED(hr))
            return hr;
        // Only surfaces with a display surface behind them can be converted; a modifier's
        // composite is refused.
        DXSurfaceImpl* src = DXSurfaceImpl::From(source);
        if (!src)
            return E_INVALIDARG;
        int bits = desc && (desc->dwFlags & DDSD_PIXELFORMAT) ? int(desc->ddpfPixelFormat.dwRGBBitCount)
                                                              : DefaultBitCount(directDraw);
        DDSurfaceImpl* s = src->Surface();
        DDSurfaceImpl* surface;
        HRESULT hr = DDSurfaceImpl::Create(s->Width(), s->Height(), bits,
                                           DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, &surface);
        if (FAILED(hr))
            return hr;
        // The same rectangle serves both sides, so the copy changes the pixel format but not the
        // size.
        BlitRect r{0, 0, s->Width(), s->Height()};
        BlitCopy(surface->Buffer(), r, s->Buffer(), r, false, false, false, 0, 0);
        return Wrap(surface, IID_IDXSurface, reinterpret_cast<void**>(out));
    }

    HRESULT BitBltSurface(IDXSurface* source, IDXSurface* dest, DXVEC* placement, const DXBNDS* bounds,
                          DWORD flags) override
    {
        if (HRESULT hr = DDTestCheck(DDTEST_FACTORY_BITBLT); FAILED(hr))
            return hr;
        DXSurfaceImpl* dst = DXSurfaceImpl::From(dest);
        if (!dst || !source)
            return E_INVALIDARG;
        // Without a placement the block lands at the destination's top-left corner.
        const int px = placement ? placement->u.D[0] : 0;
        const int py = placement ? placement->u.D[1] : 0;
        int w, h, x0 = 0, y0 = 0;
        // Bounds choose the part of the source to copy, both its size and its start; without them
        // the whole source is taken from (0, 0).
        if (bounds) {
            if (!BoundsSize(bounds, w, h))
                return E_INVALIDARG;
            x0 = bounds->u.D[0].Min;
            y0 = bounds->u.D[1].Min;
        } else {
            DXBNDS b;
            source->GetBounds(&b);
            w = b.u.D[0].Max;
            h = b.u.D[1].Max;
        }
        BlitBuffer d = dst->Surface()->Buffer();
        // A block that does not fit is refused, not clipped: 50 pixels placed at x = 60 on a
        // surface 100 wide would end at 110.
        if (px < 0 || py < 0 || px + w > d.width || py + h > d.height)
            return E_INVALIDARG;
        // A modifier has no display surface to copy from, so it is recognised first and composites
        // into the destination buffer itself. The source range check below does not apply to it.
        if (SurfaceModifierImpl* m = SurfaceModifierImpl::FromSurface(source))
            return m->Composite(d, px, py, x0, y0, w, h);
        DXSurfaceImpl* src = DXSurfaceImpl::From(source);
        if (!src)
            return E_INVALIDARG;
        BlitBuffer s = src->Surface()->Buffer();
        if (x0 < 0 || y0 < 0 || x0 + w > s.width || y0 + h > s.height)
            return E_INVALIDARG;
        // The surfaces carry no alpha, so composing over is a copy.
        BlitCopy(d, BlitRect{px, py, px + w, py + h}, s, BlitRect{x0, y0, x0 + w, y0 + h}, false, false, false, 0,
                 0);
        return S_OK;
    }
};

} // namespace

// Picks the class by its identifier, creates the object and asks it for the interface wanted. *ppv
// is cleared before any other check, so a failed call leaves null there.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return E_NOINTERFACE; // CLASS_E_NOAGGREGATION in effect
    IUnknown* object = nullptr;
    if (clsid == CLSID_DXTransformFactory) {
        if (HRESULT hr = DDTestCheck(DDTEST_COCREATE_FACTORY); FAILED(hr))
            return hr;
        object = new (std::nothrow) SurfaceFactoryImpl;
    } else if (clsid == CLSID_DXSurfaceModifier) {
        if (HRESULT hr = DDTestCheck(DDTEST_COCREATE_MODIFIER); FAILED(hr))
            return hr;
        object = SurfaceModifierImpl::Create();
    } else if (clsid == CLSID_ShellLink) {
        // The shell link helper takes riid and ppv itself, so its result bypasses the shared query
        // and release below.
        return vel::CreateShellLinkObject(riid, ppv);
    } else {
        return (HRESULT)0x80040154L; // REGDB_E_CLASSNOTREG
    }
    if (!object)
        return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(riid, ppv);
    // Drops the creation reference, leaving the caller's interface as the only one. If the
    // interface was refused, this frees the object.
    object->Release();
    return hr;
}
