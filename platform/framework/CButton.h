// The framework's button control.
#pragma once

#include "platform/framework/CWnd.h"

// Wraps the button window class: the calls turn into BM_ messages, so check, highlight and image
// are kept by the control and not in this object. Drawing runs the other way, from the parent's
// WM_DRAWITEM through OnChildNotify to the virtual DrawItem.
class CButton : public CWnd {
public:
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(WC_BUTTON, lpszCaption, dwStyle, rect, pParentWnd, nID);
    }
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(bHighlight)); }
    // The button's own style bits are the low 16; the general window styles above them are masked
    // off.
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
    HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON)); }
    // Owner-drawn buttons draw here (WM_DRAWITEM handed back by their parent).
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message != WM_DRAWITEM)
            return CWnd::OnChildNotify(message, wParam, lParam, pResult);
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        // The result pointer may be null. The message counts as handled even when DrawItem is not
        // overridden and draws nothing.
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
};

// A button drawn by its object (owner drawing); the images are the derived
// class's own.
class CBitmapButton : public CButton {
public:
    void SizeToContent() {}
};
