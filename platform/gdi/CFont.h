// The framework's font object over a GDI font.
#pragma once

#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiText.h"

// Adds font creation and typed handle access to CGdiObject, whose destructor deletes the font it
// holds.
class CFont : public CGdiObject {
public:
    CFont() = default;
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONT* lf);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, LPCSTR faceName);
    // Returns GDI's byte count, so zero means out was not filled.
    int GetLogFont(LOGFONT* out) const { return GetObject(sizeof(LOGFONT), out); }
    static CFont* FromHandle(HFONT h);
};
