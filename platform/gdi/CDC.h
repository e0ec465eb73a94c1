// The framework's device-context class. A CDC owns the context it created
// (CreateCompatibleDC) or was attached to, and deletes it in its destructor;
// the window layer derives the paint and window contexts from it.
#pragma once

#include "platform/core/CObject.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiText.h"

class CFont;
class CString;

class CDC : public CObject {
public:
    CDC() = default;
    ~CDC() override;

    HDC m_hDC = nullptr;

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }

    BOOL Attach(HDC hdc);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();
    static CDC* FromHandle(HDC hdc);
    static void DeleteTempMap();

    CGdiObject* SelectStockObject(int index);
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CBitmap* SelectObject(CBitmap* pBitmap);
    CGdiObject* SelectObject(CGdiObject* pObject);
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
};
