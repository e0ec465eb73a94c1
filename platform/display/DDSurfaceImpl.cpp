/*
 * Keeps each surface as one block of system memory and does the drawing calls on it through the
 * blitter. Rectangles, flags and colour keys are checked before pixels are touched, so a refused
 * call leaves the picture as it was. Calls that can change pixels (Blt, BltFast, Flip, ReleaseDC,
 * Unlock) end in Presented, which passes a primary surface to its presenter. Drawing through Lock
 * or GetDC is therefore reported only at the matching Unlock or ReleaseDC. Reference counts govern
 * lifetime, and a flipping surface also holds one reference to its back buffer.
 */
#include "platform/display/DDSurfaceImpl.h"

#include "platform/display/DirectDrawImpl.h"
#include "platform/display/DisplayTestHooks.h"
#include "platform/gdi/SurfaceDC.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Turns an optional RECT into a checked BlitRect; null means the whole surface. Nothing is
// clipped: a rectangle that is empty, inverted or partly outside is refused and out stays
// unwritten. Right and bottom are exclusive, so on a width of 640 a right of 640 passes and 641
// fails. The blitter relies on this, as it expects rectangles already inside their buffers.
bool ToBlitRect(const RECT* r, int width, int height, BlitRect& out)
{
    if (!r) {
        out = BlitRect{0, 0, width, height};
        return true;
    }
    if (r->left < 0 || r->top < 0 || r->right > width || r->bottom > height || r->left >= r->right ||
        r->top >= r->bottom)
        return false;
    out = BlitRect{int(r->left), int(r->top), int(r->right), int(r->bottom)};
    return true;
}

} // namespace

void DDFillPixelFormat(DDPIXELFORMAT& pf, int bitCount)
{
    std::memset(&pf, 0, sizeof(pf));
    pf.dwSize = sizeof(DDPIXELFORMAT);
    pf.dwFlags = DDPF_RGB;
    pf.dwRGBBitCount = DWORD(bitCount);
    // 16-bit pixels are 5-6-5; 24-bit and 32-bit share the same 8-8-8 masks. GetDC passes the same
    // masks, so the two places must stay in step.
    if (bitCount == 16) {
        pf.dwRBitMask = 0xF800;
        pf.dwGBitMask = 0x07E0;
        pf.dwBBitMask = 0x001F;
    } else {
        pf.dwRBitMask = 0xFF0000;
        pf.dwGBitMask = 0x00FF00;
        pf.dwBBitMask = 0x0000FF;
    }
}

// Tests upper limits only; Create rejects zero or negative sizes and other bit counts itself.
HRESULT DDSurfaceImpl::CheckSize(int width, int height, int bitCount)
{
    if (width > kMaxSide)
        return DDERR_TOOBIGWIDTH;
    if (height > kMaxSide)
        return DDERR_TOOBIGHEIGHT;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3) &
    // ~3 gives 16. The largest 32-bit surface, 65536 * 16384 bytes, equals kMaxBytes exactly and
    // still passes.
    const int64_t pitch = (int64_t(width) * (bitCount / 8) + 3) & ~int64_t(3);
    if (pitch * height > kMaxBytes)
        return DDERR_TOOBIGSIZE;
    return DD_OK;
}

HRESULT DDSurfaceImpl::Create(int width, int height, int bitCount, DWORD caps, DDSurfaceImpl** out)
{
    *out = nullptr;
    if (width <= 0 || height <= 0)
        return DDERR_INVALIDPARAMS;
    if (bitCount != 16 && bitCount != 24 && bitCount != 32)
        return DDERR_INVALIDPIXELFORMAT;
    if (HRESULT hr = CheckSize(width, height, bitCount); FAILED(hr))
        return hr;
    const LONG pitch = LONG((int64_t(width) * (bitCount / 8) + 3) & ~int64_t(3));
    const int64_t bytes = int64_t(pitch) * height;
    // aligned_alloc wants a size that is a multiple of the alignment, so the byte count is rounded
    // up to 64: 100 bytes become 128.
    void* bits = std::aligned_alloc(64, size_t((bytes + 63) & ~int64_t(63)));
    if (!bits)
        return DDERR_OUTOFMEMORY;
    std::memset(bits, 0, size_t(bytes));
    DDSurfaceImpl* s = new (std::nothrow) DDSurfaceImpl;
    // No object owns the pixels yet, so they have to be freed by hand here.
    if (!s) {
        std::free(bits);
        return DDERR_OUTOFMEMORY;
    }
    s->m_bits = static_cast<BYTE*>(bits);
    s->m_pitch = pitch;
    s->m_width = width;
    s->m_height = height;
    s->m_bitCount = bitCount;
    s->m_caps = caps;
    *out = s;
    return DD_OK;
}

// The dynamic_cast gives null for a null pointer and for an object of another class, so callers
// need just one test.
DDSurfaceImpl* DDSurfaceImpl::From(IUnknown* p)
{
    return dynamic_cast<DDSurfaceImpl*>(p);
}

// The presenter is told first, while the surface is still whole. The DC was made over m_bits, so
// it goes before the memory is freed.
DDSurfaceImpl::~DDSurfaceImpl()
{
    if (m_presenter)
        m_presenter->PrimaryGone(this);
    if (m_back)
        m_back->Release();
    if (m_dc)
        ::DeleteDC(m_dc);
    std::free(m_bits);
}

HRESULT DDSurfaceImpl::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirectDrawSurface) {
        *ppv = static_cast<IDirectDrawSurface*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG DDSurfaceImpl::AddRef() { return ++m_ref; }

// The count is kept in a local because the members are gone after the delete.
ULONG DDSurfaceImpl::Release()
{
    ULONG r = --m_ref;
    if (r == 0)
        delete this;
    return r;
}

// Clears the whole description first, so fields without a flag read as zero; lpSurface stays null
// until Lock sets it.
void DDSurfaceImpl::FillDesc(DDSURFACEDESC& desc) const
{
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(DDSURFACEDESC);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc.dwWidth = DWORD(m_width);
    desc.dwHeight = DWORD(m_height);
    desc.lPitch = m_pitch;
    desc.ddsCaps.dwCaps = m_caps;
    if (m_back) {
        desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
    }
    if (m_hasSrcKey) {
        desc.dwFlags |= DDSD_CKSRCBLT;
        desc.ddckCKSrcBlt = m_srcKey;
    }
    DDFillPixelFormat(desc.ddpfPixelFormat, m_bitCount);
}

// Takes over the caller's reference without an AddRef, and drops the one held on the previous back
// buffer.
void DDSurfaceImpl::AttachBackBuffer(DDSurfaceImpl* back)
{
    if (m_back)
        m_back->Release();
    m_back = back;
}

void DDSurfaceImpl::Presented()
{
    // The primary is the visible buffer: a flip shows the new front buffer,
    // and whatever is drawn onto the primary, with or without a chain, shows
    // at once. Only the primary has a presenter.
    if (m_presenter && (m_caps & DDSCAPS_PRIMARYSURFACE))
        m_presenter->Present(this);
}

HRESULT DDSurfaceImpl::Blt(LPRECT destRect, IDirectDrawSurface* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx)
{
    // A fill needs no source and ignores it. The colour is a raw pixel value in this surface's own
    // format.
    if (flags & DDBLT_COLORFILL) {
        if (HRESULT hr = DDTestCheck(DDTEST_FILL); FAILED(hr))
            return hr;
        if (!fx)
            return DDERR_INVALIDPARAMS;
        BlitRect r;
        if (!ToBlitRect(destRect, m_width, m_height, r))
            return DDERR_INVALIDRECT;
        BlitFill(Buffer(), r, fx->dwFillColor);
        Presented();
        return DD_OK;
    }
    if (HRESULT hr = DDTestCheck(DDTEST_BLT); FAILED(hr))
        return hr;
    DDSurfaceImpl* src = From(source);
    if (!src)
        return DDERR_INVALIDPARAMS;
    // Guards the reads of fx below, for the key override and for the mirror flags.
    if ((flags & (DDBLT_DDFX | DDBLT_KEYSRCOVERRIDE)) && !fx)
        return DDERR_INVALIDPARAMS;
    BlitRect dr, sr;
    if (!ToBlitRect(destRect, m_width, m_height, dr) || !ToBlitRect(sourceRect, src->m_width, src->m_height, sr))
        return DDERR_INVALIDRECT;
    bool useKey = false;
    DDCOLORKEY key{};
    // A key given in fx wins over the one stored in the source when both flags are set.
    if (flags & DDBLT_KEYSRCOVERRIDE) {
        useKey = true;
        key = fx->ddckSrcColorkey;
    } else if (flags & DDBLT_KEYSRC) {
        if (!src->m_hasSrcKey)
            return DDERR_NOCOLORKEY;
        useKey = true;
        key = src->m_srcKey;
    }
    const bool mirrorX = (flags & DDBLT_DDFX) && (fx->dwDDFX & DDBLTFX_MIRRORLEFTRIGHT);
    const bool mirrorY = (flags & DDBLT_DDFX) && (fx->dwDDFX & DDBLTFX_MIRRORUPDOWN);
    BlitCopy(Buffer(), dr, src->Buffer(), sr, mirrorX, mirrorY, useKey, key.dwColorSpaceLowValue,
             key.dwColorSpaceHighValue);
    Presented();
    return DD_OK;
}

HRESULT DDSurfaceImpl::BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, LPRECT sourceRect, DWORD flags)
{
    if (HRESULT hr = DDTestCheck(DDTEST_BLTFAST); FAILED(hr))
        return hr;
    DDSurfaceImpl* src = From(source);
    if (!src)
        return DDERR_INVALIDPARAMS;
    BlitRect sr;
    if (!ToBlitRect(sourceRect, src->m_width, src->m_height, sr))
        return DDERR_INVALIDRECT;
    // The unsigned comparisons come first: a negative position passed as DWORD is huge and is
    // refused before the casts to int, and the sums then cannot overflow. With a width of 640, x =
    // 600 takes a 40 pixel wide source but not 41.
    if (x > DWORD(m_width) || y > DWORD(m_height) || int(x) + sr.Width() > m_width ||
        int(y) + sr.Height() > m_height)
        return DDERR_INVALIDRECT;
    bool useKey = false;
    if (flags & DDBLTFAST_SRCCOLORKEY) {
        if (!src->m_hasSrcKey)
            return DDERR_NOCOLORKEY;
        useKey = true;
    }
    // The destination has the size of the source rectangle, so this path never scales.
    BlitRect dr{int(x), int(y), int(x) + sr.Width(), int(y) + sr.Height()};
    BlitCopy(Buffer(), dr, src->Buffer(), sr, false, false, useKey, src->m_srcKey.dwColorSpaceLowValue,
             src->m_srcKey.dwColorSpaceHighValue);
    Presented();
    return DD_OK;
}

HRESULT DDSurfaceImpl::Flip(IDirectDrawSurface* target, DWORD flags)
{
    if (!(m_caps & DDSCAPS_FLIP) || !m_back)
        return DDERR_NOTFLIPPABLE;
    if (target && From(target) != m_back)
        return DDERR_INVALIDPARAMS;
    // Only the pixel pointers change places, no pixels are copied. Both surfaces must therefore
    // agree in size, pitch and bit count. Pointers obtained from an earlier Lock stay with the old
    // memory, which now belongs to the other surface.
    std::swap(m_bits, m_back->m_bits);
    Presented();
    return DD_OK;
}

HRESULT DDSurfaceImpl::GetAttachedSurface(LPDDSCAPS caps, IDirectDrawSurface** surface)
{
    if (!caps || !surface)
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (HRESULT hr = DDTestCheck(DDTEST_ATTACHED); FAILED(hr))
        return hr;
    if (!(caps->dwCaps & DDSCAPS_BACKBUFFER) || !m_back)
        return DDERR_NOTFOUND;
    // The caller gets a reference of its own and must release it.
    m_back->AddRef();
    *surface = m_back;
    return DD_OK;
}

HRESULT DDSurfaceImpl::GetColorKey(DWORD flags, LPDDCOLORKEY key)
{
    if (!key || !(flags & DDCKEY_SRCBLT))
        return DDERR_INVALIDPARAMS;
    if (!m_hasSrcKey)
        return DDERR_NOCOLORKEY;
    *key = m_srcKey;
    return DD_OK;
}

// A null key removes the stored one.
HRESULT DDSurfaceImpl::SetColorKey(DWORD flags, LPDDCOLORKEY key)
{
    if (!(flags & DDCKEY_SRCBLT))
        return DDERR_UNSUPPORTED;
    if (!key) {
        m_hasSrcKey = false;
        return DD_OK;
    }
    m_srcKey = *key;
    // Without DDCKEY_COLORSPACE the range shrinks to the low value, so exactly one raw pixel value
    // is keyed.
    if (!(flags & DDCKEY_COLORSPACE))
        m_srcKey.dwColorSpaceHighValue = m_srcKey.dwColorSpaceLowValue;
    m_hasSrcKey = true;
    return DD_OK;
}

HRESULT DDSurfaceImpl::GetDC(HDC* dc)
{
    if (!dc)
        return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    if (HRESULT hr = DDTestCheck(DDTEST_GETDC); FAILED(hr))
        return hr;
    // One DC at a time: the surface keeps the handle and deletes it in ReleaseDC or in the
    // destructor.
    if (m_dc)
        return DDERR_DCALREADYCREATED;
    const bool rgb565 = m_bitCount == 16;
    m_dc = vel::CreateSurfaceDC(m_bits, m_width, m_height, m_pitch, UINT(m_bitCount), rgb565 ? 0xF800 : 0xFF0000,
                                rgb565 ? 0x07E0 : 0x00FF00, rgb565 ? 0x001F : 0x0000FF);
    if (!m_dc)
        return DDERR_CANTCREATEDC;
    *dc = m_dc;
    return DD_OK;
}

HRESULT DDSurfaceImpl::ReleaseDC(HDC dc)
{
    if (!m_dc || dc != m_dc)
        return DDERR_NODC;
    ::DeleteDC(m_dc);
    m_dc = nullptr;
    Presented();
    return DD_OK;
}

HRESULT DDSurfaceImpl::GetSurfaceDesc(LPDDSURFACEDESC desc)
{
    // The caller must set dwSize beforehand; it shows that the structure is large enough for
    // FillDesc to overwrite.
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC))
        return DDERR_INVALIDPARAMS;
    if (HRESULT hr = DDTestCheck(DDTEST_GETDESC); FAILED(hr))
        return hr;
    FillDesc(*desc);
    return DD_OK;
}

HRESULT DDSurfaceImpl::Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event)
{
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC))
        return DDERR_INVALIDPARAMS;
    if (HRESULT hr = DDTestCheck(DDTEST_LOCK); FAILED(hr))
        return hr;
    BlitRect r;
    if (!ToBlitRect(rect, m_width, m_height, r))
        return DDERR_INVALIDRECT;
    FillDesc(*desc);
    desc->dwFlags |= DDSD_LPSURFACE;
    // Points at the rectangle's top left pixel, while size and pitch still describe the whole
    // surface. At 16 bits with a pitch of 200, left 10 and top 2 give 2 * 200 + 10 * 2 = 420
    // bytes.
    desc->lpSurface = m_bits + LONG(r.top) * m_pitch + r.left * (m_bitCount / 8);
    // Locks are counted, not exclusive: several may be open, and each needs its own Unlock.
    ++m_locks;
    return DD_OK;
}

// The bits argument is not looked at; any open lock is counted down, and each Unlock presents,
// even while others remain open.
HRESULT DDSurfaceImpl::Unlock(LPVOID bits)
{
    if (m_locks == 0)
        return DDERR_NOTLOCKED;
    --m_locks;
    Presented();
    return DD_OK;
}
