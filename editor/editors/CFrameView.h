// The timeline: one row per placement of g_ProgramList, one column per
// frame. It owns the editor's current frame and the placement selection,
// and paints everything itself into a client-sized back buffer.
#pragma once

#include "platform/core/Arrays.h"
#include "platform/core/CString.h"
#include "platform/framework/COleDropTarget.h"
#include "platform/framework/CScrollView.h"
#include "platform/framework/DragDropView.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/CommCtrl.h"

#include <functional>
#include <memory>
#include <vector>

class CCmdUI;
class CObjectData;
class CProgramData;
class COleDataObject;

class CFrameView : public CScrollView, public vel::DragDropView {
    DECLARE_DYNAMIC(CFrameView)
public:
    // Hit bits of HitTest and ClickAt.
    enum { hitFrame = 1, hitName = 2, hitRow = 4, hitHeader = 8 };
    // ClickAt flags.
    // The exit status after a failed reload.
    enum { kReloadFailedExitCode = 1 };
    enum { clickRedraw = 1, clickControl = 2, clickShift = 4, clickRight = 8 };

    CFrameView();
    ~CFrameView() override;

    int GetCurrentFrame();
    void SetCurrentFrame(int nFrame, int nRedraw, int nMode);
    // The play loop's frame, set without scrolling the timeline.
    void SetPlayFrame(int nFrame) { m_nCurrentFrame = nFrame; }
    int GetSelectedProgram() const;
    void SelectProgram(int nRow, int nRedraw, int nExclusive, int nNoScroll);
    void SelectRow(int nRow, UINT nFlags, int nRedraw);
    UINT ClickAt(int x, int y, UINT nFlags);
    UINT HitTest(int x, int y, int& nFrame, int& nRow) const;
    void UpdateLayout(int nReloadRows, int nRedraw);
    void ReloadPrograms();
    int UpdateDataBase();
    void StepForward();
    void StepBack();
    BOOL IsKeyAtCurrentFrame();
    void ResetView();
    // Keys that the timeline handles itself (Left, Right, Up, Down). TRUE
    // when the key was taken.
    BOOL OnKey(UINT nChar);
    // Row extension commands: the previous or next row joins the selection.
    void ExtendUp();
    void ExtendDown();
    // Drops the rows' evaluation copies, so that the next paint takes new
    // ones (after the keys of a placement changed).
    void InvalidateRows();

    // Adds a placement of the material with its default key script at the
    // current frame (mode 0: dropped on the timeline at x, y; 1: dropped on
    // the workspace at canvas x, y; 2: at x, y as given). The caller reloads
    // the rows afterwards.
    void AddNewProgram(CObjectData* pObject, int x, int y, int nMode);
    // AddNewProgram, then the rows are reloaded and the new row 0 selected.
    void AddNewProgramAndSelect(CObjectData* pObject, int x, int y, int nMode);

    // Editing commands of the focused placement at the current frame.
    void OnKeyCopy();
    void OnKeyCut();
    void OnKeyPaste();
    void OnDeleteKey();
    void OnDeleteMaterial();
    void OnPrevKey();
    void OnNextKey();
    void OnEditKey();
    void OnEditMaterial();
    void OnLaunchEditor();
    // The focused placement, null without one.
    CProgramData* FocusedProgram() const;
    // A row is focused and its key governing the current frame lies on it.
    BOOL CanCopyKey();
    // A row is focused and the clipboard holds a key line of this program.
    BOOL CanPasteKey();
    // The key line on the clipboard; TRUE when it put it there.
    BOOL CopyKey();
    // The context menu at a client point, without the items that do not
    // apply; ContextMenuItems lists the commands it keeps.
    void ShowContextMenu(int x, int y);
    // The same menu at a screen point, for another window (the workspace
    // view); its commands come to the timeline.
    void ShowContextMenuAt(POINT ptScreen);
    std::vector<UINT> ContextMenuItems();

    // Drags started from the timeline (run nested until the drop) and the
    // drops it takes. A drop that fails its checks changes nothing.
    BOOL TryStartDrag(UINT nHitBits, CPoint point);
    BOOL StartKeyDrag();
    BOOL StartRowDrag(CPoint point);
    // Drags the block, offered in the format, as drag kind nKind (1 a key,
    // 2 rows) until it is dropped; TRUE when a target took it.
    BOOL RunDrag(HGLOBAL hBlock, UINT nFormat, int nKind);
    BOOL IsRowDropAllowed(CPoint point);
    BOOL DropRows(CPoint point);
    BOOL DropKey(CPoint point);
    DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    void OnDragLeave() override;
    BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;

    void OnDraw(CDC*) override {}
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Commands of the shared key table that the timeline has no handler for
    // (play) go to the window around it.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnInitialUpdate() override;
    void PostNcDestroy() override;

    // Geometry and model (read by the frame editor and the tests).
    int m_bFullRow = 0;
    int m_bPaintEnabled = 1;
    int m_bClientWidthSelection = 1;
    int m_nCurrentFrame = 1;
    int m_nRowCount = 0;
    int m_nHeaderColumns = 0;
    int m_nVisibleColumns = 0;
    int m_nHPos = 0;
    int m_nVPos = 0;
    int m_cxSmallIcon = 16;
    int m_cySmallIcon = 16;
    int m_nFrameColumnWidth = 16;
    int m_nHeaderBaseHeight = 16;
    int m_nRowHeight = 32;
    int m_nNameColumnWidth = 150;
    int m_cxClient = 0;
    int m_cyClient = 0;
    int m_nStateImageOffset = 0;
    int m_nNumberFieldWidth = 16;
    COLORREF m_crText, m_crTextBk, m_crBk;
    COLORREF m_crSelText, m_crSelTextBk, m_crSelFill;
    COLORREF m_crCurText, m_crCurTextBk, m_crCurFill;
    // Column model: widths, column 0 the name column; ColumnLabel gives the
    // labels.
    std::vector<int> m_ColumnWidths;
    CString ColumnLabel(int nColumn) const;
    // Row model: the placement of every row, in g_ProgramList order.
    std::vector<CProgramData*> m_RowItems;
    // Shows the 0-based frame in the frame editor's label.
    std::function<void(int)> m_TimeLabel;
    // How many evaluation copies have been made (each row keeps one).
    int m_nCopiesMade = 0;

    // Editing state: the registered formats, the drop target, the drag of
    // this view that is running (0 none, 1 key, 2 rows) with its serial
    // number and picture, and the drag image shown over the view.
    UINT m_cfKeyClip = 0, m_cfKeyDrag = 0, m_cfRowDrag = 0;
    COleDropTarget m_DropTarget;
    int m_nDragKind = 0;
    DWORD m_nDragSerial = 0;
    HBITMAP m_hDragPicture = nullptr;
    int m_cxDragPicture = 0, m_cyDragPicture = 0;
    HIMAGELIST m_hDragImage = nullptr;
    POINT m_DragPoint = {0, 0};
    BYTE m_bResizing = 0;

    // Paints the whole client area into the back buffer (what WM_PAINT
    // shows).
    void PaintBuffer();
    HDC GetBufferDC() const { return m_hBufferDC; }
    void DrawItem(int nIndex, HDC hdc, const RECT& rcItem, CProgramData* pPlacement, BOOL bDragImage);

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnUpdateKeyCopy(CCmdUI* pCmdUI);
    void OnUpdateKeyPaste(CCmdUI* pCmdUI);
    void OnUpdateFocused(CCmdUI* pCmdUI);
    void OnUpdateDeleteKey(CCmdUI* pCmdUI);
    void OnExtendUp() { ExtendUp(); }
    void OnExtendDown() { ExtendDown(); }
    void OnUndo();
    LRESULT OnSetImageList(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetTextColor(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetTextBkColor(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetBkColor(WPARAM wParam, LPARAM lParam);
    void OnRedo();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateScrollSizes();
    void ReadPositions();
    void ApplyPositions();
    void ReplaceBuffer(int cx, int cy);
    void FreeBuffer();
    void RedrawNow();
    void UpdateNumberField();
    void RepaintSelectedRows(CWnd* pOther);
    void DrawStateRun(HDC hdc, int nStrip, int x, int y, int nCells);
    void DrawGridAndHeader(HDC hdc, int nRowsDrawn);
    void Scroll(int nBar, UINT nSBCode);
    void EndDragImage();
    void ShowDragImage(COleDataObject* pDataObject, CPoint point);
    void FreeDragPicture();

    HDC m_hBufferDC = nullptr;
    HBITMAP m_hBuffer = nullptr;
    DWORD* m_pBufferBits = nullptr;
    int m_cxBuffer = 0;
    int m_cyBuffer = 0;
    HGDIOBJ m_hOldBuffer = nullptr;
    HFONT m_hFont = nullptr;
    HFONT m_hBoldFont = nullptr;
    HICON m_hMarker = nullptr;
    HICON m_hKindIcons[5] = {};
    int m_nCountForNumberField = -1;
    int m_nCurrentFrameDepth = 0;
    // What each row keeps across paints: its evaluation copy, and its
    // number and name as fitted into their fields.
    struct RowCache {
        std::unique_ptr<CProgramData> copy;
        CProgramData* source = nullptr;
        CString name, fittedName, fittedNumber;
        int nameWidth = -1, nameOffset = -1, numberWidth = -1;
    };
    std::vector<RowCache> m_RowCaches;
    RowCache& Row(int nIndex, CProgramData* pPlacement);
    std::vector<int> m_KeyCells;
    struct GridLine {
        int x, y1, y2;
    };
    std::vector<GridLine> m_GridVerticals;
};

// Text fitted into the width less the offset with "..." at its end (never
// splitting a double-byte character).
CString FitTextWithEllipsis(HDC hdc, const CString& text, int nWidth, int nOffset);
