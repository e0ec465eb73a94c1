#include "editor/export/PictureIcon.h"

#include "engine/database/PathUtil.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CDrawSurface.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/Icons.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

void IconSize(int nSizeKind, int& w, int& h)
{
    if (nSizeKind == kIconSizeSmall) {
        w = GetSystemMetrics(SM_CXSMICON);
        h = GetSystemMetrics(SM_CYSMICON);
    } else if (nSizeKind == kIconSizeLarge) {
        w = GetSystemMetrics(SM_CXICON);
        h = GetSystemMetrics(SM_CYICON);
    }
}

// The opaque icon of the destination bitmap's pixels, top row first.
HICON IconOfBitmap(CDIBitmap* pDest, int w, int h)
{
    // Every pixel opaque. The mask rows are whole DWORDs; the icon reads at
    // most that many bytes of each.
    const size_t maskStride = size_t(((w / 8) + 3) & ~3);
    const size_t iconMaskStride = size_t((w + 15) / 16) * 2;
    std::vector<BYTE> mask(std::max(maskStride, iconMaskStride) * size_t(h), 0);

    // The bitmap's rows in top-down order, each padded to 16 bits as the
    // icon's colour bits are.
    const BITMAPINFOHEADER& header = pDest->GetInfo()->bmiHeader;
    const bool bottomUp = header.biHeight > 0;
    const size_t rowBytes = size_t(w) * 3;
    const size_t iconStride = size_t((w * 24 + 15) / 16) * 2;
    std::vector<BYTE> colour(iconStride * size_t(h), 0);
    const BYTE* pBits = pDest->GetBits();
    const DWORD nStride = pDest->GetStride();
    for (int y = 0; y < h; ++y) {
        const BYTE* pRow = pBits + size_t(bottomUp ? h - 1 - y : y) * nStride;
        std::memcpy(colour.data() + size_t(y) * iconStride, pRow, rowBytes);
    }
    return CreateIcon(AfxGetInstanceHandle(), w, h, 1, 24, mask.data(), colour.data());
}

// Makes pDest a blank 24-bit bitmap of w x h, stretches the whole source
// context onto it and returns its icon.
template <class GetSource, class ReleaseSource>
HICON StretchToIcon(int w, int h, CDIBitmap* pDest, int nSourceWidth, int nSourceHeight, GetSource getSource,
                    ReleaseSource releaseSource)
{
    try {
        if (pDest->Create(nullptr, w, h, 24, FALSE) != DIB_OK)
            return nullptr;
        CDC* pDestDC = pDest->GetDC(nullptr);
        CDC* pSourceDC = pDestDC != nullptr ? getSource() : nullptr;
        if (pSourceDC == nullptr) {
            if (pDestDC != nullptr)
                pDest->ReleaseDC();
            return nullptr;
        }
        if (!pDestDC->StretchBlt(0, 0, w, h, pSourceDC, 0, 0, nSourceWidth, nSourceHeight, SRCCOPY)) {
            if (const char* reason = GetLastErrorText())
                AfxMessageBox(reason, MB_OK);
        }
        releaseSource(pSourceDC);
        pDest->ReleaseDC();
        return IconOfBitmap(pDest, w, h);
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        return nullptr;
    }
}

} // namespace

HICON CreateIconFromPicture(int nSizeKind, int nWidth, int nHeight, CDIBitmap* pSource, CDIBitmap* pDest)
{
    if (pSource == nullptr || pDest == nullptr)
        return nullptr;
    int w = nWidth, h = nHeight;
    IconSize(nSizeKind, w, h);
    return StretchToIcon(
        w, h, pDest, int(pSource->GetWidth()), int(pSource->GetHeight()),
        [pSource] { return pSource->GetDC(nullptr); }, [pSource](CDC*) { pSource->ReleaseDC(); });
}

// The surface is stretched straight from its own pixels: the same picture
// as through a bitmap copy of it, without the copy.
HICON LoadPictureIcon(int nSizeKind, int nWidth, int nHeight, CDrawSurface* pSource, CDIBitmap* pDest)
{
    if (pSource == nullptr || pDest == nullptr || pSource->GetWidth() == 0 || pSource->GetHeight() == 0)
        return nullptr;
    int w = nWidth, h = nHeight;
    IconSize(nSizeKind, w, h);
    return StretchToIcon(
        w, h, pDest, int(pSource->GetWidth()), int(pSource->GetHeight()), [pSource] { return pSource->GetDC(); },
        [pSource](CDC* pDC) { pSource->ReleaseDC(pDC); });
}
