// A device-independent bitmap in a DIB section: read from BMP files, packed
// DIBs and GIF files (every image kept), drawn onto device contexts with
// optional black-is-transparent masking.
#pragma once

#include "engine/media/CDIBPalette.h"
#include "platform/core/CObject.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Gdi.h"

#include "platform/display/DirectDraw.h"

// Size of a header with a full colour table, as kept by the bitmap.
const DWORD kDibInfoSize = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);

enum : LONG {
    DIB_OK = 0,
    DIB_NO_MEMORY = 1,       // no memory, no palette, no DIB section, no GIF image, or damaged data
    DIB_COMPRESSED = 4,      // any compression but BI_RGB
    DIB_CANNOT_OPEN = 15,    // the file cannot be opened, or a JPEG cannot become a DIB
    DIB_NO_GIF_MEMORY = 555, // no memory for the GIF images
};

class CDIBitmap : public CObject {
public:
    CDIBitmap();
    CDIBitmap(CDC* pDC, LONG width, LONG height, int bits, BOOL bTransparent);
    ~CDIBitmap() override;

    void Reset();
    void Free();
    void FreeImage();
    void FreeMask();

    LONG Create(CDC* pDC, LONG width, LONG height, int bits, BOOL bTransparent);
    LONG LoadFile(CDC* pDC, LPCTSTR lpszPath, BOOL bTransparent);
    LONG LoadMemory(CDC* pDC, const BYTE* pBytes, DWORD nSize, BOOL bTransparent);
    LONG Parse(CDC* pDC, const BYTE* pBytes, DWORD nSize, BOOL bTransparent);

    CDC* GetDC(CDC* pDC);
    void ReleaseDC();
    CDC* GetMaskDC(CDC* pDC);
    void ReleaseMaskDC();

    int SelectPalette(CDC* pDC, CPalette** ppOldPalette);

    // Rectangles are {x, y, width, height} in the left, top, right and bottom
    // fields. The source is copied unscaled, as left, top, right, bottom,
    // when the destination's size equals its right and bottom values.
    void Draw(CDC* pDC, const RECT* pDst, const RECT* pSrc, BOOL bUseMask, int nImage, int nIgnored);
    void DrawAt(CDC* pDC, POINT pt, BOOL bUseMask);
    // Source as left, top, right, bottom; always unscaled.
    void DrawRect(CDC* pDC, POINT pt, const RECT* pSrc, BOOL bUseMask, int nIgnored, int nImage);

    BOOL FillBlack();
    void CreateMask(CDC* pDC, const BITMAPINFOHEADER* pHeader, const BYTE* pPixels);
    int GetPaletteEntries(PALETTEENTRY* pEntries) const;
    void MapToPalette();

    // Accessors.
    LONG GetStatus() const { return m_Status; }
    int GetKind() const { return m_Kind; }
    const BITMAPINFO* GetInfo() const { return m_pInfo; }
    BYTE* GetBits() const { return m_pBits; }
    DWORD GetStride() const { return m_Stride; }
    LONG GetWidth() const { return m_pInfo ? m_pInfo->bmiHeader.biWidth : 0; }
    LONG GetHeight() const;
    int GetImageCount() const { return m_ImageCount; }
    int GetCurrentImage() const { return m_CurrentImage; }
    BOOL HasMask() const { return m_hMask != nullptr; }
    const BYTE* GetMaskBits() const { return m_pMaskBits; }
    CDIBPalette* GetPalette() const { return m_pPalette; }

    // Bytes per row for a width and bit count.
    // Bytes of a pixel row, in 64 bits: a wide row can reach 4 GiB.
    static ULONGLONG StrideOf(LONG width, int bits);

    LONG m_Status;
    CDIBPalette* m_pPalette;
    CPalette* m_pOldPalette;
    int m_Kind;
    int m_StretchMode;
    IDirectDrawSurface* m_pWorkSurface;
    HBITMAP m_hBitmap;
    HBITMAP m_hOldBitmap;
    BITMAPINFO* m_pInfo;
    BYTE* m_pBits;
    DWORD m_Stride;
    HBITMAP m_hMask;
    HBITMAP m_hOldMask;
    BITMAPINFO* m_pMaskInfo;
    BYTE* m_pMaskBits;
    BYTE m_bTransparent;
    BYTE* m_pImages;
    void* m_pImagesBase;
    DWORD m_ImagesSize;
    int m_ImageCount;
    DWORD m_ImageSize;
    int m_CurrentImage;
    IDirectDrawSurface* m_pPictureSurface;
    CDC* m_pDC;
    DWORD m_nDCUses;
    CDC* m_pMaskDC;
    DWORD m_nMaskDCUses;

private:
    void FreeSection();
    void FreeImages();
    LONG ParsePackedDib(CDC* pDC, const BYTE* pBytes, DWORD nSize, DWORD nPixelOffset);
    LONG LoadGifImages(const BYTE* pBytes, DWORD nSize);
    void ShowImage(int nImage);
    bool DrawGifTransparent(CDC* pDC, CDC* pMem, const RECT* pDst, const RECT* pSrc);
    void Blit(CDC* pDC, CDC* pSrc, const RECT* pDst, const RECT* pSrc2, DWORD rop);
};
