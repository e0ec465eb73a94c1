/*
 * Shows a bitmap resource in a borderless window at the centre of the screen. EnableSplashScreen
 * must come before ShowSplashScreen, which otherwise does nothing; it also does nothing while a
 * splash exists. Create turns the resource into a 32-bit bitmap and takes the window's size from
 * it, and OnPaint copies that bitmap out. The window object lives on the heap and deletes itself
 * once its window is gone, and its destructor clears the shared pointer.
 */
#include "editor/shell/CSplashWindow.h"

#include "platform/framework/CPaintDC.h"
#include "platform/framework/CWinApp.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Gdi.h"
#include "platform/resources/Resources.h"
#include "resources/editor/resource.h"

#include <cstring>

namespace {

BOOL g_bShowSplashWnd = FALSE;
CSplashWindow* g_pSplashWnd = nullptr;

// The packed DIB of a bitmap resource (1, 4, 8, 24 or 32 bits, not
// compressed) as a 32-bit screen bitmap.
HBITMAP BitmapFromPackedDib(const BYTE* pDib, DWORD nSize, int& width, int& height)
{
    if (nSize < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER header;
    std::memcpy(&header, pDib, sizeof header);
    const int bits = header.biBitCount;
    if (header.biCompression != 0 || header.biWidth <= 0 || header.biHeight == 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return nullptr;
    width = header.biWidth;
    height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const bool bottomUp = header.biHeight > 0;
    // A palette count of 0 means the full palette: 2, 16 or 256 entries for 1, 4 or 8 bits.
    const DWORD colours = bits <= 8 ? (header.biClrUsed ? header.biClrUsed : 1u << bits) : 0;
    // Rows are padded to 4 bytes: 10 pixels of 4 bits are 40 bits, which gives 2 DWORDs or 8
    // bytes.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t offset = header.biSize + colours * 4;
    if (colours > 256 || offset + stride * height > nSize)
        return nullptr;
    const BYTE* palette = pDib + header.biSize;
    const BYTE* pixels = pDib + offset;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the target top-down, so row y starts at y * width; 32-bit rows need
    // no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (!hBitmap || !pBits)
        return hBitmap;
    DWORD* out = static_cast<DWORD*>(pBits);
    for (int y = 0; y < height; ++y) {
        // A bottom-up source stores its last row first: with 100 rows, y = 0 reads stored row 99.
        const BYTE* row = pixels + stride * (bottomUp ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            DWORD index = 0, colour = 0;
            switch (bits) {
            // The leftmost pixel is in the highest bits. At 1 bit, x = 10 is bit 5 of byte 1; at 4
            // bits, x = 3 is the low half of byte 1.
            case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
            case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15; break;
            case 8: index = row[x]; break;
            case 24: colour = row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16); break;
            default: colour = row[x * 4] | (row[x * 4 + 1] << 8) | (row[x * 4 + 2] << 16); break;
            }
            if (bits <= 8) {
                // An index beyond a short palette takes entry 0 instead of reading past the
                // palette. Entries are stored blue, green, red, as the direct colours are.
                const BYTE* c = palette + 4 * (index < colours ? index : 0);
                colour = c[0] | (c[1] << 8) | (c[2] << 16);
            }
            out[static_cast<size_t>(y) * width + x] = colour;
        }
    }
    return hBitmap;
}

} // namespace

BEGIN_MESSAGE_MAP(CSplashWindow, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CSplashWindow::CSplashWindow() = default;

CSplashWindow::~CSplashWindow()
{
    if (g_pSplashWnd == this)
        g_pSplashWnd = nullptr;
}

void CSplashWindow::EnableSplashScreen(BOOL bEnable) { g_bShowSplashWnd = bEnable; }

CSplashWindow* CSplashWindow::GetSplashWindow() { return g_pSplashWnd; }

void CSplashWindow::ShowSplashScreen(CWnd* pParentWnd)
{
    if (!g_bShowSplashWnd || g_pSplashWnd)
        return;
    g_pSplashWnd = new CSplashWindow;
    if (!g_pSplashWnd->Create(pParentWnd)) {
        delete g_pSplashWnd;
        g_pSplashWnd = nullptr;
        return;
    }
    // Paints at once, without waiting for the message loop to deliver WM_PAINT.
    g_pSplashWnd->UpdateWindow();
}

void CSplashWindow::HideSplashScreen()
{
    if (g_pSplashWnd)
        g_pSplashWnd->DestroyWindow();  // PostNcDestroy deletes it
}

BOOL CSplashWindow::Create(CWnd* pParentWnd)
{
    const BYTE* pDib = nullptr;
    DWORD nSize = 0;
    if (!LoadBitmapBits(GetProgramResourceModule(), MAKEINTRESOURCE(IDB_SPLASH), pDib, nSize))
        return FALSE;
    // Must come before CreateEx: it sets the width and height that the window is created with and
    // that OnCreate uses for centring.
    HBITMAP hBitmap = BitmapFromPackedDib(pDib, nSize, m_nWidth, m_nHeight);
    if (!hBitmap || !m_bitmap.Attach(hBitmap))
        return FALSE;
    LPCTSTR lpszClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    return CreateEx(0, lpszClass, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, m_nWidth, m_nHeight,
                    pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr);
}

// The object is gone after this, so callers of DestroyWindow must not use it again.
void CSplashWindow::PostNcDestroy() { delete this; }

int CSplashWindow::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // On the screen's centre, whatever the parent.
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - m_nWidth) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - m_nHeight) / 2;
    // SWP_NOSIZE makes the two zero sizes ignored. On a screen 1024 wide, a 400 wide splash gets x
    // = 312.
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

void CSplashWindow::OnPaint()
{
    CPaintDC dc(this);
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    CBitmap* pOld = memory.SelectObject(&m_bitmap);
    dc.BitBlt(0, 0, m_nWidth, m_nHeight, &memory, 0, 0, SRCCOPY);
    // The old bitmap goes back so that m_bitmap is free of this DC; a bitmap can be selected into
    // only one DC at a time.
    memory.SelectObject(pOld);
}

// Timer messages end here without effect, so the splash does not close by itself.
void CSplashWindow::OnTimer(UINT_PTR) {}
