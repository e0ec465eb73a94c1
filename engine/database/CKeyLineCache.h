// The values that evaluation takes from the key lines of a placement, read
// from each line once instead of searching its text at every frame. An
// entry remembers the text it was read from and is read again when the line
// at its index is no longer that text, so any change of the keys, however it
// is made, is seen at the next use.
#pragma once

#include "platform/core/Arrays.h"
#include "platform/core/CString.h"
#include "platform/core/Types.h"

#include <vector>

struct CKeyLineValues {
    // Image keys.
    BOOL bShow = FALSE;       // ",show" after the first comma
    BOOL bHide = FALSE;       // ",hide" after the first comma
    BOOL bHideText = FALSE;   // "hide" anywhere
    BOOL bMftion = FALSE;     // ReadMftion
    double dMftionX = 0.0;
    double dMftionY = 0.0;
    double dOpacity = 1.0;    // ReadOpacity
    INT nViewFields = 0;      // ReadViewRectFields
    INT view[4] = {0, 0, 0, 0};
    BOOL bEffect = FALSE;     // "Effect1(" anywhere
    INT nEffectType = 0;      // its "EType" and "ETime" numbers, 0 without
    INT nEffectTime = 0;
    BOOL bCgrPos = FALSE;     // "cgrposset(" anywhere
    INT nCgrPos = 0;
    BOOL bMove = FALSE;       // ParseMovePoint
    double dMoveX = 0.0;
    double dMoveY = 0.0;
    // Media keys.
    BOOL bComma = FALSE;      // the line has a comma at all
    BOOL bLoop = FALSE;       // ",loop,"
    BOOL bLoopStop = FALSE;   // ",loopstop,"
    BOOL bPlay = FALSE;       // ",play"
    BOOL bPlayText = FALSE;   // "play" from the first comma on
    BOOL bStop = FALSE;       // ",stop"
    BOOL bPause = FALSE;      // ",pouse"
    BOOL bVolume = FALSE;     // ",volume" and its number
    INT nVolume = 0;
    BOOL bBalance = FALSE;    // ",balance" and its number
    INT nBalance = 0;
};

// Reads every value of one line.
void ReadKeyLineValues(const CString& line, CKeyLineValues& values);

class CKeyLineCache {
public:
    // The values of lines[i] (i inside the array).
    const CKeyLineValues& Get(const CStringArray& lines, INT_PTR i);

private:
    struct Entry {
        bool bRead = false;
        CString text;
        CKeyLineValues values;
    };
    std::vector<Entry> m_entries;
};
