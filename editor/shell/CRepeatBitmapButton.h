// A push button that sends its command as soon as it is pressed and, while
// held, again from half a second on, as long as the owner asks for repeats.
// The repeats come from a timer of the button, so the program keeps running
// its messages in the meantime. Owners that act on the command only while
// m_bPressed is set ignore the ordinary click that the release sends.
#pragma once

#include "platform/framework/CButton.h"
#include "platform/gdi/Gdi.h"

class CRepeatBitmapButton : public CButton {
public:
    CRepeatBitmapButton();
    ~CRepeatBitmapButton() override;

    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
    // Up, down, focus and disabled images from bitmap resources; FALSE when
    // the up image is missing. A missing other image is the up image.
    virtual BOOL LoadBitmaps(UINT nIDUp, UINT nIDDown, UINT nIDFocus, UINT nIDDisabled);

    BOOL m_bAutoRepeat = FALSE;
    BOOL m_bPressed = FALSE;
    DWORD m_dwDisabledStyle = 0;  // only WS_DISABLED is read
    HBITMAP m_hBitmapUp = nullptr;
    HBITMAP m_hBitmapDown = nullptr;
    HBITMAP m_hBitmapFocus = nullptr;
    HBITMAP m_hBitmapDisabled = nullptr;

    static const DWORD kFirstRepeatDelay = 500;  // ms from the press
    static const UINT kRepeatInterval = 10;      // ms between repeats after it
    static const UINT_PTR kRepeatTimer = 0x5250;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnTimer(UINT_PTR nIDEvent);

protected:
    DECLARE_MESSAGE_MAP()

private:
    void SendCommand();
    void StopRepeat();
    void FreeBitmaps();

    DWORD m_dwRepeatEnd = 0;
    DWORD m_dwRepeatStart = 0;
    bool m_bTimer = false;
};
