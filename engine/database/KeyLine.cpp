#include "engine/database/KeyLine.h"

#include "engine/database/PathUtil.h"

#include <cmath>
#include <cstdlib>

namespace {
double Finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

BOOL ParseMovePoint(const CString& line, double& x, double& y)
{
    x = 0.0;
    y = 0.0;
    int at = line.Find("move(");
    if (at < 0)
        return FALSE;
    CString rest = line.Mid(at + 5);
    x = Finite(std::atof(rest));
    DropCommaFields(rest, 1);
    y = Finite(std::atof(rest));
    return TRUE;
}

INT KeyLineFrame(const CString& line)
{
    CString rest = line.Mid(4);
    long v = std::strtol(rest, nullptr, 10);
    if (v > 0x7FFFFFFFL)
        v = 0x7FFFFFFFL;
    if (v < -0x7FFFFFFFL - 1)
        v = -0x7FFFFFFFL - 1;
    return INT(v);
}

void ParseKeyScript(const CString& script, CUIntArray& keyFrames, CStringArray& keyLines)
{
    keyFrames.RemoveAll();
    keyLines.RemoveAll();
    int pos = 0;
    for (;;) {
        int crlf = script.Find("\r\n", pos);
        if (crlf <= pos)
            break;
        CString line = script.Mid(pos, crlf + 2 - pos);
        keyLines.Add(line);
        keyFrames.Add(UINT(KeyLineFrame(line)));
        pos = crlf + 2;
    }
    CString rest = script.Mid(pos);
    if (rest.Find("key") >= 0) {
        rest += "\r\n";
        keyLines.Add(rest);
        keyFrames.Add(UINT(KeyLineFrame(rest)));
    }
}

INT FindKeyIndexIn(INT nFrame, const UINT* pKeyFrames, INT nCount)
{
    INT found = 0;
    for (INT i = 0; i < nCount; ++i) {
        if (INT(pKeyFrames[i]) <= nFrame)
            found = i;
    }
    return found;
}

INT GetKeyFrameAt(INT nFrame, const UINT* pKeyFrames, INT nCount)
{
    if (nCount <= 0 || pKeyFrames == nullptr)
        return 0;
    return INT(pKeyFrames[FindKeyIndexIn(nFrame, pKeyFrames, nCount)]);
}

BOOL RemoveCgrPosSetToken(CString& line)
{
    BOOL changed = FALSE;
    int at;
    while ((at = line.Find(",cgrposset(")) >= 0) {
        int close = line.Find(')', at);
        if (close < 0) {
            // An unclosed token runs to the line's end; the CRLF stays.
            int end = line.Find("\r\n", at);
            close = (end < 0 ? line.GetLength() : end) - 1;
        }
        line.Delete(at, close + 1 - at);
        changed = TRUE;
    }
    return changed;
}

CString FormatKeyLine(INT nLayout, INT nFrame, const CKeyTokens& t)
{
    CString line;
    switch (nLayout) {
    case keyLineImage:
        line.Format("key(%d%s%s%s%s%s%s%s%s%s%s)\r\n", nFrame, LPCTSTR(t.ShowHide), "", "", LPCTSTR(t.Move),
                    LPCTSTR(t.Mftion), LPCTSTR(t.Opacity), LPCTSTR(t.CgrPosSet), LPCTSTR(t.ViewRect),
                    LPCTSTR(t.Effect), LPCTSTR(t.Temp));
        break;
    case keyLineSound:
        line.Format("key(%d%s%s%s%s%s)\r\n", nFrame, LPCTSTR(t.Loop), LPCTSTR(t.Play), LPCTSTR(t.Temp),
                    LPCTSTR(t.Volume), LPCTSTR(t.Balance));
        break;
    case keyLineMovie:
        line.Format("key(%d%s%s%s%s%s%s%s%s%s%s%s%s%s)\r\n", nFrame, LPCTSTR(t.Loop), LPCTSTR(t.Play),
                    LPCTSTR(t.ShowHide), "", "", LPCTSTR(t.Move), LPCTSTR(t.Mftion), LPCTSTR(t.Volume),
                    LPCTSTR(t.Balance), LPCTSTR(t.Opacity), LPCTSTR(t.ViewRect), LPCTSTR(t.Effect),
                    LPCTSTR(t.Temp));
        break;
    default:
        break;
    }
    return line;
}
