// CFrameWnd: a top-level or child frame window of the framework. It is made
// from the framework's frame class (or a class of its own) with the sunken
// client edge, deletes its object when its window is gone, and ends the
// message loop when it was the application's main window.
#pragma once

#include "platform/framework/CWnd.h"

class CFrameWnd : public CWnd {
public:
    CFrameWnd() = default;

    // The window class of frames made without a class of their own.
    static LPCTSTR FrameClassName();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Frames are made with new and die with their window.
    void PostNcDestroy() override;

    void OnNcDestroy();

    DECLARE_MESSAGE_MAP()
};
