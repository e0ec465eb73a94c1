// The clock material: a text surface showing the current date and time in
// one of eight formats, sized by the format's sample text and redrawn when
// the second changes. Its stored form is the clock blob: LOGFONT (60 bytes),
// text colour, key colour and format (each 4 bytes, little-endian).
#pragma once

#include "engine/media/CTextSurface.h"
#include "platform/core/CTime.h"

class CDC;

const DWORD kClockBlobSize = 72;
const INT kClockFormatCount = 8;

// The sample text that sizes a clock of a format, and the time format that
// it shows; null outside 0..7.
LPCTSTR ClockSampleText(INT nFormat);
LPCTSTR ClockFormatString(INT nFormat);

// Writes a clock blob of 72 bytes.
void BuildClockBlob(CByteArray& blob, INT nFormat, const LOGFONT* pLogFont, COLORREF textColour,
                    COLORREF keyColour);

class CClockSurface : public CTextSurface {
public:
    CClockSurface();
    ~CClockSurface();

    INT SetFormat(INT nFormat, const LOGFONT* pLogFont, COLORREF textColour, COLORREF keyColour, INT bAutoKey);
    INT SetFromBlob(const BYTE* pBlob, DWORD nSize, INT bAutoKey);
    void Serialize(CByteArray& blob);
    INT Assign(CClockSurface* pOther);
    INT IsDifferent(CClockSurface* pOther);

    // Brings the text up to the current time, then renders the surface onto
    // the target with its key colour.
    INT RenderNow(CDrawSurface* pTarget, const DRAWRECT* pDest, const DRAWRECT* pSource, BOOL bUseKey,
                  FLOAT fOpacity, DWORD nEffectFlags, DWORD nProgress);
    using CDrawSurface::DrawToDC;
    INT DrawToDC(CDC* pDC, const DRAWRECT* pDest, const DRAWRECT* pSource);

    // Reads a clock blob; FALSE when it is shorter than 72 bytes.
    static BOOL ParseBlob(const BYTE* pBlob, DWORD nSize, INT* pFormat, LOGFONT* pLogFont, COLORREF* pTextColour,
                          COLORREF* pKeyColour);

    INT m_Format;
    CTime m_LastTime;

private:
    void Refresh();
};
