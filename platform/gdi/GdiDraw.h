// Drawing on device contexts beyond blits: lines and shapes with pens of
// every style, binary raster operations (SetROP2), hatch and pattern
// brushes, regions and clipping, saved context states, and the window and
// viewport origins of the MM_TEXT mapping mode. Coordinates given to a
// drawing call are logical: device = logical - window origin + viewport
// origin. Every drawing call draws only inside the clip region.
#pragma once

#include "platform/gdi/Gdi.h"

struct HRGN__;
typedef HRGN__* HRGN;

#define OBJ_REGION 8

// Binary raster operations of pens and brushes (SetROP2).
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Brush styles and hatches.
#define BS_HATCHED 2
#define BS_PATTERN 3
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Region kinds and combinations.
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

#define MM_TEXT 1

// Pens, lines and shapes. A line is drawn from its start up to, not
// including, its end point. Rectangle and Ellipse fill with the brush inside
// a border of the pen's width; with the null pen the filled part lacks the
// right and bottom edge. Styled pens (dash, dot, ...) are one pixel wide;
// their gaps take the background colour in OPAQUE mode.
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
BOOL LineTo(HDC hdc, int x, int y);
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pt);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* rc);
// A dotted rectangle drawn by inverting every other pixel of its border:
// drawing it twice leaves the picture as it was.
BOOL DrawFocusRect(HDC hdc, const RECT* rc);

// Brushes. A pattern brush copies the bitmap (the bitmap may be deleted
// afterwards); a monochrome pattern draws its 0 bits in the text colour and
// its 1 bits in the background colour. A hatch brush draws its lines in its
// colour over the background colour (OPAQUE) or over what is there
// (TRANSPARENT). Patterns are aligned to the brush origin in device pixels.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetBrushOrgEx(HDC hdc, LPPOINT pt);

// Regions: sets of pixels made of rectangles (right and bottom exclusive).
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rc);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, LPRECT rc);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rc);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);

// Clipping. The region given to SelectClipRgn is in device coordinates and
// copied (null removes the clip); the rectangles of IntersectClipRect and
// ExcludeClipRect are logical. Each returns the kind of the new clip region.
int SelectClipRgn(HDC hdc, HRGN rgn);
int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
// The bounds of what can be drawn, logical; returns the clip's kind.
int GetClipBox(HDC hdc, LPRECT rc);
// 1 with a copy of the clip region, 0 when there is none, -1 on error.
int GetClipRgn(HDC hdc, HRGN rgn);
BOOL PtVisible(HDC hdc, int x, int y);

// Saved states: objects, colours, modes, origins, clip and position.
// RestoreDC(-1) restores the last; a positive level restores that one and
// drops the later ones.
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);

// MM_TEXT only.
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT pt);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT pt);
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL LPtoDP(HDC hdc, LPPOINT points, int count);
BOOL DPtoLP(HDC hdc, LPPOINT points, int count);

// A bitmap resource (a packed DIB of 1, 4, 8, 16, 24 or 32 bits) as a bitmap
// of the screen's format; null when it is missing or malformed.
HBITMAP LoadBitmap(HINSTANCE module, LPCTSTR name);
inline HBITMAP LoadBitmapA(HINSTANCE module, LPCTSTR name) { return LoadBitmap(module, name); }
