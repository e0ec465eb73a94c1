// CWaitCursor: the wait cursor for the lifetime of the object. The program's
// frames show it; a modal dialog or message box opened meanwhile keeps its
// own cursor.
#pragma once

#include "platform/framework/CCmdTarget.h"

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};

namespace vel {
// Tests: whether the window (a top-level window's widget or a child) shows
// the wait cursor now.
bool ShowsWaitCursorForTest(HWND hWnd);
} // namespace vel
