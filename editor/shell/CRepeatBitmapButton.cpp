/*
 * Runs a push button that reports a press at once and keeps reporting while it is held.
 * OnLButtonDown sends the first command and starts the timer, OnTimer sends the repeats, and
 * OnLButtonUp, or a tick that finds the button unusable, stops them. m_bPressed is the shared
 * state: it is set before a command goes out and cleared when the hold ends. The bitmap code fills
 * and frees four image handles, of which several may be the same one.
 */
#include "editor/shell/CRepeatBitmapButton.h"

#include "engine/database/ProcessUtil.h"
#include "platform/framework/CRect.h"
#include "platform/gdi/CDC.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies a packed DIB resource into a DIB section, which the caller then owns. The pixels follow
// the header, the colour masks and the palette: with a 40-byte header, 8 bits and biClrUsed 0
// there are 256 colours, so they start at 40 + 256 * 4 = 1064.
HBITMAP LoadBitmapResource(UINT nID)
{
    const BYTE* dib = nullptr;
    DWORD size = 0;
    if (!nID || !LoadBitmapBits(GetProgramResourceModule(), MAKEINTRESOURCE(nID), dib, size) ||
        size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib, sizeof header);
    DWORD colors = header.biClrUsed;
    if (!colors && header.biBitCount <= 8)
        colors = 1u << header.biBitCount;
    DWORD masks = header.biCompression == BI_BITFIELDS ? 3 : 0;
    DWORD offset = header.biSize + (colors + masks) * 4;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, which gives 8 DWORDs or 32
    // bytes. The 64-bit type keeps a large width from overflowing.
    long long stride = ((static_cast<long long>(header.biWidth) * header.biBitCount + 31) / 32) * 4;
    long long rows = header.biHeight < 0 ? -static_cast<long long>(header.biHeight) : header.biHeight;
    // The size of run-length or otherwise compressed pixels does not follow from stride and rows,
    // so they are refused.
    if (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS)
        return nullptr;
    if (header.biWidth <= 0 || offset > size || stride * rows > static_cast<long long>(size - offset))
        return nullptr;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits)
        std::memcpy(bits, dib + offset, static_cast<size_t>(stride * rows));
    return bitmap;
}

// Inverts a one-pixel frame, so that drawing it twice takes it away again.
void InvertFrame(CDC* pDC, const RECT& rc)
{
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0)
        return;
    pDC->PatBlt(rc.left, rc.top, w, 1, DSTINVERT);
    if (h > 1)
        pDC->PatBlt(rc.left, rc.bottom - 1, w, 1, DSTINVERT);
    // The sides leave out the corners, which the top and bottom lines have already inverted; a
    // second inversion would restore them.
    if (h > 2) {
        pDC->PatBlt(rc.left, rc.top + 1, 1, h - 2, DSTINVERT);
        if (w > 1)
            pDC->PatBlt(rc.right - 1, rc.top + 1, 1, h - 2, DSTINVERT);
    }
}

// Does the same directly on 32-bit pixels, leaving the top byte of each as it is. The loop is
// clipped to the image but the edges are compared with the unclipped rc, so a frame that is partly
// outside gets no false edge at the image border.
void InvertFrame(DWORD* bits, int width, int height, int pitch, const RECT& rc)
{
    RECT r = {std::max<LONG>(rc.left, 0), std::max<LONG>(rc.top, 0), std::min<LONG>(rc.right, width),
              std::min<LONG>(rc.bottom, height)};
    for (int y = r.top; y < r.bottom; ++y) {
        DWORD* row = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(bits) + static_cast<ptrdiff_t>(y) * pitch);
        for (int x = r.left; x < r.right; ++x)
            if (y == rc.top || y == rc.bottom - 1 || x == rc.left || x == rc.right - 1)
                row[x] ^= 0x00FFFFFFu;
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CRepeatBitmapButton, CButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_CREATE()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CRepeatBitmapButton::CRepeatBitmapButton() = default;

CRepeatBitmapButton::~CRepeatBitmapButton() { FreeBitmaps(); }

void CRepeatBitmapButton::FreeBitmaps()
{
    HBITMAP all[4] = {m_hBitmapUp, m_hBitmapDown, m_hBitmapFocus, m_hBitmapDisabled};
    for (int i = 0; i < 4; ++i) {
        if (!all[i])
            continue;
        // LoadBitmaps stores the up image in place of a missing one, so a handle is deleted only
        // at its first occurrence.
        bool seen = false;
        for (int j = 0; j < i; ++j)
            seen = seen || all[j] == all[i];
        if (!seen)
            ::DeleteObject(all[i]);
    }
    m_hBitmapUp = m_hBitmapDown = m_hBitmapFocus = m_hBitmapDisabled = nullptr;
}

BOOL CRepeatBitmapButton::LoadBitmaps(UINT nIDUp, UINT nIDDown, UINT nIDFocus, UINT nIDDisabled)
{
    // The old images go first, so after a failed load all four handles are null.
    FreeBitmaps();
    m_hBitmapUp = LoadBitmapResource(nIDUp);
    if (!m_hBitmapUp)
        return FALSE;
    HBITMAP down = LoadBitmapResource(nIDDown);
    HBITMAP focus = LoadBitmapResource(nIDFocus);
    HBITMAP disabled = LoadBitmapResource(nIDDisabled);
    m_hBitmapDown = down ? down : m_hBitmapUp;
    m_hBitmapFocus = focus ? focus : m_hBitmapUp;
    m_hBitmapDisabled = disabled ? disabled : m_hBitmapUp;
    return TRUE;
}

void CRepeatBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    if (!lpDIS || lpDIS->itemAction != ODA_FOCUS || !(lpDIS->itemState & ODS_FOCUS))
        return;
    RECT rc = lpDIS->rcItem;
    // The inset is a fifth of the shorter side, at most 3: a 40 by 20 item gives 21 / 5 = 4, cut
    // to 3, and a 16 by 9 item gives 10 / 5 = 2.
    int inset = std::min(3, static_cast<int>(std::min(rc.right - rc.left + 1, rc.bottom - rc.top + 1)) / 5);
    rc.left += inset;
    rc.top += inset;
    rc.right -= inset;
    rc.bottom -= inset;
    if (lpDIS->hDC) {
        InvertFrame(CDC::FromHandle(lpDIS->hDC), rc);
        return;
    }
    // Without a device context the frame is drawn into the window's back image, if it has one.
    DWORD* bits = nullptr;
    int width = 0, height = 0, pitch = 0;
    if (vel::GetWindowBackImage(lpDIS->hwndItem, &bits, &width, &height, &pitch))
        InvertFrame(bits, width, height, pitch, rc);
}

int CRepeatBitmapButton::OnCreate(LPCREATESTRUCT lpCreateStruct) { return CButton::OnCreate(lpCreateStruct); }

// Sends the control's number with a zero high word, which is BN_CLICKED, so the parent sees an
// ordinary click. SendMessage returns only after the parent's handler has finished.
void CRepeatBitmapButton::SendCommand()
{
    CWnd* pParent = GetParent();
    if (pParent)
        pParent->SendMessage(WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(m_hWnd));
}

void CRepeatBitmapButton::StopRepeat()
{
    if (m_bTimer && m_hWnd)
        KillTimer(kRepeatTimer);
    m_bTimer = false;
}

void CRepeatBitmapButton::OnLButtonDown(UINT, CPoint)
{
    if ((m_dwDisabledStyle & WS_DISABLED) || m_bPressed)
        return;
    Default();
    m_bPressed = TRUE;
    // The first repeat is counted from before the command, so the time the command takes is part
    // of the delay.
    TickDeadline(kFirstRepeatDelay, &m_dwRepeatEnd, &m_dwRepeatStart);
    if (!m_bAutoRepeat)
        return;
    // The handle is copied first because the command may destroy the window; IsWindow must be
    // asked before any member is read again.
    HWND self = m_hWnd;
    SendCommand();
    // The command may have released the button or closed its dialog.
    if (::IsWindow(self) && m_bPressed && !m_bTimer) {
        SetTimer(kRepeatTimer, kRepeatInterval);
        m_bTimer = true;
    }
}

void CRepeatBitmapButton::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kRepeatTimer) {
        Default();
        return;
    }
    // A window that has become unusable (its dialog disabled under a message
    // box of the command, say) no longer sees the release: stop here.
    CWnd* pTop = GetTopLevelParent();
    bool usable = IsWindowEnabled() && IsWindowVisible() && (!pTop || pTop->IsWindowEnabled());
    if (!m_bPressed || !m_bAutoRepeat || !usable) {
        m_bPressed = FALSE;
        StopRepeat();
        return;
    }
    // The timer ticks from the press on, but a tick sends nothing until TickDeadline reports that
    // the time is over.
    if (TickDeadline(0, &m_dwRepeatEnd, &m_dwRepeatStart))
        SendCommand();
}

void CRepeatBitmapButton::OnLButtonUp(UINT, CPoint)
{
    if (!(m_dwDisabledStyle & WS_DISABLED)) {
        // Cleared before Default, so the click that Default may send already finds the button
        // released.
        m_bPressed = FALSE;
        StopRepeat();
    }
    Default();
}

void CRepeatBitmapButton::OnKeyDown(UINT nChar, UINT, UINT)
{
    // Only repeating buttons' owners tell this command from the click that
    // follows; others would see the key twice.
    if (!(m_dwDisabledStyle & WS_DISABLED) && nChar == VK_SPACE && m_bAutoRepeat && !m_bPressed) {
        // Set only around the command, so the owner takes it for a press. No timer is used here: a
        // held key brings further key-down messages, and each sends one command.
        m_bPressed = TRUE;
        SendCommand();
        m_bPressed = FALSE;
    }
    Default();
}
