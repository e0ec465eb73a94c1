/*
 * Lists the DirectDraw drivers and display modes, switches between full screen and the window, and
 * makes off-screen surfaces. The constructor does the listing and creates the DirectDraw object,
 * but returns early when a step before the mode list fails, so the other methods test
 * m_pDirectDraw before using it. SetFullScreen and RestoreWindowed share the primary surface, the
 * back buffer and m_bModeChanged, which records that the old display mode still has to be put
 * back.
 */
#include "engine/media/CDisplayDevice.h"

#include "engine/media/CDrawSurface.h"
#include "engine/media/CRetainedScene.h"
#include "platform/window/WinUser.h"

#include <cstring>
#include <new>

CDisplayDevice* g_pDisplayDevice = nullptr;

CDisplayDevice::CDisplayDevice()
    : m_pDirectDraw(nullptr), m_pRetainedScene(nullptr), m_DriverCount(0), m_ModeCount(0), m_pPrimary(nullptr),
      m_pBackBuffer(nullptr), m_bModeChanged(false)
{
    std::memset(m_DriverGuid, 0, sizeof(m_DriverGuid));
    std::memset(m_DriverDescription, 0, sizeof(m_DriverDescription));
    std::memset(m_DriverName, 0, sizeof(m_DriverName));
    std::memset(m_ModeDescs, 0, sizeof(m_ModeDescs));
    std::memset(&m_CurrentMode, 0, sizeof(m_CurrentMode));
    // DirectDraw structures carry their own size, and calls that take one reject it when dwSize is
    // not set.
    m_CurrentMode.dwSize = sizeof(m_CurrentMode);

    if (FAILED(DirectDrawEnumerateA(&CDisplayDevice::DriverCallback, this)))
        return;
    if (FAILED(DirectDrawCreate(nullptr, &m_pDirectDraw, nullptr))) {
        m_pDirectDraw = nullptr;
        return;
    }
    if (FAILED(m_pDirectDraw->SetCooperativeLevel(GetDesktopWindow(), DDSCL_NORMAL)))
        return;
    EnumModes();
    // Made last, because it is given this device and the DirectDraw object exists by now. Without
    // memory the pointer stays null.
    m_pRetainedScene = new (std::nothrow) CRetainedScene(this);
}

CDisplayDevice::~CDisplayDevice()
{
    // Only the references this device took are given back; others that hold
    // the primary keep it.
    const bool restore = m_pPrimary || m_bModeChanged;
    // This clears m_pPrimary, so the need to restore the mode has to be worked out before it.
    ReleaseChain();
    if (restore && m_pDirectDraw) {
        m_pDirectDraw->RestoreDisplayMode();
        m_bModeChanged = false;
    }
    delete m_pRetainedScene;
    m_pRetainedScene = nullptr;
    if (m_pDirectDraw) {
        m_pDirectDraw->Release();
        m_pDirectDraw = nullptr;
    }
}

// Sets both pointers to null after releasing them, so a repeated call does nothing and a new chain
// can be stored.
void CDisplayDevice::ReleaseChain()
{
    if (m_pBackBuffer) {
        m_pBackBuffer->Release(); // the reference GetAttachedSurface gave
        m_pBackBuffer = nullptr;
    }
    if (m_pPrimary) {
        m_pPrimary->Release();
        m_pPrimary = nullptr;
    }
}

BOOL CDisplayDevice::DriverCallback(GUID* guid, LPSTR description, LPSTR name, LPVOID context)
{
    CDisplayDevice* self = static_cast<CDisplayDevice*>(context);
    if (self->m_DriverCount >= 8)
        return FALSE;
    const int i = self->m_DriverCount;
    // DirectDraw passes a null GUID for the primary display driver; the entry then holds zeros.
    if (guid)
        self->m_DriverGuid[i] = *guid;
    else
        std::memset(&self->m_DriverGuid[i], 0, sizeof(GUID));
    std::strncpy(self->m_DriverDescription[i], description ? description : "", 127);
    // strncpy writes no terminator when the text has 127 characters or more.
    self->m_DriverDescription[i][127] = 0;
    std::strncpy(self->m_DriverName[i], name ? name : "", 127);
    self->m_DriverName[i][127] = 0;
    ++self->m_DriverCount;
    return TRUE;
}

HRESULT CDisplayDevice::ModeCallback(LPDDSURFACEDESC desc, LPVOID context)
{
    CDisplayDevice* self = static_cast<CDisplayDevice*>(context);
    if (self->m_ModeCount >= 128)
        return DDENUMRET_CANCEL;
    self->m_ModeDescs[self->m_ModeCount++] = *desc;
    // The entry that fills the table also ends the enumeration: with 127 modes stored, the next
    // goes to index 127, the count becomes 128 and DirectDraw is told to stop.
    return self->m_ModeCount < 128 ? DDENUMRET_OK : DDENUMRET_CANCEL;
}

namespace {

// Orders by width, then height, then depth: 640x480x16 comes before 640x480x32, and both before
// 800x600x8.
bool ModeLess(const DDSURFACEDESC& a, const DDSURFACEDESC& b)
{
    if (a.dwWidth != b.dwWidth)
        return a.dwWidth < b.dwWidth;
    if (a.dwHeight != b.dwHeight)
        return a.dwHeight < b.dwHeight;
    return a.ddpfPixelFormat.dwRGBBitCount < b.ddpfPixelFormat.dwRGBBitCount;
}

} // namespace

INT CDisplayDevice::EnumModes()
{
    m_ModeCount = 0;
    if (!m_pDirectDraw)
        return DDERR_NOTINITIALIZED;
    HRESULT hr = m_pDirectDraw->EnumDisplayModes(0, nullptr, this, &CDisplayDevice::ModeCallback);
    if (FAILED(hr))
        return hr;
    // An exchange sort is enough here, since 128 modes need at most 8128 comparisons.
    for (int i = 0; i < m_ModeCount; ++i)
        for (int j = i + 1; j < m_ModeCount; ++j)
            if (ModeLess(m_ModeDescs[j], m_ModeDescs[i])) {
                DDSURFACEDESC t = m_ModeDescs[i];
                m_ModeDescs[i] = m_ModeDescs[j];
                m_ModeDescs[j] = t;
            }
    return 0;
}

INT CDisplayDevice::SetFullScreen(DWORD width, DWORD height, DWORD bitsPerPixel, HWND hWnd, DWORD flags)
{
    ReleaseWorkSurfaces();
    // Holds the mode asked for, even when a later step fails.
    m_CurrentMode.dwWidth = width;
    m_CurrentMode.dwHeight = height;
    m_CurrentMode.ddpfPixelFormat.dwRGBBitCount = bitsPerPixel;
    if (!m_pDirectDraw)
        return ReportDirectXError(DDERR_NOTINITIALIZED);

    m_pDirectDraw->SetCooperativeLevel(hWnd, DDSCL_NORMAL);
    HRESULT hr = m_pDirectDraw->SetCooperativeLevel(hWnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT);
    if (FAILED(hr))
        return ReportDirectXError(hr);
    hr = m_pDirectDraw->SetDisplayMode(width, height, bitsPerPixel);
    if (FAILED(hr))
        return ReportDirectXError(hr);
    // Set before any surface is made, so that RestoreWindowed puts the mode back even if the
    // primary cannot be created.
    m_bModeChanged = true;

    // A second call replaces the chain of the first instead of leaking it.
    ReleaseChain();

    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    if (flags & 1) {
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    } else {
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    }
    hr = m_pDirectDraw->CreateSurface(&desc, &m_pPrimary, nullptr);
    if (FAILED(hr)) {
        m_pPrimary = nullptr;
        // Only the log entry and the quit message are wanted here; the caller gets 67 instead of
        // the DirectDraw result.
        ReportDirectXError(hr);
        return 67;
    }
    if (flags & 1) {
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        if (FAILED(m_pPrimary->GetAttachedSurface(&caps, &m_pBackBuffer))) {
            m_pBackBuffer = nullptr;
            return 68;
        }
    }
    // New surfaces may hold old memory contents, so both are filled with 0, which is black in RGB
    // modes, before anything is shown.
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = 0;
    if (m_pBackBuffer)
        m_pBackBuffer->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    m_pPrimary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    return 0;
}

INT CDisplayDevice::RestoreWindowed()
{
    // A mode changed by a set-up whose primary failed is restored as well.
    if (!m_pPrimary && !m_bModeChanged)
        return 0;
    ReleaseChain();
    m_bModeChanged = false;
    if (!m_pDirectDraw)
        return 0;
    m_pDirectDraw->RestoreDisplayMode();
    return m_pDirectDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
}

// The caller owns the surface and must release it. No pixel format is given, so it takes that of
// the current display mode.
INT CDisplayDevice::CreateOffscreenSurface(IDirectDrawSurface** ppSurface, DWORD width, DWORD height)
{
    if (!m_pDirectDraw)
        return 10;
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    return FAILED(m_pDirectDraw->CreateSurface(&desc, ppSurface, nullptr)) ? 10 : 0;
}
