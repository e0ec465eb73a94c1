/*
 * Keeps a text surface showing the current time. SetFormat sizes it from a fixed sample text, and
 * both drawing methods first call Refresh, which renders a new time string only when the second
 * differs from m_LastTime. SetFormat and Assign set m_LastTime to 0 to force that rendering at the
 * next draw. BuildClockBlob and ParseBlob are the two ends of the stored form and must keep the
 * same byte offsets.
 */
#include "engine/media/CClockSurface.h"

#include "engine/database/LittleEndian.h"

#include <cstring>

namespace {

struct ClockFormat {
    LPCTSTR sample;
    LPCTSTR format;
};

// The row index is the format number kept in stored blobs, so reordering rows would change
// existing clocks. Sample and format of a row need the same layout, since the sample sets the
// size.
const ClockFormat kFormats[kClockFormatCount] = {
    {"00:00:00", "%H:%M:%S"},
    {"00時00分00秒", "%H時%M分%S秒"},
    {"0000/00/00/00:00:00", "%Y/%m/%d/%H:%M:%S"},
    {"0000/00/00\r\n   00:00:00", "%Y/%m/%d\r\n   %H:%M:%S"},
    {"0000年00月00日00時00分00秒", "%Y年%m月%d日%H時%M分%S秒"},
    {"0000年00月00日\r\n  00時00分00秒", "%Y年%m月%d日\r\n  %H時%M分%S秒"},
    {"0000/00/00", "%Y/%m/%d"},
    {"0000年00月00日", "%Y年%m月%d日"},
};

} // namespace

LPCTSTR ClockSampleText(INT nFormat)
{
    return nFormat >= 0 && nFormat < kClockFormatCount ? kFormats[nFormat].sample : nullptr;
}

LPCTSTR ClockFormatString(INT nFormat)
{
    return nFormat >= 0 && nFormat < kClockFormatCount ? kFormats[nFormat].format : nullptr;
}

void BuildClockBlob(CByteArray& blob, INT nFormat, const LOGFONT* pLogFont, COLORREF textColour,
                    COLORREF keyColour)
{
    blob.SetSize(kClockBlobSize);
    BYTE* p = blob.GetData();
    std::memset(p, 0, kClockBlobSize);
    // Without a font the 60 font bytes stay zero.
    if (pLogFont)
        std::memcpy(p, pLogFont, sizeof(LOGFONT));
    WriteLE32(p + 60, textColour);
    WriteLE32(p + 64, keyColour);
    WriteLE32(p + 68, DWORD(nFormat));
}

CClockSurface::CClockSurface() : m_Format(0), m_LastTime(0) {}

CClockSurface::~CClockSurface() {}

INT CClockSurface::SetFormat(INT nFormat, const LOGFONT* pLogFont, COLORREF textColour, COLORREF keyColour,
                             INT bAutoKey)
{
    // Checked before anything is changed, so a bad number leaves the clock as it was.
    if (nFormat < 0 || nFormat >= kClockFormatCount)
        return TEXT_BADFORMAT;
    m_Format = nFormat;
    // The shown time is drawn anew at the next render.
    m_LastTime = CTime(0);
    return SetText(kFormats[nFormat].sample, pLogFont, textColour, keyColour, bAutoKey);
}

// Any output pointer may be null to skip that field. The format number is passed on unchecked;
// SetFormat rejects one out of range.
BOOL CClockSurface::ParseBlob(const BYTE* pBlob, DWORD nSize, INT* pFormat, LOGFONT* pLogFont,
                              COLORREF* pTextColour, COLORREF* pKeyColour)
{
    if (!pBlob || nSize < kClockBlobSize)
        return FALSE;
    if (pLogFont)
        std::memcpy(pLogFont, pBlob, sizeof(LOGFONT));
    if (pTextColour)
        *pTextColour = ReadLE32(pBlob + 60);
    if (pKeyColour)
        *pKeyColour = ReadLE32(pBlob + 64);
    if (pFormat)
        *pFormat = INT(ReadLE32(pBlob + 68));
    return TRUE;
}

INT CClockSurface::SetFromBlob(const BYTE* pBlob, DWORD nSize, INT bAutoKey)
{
    INT format = 0;
    LOGFONT logFont;
    COLORREF textColour = 0, keyColour = 0;
    if (!ParseBlob(pBlob, nSize, &format, &logFont, &textColour, &keyColour))
        return TEXT_BADBLOB;
    return SetFormat(format, &logFont, textColour, keyColour, bAutoKey);
}

void CClockSurface::Serialize(CByteArray& blob)
{
    BuildClockBlob(blob, m_Format, &m_LogFont, m_TextColour, m_KeyColour);
}

INT CClockSurface::Assign(CClockSurface* pOther)
{
    INT r = CTextSurface::Assign(pOther);
    m_Format = pOther->m_Format;
    // The copied text may show an old second, so the next draw must render again.
    m_LastTime = CTime(0);
    return r;
}

INT CClockSurface::IsDifferent(CClockSurface* pOther)
{
    // What is stored (format, font and colours), not the time on show: two
    // copies of one clock drawn a second apart are the same clock.
    CByteArray mine, theirs;
    Serialize(mine);
    pOther->Serialize(theirs);
    return std::memcmp(mine.GetData(), theirs.GetData(), kClockBlobSize) != 0 ? 1 : 0;
}

void CClockSurface::Refresh()
{
    const CTime now = CTime::GetCurrentTime();
    // CTime counts whole seconds, so several draws within one second share one rendering.
    if (now == m_LastTime)
        return;
    LPCTSTR format = ClockFormatString(m_Format);
    if (!format)
        return;
    // The time is noted only after a successful render; a failed one is tried again at the next
    // draw.
    if (Render(now.Format(format), FALSE) == 0)
        m_LastTime = now;
}

INT CClockSurface::RenderNow(CDrawSurface* pTarget, const DRAWRECT* pDest, const DRAWRECT* pSource, BOOL bUseKey,
                             FLOAT fOpacity, DWORD nEffectFlags, DWORD nProgress)
{
    Refresh();
    return CDrawSurface::Render(pTarget, pDest, pSource, bUseKey, m_KeyColour, 0, fOpacity, nEffectFlags, nProgress);
}

INT CClockSurface::DrawToDC(CDC* pDC, const DRAWRECT* pDest, const DRAWRECT* pSource)
{
    Refresh();
    return DrawRectToDC(pDC, pDest, pSource);
}
