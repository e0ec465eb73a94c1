// Fonts and text of the GDI layer: LOGFONT and TEXTMETRIC with their
// published layouts, font objects, measuring and drawing text on a device
// context's pixels. Face names are code page 932; the platform's Japanese
// faces stand for Debian's IPA fonts. Text is drawn without antialiasing, so
// a surface holds only the text and background colours.
#pragma once

#include "platform/gdi/Gdi.h"

#include <string>

struct HFONT__;
typedef HFONT__* HFONT;

#define LF_FACESIZE 32

struct LOGFONT {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONT) == 60, "LOGFONT layout");
typedef LOGFONT LOGFONTA;
typedef LOGFONT* LPLOGFONT;

struct TEXTMETRIC {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRIC) == 56, "TEXTMETRIC layout");
typedef TEXTMETRIC* LPTEXTMETRIC;

// Weights.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

// Character sets.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255

// Precision, quality, pitch and family.
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// Stock fonts.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

HFONT CreateFontIndirect(const LOGFONT* lf);
inline HFONT CreateFontIndirectA(const LOGFONT* lf) { return CreateFontIndirect(lf); }
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);

// The width of the characters' advances and the height of the font's cell
// (ascent + descent) of the context's font.
BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, LPSIZE size);
inline BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, LPSIZE size)
{
    return GetTextExtentPoint32(hdc, text, length, size);
}
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm);
inline BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRIC tm) { return GetTextMetrics(hdc, tm); }
// Draws the text with its cell's top-left corner at (x, y) in the text
// colour; in OPAQUE mode the cell is filled with the background colour first.
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int length);
inline BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) { return TextOut(hdc, x, y, text, length); }

namespace vel {
// The host font family that a LOGFONT's face name and family bits stand for.
// Needs the host application (creates it when there is none); false when no
// font machinery is available.
bool HostFontFamily(const LOGFONT& lf, std::string& family);
} // namespace vel

// DrawText formats.
#define DT_TOP 0x00000000u
#define DT_LEFT 0x00000000u
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
#define DT_VCENTER 0x00000004u
#define DT_BOTTOM 0x00000008u
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_EXPANDTABS 0x00000040u
#define DT_TABSTOP 0x00000080u
#define DT_NOCLIP 0x00000100u
#define DT_EXTERNALLEADING 0x00000200u
#define DT_CALCRECT 0x00000400u
#define DT_NOPREFIX 0x00000800u
#define DT_INTERNAL 0x00001000u
#define DT_EDITCONTROL 0x00002000u
#define DT_PATH_ELLIPSIS 0x00004000u
#define DT_END_ELLIPSIS 0x00008000u
#define DT_MODIFYSTRING 0x00010000u
#define DT_RTLREADING 0x00020000u
#define DT_WORD_ELLIPSIS 0x00040000u
#define DT_NOFULLWIDTHCHARBREAK 0x00080000u
#define DT_HIDEPREFIX 0x00100000u

// ExtTextOut options.
#define ETO_OPAQUE 0x0002u
#define ETO_CLIPPED 0x0004u

// Formatted text in a rectangle (logical coordinates). Lines break at line
// ends (unless DT_SINGLELINE) and, with DT_WORDBREAK, at blanks or between
// double-byte characters; no double-byte character is ever split. With
// DT_END_ELLIPSIS a line too wide loses characters from its end and gets
// "...". Without DT_NOPREFIX, "&x" underlines x and "&&" is one '&'.
// Without DT_NOCLIP nothing is drawn outside the rectangle. DT_CALCRECT
// draws nothing and sets the rectangle's right and bottom to the text's
// extent. Returns the height of the text (with DT_VCENTER or DT_BOTTOM, the
// distance from the rectangle's top to the text's bottom); 0 on failure.
// A length of -1 takes the text up to its terminating zero.
int DrawText(HDC hdc, LPCSTR text, int length, LPRECT rc, UINT format);
inline int DrawTextA(HDC hdc, LPCSTR text, int length, LPRECT rc, UINT format)
{
    return DrawText(hdc, text, length, rc, format);
}
// Text with its cell's top-left corner at (x, y). ETO_OPAQUE fills rc with
// the background colour first; ETO_CLIPPED keeps the text inside rc. dx,
// when given, holds the advance after each byte of the text (a double-byte
// character advances by the sum of its two entries).
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count, const int* dx);
inline BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count, const int* dx)
{
    return ExtTextOut(hdc, x, y, options, rc, text, count, dx);
}
