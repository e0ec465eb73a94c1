// The framework's font object.
#include "platform/gdi/CFont.h"

// Creates GDI fonts and gives the handle to Attach, which records this wrapper as owner; the
// wrapper must be empty beforehand, as Attach returns FALSE if a handle is already held.
BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    return Attach(::CreateFontIndirect(lf));
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCSTR faceName)
{
    return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                               charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}
