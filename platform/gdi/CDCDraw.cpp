// Lines, shapes, clipping, saved states and coordinates of the framework's
// device-context class, and its text in rectangles.
#include "platform/core/CString.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/window/Icons.h"

// Forwards drawing, clipping, saved-state and coordinate calls to the matching GDI functions,
// passing m_hDC first. The leading :: is required, since the unqualified name would find the
// member and not the global function. Wrapper arguments are unwrapped to raw handles, rectangles
// are spread into four edges where GDI wants them so, and old positions that GDI writes through a
// pointer come back as return values. Nothing is cached here: the state lives in the device
// context.
int CDC::DrawText(LPCTSTR text, int length, LPRECT rc, UINT format)
{
    return ::DrawText(m_hDC, text, length, rc, format);
}

int CDC::DrawText(const CString& text, LPRECT rc, UINT format)
{
    return ::DrawText(m_hDC, text, text.GetLength(), rc, format);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rc, LPCTSTR text, UINT count, const int* dx)
{
    return ::ExtTextOut(m_hDC, x, y, options, rc, text, count, dx);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rc, const CString& text, const int* dx)
{
    return ::ExtTextOut(m_hDC, x, y, options, rc, text, static_cast<UINT>(text.GetLength()), dx);
}

int CDC::SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
int CDC::GetROP2() const { return ::GetROP2(m_hDC); }

POINT CDC::MoveTo(int x, int y)
{
    // Starts at zero so that the caller gets (0, 0), not stray stack values, when GDI fails
    // without writing the old position. The other methods here that return a POINT do the same.
    POINT old = {0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}

BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }

POINT CDC::GetCurrentPosition() const
{
    POINT pt = {0, 0};
    ::GetCurrentPositionEx(m_hDC, &pt);
    return pt;
}

BOOL CDC::Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
BOOL CDC::Rectangle(int left, int top, int right, int bottom) { return ::Rectangle(m_hDC, left, top, right, bottom); }
// A null rectangle gives FALSE before its edges are read; Ellipse has the same guard.
BOOL CDC::Rectangle(LPCRECT rc) { return rc && ::Rectangle(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
BOOL CDC::Ellipse(int left, int top, int right, int bottom) { return ::Ellipse(m_hDC, left, top, right, bottom); }
BOOL CDC::Ellipse(LPCRECT rc) { return rc && ::Ellipse(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }

// A null brush travels on as a null handle, unlike FillRgn, which returns FALSE for one.
void CDC::FrameRect(LPCRECT rc, CBrush* pBrush)
{
    ::FrameRect(m_hDC, rc, pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr);
}

void CDC::InvertRect(LPCRECT rc) { ::InvertRect(m_hDC, rc); }
void CDC::DrawFocusRect(LPCRECT rc) { ::DrawFocusRect(m_hDC, rc); }

BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush)
{
    // The && chain stops at the first null, so *pRgn is dereferenced only when it exists, and
    // turns GDI's result into 1 or 0.
    return pRgn && pBrush && ::FillRgn(m_hDC, *pRgn, static_cast<HBRUSH>(pBrush->m_hObject));
}

POINT CDC::SetBrushOrg(int x, int y)
{
    POINT old = {0, 0};
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return old;
}

POINT CDC::GetBrushOrg() const
{
    POINT pt = {0, 0};
    ::GetBrushOrgEx(m_hDC, &pt);
    return pt;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

// A null pRgn becomes a null handle, which GDI takes as a request to remove the clip region.
int CDC::SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(*pRgn) : nullptr); }

int CDC::SelectClipRgn(CRgn* pRgn, int mode)
{
    return ::ExtSelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(*pRgn) : nullptr, mode);
}

int CDC::SelectObject(CRgn* pRgn) { return SelectClipRgn(pRgn); }

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    return ::IntersectClipRect(m_hDC, left, top, right, bottom);
}

int CDC::IntersectClipRect(LPCRECT rc)
{
    // RGN_ERROR is also GDI's failure value, so callers need one test for a null rectangle and a
    // failed call.
    return rc ? ::IntersectClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom) : RGN_ERROR;
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    return ::ExcludeClipRect(m_hDC, left, top, right, bottom);
}

int CDC::ExcludeClipRect(LPCRECT rc)
{
    return rc ? ::ExcludeClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom) : RGN_ERROR;
}

int CDC::OffsetClipRgn(int dx, int dy) { return ::OffsetClipRgn(m_hDC, dx, dy); }
int CDC::GetClipBox(LPRECT rc) const { return ::GetClipBox(m_hDC, rc); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
int CDC::SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
int CDC::GetMapMode() const { return ::GetMapMode(m_hDC); }

POINT CDC::SetViewportOrg(int x, int y)
{
    POINT old = {0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}

POINT CDC::OffsetViewportOrg(int dx, int dy)
{
    POINT old = {0, 0};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return old;
}

POINT CDC::GetViewportOrg() const
{
    POINT pt = {0, 0};
    ::GetViewportOrgEx(m_hDC, &pt);
    return pt;
}

POINT CDC::SetWindowOrg(int x, int y)
{
    POINT old = {0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
}

POINT CDC::OffsetWindowOrg(int dx, int dy)
{
    POINT old = {0, 0};
    ::OffsetWindowOrgEx(m_hDC, dx, dy, &old);
    return old;
}

POINT CDC::GetWindowOrg() const
{
    POINT pt = {0, 0};
    ::GetWindowOrgEx(m_hDC, &pt);
    return pt;
}

void CDC::LPtoDP(LPPOINT points, int count) const { ::LPtoDP(m_hDC, points, count); }
void CDC::LPtoDP(LPRECT rc) const
{
    // GDI converts points, so the rectangle goes through as its two corners. With the viewport
    // origin at (10, 20) and the window origin at (0, 0), {0, 0, 5, 5} becomes {10, 20, 15, 25}.
    // rc must not be null.
    POINT pts[2] = {{rc->left, rc->top}, {rc->right, rc->bottom}};
    ::LPtoDP(m_hDC, pts, 2);
    *rc = {pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}
void CDC::DPtoLP(LPPOINT points, int count) const { ::DPtoLP(m_hDC, points, count); }
void CDC::DPtoLP(LPRECT rc) const
{
    // The reverse trip: under the same origins {10, 20, 15, 25} returns to {0, 0, 5, 5}.
    POINT pts[2] = {{rc->left, rc->top}, {rc->right, rc->bottom}};
    ::DPtoLP(m_hDC, pts, 2);
    *rc = {pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}
