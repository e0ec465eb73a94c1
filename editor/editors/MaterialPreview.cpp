/*
 * Draws pictures and movie frames, scaled to fit, into an off-screen bitmap that the dialog later
 * copies to its preview frame, and serves the editors' path, font and colour fields. The bitmap
 * has to be created at the frame's size first; the drawing functions then clear and fill it, and
 * painting copies it without scaling. Each drawing context taken from the bitmap is released
 * before the function returns. Nothing is kept here between calls: the dialog, bitmap and colours
 * belong to the caller.
 */
#include "editor/editors/MaterialPreview.h"

#include "engine/database/CObjectData.h"
#include "engine/database/PathUtil.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CMovieClip.h"
#include "engine/media/PictureFiles.h"
#include "platform/framework/CColorDialog.h"
#include "platform/framework/CDialog.h"
#include "platform/framework/CPaintDC.h"
#include "platform/gdi/CDC.h"
#include "platform/window/ShellDrop.h"
#include "resources/editor/resource.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

DRAWRECT PreviewRect(LONG w, LONG h, LONG W, LONG H)
{
    // Starting at 1 keeps a small picture at its own size. A 640 x 480 picture in a 160 x 160 box
    // gives s = max(1, 4, 3) = 4, so it lands at (0, 20) with size 160 x 120. A box side of zero
    // is skipped to avoid dividing by it.
    double s = 1.0;
    if (W > 0)
        s = std::max(s, double(w) / double(W));
    if (H > 0)
        s = std::max(s, double(h) / double(H));
    DRAWRECT r;
    r.x = LONG(W / 2 - (w / 2) / s);
    r.y = LONG(H / 2 - (h / 2) / s);
    r.width = LONG(w / s);
    r.height = LONG(h / s);
    return r;
}

BOOL CreatePreviewBitmap(CDialog* pDlg, CDIBitmap* pBitmap, int nFrameId)
{
    CWnd* frame = pDlg->GetDlgItem(nFrameId);
    if (!frame || !pBitmap)
        return FALSE;
    RECT rc;
    frame->GetClientRect(&rc);
    return pBitmap->Create(nullptr, rc.right - rc.left, rc.bottom - rc.top, 24, FALSE) == DIB_OK;
}

void ClearPreview(CDIBitmap* pBitmap)
{
    if (!pBitmap)
        return;
    if (CDC* dc = pBitmap->GetDC(nullptr)) {
        dc->PatBlt(0, 0, pBitmap->GetWidth(), pBitmap->GetHeight(), BLACKNESS);
        pBitmap->ReleaseDC();
    }
}

void ShowPictureInPreview(CDIBitmap* pBitmap, CDrawSurface* pPicture)
{
    // Clearing comes before the null test, so a null picture leaves the preview black instead of
    // showing the previous one.
    ClearPreview(pBitmap);
    if (!pBitmap || !pPicture)
        return;
    CDC* dc = pBitmap->GetDC(nullptr);
    if (!dc)
        return;
    LONG w = LONG(pPicture->GetWidth()), h = LONG(pPicture->GetHeight());
    DRAWRECT dest = PreviewRect(w, h, pBitmap->GetWidth(), pBitmap->GetHeight());
    DRAWRECT source{0, 0, w, h};
    // A very flat picture can shrink to nothing: 1000 x 1 in a 100 x 100 box has s = 10 and height
    // 0, and is not drawn.
    if (dest.width > 0 && dest.height > 0)
        pPicture->DrawRectToDC(dc, &dest, &source);
    pBitmap->ReleaseDC();
}

LONG DrawMovieInPreview(CDIBitmap* pBitmap, CMovieClip& movie, DWORD nElapsed)
{
    LONG length = movie.m_Length;
    if (length <= 0 || !pBitmap)
        return -1;
    // The movie loops: with a length of 3000, an elapsed time of 7500 shows position 1500. The
    // length was checked to be positive, so the modulo cannot divide by zero.
    LONG position = LONG(nElapsed % DWORD(length));
    ClearPreview(pBitmap);
    CDC* dc = pBitmap->GetDC(nullptr);
    if (!dc)
        return -1;
    DRAWRECT dest = PreviewRect(LONG(movie.GetWidth()), LONG(movie.GetHeight()), pBitmap->GetWidth(),
                                pBitmap->GetHeight());
    INT result = movie.DrawToDC(dc, &dest, position);
    pBitmap->ReleaseDC();
    return result == 0 ? position : -1;
}

POINT PreviewFramePosition(CDialog* pDlg, int nFrameId)
{
    POINT pt{0, 0};
    if (CWnd* frame = pDlg->GetDlgItem(nFrameId)) {
        CRect rc;
        frame->GetWindowRect(&rc);
        // GetWindowRect answers in screen coordinates, while painting needs the dialog's own.
        // Without the frame control the result stays (0, 0).
        pDlg->ScreenToClient(&rc);
        pt.x = rc.left;
        pt.y = rc.top;
    }
    return pt;
}

void PaintPreview(CDialog* pDlg, CDC* pDC, CDIBitmap* pBitmap, int nFrameId)
{
    if (!pDC || !pBitmap)
        return;
    CDC* src = pBitmap->GetDC(pDC);
    if (!src)
        return;
    POINT pt = PreviewFramePosition(pDlg, nFrameId);
    pDC->BitBlt(pt.x, pt.y, pBitmap->GetWidth(), pBitmap->GetHeight(), src, 0, 0, SRCCOPY);
    pBitmap->ReleaseDC();
}

CString MaterialSourcePath(const CObjectData* pMaterial)
{
    if (!pMaterial || !pMaterial->m_pSourcePath)
        return CString();
    return *pMaterial->m_pSourcePath;
}

CString PathExtensionOf(const CString& path)
{
    char ext[MAX_PATH] = {};
    if (!GetPathExtension(ext, sizeof ext, path))
        return CString();
    return CString(ext);
}

CString PathFileNameOf(const CString& path)
{
    // Only '/' counts as a separator: "a/b.bmp" gives "b.bmp", and a path without one comes back
    // whole.
    int slash = path.ReverseFind('/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

CString FirstDroppedFile(HDROP hDrop)
{
    if (!hDrop || ::DragQueryFile(hDrop, 0xFFFFFFFF, nullptr, 0) == 0)
        return CString();
    // With no buffer, DragQueryFile returns the length without the terminator, hence the extra
    // byte. The drop handle is not finished here; that stays with the caller.
    UINT len = ::DragQueryFile(hDrop, 0, nullptr, 0);
    std::vector<char> buf(len + 1, '\0');
    ::DragQueryFile(hDrop, 0, buf.data(), len + 1);
    return CString(buf.data());
}

CDrawSurface* LoadPictureFile(const CString& path)
{
    // The extension is tested first, so other files are never opened. The caller owns the returned
    // surface and must delete it.
    if (path.IsEmpty() || !IsPictureFile(PathExtensionOf(path)))
        return nullptr;
    CDrawSurface* picture = new CDrawSurface;
    if (picture->LoadFile(path, 0) != 0 || picture->GetWidth() == 0) {
        delete picture;
        return nullptr;
    }
    return picture;
}

COLORREF TransparentKeyColour(COLORREF textColour)
{
    // The key can never equal the text colour: white needs red 255, which a red below 11 rules
    // out, and black needs red 0, which 11 or more rules out. Green and blue therefore need no
    // test.
    return GetRValue(textColour) < 11 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

const char* FontStyleText(const LOGFONT& font)
{
    // Any weight above FW_NORMAL (400) counts as bold, so 500 does too.
    bool bold = font.lfWeight > FW_NORMAL;
    if (font.lfItalic)
        return bold ? "斜体太字" : "斜体";
    return bold ? "太字" : "標準";
}

void ShowFontInformation(CDialog* pDlg, const LOGFONT& font)
{
    CString face(font.lfFaceName);
    pDlg->SetDlgItemText(IDC_MAT_FONT_FACE, face);
    pDlg->SetDlgItemText(IDC_MAT_FONT_STYLE, FontStyleText(font));
    CString size;
    // lfHeight is negative when it gives the character height, so -12 is shown as 12.
    size.Format("%d", std::abs(static_cast<int>(font.lfHeight)));
    pDlg->SetDlgItemText(IDC_MAT_FONT_SIZE, size);
}

void PaintSwatch(CDialog* pDlg, int nButtonId, COLORREF colour)
{
    CWnd* button = pDlg->GetDlgItem(nButtonId);
    if (!button)
        return;
    // This paints straight onto the button and is not remembered, so it has to be repeated after
    // the button redraws itself.
    CClientDC dc(button);
    RECT rc;
    button->GetClientRect(&rc);
    dc.FillSolidRect(&rc, colour);
}

BOOL ChooseSwatchColour(CDialog* pDlg, COLORREF& colour)
{
    CColorDialog dlg(colour, CC_FULLOPEN | CC_RGBINIT, pDlg);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    colour = dlg.GetColor();
    return TRUE;
}
