// Text operations of the framework's device-context class.
#include "platform/core/CString.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CFont.h"

// Passes text and font calls to GDI with m_hDC; selecting a font wraps the previous handle through
// CFont::FromHandle, so the caller can select it back.
CFont* CDC::SelectObject(CFont* pFont)
{
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, pFont ? pFont->m_hObject : nullptr)));
}

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int length)
{
    return ::TextOut(m_hDC, x, y, text, length);
}

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    return ::TextOut(m_hDC, x, y, text, text.GetLength());
}

SIZE CDC::GetTextExtent(LPCTSTR text, int length) const
{
    // Stays {0, 0} when measuring fails, since GDI then leaves it unwritten.
    SIZE size = {0, 0};
    ::GetTextExtentPoint32(m_hDC, text, length, &size);
    return size;
}

SIZE CDC::GetTextExtent(const CString& text) const
{
    return GetTextExtent(text, text.GetLength());
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const
{
    return ::GetTextMetrics(m_hDC, tm);
}
