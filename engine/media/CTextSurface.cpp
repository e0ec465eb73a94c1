/*
 * Turns a text into pixels and into a storable byte block, and back. Setting a text replaces the
 * font and colours and then renders; rendering measures the lines in a memory context, makes a
 * surface of the resulting size when asked to, and draws the lines on a ground of the key colour.
 * Loading from a blob and assigning from another surface both end in that same setter, so they
 * build the picture anew instead of copying pixels. Comparison goes through the stored form as
 * well.
 */
#include "engine/media/CTextSurface.h"

#include "engine/database/LittleEndian.h"
#include "platform/core/Exceptions.h"
#include "platform/gdi/CDC.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The lines of a text: split at each CR, a LF right after it belonging to
// the separator; a tab becomes 8 - (i mod 8) blanks, i its place in the line.
std::vector<CString> SplitLines(const CString& text)
{
    std::vector<CString> lines;
    const char* p = text;
    const int n = text.GetLength();
    std::string line;
    int column = 0;
    for (int i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '\r') {
            lines.emplace_back(line.c_str(), int(line.size()));
            line.clear();
            column = 0;
            if (i + 1 < n && p[i + 1] == '\n')
                ++i;
            continue;
        }
        // The column counts source characters, a tab as one, and not the blanks put in: in
        // "ab\tc\td" the tabs stand at places 2 and 4 and become 6 and 4 blanks.
        if (c == '\t')
            line.append(size_t(8 - column % 8), ' ');
        else
            line.push_back(c);
        ++column;
    }
    // The rest after the last CR is a line even when empty, so an empty text gives one line and
    // "A\r" gives two.
    lines.emplace_back(line.c_str(), int(line.size()));
    return lines;
}

} // namespace

COLORREF AutoKeyColour(COLORREF textColour)
{
    // The key must differ from the text colour, or the glyphs would turn transparent too: (7, 7,
    // 7) gets white, (8, 0, 0) gets black.
    return (GetRValue(textColour) <= 7 && GetGValue(textColour) <= 7 && GetBValue(textColour) <= 7) ? 0xFFFFFFu
                                                                                                  : 0u;
}

CTextSurface::CTextSurface() : m_TextColour(0xFFFFFF), m_KeyColour(0), m_bAutoKey(0)
{
    std::memset(&m_LogFont, 0, sizeof(m_LogFont));
    ::GetObject(::GetStockObject(SYSTEM_FONT), sizeof(m_LogFont), &m_LogFont);
}

CTextSurface::~CTextSurface()
{
    Clear();
    m_Font.DeleteObject();
}

// Only the text and the font go; m_LogFont, the colours and the drawn pixels stay.
void CTextSurface::Clear()
{
    m_Text.Empty();
    m_Font.DeleteObject();
}

INT CTextSurface::SetText(LPCTSTR pszText, const LOGFONT* pLogFont, COLORREF textColour, COLORREF keyColour,
                          INT bAutoKey)
{
    try {
        // The text may be this surface's own: keep a copy before clearing.
        CString text(pszText ? pszText : "");
        LOGFONT logFont;
        if (pLogFont)
            logFont = *pLogFont;
        else
            logFont = m_LogFont;
        Clear();
        m_LogFont = logFont;
        if (!m_Font.CreateFontIndirect(&m_LogFont))
            return TEXT_NOFONT;
        m_TextColour = textColour & 0xFFFFFF;
        m_KeyColour = keyColour & 0xFFFFFF;
        if (bAutoKey)
            m_bAutoKey = 1;
        // A text whose surface could not be made reports it: the material
        // would otherwise draw nothing with a success.
        return Render(text, TRUE);
    } catch (CException* e) {
        e->Delete();
        return TEXT_EXCEPTION;
    }
}

INT CTextSurface::Render(LPCTSTR pszText, BOOL bResize)
{
    try {
        CString text(pszText ? pszText : "");
        CDC memDC;
        if (!memDC.CreateCompatibleDC(nullptr))
            return TEXT_NODC;
        CFont* oldFont = memDC.SelectObject(&m_Font);
        if (!oldFont)
            return TEXT_NOSELECT;

        m_TextColour &= 0xFFFFFF;
        m_KeyColour &= 0xFFFFFF;
        if (m_bAutoKey)
            m_KeyColour = AutoKeyColour(m_TextColour);

        m_Text = text;
        const std::vector<CString> lines = SplitLines(text);
        std::vector<LONG> heights;
        long long width = 0, height = 0;
        for (const CString& line : lines) {
            SIZE size = {0, 0};
            // An empty line is measured as one blank, since an empty string has no height: for
            // "A\r\rB" with 16-pixel lines the surface is 48 high and B starts at 32.
            const BOOL ok = line.IsEmpty() ? ::GetTextExtentPoint32(memDC, " ", 1, &size)
                                           : ::GetTextExtentPoint32(memDC, line, line.GetLength(), &size);
            if (!ok) {
                memDC.SelectObject(oldFont);
                return TEXT_NOSELECT;
            }
            if (size.cx > width)
                width = size.cx;
            heights.push_back(size.cy);
            height += size.cy;
        }
        if (m_LogFont.lfItalic) {
            // Slanted glyphs reach beyond their advances.
            const long long w = std::llabs(static_cast<long long>(m_LogFont.lfWidth));
            // With lfWidth 0 and lfHeight -24 this adds 12 pixels.
            width += (w != 0 ? w : std::llabs(static_cast<long long>(m_LogFont.lfHeight))) / 2;
        }
        memDC.SelectObject(oldFont);
        memDC.DeleteDC();

        // Without bResize the text is drawn into the surface as it stands, and what lies beyond
        // its edges is clipped.
        if (bResize) {
            Release();
            const long long kMax = 0x7FFFFFFF;
            // The sums are 64-bit so that they can be checked before the cast to DWORD, which
            // would cut them off.
            if (width > kMax || height > kMax ||
                CreateBlank(DWORD(width), DWORD(height), 0) != 0) {
                Release();
                Clear();
                return TEXT_NOSURFACE;
            }
        }

        CDC* dc = GetDC();
        if (!dc)
            return TEXT_NODC;
        CFont* old = dc->SelectObject(&m_Font);
        if (!old) {
            ReleaseDC(dc);
            return TEXT_NOSELECT;
        }
        dc->SetTextColor(m_TextColour);
        dc->SetBkColor(m_KeyColour);
        CBrush brush(m_KeyColour);
        RECT all = {0, 0, LONG(GetWidth()), LONG(GetHeight())};
        dc->FillRect(&all, &brush);
        LONG y = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            dc->TextOut(0, y, lines[i], lines[i].GetLength());
            y += heights[i];
        }
        dc->SelectObject(old);
        ReleaseDC(dc);
        return 0;
    } catch (CException* e) {
        e->Delete();
        return TEXT_EXCEPTION;
    }
}

void CTextSurface::Serialize(CByteArray& blob)
{
    const DWORD n = DWORD(m_Text.GetLength());
    // The final 0 is not counted in n: "abc" takes 72 + 3 + 1 = 76 bytes, with the 0 at offset 75.
    blob.SetSize(INT_PTR(kTextBlobHeader) + n + 1);
    BYTE* p = blob.GetData();
    std::memcpy(p, &m_LogFont, sizeof(m_LogFont));
    WriteLE32(p + 60, m_TextColour);
    // The text colour may have changed since the last Render, so the key is derived again. This
    // writes the member: serializing or comparing can change m_KeyColour.
    if (m_bAutoKey)
        m_KeyColour = AutoKeyColour(m_TextColour);
    WriteLE32(p + 64, m_KeyColour);
    WriteLE32(p + 68, n);
    if (n)
        std::memcpy(p + kTextBlobHeader, static_cast<LPCTSTR>(m_Text), n);
    p[kTextBlobHeader + n] = 0;
}

BOOL CTextSurface::ParseBlob(const BYTE* pBlob, DWORD nSize, LOGFONT* pLogFont, COLORREF* pTextColour,
                             COLORREF* pKeyColour, CString* pText)
{
    if (!pBlob || nSize < kTextBlobHeader)
        return FALSE;
    const DWORD n = ReadLE32(pBlob + 68);
    // Subtracting from nSize, already known to be at least 72, cannot wrap, whereas adding 72 to a
    // huge n could; a 76-byte blob allows n up to 4.
    if (n > nSize - kTextBlobHeader)
        return FALSE;
    if (pLogFont)
        std::memcpy(pLogFont, pBlob, sizeof(LOGFONT));
    if (pTextColour)
        *pTextColour = ReadLE32(pBlob + 60);
    if (pKeyColour)
        *pKeyColour = ReadLE32(pBlob + 64);
    if (pText) {
        const char* text = reinterpret_cast<const char*>(pBlob + kTextBlobHeader);
        const void* end = std::memchr(text, 0, n);
        *pText = CString(text, end ? int(static_cast<const char*>(end) - text) : int(n));
    }
    return TRUE;
}

INT CTextSurface::SetFromBlob(const BYTE* pBlob, DWORD nSize, INT bAutoKey)
{
    LOGFONT logFont;
    COLORREF textColour = 0, keyColour = 0;
    CString text;
    if (!ParseBlob(pBlob, nSize, &logFont, &textColour, &keyColour, &text))
        return TEXT_BADBLOB;
    return SetText(text, &logFont, textColour, keyColour, bAutoKey);
}

INT CTextSurface::Assign(CTextSurface* pOther)
{
    CByteArray blob;
    pOther->Serialize(blob);
    // The blob has no place for the automatic-key flag, so the flag is passed beside it. The blob
    // is a full copy, so a surface can be assigned to itself.
    return CTextSurface::SetFromBlob(blob.GetData(), DWORD(blob.GetSize()), pOther->m_bAutoKey);
}

INT CTextSurface::IsDifferent(CTextSurface* pOther)
{
    CByteArray mine, theirs;
    Serialize(mine);
    pOther->Serialize(theirs);
    // The sizes are compared first, so memcmp stays within both blobs.
    return mine.GetSize() != theirs.GetSize() ||
                   std::memcmp(mine.GetData(), theirs.GetData(), size_t(mine.GetSize())) != 0
               ? 1
               : 0;
}
