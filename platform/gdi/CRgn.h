// The framework's region object.
#pragma once

#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiDraw.h"

// Wraps GDI regions: the Create methods attach a new handle to an empty wrapper, and the others
// change, combine or test the region already held. Regions are passed to GDI by handle, with a
// null CRgn pointer turned into a null handle or, in EqualRgn, into FALSE.
class CRgn : public CGdiObject {
public:
    CRgn() = default;
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    BOOL CreateRectRgn(int left, int top, int right, int bottom) { return Attach(::CreateRectRgn(left, top, right, bottom)); }
    BOOL CreateRectRgnIndirect(LPCRECT rc) { return Attach(::CreateRectRgnIndirect(rc)); }
    // Changes the existing region in place, so create one first; the handle itself stays the same.
    void SetRectRgn(int left, int top, int right, int bottom) { ::SetRectRgn(*this, left, top, right, bottom); }
    void SetRectRgn(LPCRECT rc) { ::SetRectRgn(*this, rc->left, rc->top, rc->right, rc->bottom); }
    int CombineRgn(CRgn* a, CRgn* b, int mode)
    {
        return ::CombineRgn(*this, a ? static_cast<HRGN>(*a) : nullptr, b ? static_cast<HRGN>(*b) : nullptr, mode);
    }
    // GDI needs an existing destination region here too; only its shape is replaced.
    int CopyRgn(CRgn* src) { return ::CombineRgn(*this, src ? static_cast<HRGN>(*src) : nullptr, nullptr, RGN_COPY); }
    BOOL EqualRgn(CRgn* other) const { return other && ::EqualRgn(*this, *other); }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
    int OffsetRgn(POINT pt) { return ::OffsetRgn(*this, pt.x, pt.y); }
    int GetRgnBox(LPRECT rc) const { return ::GetRgnBox(*this, rc); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
    BOOL PtInRegion(POINT pt) const { return ::PtInRegion(*this, pt.x, pt.y); }
    BOOL RectInRegion(LPCRECT rc) const { return ::RectInRegion(*this, rc); }
    static CRgn* FromHandle(HRGN h);
};
