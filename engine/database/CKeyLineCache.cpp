/*
 * Parses the text of a key line into flags and numbers and keeps the result under the line's
 * index. A lookup compares the stored text with the current line and calls the parser only when
 * they differ, so the cost per frame is one comparison.
 */
#include "engine/database/CKeyLineCache.h"

#include "engine/database/KeyLine.h"

void ReadKeyLineValues(const CString& line, CKeyLineValues& v)
{
    // Clears what an earlier text left in v, since several values below are set only when their
    // tag is found.
    v = CKeyLineValues();
    v.bShow = FindCommaToken(line, "show") >= 0;
    v.bHide = FindCommaToken(line, "hide") >= 0;
    v.bHideText = line.Find("hide") >= 0;
    v.bMftion = ReadMftion(line, v.dMftionX, v.dMftionY);
    v.dOpacity = ReadOpacity(line);
    v.nViewFields = ReadViewRectFields(line, v.view);

    const int effect = line.Find("Effect1(");
    if (effect >= 0) {
        v.bEffect = TRUE;
        CString text = line.Mid(effect);
        const int t = text.Find("EType");
        const int m = text.Find("ETime");
        v.nEffectType = t < 0 ? 0 : ReadKeyInt(text.Mid(t + 5));
        v.nEffectTime = m < 0 ? 0 : ReadKeyInt(text.Mid(m + 5));
    }
    const int cgr = line.Find("cgrposset(");
    if (cgr >= 0) {
        v.bCgrPos = TRUE;
        v.nCgrPos = ReadKeyInt(line.Mid(cgr + 10));
    }
    v.bMove = ParseMovePoint(line, v.dMoveX, v.dMoveY);

    const int comma = line.Find(',');
    v.bComma = comma >= 0;
    v.bLoop = FindCommaToken(line, "loop,") >= 0;
    v.bLoopStop = FindCommaToken(line, "loopstop,") >= 0;
    v.bPlay = FindCommaToken(line, "play") >= 0;
    v.bPlayText = comma >= 0 && line.Find("play", comma) >= 0;
    v.bStop = FindCommaToken(line, "stop") >= 0;
    v.bPause = FindCommaToken(line, "pouse") >= 0;
    const int volume = FindCommaToken(line, "volume");
    if (volume >= 0) {
        v.bVolume = TRUE;
        // The index is that of the comma, so for ",volume80" 7 characters are skipped and 80 is
        // read.
        v.nVolume = ReadKeyInt(line.Mid(volume + 7));
    }
    const int balance = FindCommaToken(line, "balance");
    if (balance >= 0) {
        v.bBalance = TRUE;
        v.nBalance = ReadKeyInt(line.Mid(balance + 8));
    }
}

const CKeyLineValues& CKeyLineCache::Get(const CStringArray& lines, INT_PTR i)
{
    const size_t n = size_t(lines.GetSize());
    // Resizing may move the entries, so a returned reference holds only until the number of lines
    // changes.
    if (m_entries.size() != n)
        m_entries.resize(n);
    Entry& e = m_entries[size_t(i)];
    const CString& line = lines[i];
    // bRead tells a new entry from one that was read from an empty line, since their texts compare
    // equal.
    if (!e.bRead || e.text.Bytes() != line.Bytes()) {
        e.text = line;
        ReadKeyLineValues(line, e.values);
        e.bRead = true;
    }
    return e.values;
}
