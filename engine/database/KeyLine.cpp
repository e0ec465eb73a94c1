/*
 * Takes key-script text apart and builds key lines from tokens. ParseKeyScript splits a script
 * into lines and a parallel list of frames, the kind of list FindKeyIndexIn and GetKeyFrameAt
 * search. The token readers find a name in a line and convert the text after its parenthesis,
 * relying on the number conversion to stop at the next comma or parenthesis. Nothing is kept
 * between calls.
 */
#include "engine/database/KeyLine.h"

#include "engine/database/PathUtil.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {
double Finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

INT ReadKeyInt(const char* text)
{
    long long v = std::strtoll(text, nullptr, 10);
    // strtoll reads past the INT range, so 3000000000 arrives whole and becomes INT_MAX here.
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return INT(v);
}

int FindCommaToken(const CString& line, LPCTSTR lpszToken)
{
    int comma = line.Find(',');
    if (comma < 0)
        return -1;
    CString token = CString(",") + lpszToken;
    int at = line.Find(token, comma);
    // In "key(5,opacity(0.5))" the comma is at 5 and the result is 6; the caller adds 8, the
    // length of "opacity(", to reach the number at 14.
    return at < 0 ? -1 : at + 1;
}

BOOL ReadMftion(const CString& line, double& x, double& y)
{
    int at = FindCommaToken(line, "mftion");
    if (at < 0)
        return FALSE;
    CString rest = line.Mid(at + 7);
    x = std::atof(rest);
    int comma = rest.Find(',');
    y = comma < 0 ? 0.0 : std::atof(rest.Mid(comma + 1));
    if (!std::isfinite(x))
        x = 0.0;
    if (!std::isfinite(y))
        y = 0.0;
    return TRUE;
}

double ReadOpacity(const CString& line)
{
    int at = FindCommaToken(line, "opacity");
    if (at < 0)
        return 1.0;
    double o = std::atof(line.Mid(at + 8));
    return std::isfinite(o) ? o : 1.0;
}

int ReadViewRectFields(const CString& line, INT fields[4])
{
    int at = FindCommaToken(line, "ViewRectKey");
    if (at < 0)
        return 0;
    CString rest = line.Mid(at + 12);
    for (int i = 0; i < 4; ++i) {
        fields[i] = ReadKeyInt(rest);
        int comma = rest.Find(',');
        // A missing comma ends the list: "10,20)" at the line's end returns 2 and leaves the last
        // two fields untouched.
        if (comma < 0)
            return i + 1;
        rest = rest.Mid(comma + 1);
    }
    return 4;
}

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
    // Takes effect where long has 64 bits; with 32 bits strtol has already clamped.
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
        // One test covers two ends: no CRLF left (-1) and an empty line (crlf equals pos).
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
        // There is no early exit, so unsorted frames work and the later of two equal frames wins.
        // Frames 0, 10, 20 with nFrame 15 give index 1.
        if (INT(pKeyFrames[i]) <= nFrame)
            found = i;
    }
    return found;
}

INT GetKeyFrameAt(INT nFrame, const UINT* pKeyFrames, INT nCount)
{
    // FindKeyIndexIn returns 0 without keys too, and that index would read outside the array.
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
        // In "key(5,cgrposset(1),temp)" at is 5 and close is 17, so 13 characters go and
        // "key(5,temp)" stays.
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
        // The arguments must match the %s count in number and order; the empty strings fill slots
        // with no token. Frame 12 with only ",show" and "temp" set gives "key(12,showtemp)" and a
        // CRLF.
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
