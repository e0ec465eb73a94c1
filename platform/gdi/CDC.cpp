// The framework's device-context class.
#include "platform/gdi/CDC.h"

#include <memory>
#include <unordered_map>

namespace {

// Handles taken over by Attach, so that FromHandle can return the very object holding them. The
// map does not own the objects.
std::unordered_map<HDC, CDC*>& Permanent()
{
    static std::unordered_map<HDC, CDC*> map;
    return map;
}

// Wrappers that FromHandle made for handles without an attached object. The map owns the wrappers
// but not their handles.
struct TempMap {
    std::unordered_map<HDC, std::unique_ptr<CDC>> map;
    ~TempMap() { Clear(); }
    void Clear()
    {
        // The destructor of CDC deletes the handle it holds. Clearing it first keeps the device
        // context alive when only its wrapper goes.
        for (auto& e : map)
            e.second->m_hDC = nullptr;
        map.clear();
    }
};

TempMap& Temporary()
{
    static TempMap map;
    return map;
}

} // namespace

// Destroys the device context still held; call Detach first to keep it.
CDC::~CDC()
{
    DeleteDC();
}

BOOL CDC::Attach(HDC hdc)
{
    // An object that already holds a handle refuses another, so the first is not lost unnoticed.
    if (!hdc || m_hDC)
        return FALSE;
    m_hDC = hdc;
    Permanent()[hdc] = this;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (h) {
        auto& perm = Permanent();
        auto it = perm.find(h);
        // A temporary wrapper is not in this map, and the entry may belong to another object with
        // the same handle, so only an own entry is removed.
        if (it != perm.end() && it->second == this)
            perm.erase(it);
    }
    m_hDC = nullptr;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detach runs before the deletion, so the map has no entry left should the system hand out the
    // same value again.
    return ::DeleteDC(Detach());
}

// Attached objects come first, then existing wrappers, then a new one. The pointer to a wrapper
// lasts only until DeleteTempMap, so callers must neither store nor delete it.
CDC* CDC::FromHandle(HDC hdc)
{
    if (!hdc)
        return nullptr;
    auto& perm = Permanent();
    auto it = perm.find(hdc);
    if (it != perm.end())
        return it->second;
    auto& temp = Temporary().map;
    auto jt = temp.find(hdc);
    if (jt != temp.end())
        return jt->second.get();
    CDC* dc = new CDC;
    // Set directly and not through Attach, which would enter the wrapper as a permanent object.
    dc->m_hDC = hdc;
    temp[hdc].reset(dc);
    return dc;
}

void CDC::DeleteTempMap()
{
    Temporary().Clear();
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

// Returns the pen selected before, so that the caller can put it back; the overloads below do the
// same for their objects.
CPen* CDC::SelectObject(CPen* pPen)
{
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pPen ? pPen->m_hObject : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, pBrush ? pBrush->m_hObject : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return CBitmap::FromHandle(
        static_cast<HBITMAP>(::SelectObject(m_hDC, pBitmap ? pBitmap->m_hObject : nullptr)));
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject ? pObject->m_hObject : nullptr));
}

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL forceBackground)
{
    return CPalette::FromHandle(
        ::SelectPalette(m_hDC, pPalette ? static_cast<HPALETTE>(pPalette->m_hObject) : nullptr, forceBackground));
}

UINT CDC::RealizePalette()
{
    return ::RealizePalette(m_hDC);
}

int CDC::GetDeviceCaps(int index) const
{
    return ::GetDeviceCaps(m_hDC, index);
}

int CDC::SetStretchBltMode(int mode)
{
    return ::SetStretchBltMode(m_hDC, mode);
}

int CDC::GetStretchBltMode() const
{
    return ::GetStretchBltMode(m_hDC);
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    return ::SetBkColor(m_hDC, color);
}

COLORREF CDC::GetBkColor() const
{
    return ::GetBkColor(m_hDC);
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    return ::SetTextColor(m_hDC, color);
}

COLORREF CDC::GetTextColor() const
{
    return ::GetTextColor(m_hDC);
}

int CDC::SetBkMode(int mode)
{
    return ::SetBkMode(m_hDC, mode);
}

BOOL CDC::BitBlt(int x, int y, int cx, int cy, CDC* pSrc, int x1, int y1, DWORD rop)
{
    return ::BitBlt(m_hDC, x, y, cx, cy, pSrc ? pSrc->m_hDC : nullptr, x1, y1, rop);
}

BOOL CDC::StretchBlt(int x, int y, int cx, int cy, CDC* pSrc, int x1, int y1, int cx1, int cy1, DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, cx, cy, pSrc ? pSrc->m_hDC : nullptr, x1, y1, cx1, cy1, rop);
}

BOOL CDC::PatBlt(int x, int y, int cx, int cy, DWORD rop)
{
    return ::PatBlt(m_hDC, x, y, cx, cy, rop);
}

void CDC::FillRect(LPCRECT rc, CBrush* pBrush)
{
    ::FillRect(m_hDC, rc, pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr);
}

void CDC::FillSolidRect(LPCRECT rc, COLORREF color)
{
    if (rc)
        FillSolidRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    // The brush lives only for this call and is passed directly, so the context's selected brush
    // and background colour stay as they are.
    HBRUSH brush = ::CreateSolidBrush(color);
    RECT rc = {x, y, x + cx, y + cy};
    ::FillRect(m_hDC, &rc, brush);
    ::DeleteObject(brush);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    return ::SetPixel(m_hDC, x, y, color);
}

COLORREF CDC::GetPixel(int x, int y) const
{
    return ::GetPixel(m_hDC, x, y);
}
