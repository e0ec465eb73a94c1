// Helpers of the material editors: the scaled picture preview, the paths
// they test, the font and colour fields and the transparent-key rule.
#pragma once

#include "engine/media/CDrawSurface.h"
#include "platform/core/CString.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiText.h"
#include "platform/window/WinUser.h"

class CDC;
class CDialog;
class CDIBitmap;
class CMovieClip;
class CObjectData;

// Where a picture of w x h goes in a box of W x H: centred, scaled down by
// max(1, w / W, h / H).
DRAWRECT PreviewRect(LONG w, LONG h, LONG W, LONG H);
// The preview bitmap at the client size of the dialog's preview frame.
BOOL CreatePreviewBitmap(CDialog* pDlg, CDIBitmap* pBitmap, int nFrameId);
void ClearPreview(CDIBitmap* pBitmap);
// Clears the preview and draws the picture into it as PreviewRect says.
void ShowPictureInPreview(CDIBitmap* pBitmap, CDrawSurface* pPicture);
// Clears the preview and draws the movie's frame at nElapsed ms modulo its
// length into it as PreviewRect says; returns that position, -1 when the
// movie has no length or nothing could be drawn.
LONG DrawMovieInPreview(CDIBitmap* pBitmap, CMovieClip& movie, DWORD nElapsed);
// The frame's top-left corner in the dialog's client coordinates.
POINT PreviewFramePosition(CDialog* pDlg, int nFrameId);
// Copies the preview bitmap into the dialog at the frame's corner.
void PaintPreview(CDialog* pDlg, CDC* pDC, CDIBitmap* pBitmap, int nFrameId);

// The material's source path; empty when it has none (embedded media and
// new materials).
CString MaterialSourcePath(const CObjectData* pMaterial);
// The path's extension with its dot, "" when it has none.
CString PathExtensionOf(const CString& path);
// The path's name and extension.
CString PathFileNameOf(const CString& path);
// The first file of a drop, empty when there is none.
CString FirstDroppedFile(HDROP hDrop);
// A picture file by its extension, loaded as a surface: null when either
// fails.
CDrawSurface* LoadPictureFile(const CString& path);

// The key colour of a transparent text background: white for a text whose
// red component is below 11, else black.
COLORREF TransparentKeyColour(COLORREF textColour);
// "標準", "斜体", "太字" or "斜体太字".
const char* FontStyleText(const LOGFONT& font);
// Face, style and size of the font into the three font fields.
void ShowFontInformation(CDialog* pDlg, const LOGFONT& font);
// Fills the client area of a swatch button with the colour.
void PaintSwatch(CDialog* pDlg, int nButtonId, COLORREF colour);
// Runs the colour dialog from the colour; TRUE with the choice in colour.
BOOL ChooseSwatchColour(CDialog* pDlg, COLORREF& colour);
