// The full-screen saver: a pop-up over the whole screen whose input and
// activation end the run by the exit rules. The frame timer then ends the
// process.
#pragma once

#include "saver/CSaverWnd.h"
#include "saver/ExitRules.h"

class CFullScreenWnd : public CSaverWnd {
public:
    CFullScreenWnd();
    // With the data of the given saver file.
    explicit CFullScreenWnd(LPCTSTR lpszProgram);
    ~CFullScreenWnd() override;

    // Creates the window over the screen; it counts as visible once the
    // scene is loaded and the timer runs.
    BOOL CreateFullScreen();

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnDestroy();
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    BOOL OnNcActivate(BOOL bActive);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

    // The stored mouse position lives here.
    CExitRules m_ExitRules;

protected:
    void OnButton();
    void OnKey(UINT nChar, UINT nFlags);

    DECLARE_MESSAGE_MAP()
};
