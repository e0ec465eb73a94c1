#include "saver/PresentFrame.h"

#include "engine/media/CDisplayDevice.h"
#include "engine/media/CDrawSurface.h"
#include "platform/gdi/CDC.h"

#include <cmath>
#include <cstdint>

int g_nLastFitWidth = 1048576;
int g_nLastFitHeight = 1048576;

namespace {

// trunc(value * (numerator / denominator)) without the rounding error of
// the quotient, so 600 x 640 / 800 gives 480 and not 479.
int ScaleDown(int value, int numerator, int denominator)
{
    return int(int64_t(value) * numerator / denominator);
}

int ScaledSize(int size, double dScale)
{
    const double scaled = std::trunc(double(size) * dScale);
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 2147483647.0)
        return 2147483647;
    return int(scaled);
}

void ClearSurface(IDirectDrawSurface* pSurface)
{
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = 0;
    pSurface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
}

// The frame surface becomes the primary itself (holding a reference of its
// own), so that later frames are composed straight onto the screen; the
// frame stays as it is when the primary cannot be attached.
void ComposeOnPrimary(CDrawSurface* pFrame, IDirectDrawSurface* pPrimary)
{
    CDrawSurface view;
    if (!view.Attach(pPrimary, nullptr, nullptr))
        return;
    pPrimary->AddRef();
    pFrame->Release();
    pFrame->Attach(pPrimary, view.m_pDXSurface, &view.m_Desc);
    pFrame->m_bDDBorrowed = 0;
    pFrame->m_bDXBorrowed = 0;
    view.m_pDXSurface = nullptr;
    view.m_pDDSurface = nullptr;
}

}  // namespace

FrameFit FitFrame(int nScreenWidth, int nScreenHeight, int nFrameWidth, int nFrameHeight, double dScale)
{
    int w = ScaledSize(nFrameWidth, dScale);
    int h = ScaledSize(nFrameHeight, dScale);
    if (nScreenWidth < w) {
        h = ScaleDown(h, nScreenWidth, w);
        w = nScreenWidth;
    }
    if (nScreenHeight < h) {
        w = ScaleDown(w, nScreenHeight, h);
        h = nScreenHeight;
    }
    return FrameFit{nScreenWidth / 2 - w / 2, nScreenHeight / 2 - h / 2, w, h};
}

INT PresentFrameOn(CDisplayDevice* pDevice, CDrawSurface* pFrame, double dScale)
{
    if (!pDevice || !pDevice->m_pPrimary || !pFrame || !pFrame->m_pDDSurface)
        return 0;

    IDirectDrawSurface* pTargetDD = pDevice->m_pBackBuffer ? pDevice->m_pBackBuffer : pDevice->m_pPrimary;
    CDrawSurface target;
    if (!target.Attach(pTargetDD, nullptr, nullptr))
        return 0;
    const int nScreenWidth = int(target.GetWidth());
    const int nScreenHeight = int(target.GetHeight());
    const int nFrameWidth = int(pFrame->GetWidth());
    const int nFrameHeight = int(pFrame->GetHeight());
    const FrameFit fit = FitFrame(nScreenWidth, nScreenHeight, nFrameWidth, nFrameHeight, dScale);
    const DRAWRECT source{0, 0, nFrameWidth, nFrameHeight};
    const DRAWRECT dest{fit.x, fit.y, fit.width, fit.height};
    const bool bCovers = fit.x == 0 && fit.y == 0 && fit.width == nScreenWidth && fit.height == nScreenHeight;
    // A frame that is the primary was composed on the screen: it shows.
    if (bCovers && pFrame->m_pDDSurface == pDevice->m_pPrimary)
        return 0;

    if (pDevice->m_pBackBuffer) {
        // A frame that covers the whole screen leaves nothing of the clear
        // and gives the primary the same pixels as the copy of the buffer:
        // it goes straight to the primary. One of the screen's own size and
        // format becomes the primary itself after its first frame.
        CDrawSurface primary;
        const bool bPrimary = primary.Attach(pDevice->m_pPrimary, nullptr, nullptr) != FALSE;
        if (bPrimary && bCovers && int(primary.GetWidth()) == nScreenWidth &&
            int(primary.GetHeight()) == nScreenHeight) {
            pFrame->Render(&primary, &dest, &source, FALSE, 0, 0, 1.0f, 0, 0);
            if (nFrameWidth == nScreenWidth && nFrameHeight == nScreenHeight &&
                pFrame->GetBitCount() == primary.GetBitCount())
                ComposeOnPrimary(pFrame, pDevice->m_pPrimary);
            return 0;
        }
        ClearSurface(pDevice->m_pBackBuffer);
        if (fit.width > 0 && fit.height > 0)
            pFrame->Render(&target, &dest, &source, FALSE, 0, 0, 1.0f, 0, 0);
        if (bPrimary) {
            const DRAWRECT whole{0, 0, nScreenWidth, nScreenHeight};
            target.Render(&primary, &whole, &whole, FALSE, 0, 0, 1.0f, 0, 0);
        }
        return 0;
    }

    if (fit.width != g_nLastFitWidth || fit.height != g_nLastFitHeight) {
        ClearSurface(pDevice->m_pPrimary);
        g_nLastFitWidth = fit.width;
        g_nLastFitHeight = fit.height;
    }
    if (fit.width > 0 && fit.height > 0)
        pFrame->Render(&target, &dest, &source, FALSE, 0, 0, 1.0f, 0, 0);
    return 0;
}

void StretchFrameToWindow(CDrawSurface* pFrame, CDC* pWindowDC, const RECT& client)
{
    if (!pFrame || !pWindowDC)
        return;
    CDC* pFrameDC = pFrame->GetDC();
    if (!pFrameDC)
        return;
    pWindowDC->StretchBlt(client.left, client.top, client.right - client.left, client.bottom - client.top, pFrameDC,
                          0, 0, int(pFrame->GetWidth()), int(pFrame->GetHeight()), SRCCOPY);
    pFrame->ReleaseDC(pFrameDC);
}
