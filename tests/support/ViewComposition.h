// The workspace view's composition of the current frame, called directly as
// the continuous BMP output calls it: a hidden window gets no paint, but the
// view's drawing composes its canvas all the same. What the drawing copies
// on to the window goes to a scratch pixel.
#pragma once

#include "editor/shell/CVelmoriaView.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CWorkSurface.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/SurfaceDC.h"

// The view's drawing of the current frame on to its canvas.
inline void DrawViewCanvas()
{
    DWORD scratch = 0;
    HDC hdc = vel::CreateSurfaceDC(&scratch, 1, 1, 4, 32, 0, 0, 0);
    CDC dc;
    dc.Attach(hdc);
    g_pView->OnDraw(&dc);
    dc.Detach();
    ::DeleteDC(hdc);
}

// The same without the motion-path marks and the grid, as an output frame
// shows the scene; both come back afterwards.
inline void DrawViewScene()
{
    const INT marks = g_SViewMarkID;
    const int grid = g_pView->m_GridLineVisibleFlag;
    g_SViewMarkID = 0;
    g_pView->m_GridLineVisibleFlag = 0;
    DrawViewCanvas();
    g_SViewMarkID = marks;
    g_pView->m_GridLineVisibleFlag = grid;
}

// The width x height area of the canvas around its centre, in a new bitmap
// of the given depth; FALSE when the bitmap cannot be made.
inline bool CopyCanvasCentre(CDIBitmap& bitmap, int width, int height, int bits)
{
    if (bitmap.Create(nullptr, width, height, bits, FALSE) != 0)
        return false;
    CDC* canvas = g_pViewCanvas->GetDC();
    bitmap.GetDC(nullptr)->BitBlt(0, 0, width, height, canvas, g_pView->GetCanvasWidth() / 2 - width / 2,
                                  g_pView->GetCanvasHeight() / 2 - height / 2, SRCCOPY);
    bitmap.ReleaseDC();
    g_pViewCanvas->ReleaseDC(canvas);
    return true;
}
