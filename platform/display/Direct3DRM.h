// The three-dimensional interfaces that the display device builds a scene
// with: device enumeration over a DirectDraw object and retained-mode frames.
// The scene is kept and released but never drawn.
#pragma once

#include "platform/core/Types.h"
#include "platform/core/Unknown.h"

typedef DWORD D3DCOLOR;
// Holds D3DCOLOR_MONO or D3DCOLOR_RGB, or zero in a description that offers no model.
typedef DWORD D3DCOLORMODEL;
typedef float D3DVALUE;

#define D3DCOLOR_MONO 1
#define D3DCOLOR_RGB 2

// These codes use a macro defined below them. That works because a macro is expanded where it is
// used, not where it is named in another definition.
#define D3DRMERR_BADOBJECT MAKE_D3DRMHRESULT(781)
#define D3DRMERR_BADTYPE MAKE_D3DRMHRESULT(782)
#define D3DRMERR_BADALLOC MAKE_D3DRMHRESULT(783)
#define D3DRMERR_FACEUSED MAKE_D3DRMHRESULT(784)
#define D3DRMERR_NOTFOUND MAKE_D3DRMHRESULT(785)
#define D3DRMERR_NOTDONEYET MAKE_D3DRMHRESULT(786)
#define D3DRMERR_FILENOTFOUND MAKE_D3DRMHRESULT(787)
#define D3DRMERR_BADFILE MAKE_D3DRMHRESULT(788)
#define D3DRMERR_BADDEVICE MAKE_D3DRMHRESULT(789)
#define D3DRMERR_BADVALUE MAKE_D3DRMHRESULT(790)
#define D3DRMERR_BADMAJORVERSION MAKE_D3DRMHRESULT(791)
#define D3DRMERR_BADMINORVERSION MAKE_D3DRMHRESULT(792)
#define D3DRMERR_UNABLETOEXECUTE MAKE_D3DRMHRESULT(793)
#define D3DRMERR_LIBRARYNOTFOUND MAKE_D3DRMHRESULT(794)
#define D3DRMERR_INVALIDLIBRARY MAKE_D3DRMHRESULT(795)
#define D3DRMERR_PENDING MAKE_D3DRMHRESULT(796)
#define D3DRMERR_NOTENOUGHDATA MAKE_D3DRMHRESULT(797)
#define D3DRMERR_REQUESTTOOLARGE MAKE_D3DRMHRESULT(798)
#define D3DRMERR_REQUESTTOOSMALL MAKE_D3DRMHRESULT(799)
#define D3DRMERR_CONNECTIONLOST MAKE_D3DRMHRESULT(800)
#define D3DRMERR_LOADABORTED MAKE_D3DRMHRESULT(801)
#define D3DRMERR_NOINTERNET MAKE_D3DRMHRESULT(802)
#define D3DRMERR_BADCACHEFILE MAKE_D3DRMHRESULT(803)
#define D3DRMERR_BOXNOTSET MAKE_D3DRMHRESULT(804)
#define D3DRMERR_BADPMDATA MAKE_D3DRMHRESULT(805)
// Puts the code in the low 16 bits under a fixed upper half whose top bit marks failure.
// D3DRMERR_BADVALUE is 790, or 0x316, which gives 0x88760316, so FAILED() is true for it.
#define MAKE_D3DRMHRESULT(code) ((HRESULT)(0x88760000u | (DWORD)(code)))

// The part of a device description that the scene reads.
struct D3DDEVICEDESC {
    // Size of this structure in bytes, filled in by the enumerator before the callback sees it.
    DWORD dwSize;
    DWORD dwFlags;
    D3DCOLORMODEL dcmColorModel;
    DWORD dwDevCaps;
};
typedef D3DDEVICEDESC* LPD3DDEVICEDESC;

// Called once for each device; returning 0 ends the enumeration. The GUID, strings and
// descriptions belong to the enumerator and last only for the call, so copy what is to be kept.
typedef HRESULT (*LPD3DENUMDEVICESCALLBACK)(GUID* guid, LPSTR description, LPSTR name, LPD3DDEVICEDESC hardware,
                                           LPD3DDEVICEDESC software, LPVOID context);

inline constexpr IID IID_IDirect3D = {0x3BBA0080, 0x2421, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};

struct IDirect3D : IUnknown {
    // Gives DD_OK also when the callback stops early; a null callback gives DDERR_INVALIDPARAMS.
    virtual HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, LPVOID context) = 0;
};

struct IDirect3DRMFrame : IUnknown {
    // Takes the forward direction first, then the up vector. A direction of three zeros gives
    // D3DRMERR_BADVALUE.
    virtual HRESULT SetOrientation(IDirect3DRMFrame* reference, D3DVALUE dx, D3DVALUE dy, D3DVALUE dz, D3DVALUE ux,
                                   D3DVALUE uy, D3DVALUE uz) = 0;
    virtual HRESULT SetPosition(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y, D3DVALUE z) = 0;
    virtual HRESULT SetSceneBackground(D3DCOLOR colour) = 0;
};

struct IDirect3DRM : IUnknown {
    // The new frame holds a reference to its parent, which may be null for a root.
    virtual HRESULT CreateFrame(IDirect3DRMFrame* parent, IDirect3DRMFrame** frame) = 0;
};

HRESULT Direct3DRMCreate(IDirect3DRM** out);
