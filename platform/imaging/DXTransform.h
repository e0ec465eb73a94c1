// The surface factory and the surface modifier: picture files loaded into
// display surfaces, surfaces created from a description or from bounds,
// converted and copied, and the modifier that blends one surface over
// another with an opacity.
#pragma once

#include "platform/core/Types.h"
#include "platform/core/Unknown.h"
#include "platform/display/DirectDraw.h"

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2

enum DXBNDTYPE { DXBT_DISCRETE, DXBT_DISCRETE64, DXBT_CONTINUOUS, DXBT_CONTINUOUS64, DXBT_INVALID };

struct DXDBND {
    LONG Min;
    LONG Max;
};

struct DXBNDS {
    DXBNDTYPE eType;
    union {
        DXDBND D[4];
    } u;
};

struct DXVEC {
    DXBNDTYPE eType;
    union {
        LONG D[4];
    } u;
};

#define DXBOF_DO_OVER 0x00000001
#define DXBOF_DITHER 0x00000002

#define DXERR_INVALIDBOUNDS ((HRESULT)0x80040209L) // stands for a malformed bounds argument

inline constexpr CLSID CLSID_DXTransformFactory = {0xD1FE6762, 0xFC48, 0x11D0, {0x88, 0x3A, 0x3C, 0x8B, 0x00, 0xC1, 0x00, 0x00}};
inline constexpr CLSID CLSID_DXSurfaceModifier = {0x3E669F1D, 0x9C23, 0x11D1, {0x91, 0x53, 0x00, 0x00, 0xF8, 0x7A, 0x0D, 0x9F}};
inline constexpr IID IID_IDXSurfaceFactory = {0x144946F5, 0xC4D4, 0x11D1, {0x81, 0xD1, 0x00, 0x00, 0xF8, 0x75, 0x57, 0xDB}};
inline constexpr IID IID_IDXSurfaceModifier = {0x9EA3B637, 0xC37D, 0x11D1, {0x90, 0x5E, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
inline constexpr IID IID_IDXSurface = {0xB39FD73F, 0xE139, 0x11D1, {0x90, 0x65, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};

struct IDXSurface : IUnknown {
    // The DirectDraw surface over the same pixels (IID_IDirectDrawSurface).
    virtual HRESULT GetDirectDrawSurface(REFIID riid, void** ppv) = 0;
    virtual HRESULT GetBounds(DXBNDS* bounds) = 0;
};

struct IDXSurfaceFactory : IUnknown {
    virtual HRESULT CreateSurface(IUnknown* directDraw, const DDSURFACEDESC* desc, const GUID* format,
                                  const DXBNDS* bounds, DWORD flags, IUnknown* outer, REFIID riid, void** ppv) = 0;
    virtual HRESULT CreateFromDDSurface(IUnknown* ddSurface, const GUID* format, DWORD flags, IUnknown* outer,
                                        REFIID riid, void** ppv) = 0;
    virtual HRESULT LoadImage(const WCHAR* fileName, IUnknown* directDraw, const DDSURFACEDESC* desc,
                              const GUID* format, REFIID riid, void** ppv) = 0;
    virtual HRESULT CopySurfaceToNewFormat(IDXSurface* source, IUnknown* directDraw, const DDSURFACEDESC* desc,
                                           const GUID* format, IDXSurface** out) = 0;
    virtual HRESULT BitBltSurface(IDXSurface* source, IDXSurface* dest, DXVEC* placement, const DXBNDS* bounds,
                                  DWORD flags) = 0;
};

struct IDXSurfaceModifier : IUnknown {
    // The surface composited with the opacity; origin is the point of the
    // foreground that appears at the modifier's (0, 0).
    virtual HRESULT SetForeground(IDXSurface* surface, BOOL tile, const POINT* origin) = 0;
    virtual HRESULT SetBackground(IDXSurface* surface) = 0;
    virtual HRESULT SetOpacity(float opacity) = 0;
    virtual HRESULT GetOpacity(float* opacity) = 0;
    // With useKey, background pixels whose raw values lie in low..high are
    // not composited: the foreground shows there unchanged.
    virtual HRESULT SetBackgroundKey(BOOL useKey, DWORD low, DWORD high) = 0;
};

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);
