// The framework's device-context class. A CDC owns the context it created
// (CreateCompatibleDC) or was attached to, and deletes it in its destructor;
// the window layer derives the paint and window contexts from it.
#pragma once

#include "platform/core/CObject.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/GdiText.h"

// Gives GDI's device-context functions a C++ face: a CDC holds one HDC in m_hDC, and the drawing,
// clipping, text and coordinate methods pass that handle on to GDI. GDI itself keeps the selected
// objects, colours, modes and origins, so two objects on one handle share that state. Create or
// attach a context first, then select tools, draw, and put the old tools back with the pointers
// SelectObject returned. HICON is declared here as a distinct opaque pointer type, which keeps it
// from mixing with other handles.
struct HICON__;
typedef HICON__* HICON;

class CFont;
class CRgn;
class CString;

class CDC : public CObject {
public:
    CDC() = default;
    ~CDC() override;

    // Null until a context is created or attached; the methods in CDCDraw.cpp and CDCText.cpp hand
    // it to GDI unchecked, so a call on an empty CDC is left to GDI to handle.
    HDC m_hDC = nullptr;

    // Lets a CDC stand where an HDC is expected; the handle stays with this object.
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }

    BOOL Attach(HDC hdc);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();
    static CDC* FromHandle(HDC hdc);
    // vel::DeleteTempGdiObjects calls this after clearing the temporary GDI object wrappers, so
    // both kinds go in one clean-up.
    static void DeleteTempMap();

    CGdiObject* SelectStockObject(int index);
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CBitmap* SelectObject(CBitmap* pBitmap);
    CGdiObject* SelectObject(CGdiObject* pObject);
    // The wrapper returned for the old font may be a temporary one, so select it back before the
    // next clean-up.
    CFont* SelectObject(CFont* pFont);
    CPalette* SelectPalette(CPalette* pPalette, BOOL forceBackground);
    UINT RealizePalette();

    int GetDeviceCaps(int index) const;
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    int SetBkMode(int mode);

    BOOL BitBlt(int x, int y, int cx, int cy, CDC* pSrc, int x1, int y1, DWORD rop);
    BOOL StretchBlt(int x, int y, int cx, int cy, CDC* pSrc, int x1, int y1, int cx1, int cy1, DWORD rop);
    BOOL PatBlt(int x, int y, int cx, int cy, DWORD rop);
    void FillRect(LPCRECT rc, CBrush* pBrush);
    void FillSolidRect(LPCRECT rc, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(POINT pt, COLORREF color) { return SetPixel(pt.x, pt.y, color); }
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT pt) const { return GetPixel(pt.x, pt.y); }

    // Text (CDCText.cpp).
    BOOL TextOut(int x, int y, LPCTSTR text, int length);
    BOOL TextOut(int x, int y, const CString& text);
    SIZE GetTextExtent(LPCTSTR text, int length) const;
    SIZE GetTextExtent(const CString& text) const;
    BOOL GetTextMetrics(LPTEXTMETRIC tm) const;
    int DrawText(LPCTSTR text, int length, LPRECT rc, UINT format);
    int DrawText(const CString& text, LPRECT rc, UINT format);
    // dx, when not null, holds one advance per byte of text, so a two-byte character uses two
    // entries.
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rc, LPCTSTR text, UINT count, const int* dx);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rc, const CString& text, const int* dx);

    // Lines, shapes and modes (CDCDraw.cpp).
    int SetROP2(int mode);
    int GetROP2() const;
    POINT MoveTo(int x, int y);
    POINT MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT pt) { return LineTo(pt.x, pt.y); }
    POINT GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rc);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(LPCRECT rc);
    void FrameRect(LPCRECT rc, CBrush* pBrush);
    void InvertRect(LPCRECT rc);
    void DrawFocusRect(LPCRECT rc);
    BOOL FillRgn(CRgn* pRgn, CBrush* pBrush);
    POINT SetBrushOrg(int x, int y);
    POINT SetBrushOrg(POINT pt) { return SetBrushOrg(pt.x, pt.y); }
    POINT GetBrushOrg() const;
    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawIcon(POINT pt, HICON icon) { return DrawIcon(pt.x, pt.y, icon); }

    // Clipping and saved states.
    int SelectClipRgn(CRgn* pRgn);
    int SelectClipRgn(CRgn* pRgn, int mode);
    // Returns the clip region's kind as an int, not the previous object as the other SelectObject
    // overloads do.
    int SelectObject(CRgn* pRgn);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(LPCRECT rc);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(LPCRECT rc);
    int OffsetClipRgn(int dx, int dy);
    int GetClipBox(LPRECT rc) const;
    BOOL PtVisible(int x, int y) const;
    int SaveDC();
    BOOL RestoreDC(int saved);

    // Coordinates (MM_TEXT).
    int SetMapMode(int mode);
    int GetMapMode() const;
    POINT SetViewportOrg(int x, int y);
    POINT SetViewportOrg(POINT pt) { return SetViewportOrg(pt.x, pt.y); }
    POINT OffsetViewportOrg(int dx, int dy);
    POINT GetViewportOrg() const;
    POINT SetWindowOrg(int x, int y);
    POINT SetWindowOrg(POINT pt) { return SetWindowOrg(pt.x, pt.y); }
    POINT OffsetWindowOrg(int dx, int dy);
    POINT GetWindowOrg() const;
    void LPtoDP(LPPOINT points, int count = 1) const;
    // Converts the two corners in place; the pointer type alone picks this overload over the
    // point-array one.
    void LPtoDP(LPRECT rc) const;
    void DPtoLP(LPPOINT points, int count = 1) const;
    void DPtoLP(LPRECT rc) const;
};
