// The framework's thin classes over GDI objects: CGdiObject with CPen,
// CBrush, CBitmap and CPalette. A wrapper owns the handle it created or was
// attached to and deletes it in its destructor. FromHandle gives the wrapper
// that holds a handle, or a temporary one that lives until
// vel::DeleteTempGdiObjects (the framework's idle-time clean-up) or the end of
// the program.
#pragma once

#include "platform/core/CObject.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDraw.h"

class CGdiObject : public CObject {
public:
    CGdiObject() = default;
    ~CGdiObject() override;

    HGDIOBJ m_hObject = nullptr;

    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    BOOL Attach(HGDIOBJ h);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int size, LPVOID out) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int index);

    static CGdiObject* FromHandle(HGDIOBJ h);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    BOOL CreatePen(int style, int width, COLORREF color);
    int GetLogPen(LOGPEN* out) const { return GetObject(sizeof(LOGPEN), out); }
    static CPen* FromHandle(HPEN h);
};

class CBitmap;

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int index, COLORREF color) { return Attach(::CreateHatchBrush(index, color)); }
    BOOL CreatePatternBrush(CBitmap* pBitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* lb) { return Attach(::CreateBrushIndirect(lb)); }
    int GetLogBrush(LOGBRUSH* out) const { return GetObject(sizeof(LOGBRUSH), out); }
    static CBrush* FromHandle(HBRUSH h);
};

class CDC;

class CBitmap : public CGdiObject {
public:
    CBitmap() = default;
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
    BOOL CreateCompatibleBitmap(CDC* pDC, int width, int height);
    // A bitmap resource of the running program.
    BOOL LoadBitmap(UINT id) { return Attach(::LoadBitmap(nullptr, reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))))); }
    BOOL LoadBitmap(LPCTSTR name) { return Attach(::LoadBitmap(nullptr, name)); }
    int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
    static CBitmap* FromHandle(HBITMAP h);
};

inline BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    return pBitmap ? Attach(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->m_hObject))) : FALSE;
}

class CPalette : public CGdiObject {
public:
    CPalette() = default;
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    BOOL CreatePalette(const LOGPALETTE* lp);
    int GetEntryCount() const;
    UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const;
    UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries);
    BOOL ResizePalette(UINT count);
    UINT GetNearestPaletteIndex(COLORREF color) const;
    static CPalette* FromHandle(HPALETTE h);
};

namespace vel {
void DeleteTempGdiObjects();
}
