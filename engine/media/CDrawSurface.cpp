/*
 * Holds one DirectDraw surface together with its IDXSurface, and moves pixels between it and image
 * files, memory, DIBs and device contexts. The creating and loading methods obtain both pointers
 * and then call RefreshDesc, because the size and depth getters answer from m_Desc. Release gives
 * back what the object owns, deletes its temporary file and ends in Reset, which leaves the object
 * empty for new contents. All objects share one factory and one modifier, released with their last
 * user, and the work surfaces, released with the last object.
 */
#include "engine/media/CDrawSurface.h"

#include "engine/database/CTempFileList.h"
#include "engine/database/TempFiles.h"
#include "engine/database/CMemBlock.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CDisplayDevice.h"
#include "platform/gdi/CDC.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"
#include "platform/imaging/WideChar.h"
#include "platform/kernel/Kernel.h"

#include <cstring>
#include <new>

IDXSurfaceFactory* g_pSurfaceFactory = nullptr;
IDXSurfaceModifier* g_pSurfaceModifier = nullptr;
IDXSurface* g_pModifierSurface = nullptr;
INT g_nSurfaceFactoryUsers = 0;
INT g_nSurfaceCount = 0;
CWorkSurfaceSlot g_BlendBackground = {};
CWorkSurfaceSlot g_BlendResult = {};
CWorkSurfaceSlot g_MirrorWork = {};

namespace {

// The pointer is borrowed: no reference is added, so callers must not release it. It is null
// without a display device, and also when the device could not create its DirectDraw object.
IDirectDraw* DisplayDirectDraw() { return g_pDisplayDevice ? g_pDisplayDevice->m_pDirectDraw : nullptr; }

// The memset leaves each Min at 0, so a surface of 640 by 480 gets the ranges 0 to 640 and 0 to
// 480.
DXBNDS Bounds(DWORD width, DWORD height)
{
    DXBNDS b;
    std::memset(&b, 0, sizeof(b));
    b.eType = DXBT_DISCRETE;
    b.u.D[0].Max = LONG(width);
    b.u.D[1].Max = LONG(height);
    b.u.D[2].Max = 1;
    b.u.D[3].Max = 0x7FFFFFFF;
    return b;
}

// Depth of the desktop: that of the display mode in effect.
DWORD DesktopBitCount()
{
    IDirectDraw* dd = DisplayDirectDraw();
    if (!dd)
        return 32;
    DDSURFACEDESC mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.dwSize = sizeof(mode);
    if (FAILED(dd->GetDisplayMode(&mode)))
        return 32;
    return mode.ddpfPixelFormat.dwRGBBitCount;
}

// Clears the slot after releasing it, so that an empty slot can be released again and its next
// user finds no stale pointer or description.
void ReleaseSlot(CWorkSurfaceSlot& slot)
{
    if (slot.m_pDD)
        slot.m_pDD->Release();
    if (slot.m_pDX)
        slot.m_pDX->Release();
    slot.m_pDD = nullptr;
    slot.m_pDX = nullptr;
    std::memset(&slot.m_Desc, 0, sizeof(slot.m_Desc));
}

} // namespace

// Called when the last CDrawSurface goes, and by SetFullScreen before the display mode changes.
void ReleaseWorkSurfaces()
{
    ReleaseSlot(g_BlendBackground);
    ReleaseSlot(g_BlendResult);
    ReleaseSlot(g_MirrorWork);
}

// ------------------------------------------------------------ lifetime

CDrawSurface::CDrawSurface()
{
    InitFactory();
    // Reset does not touch m_bFactoryUser, so the registration made by InitFactory survives it,
    // here and in every later Release.
    Reset();
    ++g_nSurfaceCount;
}

// A constructor cannot return the result of the load, so callers have to look at m_Status. The
// object is counted in either case, to match the destructor.
CDrawSurface::CDrawSurface(LPCTSTR lpszPath, DWORD nBitsPerPixel)
{
    InitFactory();
    Reset();
    LoadFile(lpszPath, nBitsPerPixel);
    ++g_nSurfaceCount;
}

CDrawSurface::CDrawSurface(const void* pBytes, DWORD nSize)
{
    InitFactory();
    Reset();
    LoadMemory(pBytes, nSize, 0);
    ++g_nSurfaceCount;
}

CDrawSurface::CDrawSurface(DWORD nWidth, DWORD nHeight, DWORD nBitsPerPixel)
{
    InitFactory();
    Reset();
    CreateBlank(nWidth, nHeight, nBitsPerPixel);
    ++g_nSurfaceCount;
}

// Makes a surface of its own and copies the pixels; the two objects share no surface afterwards.
CDrawSurface::CDrawSurface(const CDrawSurface& other)
{
    InitFactory();
    Reset();
    Copy(other);
    ++g_nSurfaceCount;
}

CDrawSurface::~CDrawSurface()
{
    Release();
    // Only objects whose InitFactory succeeded were counted, so only they count down. This is why
    // the factory users and g_nSurfaceCount are separate numbers.
    if (m_bFactoryUser && --g_nSurfaceFactoryUsers == 0) {
        if (g_pModifierSurface) {
            g_pModifierSurface->Release();
            g_pModifierSurface = nullptr;
        }
        if (g_pSurfaceModifier) {
            g_pSurfaceModifier->Release();
            g_pSurfaceModifier = nullptr;
        }
        if (g_pSurfaceFactory) {
            g_pSurfaceFactory->Release();
            g_pSurfaceFactory = nullptr;
        }
    }
    if (--g_nSurfaceCount == 0)
        ReleaseWorkSurfaces();
}

void CDrawSurface::Validate() {}

// Answers from the stored description without asking DirectDraw; an empty object gives 0.
DWORD CDrawSurface::GetWidth()
{
    Validate();
    return m_Desc.dwWidth;
}

DWORD CDrawSurface::GetHeight()
{
    Validate();
    return m_Desc.dwHeight;
}

DWORD CDrawSurface::GetBitCount()
{
    Validate();
    return m_Desc.ddpfPixelFormat.dwRGBBitCount;
}

// Creates the two shared objects on first need and counts this object as a user only when both
// exist. COM must already be started on the calling thread. After a failure the next CDrawSurface
// tries again, because the pointers are left null.
INT CDrawSurface::InitFactory()
{
    if (!g_pSurfaceFactory &&
        FAILED(CoCreateInstance(CLSID_DXTransformFactory, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                IID_IDXSurfaceFactory, reinterpret_cast<void**>(&g_pSurfaceFactory)))) {
        g_pSurfaceFactory = nullptr;
        return m_Status = 1;
    }
    if (!g_pSurfaceModifier &&
        FAILED(CoCreateInstance(CLSID_DXSurfaceModifier, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                IID_IDXSurfaceModifier, reinterpret_cast<void**>(&g_pSurfaceModifier)))) {
        g_pSurfaceModifier = nullptr;
        // Nobody uses the factory made just now: give it back with the last user.
        if (g_nSurfaceFactoryUsers == 0 && g_pSurfaceFactory) {
            g_pSurfaceFactory->Release();
            g_pSurfaceFactory = nullptr;
        }
        return m_Status = 2;
    }
    m_bFactoryUser = true;
    ++g_nSurfaceFactoryUsers;
    return m_Status = 0;
}

void CDrawSurface::Reset()
{
    m_Status = 0;
    m_pDDSurface = nullptr;
    m_pDXSurface = nullptr;
    std::memset(&m_Desc, 0, sizeof(m_Desc));
    m_Desc.dwSize = sizeof(m_Desc);
    m_bDDBorrowed = 0;
    m_bDXBorrowed = 0;
    m_bDeleteFile = 0;
    m_FileName.Empty();
    m_pLockDesc = nullptr;
}

// The order matters: a lock still held is ended while the surface exists, the surfaces go before
// the file, and Reset comes last because it clears the flags and the name tested here. Borrowed
// surfaces are only forgotten, not released.
void CDrawSurface::Release()
{
    if (m_pLockDesc)
        Unlock(nullptr);
    if (m_pDXSurface && !m_bDXBorrowed)
        m_pDXSurface->Release();
    if (m_pDDSurface && !m_bDDBorrowed)
        m_pDDSurface->Release();
    if (m_bDeleteFile && !m_FileName.IsEmpty())
        DeleteFileA(m_FileName);
    Reset();
}

// ------------------------------------------------------------ creation

INT CDrawSurface::CreateBlank(DWORD nWidth, DWORD nHeight, DWORD nBitsPerPixel)
{
    return MakeBlank(nWidth, nHeight, nBitsPerPixel, false);
}

// Only 16, 24 and 32 can be demanded exactly. A request for 8 is treated as by CreateBlank and
// gets a surface of the desktop's kind.
INT CDrawSurface::CreateBlankOfDepth(DWORD nWidth, DWORD nHeight, DWORD nBitsPerPixel)
{
    const bool exact = nBitsPerPixel == 16 || nBitsPerPixel == 24 || nBitsPerPixel == 32;
    return MakeBlank(nWidth, nHeight, nBitsPerPixel, exact);
}

// Does not release earlier surfaces, so the object must be empty when this is called. On success
// it owns one reference to each of the two interfaces.
INT CDrawSurface::MakeBlank(DWORD nWidth, DWORD nHeight, DWORD nBitsPerPixel, bool bExactDepth)
{
    if (!g_pSurfaceFactory)
        return m_Status = 1;
    IDirectDraw* dd = DisplayDirectDraw();
    // Depths under 16, including the 0 that LoadMemory passes for a BMP, mean the depth of the
    // desktop.
    DWORD depth = nBitsPerPixel < 16 ? DesktopBitCount() : nBitsPerPixel;
    DXBNDS bounds = Bounds(nWidth, nHeight);
    HRESULT hr = S_OK;
    if (depth >= 16) {
        DDSURFACEDESC desc;
        std::memset(&desc, 0, sizeof(desc));
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        desc.dwWidth = nWidth;
        desc.dwHeight = nHeight;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        // Without bExactDepth the depth is not passed on; it has only decided that a description
        // is used at all.
        if (bExactDepth) {
            desc.dwFlags |= DDSD_PIXELFORMAT;
            desc.ddpfPixelFormat.dwSize = sizeof(desc.ddpfPixelFormat);
            desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
            desc.ddpfPixelFormat.dwRGBBitCount = depth;
            // With 16 bits the masks give 5 bits to red, 6 to green and 5 to blue; with 24 and 32
            // bits each colour has 8.
            desc.ddpfPixelFormat.dwRBitMask = depth == 16 ? 0xF800u : 0xFF0000u;
            desc.ddpfPixelFormat.dwGBitMask = depth == 16 ? 0x07E0u : 0x00FF00u;
            desc.ddpfPixelFormat.dwBBitMask = depth == 16 ? 0x001Fu : 0x0000FFu;
        }
        hr = g_pSurfaceFactory->CreateSurface(dd, &desc, nullptr, &bounds, 0, nullptr, IID_IDXSurface,
                                              reinterpret_cast<void**>(&m_pDXSurface));
        if (FAILED(hr))
            m_pDXSurface = nullptr;
    }
    // Reached with a desktop below 16 bits or after a refused description. The factory then
    // chooses the format, so an exact depth may not be met; GetBitCount tells the real one.
    if (!m_pDXSurface) {
        hr = g_pSurfaceFactory->CreateSurface(dd, nullptr, nullptr, &bounds, 0, nullptr, IID_IDXSurface,
                                              reinterpret_cast<void**>(&m_pDXSurface));
        if (FAILED(hr)) {
            m_pDXSurface = nullptr;
            return m_Status = hr;
        }
    }
    if (FAILED(m_pDXSurface->GetDirectDrawSurface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&m_pDDSurface)))) {
        m_pDDSurface = nullptr;
        // Release ends in Reset, which sets m_Status to 0, so the error code has to be stored
        // after it.
        Release();
        return m_Status = 7;
    }
    if (FAILED(RefreshDesc())) {
        Release();
        return m_Status = 83;
    }
    return m_Status = 0;
}

INT CDrawSurface::LoadFile(LPCTSTR lpszPath, DWORD nBitsPerPixel)
{
    Release();
    return LoadPicture(lpszPath, nBitsPerPixel);
}

// Kept apart from LoadFile because LoadMemory comes here with its temporary file already
// registered: a Release at this point would delete that file before it is read. nBitsPerPixel
// matters for BMP files only.
INT CDrawSurface::LoadPicture(LPCTSTR lpszPath, DWORD nBitsPerPixel)
{
    m_FileName = lpszPath;
    if (!g_pSurfaceFactory)
        return m_Status = 1;
    char ext[_MAX_EXT];
    _splitpath(lpszPath, nullptr, nullptr, nullptr, ext);
    CString extension(ext);
    // Lower case lets names such as PICTURE.BMP take the DIB path too.
    extension.MakeLower();
    if (extension == ".bmp") {
        CDIBitmap dib;
        if (dib.LoadFile(nullptr, lpszPath, FALSE) == DIB_OK) {
            if (CreateBlank(DWORD(dib.GetWidth()), DWORD(dib.GetHeight()), nBitsPerPixel) != 0)
                return m_Status = 83;
            DrawDIB(&dib);
            return m_Status = 0;
        }
        // A BMP that the DIB reader refuses is tried by the image loader.
    }

    IDirectDraw* dd = DisplayDirectDraw();
    WCHAR wide[MAX_PATH + 1];
    // The length -1 converts the terminator as well. A path that does not fit into MAX_PATH units
    // gives 0 and ends the load.
    int units = MultiByteToWideChar(CP_ACP, 0, lpszPath, -1, wide, MAX_PATH);
    if (units <= 0)
        return m_Status = 81;
    IDXSurface* loaded = nullptr;
    if (FAILED(g_pSurfaceFactory->LoadImage(wide, dd, nullptr, nullptr, IID_IDXSurface,
                                            reinterpret_cast<void**>(&loaded))) ||
        !loaded)
        return m_Status = 81;
    // Either way one reference remains: the converted copy replaces the loaded surface, or the
    // loaded surface itself is kept when no copy can be made.
    if (SUCCEEDED(g_pSurfaceFactory->CopySurfaceToNewFormat(loaded, dd, nullptr, nullptr, &m_pDXSurface)) &&
        m_pDXSurface) {
        loaded->Release();
    } else {
        m_pDXSurface = loaded;
    }
    if (FAILED(m_pDXSurface->GetDirectDrawSurface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&m_pDDSurface)))) {
        m_pDDSurface = nullptr;
        m_pDXSurface->Release();
        m_pDXSurface = nullptr;
        return m_Status = 82;
    }
    if (FAILED(RefreshDesc())) {
        m_pDDSurface->Release();
        m_pDDSurface = nullptr;
        m_pDXSurface->Release();
        m_pDXSurface = nullptr;
        return m_Status = 83;
    }
    return m_Status = 0;
}

// Data that starts with the letters BM is read directly as a DIB. Anything else, and a BMP the DIB
// reader refuses, goes through a temporary file, because the image loader takes a file name.
INT CDrawSurface::LoadMemory(const void* pBytes, DWORD nSize, DWORD nBitsPerPixel)
{
    Release();
    if (pBytes && nSize >= 2 && static_cast<const BYTE*>(pBytes)[0] == 'B' &&
        static_cast<const BYTE*>(pBytes)[1] == 'M') {
        CDIBitmap dib;
        if (dib.LoadMemory(nullptr, static_cast<const BYTE*>(pBytes), nSize, FALSE) == DIB_OK)
            return CreateFromDIB(&dib, 0);
    }
    char name[MAX_PATH];
    if (g_TempDir.IsEmpty() || GetTempFileNameA(g_TempDir, "DXB", 0, name) == 0)
        return m_Status = 17;
    // Listed at once, so that a crash leaves nothing behind after the next
    // clean end.
    if (g_pTempFileList)
        g_pTempFileList->Add(name);
    // From here on Release deletes the file, so it lives until the surface is released or loaded
    // anew.
    m_bDeleteFile = 1;
    m_FileName = name;
    try {
        CFile file(name, CFile::modeCreate | CFile::modeWrite);
        if (nSize)
            file.Write(pBytes, nSize);
        file.Close();
    } catch (CException* e) {
        e->Delete();
        Release(); // deletes the half-written file
        return m_Status = 256;
    }
    return LoadPicture(name, nBitsPerPixel);
}

INT CDrawSurface::Copy(const CDrawSurface& other)
{
    IDirectDraw* dd = DisplayDirectDraw();
    Release();
    if (!dd || !g_pSurfaceFactory)
        return m_Status = 1;
    if (!other.m_pDDSurface)
        return m_Status = 4;
    // The new surface has exactly the size of the source, as BltFast cannot scale.
    DXBNDS bounds = Bounds(other.m_Desc.dwWidth, other.m_Desc.dwHeight);
    if (FAILED(g_pSurfaceFactory->CreateSurface(dd, nullptr, nullptr, &bounds, 0, nullptr, IID_IDXSurface,
                                                reinterpret_cast<void**>(&m_pDXSurface)))) {
        m_pDXSurface = nullptr;
        return m_Status = 11;
    }
    if (FAILED(m_pDXSurface->GetDirectDrawSurface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&m_pDDSurface)))) {
        m_pDDSurface = nullptr;
        m_pDXSurface->Release();
        m_pDXSurface = nullptr;
        return m_Status = 2;
    }
    // A failure from here on keeps the new surfaces in the object; the next Release frees them.
    if (FAILED(RefreshDesc()))
        return m_Status = 3;
    // Surfaces of this display have no palettes (16 bits and more).
    if (FAILED(m_pDDSurface->BltFast(0, 0, other.m_pDDSurface, nullptr, DDBLTFAST_WAIT)))
        return m_Status = 4;
    return m_Status = 0;
}

// Takes over surfaces owned by someone else without adding references, so they must outlive their
// use here. If no IDXSurface is passed, one is made for the DirectDraw surface, and that one is
// owned and released. Surfaces held before are not released, so the object should be empty.
BOOL CDrawSurface::Attach(IDirectDrawSurface* pDDSurface, IDXSurface* pDXSurface, const DDSURFACEDESC* pDesc)
{
    m_pDDSurface = pDDSurface;
    m_pDXSurface = pDXSurface;
    m_bDXBorrowed = 1;
    if (!pDXSurface) {
        m_bDXBorrowed = 0;
        if (!g_pSurfaceFactory || !pDDSurface ||
            FAILED(g_pSurfaceFactory->CreateFromDDSurface(pDDSurface, nullptr, 0, nullptr, IID_IDXSurface,
                                                          reinterpret_cast<void**>(&m_pDXSurface))))
            m_pDXSurface = nullptr;
    }
    // A description from the caller is taken as it is. Only without one is the surface asked, and
    // a failure there undoes the attachment.
    if (pDesc) {
        m_Desc = *pDesc;
    } else if (!pDDSurface || FAILED(RefreshDesc())) {
        if (m_pDXSurface && !m_bDXBorrowed)
            m_pDXSurface->Release();
        m_pDXSurface = nullptr;
        m_pDDSurface = nullptr;
        m_Status = 0;
        return FALSE;
    }
    m_bDDBorrowed = 1;
    return TRUE;
}

// Stores the result in m_Status as well, so callers that want their own code must set it
// afterwards.
HRESULT CDrawSurface::RefreshDesc()
{
    m_Desc.dwSize = sizeof(m_Desc);
    HRESULT hr = m_pDDSurface ? m_pDDSurface->GetSurfaceDesc(&m_Desc) : DDERR_INVALIDOBJECT;
    m_Status = hr;
    return hr;
}

// ------------------------------------------------------------ pixels

void* CDrawSurface::Lock()
{
    if (!m_pDDSurface)
        return nullptr;
    // Locks are not counted: a second call returns the same address, and the first Unlock ends the
    // lock for both.
    if (m_pLockDesc) // one lock at a time
        return m_pLockDesc->lpSurface;
    DDSURFACEDESC* desc = new (std::nothrow) DDSURFACEDESC;
    if (!desc) {
        m_Status = 85;
        return nullptr;
    }
    std::memset(desc, 0, sizeof(*desc));
    desc->dwSize = sizeof(*desc);
    HRESULT hr = m_pDDSurface->Lock(nullptr, desc, DDLOCK_WAIT, nullptr);
    if (FAILED(hr)) {
        delete desc;
        m_Status = hr;
        return nullptr;
    }
    // The description doubles as the sign that the surface is locked, so it is stored only after
    // the lock succeeded.
    m_pLockDesc = desc;
    return desc->lpSurface;
}

// The argument is not used; the address comes from the stored description. Without a lock the call
// does nothing.
void CDrawSurface::Unlock(void* pBits)
{
    if (!m_pLockDesc)
        return;
    m_pDDSurface->Unlock(m_pLockDesc->lpSurface);
    delete m_pLockDesc;
    m_pLockDesc = nullptr;
}

// The value is a pixel in the surface's own format, not a COLORREF: pure red is 0xF800 with 5-6-5
// pixels and 0xFF0000 with 32 bits.
INT CDrawSurface::Fill(DWORD nPixelValue)
{
    if (!m_pDDSurface)
        return m_Status = DDERR_INVALIDOBJECT;
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = nPixelValue;
    return m_Status = m_pDDSurface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// ------------------------------------------------------------ DIBs and GDI

void CDrawSurface::DrawDIB(CDIBitmap* pDIB)
{
    CDC* dc = GetDC();
    if (!dc)
        return;
    // One rectangle serves as source and destination, so the sizes match and the picture is copied
    // unscaled.
    RECT r{0, 0, pDIB->GetWidth(), pDIB->GetHeight()};
    pDIB->Draw(dc, &r, &r, FALSE, 0, 0);
    ReleaseDC(dc);
}

INT CDrawSurface::CreateFromDIB(CDIBitmap* pDIB, DWORD nBitsPerPixel)
{
    Release();
    if (!pDIB || CreateBlank(DWORD(pDIB->GetWidth()), DWORD(pDIB->GetHeight()), nBitsPerPixel) != 0)
        return m_Status = 83;
    DrawDIB(pDIB);
    return m_Status = 0;
}

// Copies through GDI, which converts between the pixel formats. Each early return gives back the
// device contexts taken so far.
INT CDrawSurface::ToDIBitmap(CDIBitmap* pDIB)
{
    LONG r = pDIB->Create(nullptr, LONG(GetWidth()), LONG(GetHeight()), int(GetBitCount()), FALSE);
    if (r != DIB_OK)
        return m_Status = r;
    // Surfaces have 16 bits or more, so the DIB has no colour table to fill.
    CDC* dibDC = pDIB->GetDC(nullptr);
    if (!dibDC)
        return m_Status = 768;
    CDC* dc = GetDC();
    if (!dc) {
        pDIB->ReleaseDC();
        return m_Status = 769;
    }
    dibDC->BitBlt(0, 0, int(GetWidth()), int(GetHeight()), dc, 0, 0, SRCCOPY);
    ReleaseDC(dc);
    pDIB->ReleaseDC();
    return m_Status = 0;
}

// Writes the info header, any colour table and the rows one after another, without a
// BITMAPFILEHEADER. For 10 by 4 pixels of 24 bits and biClrUsed 0, a row is 30 bytes padded to 32,
// so the block has 40 + 128 = 168 bytes.
INT CDrawSurface::ToPackedDIB(CMemBlock* pBlock)
{
    CDIBitmap dib;
    if (ToDIBitmap(&dib) != 0)
        return m_Status;
    const BITMAPINFOHEADER& h = dib.GetInfo()->bmiHeader;
    const DWORD header = DWORD(sizeof(BITMAPINFOHEADER)) + 4 * h.biClrUsed;
    const DWORD image = dib.GetStride() * GetHeight();
    if (pBlock->Resize(header + image, 0) != header + image)
        return m_Status = 512;
    std::memcpy(pBlock->GetData(), dib.GetInfo(), header);
    std::memcpy(pBlock->GetData() + header, dib.GetBits(), image);
    return m_Status = 0;
}

// DirectDraw keeps the surface locked while the device context is out, so each successful call
// needs a ReleaseDC before the surface is blitted or locked.
CDC* CDrawSurface::GetDC()
{
    HDC hdc = nullptr;
    if (!m_pDDSurface || FAILED(m_pDDSurface->GetDC(&hdc)) || !hdc)
        return nullptr;
    return CDC::FromHandle(hdc);
}

void CDrawSurface::ReleaseDC(CDC* pDC)
{
    if (m_pDDSurface)
        m_pDDSurface->ReleaseDC(pDC ? pDC->m_hDC : nullptr);
}

// Here 1 means that the surface gave a device context and 0 that it did not, the reverse of the
// methods that return 0 for success.
INT CDrawSurface::BltFromDC(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc)
{
    CDC* dc = GetDC();
    if (!dc)
        return m_Status = 0;
    dc->BitBlt(x, y, nWidth, nHeight, pSrcDC, xSrc, ySrc, SRCCOPY);
    ReleaseDC(dc);
    return m_Status = 1;
}

INT CDrawSurface::StretchBltFromDC(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                                   int nSrcWidth, int nSrcHeight, DWORD dwRop, int nStretchMode)
{
    CDC* dc = GetDC();
    if (!dc)
        return m_Status = 0;
    // Mode 0 selects COLORONCOLOR, which drops surplus rows and columns instead of combining their
    // pixels. The mode belongs to the destination, here the surface's context.
    dc->SetStretchBltMode(nStretchMode == 0 ? COLORONCOLOR : nStretchMode);
    dc->StretchBlt(x, y, nWidth, nHeight, pSrcDC, xSrc, ySrc, nSrcWidth, nSrcHeight, dwRop);
    ReleaseDC(dc);
    return m_Status = 1;
}

INT CDrawSurface::DrawToDC(CDC* pDC, POINT pt)
{
    DRAWRECT d{pt.x, pt.y, LONG(GetWidth()), LONG(GetHeight())};
    DRAWRECT s{0, 0, LONG(GetWidth()), LONG(GetHeight())};
    return DrawRectToDC(pDC, &d, &s);
}

// Equal sizes use the plain copy; 100 by 50 drawn to 200 by 100 is stretched, with the stretch
// mode already set in pDC. Returns 0 for success, unlike the two methods that copy from a device
// context.
INT CDrawSurface::DrawRectToDC(CDC* pDC, const DRAWRECT* pDest, const DRAWRECT* pSource)
{
    CDC* dc = GetDC();
    if (!dc)
        return m_Status = 1;
    if (pDest->width == pSource->width && pDest->height == pSource->height)
        pDC->BitBlt(pDest->x, pDest->y, pDest->width, pDest->height, dc, pSource->x, pSource->y, SRCCOPY);
    else
        pDC->StretchBlt(pDest->x, pDest->y, pDest->width, pDest->height, dc, pSource->x, pSource->y,
                        pSource->width, pSource->height, SRCCOPY);
    ReleaseDC(dc);
    return m_Status = 0;
}
