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
