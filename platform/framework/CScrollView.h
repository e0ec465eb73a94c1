// CScrollView: a view larger than its window. Its scroll bars move the
// viewport origin of the drawing context (OnPrepareDC), so that OnDraw draws
// in the view's own coordinates; positions are clamped to the total size
// less the client size.
#pragma once

#include "platform/framework/CView.h"
#include "platform/window/ScrollWindow.h"

#define MM_TEXT 1

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView() = default;

    static const SIZE sizeDefault;

    // Total size, page and line steps (sizeDefault: a tenth and a
    // hundredth of the total).
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    CSize GetTotalSize() const { return CSize(m_totalLog.cx, m_totalLog.cy); }
    void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
    CPoint GetScrollPosition() const;
    CPoint GetDeviceScrollPosition() const;
    void ScrollToPosition(POINT pt);
    // Scrolls by a number of pixels (clamped); TRUE when the view moved.
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);
    virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
    void OnPrepareDC(CDC* pDC, void* pInfo = nullptr) override;

    void OnSize(UINT nType, int cx, int cy);
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    LRESULT OnMouseWheelMessage(WPARAM wParam, LPARAM lParam);

protected:
    int m_nMapMode = 0;
    SIZE m_totalLog = {0, 0};
    SIZE m_totalDev = {0, 0};
    SIZE m_pageDev = {0, 0};
    SIZE m_lineDev = {0, 0};
    POINT m_pos = {0, 0};  // the device scroll position

    // Shows or hides the bars for the client size and clamps the position.
    void UpdateBars();
    int ClampAxis(int value, int total, int client) const;
    void ScrollToDevicePosition(POINT pt);
    // The position set to (x, y), already clamped: the bars follow and the
    // contents move by the difference.
    void MoveDevicePosition(int x, int y);

    DECLARE_MESSAGE_MAP()
};
