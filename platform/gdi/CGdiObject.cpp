// The framework's GDI object wrappers and their handle maps.
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/CRgn.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// Wrappers that own a handle, and temporary ones made by FromHandle.
std::unordered_map<HGDIOBJ, CGdiObject*>& Permanent()
{
    // The pointers do not own their wrappers: Attach enters them and Detach takes them out, and
    // the destructor reaches Detach through DeleteObject. A function-local static is built on
    // first use, so wrappers that are globals in other files can register.
    static std::unordered_map<HGDIOBJ, CGdiObject*> map;
    return map;
}

struct TempMap {
    std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> map;
    // Wrappers of a handle that was later asked for as another class; kept
    // until the clean-up, since their callers may still hold them.
    std::vector<std::unique_ptr<CGdiObject>> retired;
    ~TempMap() { Clear(); }
    void Clear()
    {
        for (auto& e : map)
            e.second->m_hObject = nullptr; // a temporary wrapper never deletes the handle
        for (auto& e : retired)
            e->m_hObject = nullptr;
        // The handles must be null by now: the wrappers' destructor then stops at the first test
        // in DeleteObject and touches neither GDI nor the permanent map.
        map.clear();
        retired.clear();
    }
};

TempMap& Temporary()
{
    static TempMap map;
    return map;
}

// Looks for an owning wrapper of class T, then a temporary one, and makes a temporary one as the
// last resort. dynamic_cast decides the match, so asking as CGdiObject accepts a wrapper of any
// class, while asking as CFont rejects a CPen.
template <class T>
T* FromHandleAs(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    auto& perm = Permanent();
    auto it = perm.find(h);
    if (it != perm.end()) {
        if (T* owner = dynamic_cast<T*>(it->second))
            return owner;
        // Owned by a wrapper of another class: a temporary one of this class.
    }
    auto& temp = Temporary().map;
    auto jt = temp.find(h);
    if (jt != temp.end()) {
        if (T* same = dynamic_cast<T*>(jt->second.get()))
            return same;
        // Moved out before the erase, which would otherwise destroy an object a caller may still
        // hold.
        Temporary().retired.push_back(std::move(jt->second));
        temp.erase(jt);
    }
    T* obj = new T;
    // Set directly and not through Attach, which would enter the wrapper as the handle's owner.
    obj->m_hObject = h;
    temp[h].reset(obj);
    return obj;
}

} // namespace

namespace vel {
void DeleteTempGdiObjects()
{
    Temporary().Clear();
    CDC::DeleteTempMap();
}
} // namespace vel

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ h)
{
    // Refusing a second handle keeps the first from being dropped without deletion; on FALSE the
    // caller still owns h.
    if (!h || m_hObject)
        return FALSE;
    m_hObject = h;
    Permanent()[h] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (h) {
        auto& perm = Permanent();
        auto it = perm.find(h);
        // Another wrapper may have attached the same handle since and replaced the entry; that one
        // must stay.
        if (it != perm.end() && it->second == this)
            perm.erase(it);
    }
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Forget the handle before GDI frees it, as GDI may give the same value to a new object.
    HGDIOBJ h = Detach();
    return ::DeleteObject(h);
}

int CGdiObject::GetObject(int size, LPVOID out) const
{
    return ::GetObject(m_hObject, size, out);
}

UINT CGdiObject::GetObjectType() const
{
    return ::GetObjectType(m_hObject);
}

BOOL CGdiObject::CreateStockObject(int index)
{
    return Attach(::GetStockObject(index));
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h)
{
    return FromHandleAs<CGdiObject>(h);
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    return Attach(::CreatePen(style, width, color));
}

CPen* CPen::FromHandle(HPEN h)
{
    return FromHandleAs<CPen>(h);
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    return Attach(::CreateSolidBrush(color));
}

CBrush* CBrush::FromHandle(HBRUSH h)
{
    return FromHandleAs<CBrush>(h);
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits)
{
    return Attach(::CreateBitmap(width, height, planes, bitCount, bits));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, width, height));
}

CBitmap* CBitmap::FromHandle(HBITMAP h)
{
    return FromHandleAs<CBitmap>(h);
}

BOOL CPalette::CreatePalette(const LOGPALETTE* lp)
{
    return Attach(::CreatePalette(lp));
}

int CPalette::GetEntryCount() const
{
    WORD n = 0;
    // For a palette GDI writes the entry count as a WORD; a failed call gives 0.
    return ::GetObject(m_hObject, sizeof n, &n) ? n : 0;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const
{
    return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, entries);
}

UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries)
{
    return ::SetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, entries);
}

BOOL CPalette::ResizePalette(UINT count)
{
    return ::ResizePalette(static_cast<HPALETTE>(m_hObject), count);
}

UINT CPalette::GetNearestPaletteIndex(COLORREF color) const
{
    return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), color);
}

CPalette* CPalette::FromHandle(HPALETTE h)
{
    return FromHandleAs<CPalette>(h);
}

// Defined here, like CRgn::FromHandle, because FromHandleAs is local to this file.
CFont* CFont::FromHandle(HFONT h)
{
    return FromHandleAs<CFont>(h);
}

CRgn* CRgn::FromHandle(HRGN h)
{
    return FromHandleAs<CRgn>(h);
}
