// The render operation of CDrawSurface: clipped, keyed, mirrored and scaled
// copies, the opacity blend and the blinds effect.
#include "engine/media/CDisplayDevice.h"
#include "engine/media/CDrawSurface.h"
#include "platform/gdi/Gdi.h"

#include <cstring>

namespace {

// Cuts the fraction off toward zero, so 7.9 gives 7 and -7.9 gives -7. All scaled coordinates and
// sizes here round this way.
inline LONG Trunc(double v) { return LONG(v); }

DXBNDS Bounds(LONG width, LONG height)
{
    // Clearing the structure leaves each Min at zero, so the bounds start at the origin.
    // RenderOpacity moves the D[1] range afterwards to pick out one band.
    DXBNDS b;
    std::memset(&b, 0, sizeof(b));
    b.eType = DXBT_DISCRETE;
    b.u.D[0].Max = width;
    b.u.D[1].Max = height;
    b.u.D[2].Max = 1;
    b.u.D[3].Max = 0x7FFFFFFF;
    return b;
}

// Makes the slot at least width x height (a larger one is kept; a smaller
// one is replaced by one of exactly that size).
INT EnsureWork(CWorkSurfaceSlot& slot, LONG width, LONG height)
{
    // Both pointers must be set and both sides large enough. A 100 x 50 slot asked for 50 x 100 is
    // rebuilt as 50 x 100, so the width it had is not kept.
    if (slot.m_pDX && slot.m_pDD && LONG(slot.m_Desc.dwWidth) >= width && LONG(slot.m_Desc.dwHeight) >= height)
        return 0;
    if (slot.m_pDD)
        slot.m_pDD->Release();
    if (slot.m_pDX)
        slot.m_pDX->Release();
    // The slot is emptied before anything can fail. After a failed attempt it holds a null pointer
    // or a zero size, the test at the top rejects it, and the next call releases what is left and
    // starts again.
    slot.m_pDD = nullptr;
    slot.m_pDX = nullptr;
    std::memset(&slot.m_Desc, 0, sizeof(slot.m_Desc));
    if (!g_pSurfaceFactory)
        return 11;
    IDirectDraw* dd = g_pDisplayDevice ? g_pDisplayDevice->m_pDirectDraw : nullptr;
    DXBNDS bounds = Bounds(width, height);
    if (FAILED(g_pSurfaceFactory->CreateSurface(dd, nullptr, nullptr, &bounds, 0, nullptr, IID_IDXSurface,
                                                reinterpret_cast<void**>(&slot.m_pDX)))) {
        slot.m_pDX = nullptr;
        return 11;
    }
    if (FAILED(slot.m_pDX->GetDirectDrawSurface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&slot.m_pDD)))) {
        slot.m_pDD = nullptr;
        return 2;
    }
    slot.m_Desc.dwSize = sizeof(slot.m_Desc);
    if (FAILED(slot.m_pDD->GetSurfaceDesc(&slot.m_Desc)))
        return 101;
    return 0;
}

// Clips a destination to a target of tw x th and the source to a surface of
// sw x sh, trimming the other rectangle in proportion to the scale. With
// mirroring the destination's left part shows the source's right part, so
// the source is trimmed on the opposite side.
void ClipRects(DRAWRECT& d, DRAWRECT& s, LONG tw, LONG th, LONG sw, LONG sh, bool mirrorX, bool mirrorY)
{
    // Target pixels per source pixel, fixed before any trimming so that all eight cuts use the
    // same scale. The source sizes must not be zero, and the destination sizes must already be
    // positive, with mirroring told only by the two flags.
    const double sx = double(d.width) / s.width;
    const double sy = double(d.height) / s.height;

    // With d.x = -10, d.width = 100 and s.width = 50 the scale is 2 and t is -5: the source starts
    // 5 further right and is 45 wide, and the destination becomes 90 wide at 0. When mirrored, s.x
    // stays and the 5 columns go from the source's right end.
    if (d.x < 0) {
        LONG t = Trunc(d.x / sx);
        if (!mirrorX)
            s.x -= t;
        s.width += t;
        d.width += d.x;
        d.x = 0;
    }
    if (d.y < 0) {
        LONG t = Trunc(d.y / sy);
        if (!mirrorY)
            s.y -= t;
        s.height += t;
        d.height += d.y;
        d.y = 0;
    }
    // With a target 640 wide, d.x = 600, d.width = 100 and a scale of 2, e is 60 and t is 30,
    // which leaves 40 target columns fed by 30 fewer source columns. The width can reach zero or
    // below when nothing overlaps, so callers must test the result.
    if (d.x + d.width > tw) {
        LONG e = d.x + d.width - tw;
        LONG t = Trunc(e / sx);
        d.width -= e;
        if (mirrorX)
            s.x += t;
        s.width -= t;
    }
    if (d.y + d.height > th) {
        LONG e = d.y + d.height - th;
        LONG t = Trunc(e / sy);
        d.height -= e;
        if (mirrorY)
            s.y += t;
        s.height -= t;
    }

    // From here the source is held to its own surface and the destination follows. With s.x = -4
    // and a scale of 2, the destination loses 8 columns, on the left normally and on the right
    // when mirrored.
    if (s.x < 0) {
        LONG e = -s.x;
        LONG t = Trunc(e * sx);
        if (!mirrorX)
            d.x += t;
        d.width -= t;
        s.width -= e;
        s.x = 0;
    }
    if (s.y < 0) {
        LONG e = -s.y;
        LONG t = Trunc(e * sy);
        if (!mirrorY)
            d.y += t;
        d.height -= t;
        s.height -= e;
        s.y = 0;
    }
    if (s.x + s.width > sw) {
        LONG e = s.x + s.width - sw;
        LONG t = Trunc(e * sx);
        if (mirrorX)
            d.x += t;
        d.width -= t;
        s.width -= e;
    }
    if (s.y + s.height > sh) {
        LONG e = s.y + s.height - sh;
        LONG t = Trunc(e * sy);
        if (mirrorY)
            d.y += t;
        d.height -= t;
        s.height -= e;
    }
}

// Right and bottom are exclusive, so a rectangle may end exactly at w or h. Empty and inverted
// rectangles fail too.
bool Inside(const RECT& r, LONG w, LONG h)
{
    return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left < r.right && r.top < r.bottom;
}

} // namespace

// Returns 0 when the copy worked or there was nothing to draw, a small positive code when a
// description or device context can't be had, and the failed blit's HRESULT when the fallback
// stretch fails as well. Both rectangles are changed in place, so callers pass copies.
INT ClipBlt(IDirectDrawSurface* pTarget, DDSURFACEDESC* pTargetDesc, DRAWRECT* pDest, IDirectDrawSurface* pSource,
            DDSURFACEDESC* pSourceDesc, DRAWRECT* pSrc, BOOL bUseKey, DWORD nKey)
{
    if (!pTarget || !pSource)
        return 0;
    DDSURFACEDESC targetDesc, sourceDesc;
    // A caller may pass its own description, and its width and height then set the clipping
    // limits. DirectDraw needs dwSize filled in before it will describe a surface.
    if (!pTargetDesc) {
        std::memset(&targetDesc, 0, sizeof(targetDesc));
        targetDesc.dwSize = sizeof(targetDesc);
        if (FAILED(pTarget->GetSurfaceDesc(&targetDesc)))
            return 101;
        pTargetDesc = &targetDesc;
    }
    if (!pSourceDesc) {
        std::memset(&sourceDesc, 0, sizeof(sourceDesc));
        sourceDesc.dwSize = sizeof(sourceDesc);
        if (FAILED(pSource->GetSurfaceDesc(&sourceDesc)))
            return 101;
        pSourceDesc = &sourceDesc;
    }
    const LONG tw = LONG(pTargetDesc->dwWidth), th = LONG(pTargetDesc->dwHeight);
    const LONG sw = LONG(pSourceDesc->dwWidth), sh = LONG(pSourceDesc->dwHeight);
    // The fallback at the end needs the rectangles with their signs and before clipping, and d and
    // s below write through to the caller's.
    const DRAWRECT origDest = *pDest, origSrc = *pSrc;
    DRAWRECT& d = *pDest;
    DRAWRECT& s = *pSrc;

    {
        // An early way out for destinations off the target, worked out on copies because d must
        // keep its negative sizes until the mirror flags are taken from them.
        LONG x = d.x, y = d.y, w = d.width, h = d.height;
        if (w < 0) {
            x += w;
            w = -w;
        }
        if (h < 0) {
            y += h;
            h = -h;
        }
        if (x + w < 0 || y + h < 0 || x >= tw || y > th)
            return 0;
    }
    // A source of no size draws nothing (and would give no scale).
    if (s.width <= 0 || s.height <= 0 || d.width == 0 || d.height == 0)
        return 0;

    DDBLTFX fx;
    std::memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    DWORD bltFlags = DDBLT_WAIT, fastFlags = DDBLTFAST_WAIT;
    // The key is given twice because the two blits look in different places: BltFast uses the key
    // set on the source surface, while Blt with DDBLT_KEYSRCOVERRIDE uses the one in fx. Low and
    // high are equal, so exactly one pixel value is left out. The key stays set on the source
    // surface after the call.
    if (bUseKey) {
        DDCOLORKEY key{nKey, nKey};
        pSource->SetColorKey(DDCKEY_SRCBLT, &key);
        fx.ddckSrcColorkey = key;
        bltFlags |= DDBLT_KEYSRCOVERRIDE;
        fastFlags |= DDBLTFAST_SRCCOLORKEY;
    }
    // BltFast can neither scale nor mirror, so either need forces the full Blt.
    bool needBlt = false;
    const bool mirrorX = d.width < 0, mirrorY = d.height < 0;
    // A negative width spans the pixels to the left of x: x = 100 with width -40 becomes x = 60
    // with width 40, columns 60 to 99. ClipRects needs this positive form.
    if (mirrorX) {
        d.x += d.width;
        d.width = -d.width;
        fx.dwDDFX |= DDBLTFX_MIRRORLEFTRIGHT;
        bltFlags |= DDBLT_DDFX;
        needBlt = true;
    }
    if (mirrorY) {
        d.y += d.height;
        d.height = -d.height;
        fx.dwDDFX |= DDBLTFX_MIRRORUPDOWN;
        bltFlags |= DDBLT_DDFX;
        needBlt = true;
    }
    if (s.width != sw || s.height != sh || s.width != d.width || s.height != d.height)
        needBlt = true;

    // Must follow the mirror step, since it takes positive sizes, and come before the RECTs are
    // built.
    ClipRects(d, s, tw, th, sw, sh, mirrorX, mirrorY);

    RECT dr{d.x, d.y, d.x + d.width, d.y + d.height};
    RECT sr{s.x, s.y, s.x + s.width, s.y + s.height};
    if (dr.right < 0 || dr.bottom < 0 || dr.left >= tw || dr.top > th || dr.left == dr.right ||
        dr.top == dr.bottom || sr.left == sr.right || sr.top == sr.bottom)
        return 0;
    // Whatever the rounding of the clipping left over is not drawn.
    if (!Inside(dr, tw, th) || !Inside(sr, sw, sh))
        return 0;

    // The fast copy is kept for a whole source that is neither scaled nor mirrored. needBlt was
    // decided before clipping, so the source edges are compared again here. If BltFast fails,
    // control goes on to Blt.
    if (!needBlt && sr.left == 0 && sr.top == 0 && sr.right == sw && sr.bottom == sh &&
        SUCCEEDED(pTarget->BltFast(DWORD(dr.left), DWORD(dr.top), pSource, &sr, fastFlags)))
        return 0;
    HRESULT hr = pTarget->Blt(&dr, pSource, &sr, bltFlags, &fx);
    if (SUCCEEDED(hr))
        return 0;

    // Fallback: a device-context stretch of the rectangles as they came in,
    // without the key.
    HDC targetDC = nullptr, sourceDC = nullptr;
    // A DirectDraw surface stays locked while its device context is out, so each context obtained
    // must be given back on every way out, including when only the second request fails.
    if (FAILED(pTarget->GetDC(&targetDC)) || !targetDC)
        return 49;
    if (FAILED(pSource->GetDC(&sourceDC)) || !sourceDC) {
        pTarget->ReleaseDC(targetDC);
        return 50;
    }
    BOOL ok = TRUE;
    if (origDest.width != 0 && origDest.height != 0) {
        // GDI mirrors about the pixel at x (resp. y) itself.
        const LONG x = origDest.width < 0 ? origDest.x - 1 : origDest.x;
        // With y = 100 and height -40, GDI starts at row 99 and works up to row 60, the same rows
        // 60 to 99 that the mirrored Blt covers.
        const LONG y = origDest.height < 0 ? origDest.y - 1 : origDest.y;
        ok = ::StretchBlt(targetDC, x, y, origDest.width, origDest.height, sourceDC, origSrc.x, origSrc.y,
                          origSrc.width, origSrc.height, SRCCOPY);
    }
    pSource->ReleaseDC(sourceDC);
    pTarget->ReleaseDC(targetDC);
    return ok ? 0 : hr;
}

// Picks one of three paths. Full opacity without a running effect goes to ClipBlt, which mirrors
// by itself. Any other opacity goes to RenderOpacity, even with an effect. An effect at full
// opacity goes to RenderBlinds. The last two need positive sizes, so MakeMirror turns the picture
// first. The result is also kept in m_Status.
INT CDrawSurface::Render(CDrawSurface* pTarget, const DRAWRECT* pDest, const DRAWRECT* pSource, BOOL bUseKey,
                         DWORD nKey, INT nIgnored, FLOAT fOpacity, DWORD nEffectFlags, DWORD nProgress)
{
    if (!pDest || !pSource || pDest->width == 0 || pDest->height == 0 || fOpacity == 0.0f)
        return m_Status = 0;
    // An empty surface (a failed load) draws as nothing.
    if (!pTarget || !m_pDDSurface || !pTarget->m_pDDSurface)
        return m_Status = 0;
    // The helpers change the rectangles they are given, and the caller's are const.
    DRAWRECT d = *pDest, s = *pSource;

    if (fOpacity == 1.0f && (nEffectFlags == 0 || nProgress == 0))
        return m_Status = ClipBlt(pTarget->m_pDDSurface, &pTarget->m_Desc, &d, m_pDDSurface, &m_Desc, &s, bUseKey, nKey);

    // These may be switched to the mirror work surface, which its slot owns, so they are not
    // released here.
    IDirectDrawSurface* dd = m_pDDSurface;
    IDXSurface* dx = m_pDXSurface;
    bool work = false;
    if (d.width < 0 || d.height < 0) {
        INT r = MakeMirror(&d, &s, &dd, &dx);
        if (r != 0)
            return m_Status = r;
        work = true;
    }
    // RenderOpacity comes back to Render with opacity 1.0 to run an effect on the blended picture,
    // so it has to be chosen before the effect path.
    if (fOpacity != 1.0f)
        return m_Status = RenderOpacity(pTarget, &d, dx, dd, &s, bUseKey, nKey, fOpacity, nEffectFlags, nProgress);

    CDrawSurface borrowed;
    if (work) {
        // The effect measures the picture, not the reused work surface around it.
        DDSURFACEDESC desc = g_MirrorWork.m_Desc;
        // RenderBlinds counts its stripes from the description's size. If the work surface is 300
        // wide from earlier use and the picture 120, the stripes must divide 120.
        desc.dwWidth = DWORD(s.width);
        desc.dwHeight = DWORD(s.height);
        borrowed.Attach(dd, dx, &desc);
    } else {
        borrowed.Attach(dd, dx, nullptr);
    }
    INT r = borrowed.RenderBlinds(pTarget, &d, &s, bUseKey, nKey, nIgnored, fOpacity, nEffectFlags, nProgress);
    return m_Status = r;
}

// Copies the source part, mirrored but unscaled, into g_MirrorWork and rewrites the arguments to
// match: a positive destination over the same pixels, a source starting at 0,0, and the work
// surface's pointers. The slot keeps ownership, and the pixels last only until the next mirrored
// draw that uses it.
INT CDrawSurface::MakeMirror(DRAWRECT* pDest, DRAWRECT* pSource, IDirectDrawSurface** ppDD, IDXSurface** ppDX)
{
    // Only the part of the source rectangle inside the picture can be copied.
    DRAWRECT s = *pSource;
    const LONG pw = LONG(m_Desc.dwWidth), ph = LONG(m_Desc.dwHeight);
    if (s.x < 0) {
        s.width += s.x;
        s.x = 0;
    }
    if (s.y < 0) {
        s.height += s.y;
        s.y = 0;
    }
    if (s.x + s.width > pw)
        s.width = pw - s.x;
    if (s.y + s.height > ph)
        s.height = ph - s.y;
    if (s.width <= 0 || s.height <= 0) {
        // Nothing of the source lies inside the picture. A zero destination makes both
        // RenderOpacity and RenderBlinds draw nothing, so this counts as success.
        pDest->width = pDest->height = 0;
        return 0;
    }
    *pSource = s;

    INT r = EnsureWork(g_MirrorWork, s.width, s.height);
    if (r != 0)
        return r;
    // A negative size starts at the far edge: for a picture 120 wide, x = 120 with width -120
    // makes ClipBlt fill columns 0 to 119 mirrored.
    DRAWRECT md{pDest->width < 0 ? s.width : 0, pDest->height < 0 ? s.height : 0,
                pDest->width < 0 ? -s.width : s.width, pDest->height < 0 ? -s.height : s.height};
    DRAWRECT ms = s;
    // The key is left off so that key-coloured pixels arrive in the work surface unchanged and the
    // later draw can still skip them.
    ClipBlt(g_MirrorWork.m_pDD, &g_MirrorWork.m_Desc, &md, m_pDDSurface, &m_Desc, &ms, FALSE, 0);

    if (pDest->width < 0) {
        pDest->x += pDest->width;
        pDest->width = -pDest->width;
    }
    if (pDest->height < 0) {
        pDest->y += pDest->height;
        pDest->height = -pDest->height;
    }
    *pSource = DRAWRECT{0, 0, s.width, s.height};
    *ppDD = g_MirrorWork.m_pDD;
    *ppDX = g_MirrorWork.m_pDX;
    return 0;
}

// Blends through the shared surface modifier: the target is its foreground and the source, or a
// prepared copy of it, its background. Sizes must be positive, so mirrored draws have to pass
// through MakeMirror first. A plain draw writes into the target itself, while an effect is blended
// into g_BlendResult and then drawn by Render.
INT CDrawSurface::RenderOpacity(CDrawSurface* pTarget, DRAWRECT* pDest, IDXSurface* pSrcDX,
                                IDirectDrawSurface* pSrcDD, DRAWRECT* pSource, BOOL bUseKey, DWORD nKey,
                                FLOAT fOpacity, DWORD nEffectFlags, DWORD nProgress)
{
    // Asked of the surface passed in rather than taken from m_Desc, because pSrcDD may be the
    // mirror work surface.
    DDSURFACEDESC srcDesc;
    std::memset(&srcDesc, 0, sizeof(srcDesc));
    srcDesc.dwSize = sizeof(srcDesc);
    if (!pSrcDD || FAILED(pSrcDD->GetSurfaceDesc(&srcDesc)))
        return m_Status = 101;
    if (pDest->width <= 0 || pDest->height <= 0 || pSource->width <= 0 || pSource->height <= 0)
        return m_Status = 0;

    // Clip first, so that the work surfaces never exceed the visible part.
    DRAWRECT d = *pDest, s = *pSource;
    ClipRects(d, s, LONG(pTarget->m_Desc.dwWidth), LONG(pTarget->m_Desc.dwHeight), LONG(srcDesc.dwWidth),
              LONG(srcDesc.dwHeight), false, false);
    if (d.width <= 0 || d.height <= 0 || s.width <= 0 || s.height <= 0 || d.x < 0 || d.y < 0 ||
        d.x + d.width > LONG(pTarget->m_Desc.dwWidth) || d.y + d.height > LONG(pTarget->m_Desc.dwHeight))
        return m_Status = 0;
    const LONG w = d.width, h = d.height;

    // A plain draw (no effect) is composed straight into the target, band
    // by band, so that what one step writes is still in the cache when the
    // next reads it; the effect needs the whole blended picture in
    // g_BlendResult first.
    const bool plain = nEffectFlags == 0 || nProgress == 0;
    // h is at least 1 here, so the band loop always moves on. With an effect the one band covers
    // the full height.
    const LONG band = plain ? 16 : h;
    const bool unscaled = w == s.width && h == s.height;
    // The source can serve as the operand without a copy only when its pixel 0,0 is the first one
    // drawn and no scaling is needed, since the bands below address the operand from its origin.
    bool direct = unscaled && s.x == 0 && s.y == 0 && pSrcDX;
    if (direct && bUseKey) {
        // A keyed draw blends the source itself and leaves the target alone
        // under the key, which gives what the copies into the background
        // would only while the target, the source and the background share
        // one format.
        if (INT r = EnsureWork(g_BlendBackground, w, h); r != 0)
            return m_Status = r;
        const DWORD bits = g_BlendBackground.m_Desc.ddpfPixelFormat.dwRGBBitCount;
        direct = srcDesc.ddpfPixelFormat.dwRGBBitCount == bits &&
                 pTarget->m_Desc.ddpfPixelFormat.dwRGBBitCount == bits;
    }
    IDXSurface* operand = direct ? pSrcDX : nullptr;
    if (!direct) {
        if (INT r = EnsureWork(g_BlendBackground, w, h); r != 0)
            return m_Status = r;
        operand = g_BlendBackground.m_pDX;
    }
    // Copies of the background operand: the target under keyed pixels, then
    // the source, scaled. Unscaled copies are made band by band below.
    auto copyOperand = [&](LONG y0, LONG rows) -> INT {
        // With a key, the target's own pixels go in first and the source over them. Where the
        // source is skipped, the target is then blended with itself and stays as it was. Row y0 of
        // the background matches target row d.y + y0 and, unscaled, source row s.y + y0.
        INT copy1 = 0;
        if (bUseKey) {
            DRAWRECT wd{0, y0, w, rows}, ts{d.x, d.y + y0, w, rows};
            copy1 = ClipBlt(g_BlendBackground.m_pDD, &g_BlendBackground.m_Desc, &wd, pTarget->m_pDDSurface,
                            &pTarget->m_Desc, &ts, FALSE, 0);
        }
        DRAWRECT wd{0, y0, w, rows}, ss{s.x, s.y + y0, s.width, rows};
        if (!unscaled)
            ss = s;
        INT copy2 = ClipBlt(g_BlendBackground.m_pDD, &g_BlendBackground.m_Desc, &wd, pSrcDD, &srcDesc, &ss, bUseKey,
                            nKey);
        // Only negative values, which are failed HRESULTs, are passed on as errors.
        return copy1 < 0 ? copy1 : copy2 < 0 ? copy2 : 0;
    };
    INT copied = 0;
    // A scaled copy is made in one piece because bands would not fall on whole source rows: 30
    // rows stretched to 100 give 4.8 source rows for a band of 16.
    if (!direct && !unscaled)
        copied = copyOperand(0, h);
    if (!plain) {
        if (INT r = EnsureWork(g_BlendResult, w, h); r != 0)
            return m_Status = r;
    }
    if (copied < 0)
        return m_Status = copied;
    if (!g_pSurfaceModifier || !g_pSurfaceFactory || !pTarget->m_pDXSurface)
        return m_Status = DDERR_INVALIDOBJECT;

    // Shifts the target so that its pixel at d.x, d.y meets the operand's pixel 0,0. A draw at
    // 200,40 uses the origin -200,-40.
    POINT origin{-d.x, -d.y};
    HRESULT hr = g_pSurfaceModifier->SetForeground(pTarget->m_pDXSurface, FALSE, &origin);
    if (SUCCEEDED(hr))
        hr = g_pSurfaceModifier->SetBackground(operand);
    // The modifier's surface interface is fetched once and kept in a global for later blends.
    if (SUCCEEDED(hr) && !g_pModifierSurface)
        hr = g_pSurfaceModifier->QueryInterface(IID_IDXSurface, reinterpret_cast<void**>(&g_pModifierSurface));
    if (FAILED(hr))
        return m_Status = hr;
    // The modifier's opacity applies to the foreground, which is the target, so it is the
    // complement: drawing at 0.25 keeps 0.75 of the target. The clamps hold an fOpacity outside 0
    // to 1 within range.
    float a = 1.0f - fOpacity;
    if (a < 0.0f)
        a = 0.0f;
    if (a > 1.0f)
        a = 1.0f;
    hr = g_pSurfaceModifier->SetOpacity(a);
    // The modifier applies the key only when it reads the source itself. A copied operand already
    // had its key handled in copyOperand.
    if (SUCCEEDED(hr))
        hr = g_pSurfaceModifier->SetBackgroundKey(direct && bUseKey, nKey, nKey);
    if (FAILED(hr))
        return m_Status = hr;

    INT result = 0;
    // A height of 40 in a plain draw gives bands of 16, 16 and 8 rows. The target is both read and
    // written, which works because each band reads only its own rows, and copyOperand takes them
    // before they are overwritten. A failure part way leaves the earlier bands drawn.
    for (LONG y0 = 0; y0 < h; y0 += band) {
        const LONG rows = y0 + band <= h ? band : h - y0;
        if (!direct && unscaled) {
            copied = copyOperand(y0, rows);
            if (copied < 0) {
                result = copied;
                break;
            }
        }
        // The bounds choose rows y0 to y0 + rows in the modifier's coordinates, where the drawn
        // part starts at 0,0.
        DXBNDS bounds = Bounds(w, rows);
        bounds.u.D[1].Min = y0;
        bounds.u.D[1].Max = y0 + rows;
        DXVEC placement;
        std::memset(&placement, 0, sizeof(placement));
        placement.eType = DXBT_DISCRETE;
        // A plain draw adds the target position: with d at 200,40 the band at y0 = 16 lands at
        // 200,56. The result surface uses the modifier's own coordinates.
        placement.u.D[0] = plain ? d.x : 0;
        placement.u.D[1] = plain ? d.y + y0 : y0;
        hr = g_pSurfaceFactory->BitBltSurface(g_pModifierSurface, plain ? pTarget->m_pDXSurface : g_BlendResult.m_pDX,
                                              &placement, &bounds, DXBOF_DO_OVER);
        if (FAILED(hr)) {
            result = hr;
            break;
        }
    }
    // The modifier lets go of the target and the operand until the next blend.
    g_pSurfaceModifier->SetForeground(nullptr, FALSE, nullptr);
    g_pSurfaceModifier->SetBackground(nullptr);
    g_pSurfaceModifier->SetBackgroundKey(FALSE, 0, 0);
    if (result != 0 || plain)
        return m_Status = result;

    CDrawSurface borrowed;
    DDSURFACEDESC desc = g_BlendResult.m_Desc;
    // g_BlendResult may be larger than this picture, and the stripes must be measured on the w x h
    // just blended.
    desc.dwWidth = DWORD(w);
    desc.dwHeight = DWORD(h);
    borrowed.Attach(g_BlendResult.m_pDD, g_BlendResult.m_pDX, &desc);
    DRAWRECT rs{0, 0, w, h};
    // Opacity and key are already part of the blended pixels, so this draw uses 1.0 and no key.
    // The opacity of 1.0 also keeps Render from entering RenderOpacity again.
    result = borrowed.Render(pTarget, &d, &rs, FALSE, 0, 0, 1.0f, nEffectFlags, nProgress);
    return m_Status = result;
}

// Draws the picture as stripes that narrow as nProgress goes from 0, the whole picture, to 1000,
// nothing. Flag 1 splits it into columns, flag 2 into rows, and both together into tiles. Returns
// 1 when neither flag is set. Each piece goes through Render with no effect, which ends the
// recursion.
INT CDrawSurface::RenderBlinds(CDrawSurface* pTarget, const DRAWRECT* pDest, const DRAWRECT* pSource, BOOL bUseKey,
                               DWORD nKey, INT nIgnored, FLOAT fOpacity, DWORD nEffectFlags, DWORD nProgress)
{
    const DRAWRECT d = *pDest, s = *pSource;
    if (d.width == 0 || d.height == 0 || fOpacity == 0.0f)
        return m_Status = 0;
    if (s.width == 0 || s.height == 0)
        return m_Status = 0;
    const double sx = double(d.width) / s.width;
    const double sy = double(d.height) / s.height;
    if (!(nEffectFlags & 3))
        return m_Status = 1;
    if (nProgress >= 1000)
        return m_Status = 0;
    const LONG W = LONG(m_Desc.dwWidth), H = LONG(m_Desc.dwHeight);
    // A side of 50 pixels or less is not split. If a chosen direction is that short, the picture
    // is drawn whole until nProgress reaches 1000.
    if (nProgress == 0 || ((nEffectFlags & 1) && W <= 50) || ((nEffectFlags & 2) && H <= 50))
        return m_Status = Render(pTarget, &d, &s, bUseKey, nKey, nIgnored, fOpacity, 0, 0);

    LONG cols = 1, rows = 1;
    double tw = W, th = H;
    LONG lw = W, lh = H;
    if (nEffectFlags & 1) {
        // Takes the smallest count, from 2 up, whose whole-number stripe width is at most 50. A
        // width of 120 gives 3 columns of 40, and at nProgress 500 lw is 20, so half of each
        // column is drawn.
        cols = 2;
        while (W / cols > 50)
            ++cols;
        tw = double(W) / cols;
        lw = Trunc((1000.0 - nProgress) * tw * 0.001);
    }
    if (nEffectFlags & 2) {
        rows = 2;
        while (H / rows > 50)
            ++rows;
        th = double(H) / rows;
        lh = Trunc((1000.0 - nProgress) * th * 0.001);
    }
    for (LONG j = 0; j < rows; ++j) {
        for (LONG i = 0; i < cols; ++i) {
            // Each start is computed from the index, so rounding does not add up across stripes. A
            // width of 101 gives 2 columns of 50.5, starting at 0 and 50.
            const LONG xo = Trunc(i * tw), yo = Trunc(j * th);
            DRAWRECT td{Trunc(xo * sx + d.x), Trunc(yo * sy + d.y), Trunc(lw * sx), Trunc(lh * sy)};
            if (td.x + td.width > d.x + d.width)
                td.width = d.x + d.width - td.x;
            if (td.y + td.height > d.y + d.height)
                td.height = d.y + d.height - td.y;
            // The source size is worked back from the trimmed target size, so a piece cut at the
            // destination's edge keeps the picture's scale.
            DRAWRECT ts{s.x + xo, s.y + yo, Trunc(td.width / sx), Trunc(td.height / sy)};
            // Stripes are laid out over the whole surface, while the source rectangle may cover
            // less of it, so pieces starting beyond that rectangle are skipped and those crossing
            // its edge are cut.
            if (s.x + s.width < ts.x || s.y + s.height < ts.y)
                continue;
            if (ts.x + ts.width > s.x + s.width)
                ts.width = s.x + s.width - ts.x;
            if (ts.y + ts.height > s.y + s.height)
                ts.height = s.y + s.height - ts.y;
            m_Status = Render(pTarget, &td, &ts, bUseKey, nKey, nIgnored, fOpacity, 0, 0);
        }
    }
    return m_Status = 0;
}
