// The saver as the child of another program: it renders its frames into the
// host's shared memory, taking turns with the host through two mutexes (see
// engine/media/ChildSaverLink.h for the connection as a whole).
#pragma once

#include "platform/framework/CWnd.h"

#include <string>
#include <vector>

// The host's acknowledge and stand-by mutexes, opened by name.
extern HANDLE g_hAckMutex;
extern HANDLE g_hStandbyMutex;

// What the child mode builds on: its window and the drawing of one frame
// on g_pFrameSurface. The saver's own are the defaults; tests put in others.
struct ChildModeParts {
    // A new window object of the child mode (its construction prepares the
    // data); null ends the child.
    CWnd* (*pfnNewWindow)();
    // Creates the hidden child window inside hParent; it runs the frame loop
    // (RunChildFrameLoop) and returns when that ends.
    BOOL (*pfnCreateWindow)(CWnd* pWnd, const RECT& rect, HWND hParent);
    // Steps the frame clock and composes the frame on g_pFrameSurface.
    void (*pfnDrawFrame)();
};
ChildModeParts DefaultChildModeParts();
void SetChildModeParts(const ChildModeParts& parts);

// args: the command line's arguments after the program name (/in, window,
// A, S, atom, mapping, width, height, bits); g_hParentWnd is the host
// window. The start handshake, then the window whose creation runs the frame
// loop. Returns when the child is done; the caller ends the process.
void RunChildMode(const std::vector<std::string>& args);

// The frame loop, run at the end of the child window's creation: returns
// FALSE when the exchange with the host ends.
BOOL RunChildFrameLoop(CWnd* pSaverWnd);
