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
#include "platform/framework/DragDropView.h"

#include <memory>

class CProgramData;
class CWorkSurface;

class CVelmoriaView : public CScrollView, public vel::DragDropView {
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

    // Editing on the workspace (CVelmoriaViewEdit.cpp): selecting, moving
    // placements and their key points by drag and drop inside the view,
    // scaling with the eight handles of a single selection, nudging with
    // the keyboard. Every edit writes a key at the current frame.

    // Bits of m_nHandleState: the handle under the mouse (1 top-left, 2
    // top-centre, 3 top-right, 4 right-centre, 5 bottom-right, 6
    // bottom-centre, 7 bottom-left, 8 left-centre), and a resize running.
    enum { handleMask = 0x0F, handleResizing = 0x80 };
    // Bits of m_nMirrorState: the scale was negative when the resize began.
    enum { mirrorX = 0x1, mirrorY = 0x2 };
    // Nudge axes and step classes (1, 5 and 10 units).
    enum { axisX = 0, axisY = 1 };

    // Placements that can be hit, selected, dragged, nudged and resized:
    // the material moves along a path that is not random motion, and the
    // placement is shown at the frame it was last evaluated at.
    static bool IsShownForEditing(const CProgramData& placement);
    // The placement at a world point: its index (selected alone unless it
    // already was), -2 when Shift or Ctrl add it to the selection, -1 when
    // it is not there.
    INT HitTestPlacement(INT nIndex, POINT ptWorld, UINT nFlags);
    // Selects what lies under a client point: -1 when nothing was hit (the
    // selection is then emptied).
    INT SelectAt(UINT nFlags, CPoint point);
    // Moves every selected placement by 1, 5 or 10 units (step class 0, 1,
    // 2); a negative direction is left or up.
    void Nudge(int nAxis, int nStepClass, int nDirection);
    // Escape while a resize runs: the placement as it was, nothing written.
    void CancelResize();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    void OnDragLeave() override;
    BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;

    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnDropFiles(HDROP hDropInfo);
    void OnNudgeCommand(UINT nID);
    void OnKeyEdit();
    void OnKeyDelete();
    void OnMaterialDelete();
    void OnMaterialEdit();
    void OnEditorLaunch();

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
    // The placement being resized (an index of g_ProgramList), -1 outside.
    INT m_nResizeIndex = -1;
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

    // Editing (CVelmoriaViewEdit.cpp).
    CProgramData* SelectedPlacement(INT_PTR nEntry) const;
    CProgramData* SinglePlacement() const;
    void RefreshInformation(int nFrame);
    void HandleKey(UINT nChar);
    void UpdateHandleHover(POINT ptWorld);
    int KeyPointAt(CProgramData& placement, POINT ptWorld) const;
    void RunKeyDrag(INT nIndex, int nKey, POINT ptWorld);
    void RunObjectDrag(CPoint point);
    BOOL StartResize(int nHandle);
    void ResizeTo(POINT ptWorld);
    void EndResize();
    // Ends the resize: the capture let go and the placement (returned;
    // nullptr when it is gone) put back as it was before the press, at the
    // current frame; backup takes that copy.
    CProgramData* PutBackResize(std::unique_ptr<CProgramData>& backup);
    DROPEFFECT DragObjectsOver(CPoint point);
    DROPEFFECT DragKeyOver(CPoint point);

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
