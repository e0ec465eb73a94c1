// The off-screen picture that every visible thing becomes: a display
// surface paired with a transform surface over the same pixels, with the one
// render operation that draws it onto another surface.
#pragma once

#include "platform/core/CString.h"
#include "platform/display/DirectDraw.h"
#include "platform/imaging/DXTransform.h"

class CDC;
class CDIBitmap;
class CMemBlock;

// Engine rectangle: a negative width or height mirrors.
struct DRAWRECT {
    LONG x;
    LONG y;
    LONG width;
    LONG height;
};

class CDrawSurface {
public:
    CDrawSurface();
    CDrawSurface(LPCTSTR lpszPath, DWORD nBitsPerPixel);
    CDrawSurface(const void* pBytes, DWORD nSize);
    CDrawSurface(DWORD nWidth, DWORD nHeight, DWORD nBitsPerPixel);
    CDrawSurface(const CDrawSurface& other);
    // Virtual, so that text and work surfaces held as CDrawSurface* are
    // destroyed whole.
    virtual ~CDrawSurface();
    CDrawSurface& operator=(const CDrawSurface&) = delete;

    virtual void Validate();
    DWORD GetWidth();
    DWORD GetHeight();
    DWORD GetBitCount();

    INT InitFactory();
    void Reset();
    void Release();

    INT CreateBlank(DWORD nWidth, DWORD nHeight, DWORD nBitsPerPixel);
    // A blank surface that holds exactly 16, 24 or 32 bits a pixel (RGB
    // 5-6-5 or 8-8-8), whatever the display's depth, as a surface of that
    // depth on a display of that depth would; other depths as CreateBlank.
    INT CreateBlankOfDepth(DWORD nWidth, DWORD nHeight, DWORD nBitsPerPixel);
    INT LoadFile(LPCTSTR lpszPath, DWORD nBitsPerPixel);
    INT LoadPicture(LPCTSTR lpszPath, DWORD nBitsPerPixel);
    INT LoadMemory(const void* pBytes, DWORD nSize, DWORD nBitsPerPixel);
    INT Copy(const CDrawSurface& other);
    BOOL Attach(IDirectDrawSurface* pDDSurface, IDXSurface* pDXSurface, const DDSURFACEDESC* pDesc);
    HRESULT RefreshDesc();

    void* Lock();
    void Unlock(void* pBits);
    INT Fill(DWORD nPixelValue);

    INT CreateFromDIB(CDIBitmap* pDIB, DWORD nBitsPerPixel);
    INT ToDIBitmap(CDIBitmap* pDIB);
    INT ToPackedDIB(CMemBlock* pBlock);

    // A temporary device context over the pixels, or null.
    CDC* GetDC();
    void ReleaseDC(CDC* pDC);
    INT BltFromDC(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc);
    INT StretchBltFromDC(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                         int nSrcHeight, DWORD dwRop, int nStretchMode);
    INT DrawToDC(CDC* pDC, POINT pt);
    INT DrawRectToDC(CDC* pDC, const DRAWRECT* pDest, const DRAWRECT* pSource);

    // Draws the source rectangle of this surface onto the destination
    // rectangle of the target (see the render operation).
    INT Render(CDrawSurface* pTarget, const DRAWRECT* pDest, const DRAWRECT* pSource, BOOL bUseKey, DWORD nKey,
               INT nIgnored, FLOAT fOpacity, DWORD nEffectFlags, DWORD nProgress);
    INT RenderOpacity(CDrawSurface* pTarget, DRAWRECT* pDest, IDXSurface* pSrcDX, IDirectDrawSurface* pSrcDD,
                      DRAWRECT* pSource, BOOL bUseKey, DWORD nKey, FLOAT fOpacity, DWORD nEffectFlags,
                      DWORD nProgress);
    INT MakeMirror(DRAWRECT* pDest, DRAWRECT* pSource, IDirectDrawSurface** ppDD, IDXSurface** ppDX);
    INT RenderBlinds(CDrawSurface* pTarget, const DRAWRECT* pDest, const DRAWRECT* pSource, BOOL bUseKey,
                     DWORD nKey, INT nIgnored, FLOAT fOpacity, DWORD nEffectFlags, DWORD nProgress);

    INT m_Status;
    IDirectDrawSurface* m_pDDSurface;
    DDSURFACEDESC m_Desc;
    IDXSurface* m_pDXSurface;
    BYTE m_bDeleteFile;
    CString m_FileName;
    BYTE m_bDDBorrowed;
    BYTE m_bDXBorrowed;
    DDSURFACEDESC* m_pLockDesc;

private:
    INT MakeBlank(DWORD nWidth, DWORD nHeight, DWORD nBitsPerPixel, bool bExactDepth);
    void DrawDIB(CDIBitmap* pDIB);
    bool m_bFactoryUser = false;
};

// The clipped copy of the render path: clips the rectangles against both
// surfaces (changing them), copies with the key and mirroring, and falls back
// to a device-context stretch when the blit fails.
INT ClipBlt(IDirectDrawSurface* pTarget, DDSURFACEDESC* pTargetDesc, DRAWRECT* pDest, IDirectDrawSurface* pSrcSurface,
            DDSURFACEDESC* pSourceDesc, DRAWRECT* pSource, BOOL bUseKey, DWORD nKey);

void ReleaseWorkSurfaces();

struct CWorkSurfaceSlot {
    IDXSurface* m_pDX;
    IDirectDrawSurface* m_pDD;
    DDSURFACEDESC m_Desc;
};

extern IDXSurfaceFactory* g_pSurfaceFactory;
extern IDXSurfaceModifier* g_pSurfaceModifier;
extern IDXSurface* g_pModifierSurface;
extern INT g_nSurfaceFactoryUsers;
extern INT g_nSurfaceCount;
extern CWorkSurfaceSlot g_BlendBackground;
extern CWorkSurfaceSlot g_BlendResult;
extern CWorkSurfaceSlot g_MirrorWork;
