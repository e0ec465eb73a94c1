// The picture shown while the editor starts (bitmap 127), centred on the
// screen above the main frame until start-up ends.
#pragma once

#include "platform/framework/CWnd.h"
#include "platform/gdi/CGdiObject.h"

class CSplashWindow : public CWnd {
public:
    CSplashWindow();
    ~CSplashWindow() override;

    // Whether ShowSplashScreen shows anything (set from the command line).
    static void EnableSplashScreen(BOOL bEnable);
    // Creates and paints the splash window when enabled and none is up.
    static void ShowSplashScreen(CWnd* pParentWnd);
    // Destroys the splash window, if any.
    static void HideSplashScreen();
    // The window up now, or null.
    static CSplashWindow* GetSplashWindow();

protected:
    BOOL Create(CWnd* pParentWnd);
    void PostNcDestroy() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);

    CBitmap m_bitmap;
    int m_nWidth = 0;
    int m_nHeight = 0;

    DECLARE_MESSAGE_MAP()
};
