/*
 * Implements the DirectDraw object: it lists drivers and modes, keeps the cooperative level and
 * mode, creates surfaces and passes the primary's pixels to a full-screen window. A full-screen
 * program sets the exclusive level, then a mode, then creates a flipping primary, and each later
 * step checks the state left by the earlier ones. The screen itself is never switched; a mode is a
 * set of remembered numbers plus a window. The primary and this object point at each other without
 * counting, so each must tell the other when it goes. Most entry points first ask DDTestCheck
 * whether a test wants them to fail.
 */
#include "platform/display/DirectDrawImpl.h"

#include "platform/display/DDSurfaceImpl.h"
#include "platform/display/Direct3DRM.h"
#include "platform/display/DisplayState.h"
#include "platform/display/DisplayTestHooks.h"
#include "platform/display/FullScreenWindow.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>
#include <new>

HRESULT DDCreateDirect3D(IDirectDraw* directDraw, void** out); // Direct3DRM.cpp

namespace {

// Common sizes offered at every depth besides the real screen's.
const DWORD kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024},
                           {1366, 768}, {1600, 900}, {1920, 1080}};
// All are 16 bits or more, so SetDisplayMode accepts every built-in mode. An 8-bit mode can come
// only from a test's list.
const DWORD kDepths[] = {16, 24, 32};

// Opens a connection just for this question and closes it on every path. The result is true only
// for a screen with a positive width and height.
bool QueryXScreen(int& width, int& height)
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        // A connection in an error state is still an allocated object and has to be disconnected
        // to free it.
        if (c)
            xcb_disconnect(c);
        return false;
    }
    bool ok = false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The X setup gives the screens as a list without random access, so the default screen is
    // found by counting up to its number.
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it)) {
        if (i == screenNumber) {
            width = it.data->width_in_pixels;
            height = it.data->height_in_pixels;
            ok = width > 0 && height > 0;
            break;
        }
    }
    xcb_disconnect(c);
    return ok;
}

} // namespace

void DDScreenSize(int& width, int& height)
{
    // Asked on each call and never cached, so a test can change the size at any time.
    if (ddstate::ScreenSizeOverride(width, height))
        return;
    // Zero means not asked yet. The X server is queried once, and the 1920 x 1080 fallback is kept
    // in the same way, so a failed query is not repeated.
    static int s_width = 0, s_height = 0;
    if (s_width == 0 && !QueryXScreen(s_width, s_height)) {
        s_width = 1920;
        s_height = 1080;
    }
    width = s_width;
    height = s_height;
}

// The caller's array must hold 3 * capacity values. Modes beyond the capacity are dropped
// silently.
void DDOfferedModes(DWORD* out, int& count, int capacity)
{
    count = 0;
    if (const std::vector<DWORD>* o = ddstate::OfferedModesOverride()) {
        // The test on i + 2 leaves out an incomplete triple at the end: 7 values give 2 modes.
        for (size_t i = 0; i + 2 < o->size() && count < capacity; i += 3, ++count)
            std::memcpy(out + 3 * count, o->data() + i, 3 * sizeof(DWORD));
        return;
    }
    int sw, sh;
    DDScreenSize(sw, sh);
    // Keeps a screen of a common size from being offered twice. A 1920 x 1080 screen gives 8 sizes
    // at 3 depths, 24 modes; a 2560 x 1440 screen adds one per depth, 27 in all.
    bool screenListed = false;
    for (const auto& s : kSizes)
        screenListed |= s[0] == DWORD(sw) && s[1] == DWORD(sh);
    // Offered by depth, largest size first, as drivers tend to.
    for (DWORD depth : kDepths) {
        if (!screenListed && count < capacity) {
            DWORD* m = out + 3 * count++;
            m[0] = DWORD(sw);
            m[1] = DWORD(sh);
            m[2] = depth;
        }
        // kSizes is in ascending order, so walking it backwards gives the largest first.
        for (int i = int(sizeof(kSizes) / sizeof(kSizes[0])) - 1; i >= 0 && count < capacity; --i) {
            DWORD* m = out + 3 * count++;
            m[0] = kSizes[i][0];
            m[1] = kSizes[i][1];
            m[2] = depth;
        }
    }
}

// Driver 0 is the primary and is reported with a null GUID, the one value DirectDrawCreate
// accepts. The strings and GUID are locals that last only for the callback.
HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, LPVOID context)
{
    if (!callback)
        return DDERR_INVALIDPARAMS;
    if (HRESULT hr = DDTestCheck(DDTEST_ENUMERATE); FAILED(hr))
        return hr;
    const int count = ddstate::DriverCount();
    for (int i = 0; i < count; ++i) {
        char description[64], name[32];
        GUID guid{};
        if (i == 0) {
            std::snprintf(description, sizeof(description), "Primary Display Driver");
            std::snprintf(name, sizeof(name), "display");
        } else {
            // For i = 1 this gives "Secondary Display Driver 1", the name "display2" and a GUID
            // that starts with 0x56454C01.
            std::snprintf(description, sizeof(description), "Secondary Display Driver %d", i);
            std::snprintf(name, sizeof(name), "display%d", i + 1);
            guid.Data1 = DWORD(0x56454C00 + i);
        }
        // A zero result stops the enumeration, which still counts as a success.
        if (!callback(i == 0 ? nullptr : &guid, description, name, context))
            break;
    }
    return DD_OK;
}

HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer)
{
    if (!directDraw)
        return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    // Aggregation is not supported. The output is already null here, so this and the later
    // failures leave no stale pointer with the caller.
    if (outer)
        return E_NOINTERFACE;
    if (HRESULT hr = DDTestCheck(DDTEST_CREATE); FAILED(hr))
        return hr;
    // Only the primary display can be opened, and it is chosen by a null GUID.
    if (driver)
        return DDERR_INVALIDDIRECTDRAWGUID;
    DirectDrawImpl* dd = new (std::nothrow) DirectDrawImpl;
    if (!dd)
        return DDERR_OUTOFMEMORY;
    *directDraw = dd;
    return DD_OK;
}

DirectDrawImpl::DirectDrawImpl() = default;

DirectDrawImpl::~DirectDrawImpl()
{
    // The primary is not counted and may outlive this object, so its pointer back to here has to
    // be cleared first.
    if (m_primary)
        m_primary->SetPresenter(nullptr);
    delete m_window;
}

// Gives null for a null pointer and for an object of another class.
DirectDrawImpl* DirectDrawImpl::From(IUnknown* p) { return dynamic_cast<DirectDrawImpl*>(p); }

HRESULT DirectDrawImpl::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDirectDraw) {
        *ppv = static_cast<IDirectDraw*>(this);
        AddRef();
        return S_OK;
    }
    // IDirect3D is a separate object, made anew for each request, and it holds a reference to this
    // one.
    if (riid == IID_IDirect3D)
        return DDCreateDirect3D(this, ppv);
    return E_NOINTERFACE;
}

ULONG DirectDrawImpl::AddRef() { return ++m_ref; }

ULONG DirectDrawImpl::Release()
{
    // The count is copied because m_ref no longer exists after the delete.
    ULONG r = --m_ref;
    if (r == 0)
        delete this;
    return r;
}

int DirectDrawImpl::DisplayBitCount() const
{
    if (m_modeSet)
        return int(m_modeBits);
    return int(ddstate::DesktopDepth());
}

// Takes one of two paths. A primary gets its size and depth from the display and may bring a back
// buffer; any other surface must state its size and may state its format.
HRESULT DirectDrawImpl::CreateSurface(LPDDSURFACEDESC desc, IDirectDrawSurface** surface, IUnknown* outer)
{
    if (!desc || !surface || desc->dwSize != sizeof(DDSURFACEDESC))
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (outer)
        return E_NOINTERFACE;
    if (!(desc->dwFlags & DDSD_CAPS))
        return DDERR_INVALIDCAPS;
    const DWORD caps = desc->ddsCaps.dwCaps;

    if (caps & DDSCAPS_PRIMARYSURFACE) {
        if (HRESULT hr = DDTestCheck(DDTEST_CREATEPRIMARY); FAILED(hr))
            return hr;
        // One primary at a time: PrimaryGone has to clear m_primary before another can be made.
        if (m_primary)
            return DDERR_PRIMARYSURFACEALREADYEXISTS;
        // Size and format follow the display, so a description that tries to set them is refused.
        if (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT))
            return DDERR_INVALIDPARAMS;
        const bool flip = (caps & DDSCAPS_FLIP) != 0;
        if (flip) {
            if (!(m_level & DDSCL_EXCLUSIVE))
                return DDERR_NOEXCLUSIVEMODE;
            // A flipping primary must be complex and ask for exactly one back buffer, since just
            // one is made below.
            if (!(caps & DDSCAPS_COMPLEX) || !(desc->dwFlags & DDSD_BACKBUFFERCOUNT) || desc->dwBackBufferCount != 1)
                return DDERR_INVALIDCAPS;
        }
        int w, h;
        if (m_modeSet) {
            w = int(m_modeWidth);
            h = int(m_modeHeight);
        } else {
            DDScreenSize(w, h);
        }
        // A display depth under 16 bits gets a 32-bit primary: a desktop depth of 8 gives 32.
        const int bits = DisplayBitCount() >= 16 ? DisplayBitCount() : 32;
        DDSurfaceImpl* primary;
        HRESULT hr = DDSurfaceImpl::Create(w, h, bits, (caps & ~DDSCAPS_BACKBUFFER) | DDSCAPS_FRONTBUFFER, &primary);
        if (FAILED(hr))
            return hr;
        if (flip) {
            DDSurfaceImpl* back;
            hr = DDSurfaceImpl::Create(w, h, bits, DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX, &back);
            if (FAILED(hr)) {
                // Nothing has been recorded yet, so releasing the front surface undoes the whole
                // creation.
                primary->Release();
                return hr;
            }
            primary->AttachBackBuffer(back);
        }
        // Linked only once every part exists. The caller gets the reference from Create; m_primary
        // adds none, so it does not keep the surface alive.
        primary->SetPresenter(this);
        m_primary = primary;
        *surface = primary;
        return DD_OK;
    }

    if (HRESULT hr = DDTestCheck(DDTEST_CREATESURFACE); FAILED(hr))
        return hr;
    if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT))
        return DDERR_INVALIDPARAMS;
    // Without a pixel format the surface takes the display's depth, so it matches the primary at
    // 16 bits and above.
    int bits = DisplayBitCount();
    if (desc->dwFlags & DDSD_PIXELFORMAT) {
        const DDPIXELFORMAT& pf = desc->ddpfPixelFormat;
        if (!(pf.dwFlags & DDPF_RGB))
            return DDERR_INVALIDPIXELFORMAT;
        bits = int(pf.dwRGBBitCount);
        // 16-bit pixels must be 5-6-5; a 5-5-5 layout is refused, as the depth alone could not
        // tell the two apart later.
        if (bits == 16 && (pf.dwRBitMask != 0xF800 || pf.dwGBitMask != 0x07E0 || pf.dwBBitMask != 0x001F))
            return DDERR_INVALIDPIXELFORMAT;
        if ((bits == 24 || bits == 32) &&
            (pf.dwRBitMask != 0xFF0000 || pf.dwGBitMask != 0x00FF00 || pf.dwBBitMask != 0x0000FF))
            return DDERR_INVALIDPIXELFORMAT;
    }
    DDSurfaceImpl* s;
    // Plain surfaces are always marked as system memory, even when the caller asked for video
    // memory.
    HRESULT hr = DDSurfaceImpl::Create(int(desc->dwWidth), int(desc->dwHeight), bits,
                                       (caps & ~DDSCAPS_VIDEOMEMORY) | DDSCAPS_SYSTEMMEMORY, &s);
    if (FAILED(hr))
        return hr;
    *surface = s;
    return DD_OK;
}

HRESULT DirectDrawImpl::EnumDisplayModes(DWORD flags, LPDDSURFACEDESC pattern, LPVOID context,
                                         LPDDENUMMODESCALLBACK callback)
{
    if (!callback)
        return DDERR_INVALIDPARAMS;
    if (HRESULT hr = DDTestCheck(DDTEST_ENUMMODES); FAILED(hr))
        return hr;
    // Room for 1024 triples, the capacity passed below; the two numbers must change together.
    // Static storage keeps the 12 KB off the stack.
    static DWORD modes[3 * 1024];
    int count;
    DDOfferedModes(modes, count, 1024);
    for (int i = 0; i < count; ++i) {
        const DWORD* m = modes + 3 * i;
        // Only width and height filter, and only when their flags are set. A null pattern lets
        // every mode through.
        if (pattern && (pattern->dwFlags & DDSD_WIDTH) && pattern->dwWidth != m[0])
            continue;
        if (pattern && (pattern->dwFlags & DDSD_HEIGHT) && pattern->dwHeight != m[1])
            continue;
        DDSURFACEDESC d;
        std::memset(&d, 0, sizeof(d));
        d.dwSize = sizeof(d);
        d.dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
        d.dwWidth = m[0];
        d.dwHeight = m[1];
        // Rows are rounded up to a multiple of 4 bytes. A width of 1366 at 24 bits needs 4098
        // bytes, so the pitch is 4100; at 16 bits, 2732 already fits.
        d.lPitch = LONG((m[0] * (m[2] / 8) + 3) & ~3u);
        d.dwRefreshRate = 60;
        if (m[2] == 8) {
            d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
            d.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
            d.ddpfPixelFormat.dwRGBBitCount = 8;
        } else {
            DDFillPixelFormat(d.ddpfPixelFormat, int(m[2]));
        }
        if (callback(&d, context) == DDENUMRET_CANCEL)
            break;
    }
    return DD_OK;
}

HRESULT DirectDrawImpl::GetDisplayMode(LPDDSURFACEDESC desc)
{
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC))
        return DDERR_INVALIDPARAMS;
    // Clears the caller's structure, so dwSize has to be checked before and written again after.
    std::memset(desc, 0, sizeof(*desc));
    desc->dwSize = sizeof(DDSURFACEDESC);
    desc->dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    int w, h;
    if (m_modeSet) {
        w = int(m_modeWidth);
        h = int(m_modeHeight);
    } else {
        DDScreenSize(w, h);
    }
    desc->dwWidth = DWORD(w);
    desc->dwHeight = DWORD(h);
    const int bits = DisplayBitCount();
    if (bits >= 16) {
        DDFillPixelFormat(desc->ddpfPixelFormat, bits);
    } else {
        desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        desc->ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
        desc->ddpfPixelFormat.dwRGBBitCount = DWORD(bits);
    }
    return DD_OK;
}

HRESULT DirectDrawImpl::SetCooperativeLevel(HWND window, DWORD flags)
{
    const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    if (HRESULT hr = DDTestCheck(exclusive ? DDTEST_COOPERATIVE_EXCLUSIVE : DDTEST_COOPERATIVE_NORMAL); FAILED(hr))
        return hr;
    // Exclusive and full-screen must be given together or not at all; without them DDSCL_NORMAL is
    // required.
    if (exclusive != ((flags & DDSCL_FULLSCREEN) != 0))
        return DDERR_INVALIDPARAMS;
    if (!exclusive && !(flags & DDSCL_NORMAL))
        return DDERR_INVALIDPARAMS;
    // Changed only after all checks, so a refused call keeps the old level. A mode already set
    // stays until RestoreDisplayMode.
    m_level = flags;
    // Kept for SetDisplayMode, which opens the full-screen window over it.
    m_focusWindow = exclusive ? window : nullptr;
    return DD_OK;
}

HRESULT DirectDrawImpl::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel)
{
    if (HRESULT hr = DDTestCheck(DDTEST_SETMODE); FAILED(hr))
        return hr;
    if (!(m_level & DDSCL_EXCLUSIVE))
        return DDERR_NOEXCLUSIVEMODE;
    static DWORD modes[3 * 1024];
    int count;
    DDOfferedModes(modes, count, 1024);
    bool offered = false;
    for (int i = 0; i < count && !offered; ++i)
        offered = modes[3 * i] == width && modes[3 * i + 1] == height && modes[3 * i + 2] == bitsPerPixel;
    // Depths under 16 bits are refused even when they are in the offered list.
    if (!offered || bitsPerPixel < 16)
        return DDERR_INVALIDMODE;
    m_modeSet = true;
    m_modeWidth = width;
    m_modeHeight = height;
    m_modeBits = bitsPerPixel;
    // A later mode change keeps the open window, which stretches frames of any size. Open gives
    // null without a QApplication; the mode still counts as set, and Present then shows nothing.
    if (!m_window)
        m_window = FullScreenWindow::Open(int(width), int(height), m_focusWindow);
    return DD_OK;
}

HRESULT DirectDrawImpl::RestoreDisplayMode()
{
    // Display size and depth come from the desktop again. An existing primary stays valid but is
    // no longer shown.
    m_modeSet = false;
    delete m_window;
    m_window = nullptr;
    return DD_OK;
}

void DirectDrawImpl::Present(DDSurfaceImpl* surface)
{
    // A back buffer, an older primary or a windowed primary is ignored.
    if (surface != m_primary || !m_modeSet)
        return;
    // Counted before the window is looked at, so tests can count frames even when no window could
    // be opened.
    ddstate::CountPresent();
    if (m_window) {
        BlitBuffer b = surface->Buffer();
        m_window->Show(b.bits, b.pitch, b.width, b.height, b.bitCount);
    }
}

// Must be called while the surface still has its memory, because the window recognises its frame
// by that address.
void DirectDrawImpl::PrimaryGone(DDSurfaceImpl* surface)
{
    // The window reads the memory of the primary it last showed when it
    // paints, which may be an older primary than the current one.
    if (m_window)
        m_window->Forget(surface->Buffer().bits);
    // An older primary that goes must not clear the pointer to the current one.
    if (surface == m_primary)
        m_primary = nullptr;
}
