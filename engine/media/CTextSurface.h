// The text material: a text drawn with a font in a text colour on a
// background (key) colour into the surface, drawn afterwards like a picture
// with that key colour as transparent. Its stored form is the text blob:
// LOGFONT (60 bytes), text colour, key colour, text length n (each 4 bytes,
// little-endian), n bytes of code-page-932 text and a 0.
#pragma once

#include "engine/media/CDrawSurface.h"
#include "platform/core/Arrays.h"
#include "platform/core/CString.h"
#include "platform/gdi/CFont.h"

// Results of the text and clock surfaces besides 0.
enum : INT {
    TEXT_NOFONT = 1,        // SetText: the font cannot be created
    TEXT_NODC = 2,          // Render: no memory context, or the surface gives none
    TEXT_NOSELECT = 3,      // Render: the font cannot be selected or measured with
    TEXT_NOSURFACE = 4,     // Render: the surface cannot be made (the text is cleared)
    TEXT_BADFORMAT = 5,     // SetFormat: a clock format outside 0..7
    TEXT_BADBLOB = 6,       // SetFromBlob: the blob is too short or its text runs past its end
    TEXT_EXCEPTION = 1000,  // a framework exception was caught
};

const DWORD kTextBlobHeader = 72;

// The key colour that the automatic-key rule gives for a text colour: white
// when red, green and blue are each at most 7, else black.
COLORREF AutoKeyColour(COLORREF textColour);

class CTextSurface : public CDrawSurface {
public:
    CTextSurface();
    ~CTextSurface();

    void Clear();
    INT SetText(LPCTSTR pszText, const LOGFONT* pLogFont, COLORREF textColour, COLORREF keyColour, INT bAutoKey);
    INT Render(LPCTSTR pszText, BOOL bResize);
    using CDrawSurface::Render;
    void Serialize(CByteArray& blob);
    INT SetFromBlob(const BYTE* pBlob, DWORD nSize, INT bAutoKey);
    INT Assign(CTextSurface* pOther);
    INT IsDifferent(CTextSurface* pOther);

    // Reads a text blob; FALSE when it is shorter than its header or its
    // text length reaches past its end. The text ends at its first 0.
    static BOOL ParseBlob(const BYTE* pBlob, DWORD nSize, LOGFONT* pLogFont, COLORREF* pTextColour,
                          COLORREF* pKeyColour, CString* pText);

    CString m_Text;
    CFont m_Font;
    LOGFONT m_LogFont;
    COLORREF m_TextColour;
    COLORREF m_KeyColour;
    INT m_bAutoKey;
};
