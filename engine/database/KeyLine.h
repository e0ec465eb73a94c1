// Readers of single key lines of a placement's key script.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

// The centre position of the line's first "move(" token: x is the number
// after the parenthesis, y the number after the next comma. Without the
// token the point is (0, 0) and the result FALSE. A value that is not a
// finite number reads as 0.
BOOL ParseMovePoint(const CString& line, double& x, double& y);

#include "platform/core/Arrays.h"

// The integer at the start of the text, clamped to the integers.
INT ReadKeyInt(const char* text);

// The position of a ","-led token in the line's text from its first comma
// on, or -1. The answer points at the token's name, after its comma.
int FindCommaToken(const CString& line, LPCTSTR lpszToken);
// The two numbers of the line's ",mftion(" token; FALSE (x and y untouched)
// without one. A value that is not a finite number reads as 0.
BOOL ReadMftion(const CString& line, double& x, double& y);
// The ","-led opacity of the line, 1.0 without one (or when not finite).
double ReadOpacity(const CString& line);
// The numbers of the line's ",ViewRectKey(" token, up to four, read until
// one is not followed by a comma: the count read, 0 without the token.
int ReadViewRectFields(const CString& line, INT fields[4]);

// The frame of a key line: the number after "key(" (its fifth character on).
// Text that is no number gives 0; a number outside the integers is clamped.
INT KeyLineFrame(const CString& line);

// Splits a key script into its lines (each with its CRLF) and their frames,
// in the order of the text. Reading stops at an empty line; what follows it
// becomes one more line, with a CRLF added, when it contains "key" (a last
// line without its CRLF is kept the same way). Never fails.
void ParseKeyScript(const CString& script, CUIntArray& keyFrames, CStringArray& keyLines);

// Index of the last key whose frame is not greater than nFrame, 0 when there
// is none. Frames compare as signed numbers.
INT FindKeyIndexIn(INT nFrame, const UINT* pKeyFrames, INT nCount);
// The frame of the key that FindKeyIndexIn picks (0 without keys).
INT GetKeyFrameAt(INT nFrame, const UINT* pKeyFrames, INT nCount);

// Removes every ",cgrposset(...)" token of the line, from its comma up to
// and including its closing parenthesis (to the line's end when it is not
// closed, keeping the CRLF). Returns TRUE when the line changed.
BOOL RemoveCgrPosSetToken(CString& line);

// The tokens of one key line, each empty or written with its leading comma
// (the temporary marker "temp" has none).
struct CKeyTokens {
    CString ShowHide;  // ",show" / ",hide"
    CString Move;      // ",move(%.3f,%.3f)"
    CString Mftion;    // ",mftion(%.3f,%.3f)"
    CString Opacity;   // ",opacity(%f)"
    CString CgrPosSet; // ",cgrposset(%d)"
    CString ViewRect;  // ",ViewRectKey(%d,%d,%d,%d)"
    CString Effect;    // ",Effect1(EType%d,ETime%d)"
    CString Loop;      // ",loop" / ",loopstop"
    CString Play;      // ",play" / ",stop" / ",pouse"
    CString Volume;    // ",volume(%d)"
    CString Balance;   // ",balance(%d)"
    CString Temp;      // "temp"
};

// Line layouts by medium: pictures, texts, clocks and continuous pictures
// share the image layout.
enum { keyLineNone = -1, keyLineImage = 0, keyLineSound = 1, keyLineMovie = 2 };

// The key line "key(<frame><tokens>)\r\n" in the token order of the layout;
// an empty string for keyLineNone.
CString FormatKeyLine(INT nLayout, INT nFrame, const CKeyTokens& tokens);
