// The workspace: the one view of the editor's document. It shows the
// project's world at the current frame with the project screen in the middle
// of a larger canvas, so that placements partly or wholly off screen stay
// visible. Every paint composes the frame on the canvas at zoom 1, then
// copies the visible part, zoomed, into the back buffer and from there to the
// window.
//
// Coordinates: world (0, 0) is the centre of the project screen; canvas =
// world + half the canvas size; client = canvas x zoom - origin.
#pragma once

#include "platform/framework/Afx.h"
#include "platform/framework/COleDropTarget.h"

class CProgramData;
class CWorkSurface;

class CVelmoriaView : public CScrollView {
    DECLARE_DYNCREATE(CVelmoriaView)
public:
    // Bits of m_GridLineVisibleFlag and of g_SViewMarkID.
    enum { gridCentreLines = 0x1, gridScreenBorder = 0x2 };
    enum { markMotionPath = 0x1, markKeys = 0x2 };

    CVelmoriaView();
    ~CVelmoriaView() override;

    // Lays the view out and makes the canvas afresh (after a project opens,
    // a screen-mode change and a zoom change). A canvas that cannot be made
    // is reported and the view stays without one, so the project can still
    // be saved.
    void RecreateSurfaces();
    // Canvas size from the project screen and the desktop, scroll sizes and
    // the origin; the argument is not used.
    void UpdateLayout(LPARAM lUnused = 0);
    // Scrolls the canvas centre to the middle of the client area.
    void CenterView();
    // A client position becomes the world position under it.
    void ClientToCanvas(POINT& pt) const;
    // The zoom commands: 0.5, 1 or 2, keeping the world point under the
    // client centre where it is.
    void SetZoom(double dZoom);

    double GetZoom() const { return m_dZoom; }
    int GetCanvasWidth() const { return m_nCanvasWidth; }
    int GetCanvasHeight() const { return m_nCanvasHeight; }
    POINT GetOrigin() const { return {m_nOriginX, m_nOriginY}; }
    POINT GetScrollXY() const { return {m_nScrollX, m_nScrollY}; }

    BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
    void OnDraw(CDC* pDC) override;

    int OnCreate(LPCREATESTRUCT lpcs);
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnZoomHalf();
    void OnZoomOne();
    void OnZoomTwo();
    void OnCentreLines();
    void OnUpdateCentreLines(CCmdUI* pCmdUI);
    void OnScreenBorder();
    void OnUpdateScreenBorder(CCmdUI* pCmdUI);

    COleDropTarget m_DropTarget;
    UINT m_nObjectFormat = 0;
    UINT m_nKeyFormat = 0;
    HGLOBAL m_hObjectDrag = nullptr;
    HGLOBAL m_hKeyDrag = nullptr;
    BYTE m_nHandleState = 0;
    int m_nCanvasWidth = 0;
    int m_nCanvasHeight = 0;
    int m_nProjectWidth = 0;
    int m_nProjectHeight = 0;
    int m_nProjectBits = 0;
    int m_nOriginX = 0;
    int m_nOriginY = 0;
    int m_nScrollX = 0;
    int m_nScrollY = 0;
    double m_dZoom = 1.0;
    HICON m_hShownKeyIcon = nullptr;
    HICON m_hHiddenKeyIcon = nullptr;
    int m_GridLineVisibleFlag = gridCentreLines | gridScreenBorder;
    BYTE m_nMirrorState = 0;
    CProgramData* m_pResizeBackup = nullptr;
    bool m_bInLayout = false;

protected:
    // One scroll message of either bar.
    void ScrollAxis(int nBar, UINT nSBCode, UINT nPos);
    void SetAxisPosition(int nBar, int nPos);
    void LayoutForClient(int cw, int ch);
    void Redraw();
    void DrawGuides(CDC* pDC);
    void DrawSelectionMarks(CDC* pDC, int nFrame);
    void DrawPathAndKeys(CDC* pDC, CProgramData& placement, int nFrame);
    void ToggleGrid(int nBit);

    DECLARE_MESSAGE_MAP()
};

extern CVelmoriaView* g_pView;
// The canvas (canvas size, the frame at zoom 1) and the back buffer (client
// size, the visible part zoomed).
extern CWorkSurface* g_pViewCanvas;
extern CWorkSurface* g_pViewBackBuffer;
// Bit 0: the selected placement's motion path, bit 1: its key marks.
extern INT g_SViewMarkID;
// Set while a continuous BMP output runs: the view then composes the whole
// canvas and draws no selection marks.
extern BYTE g_bBmpOutputRunning;
