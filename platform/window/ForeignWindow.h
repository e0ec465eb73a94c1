// Internal to the layer: windows of other processes. A handle that crosses a
// process is the window's native X11 id; a foreign window's HWND is that id
// itself, so a number read from a command line is a usable handle. Our own
// handles are small table numbers below the first id an X server gives a
// client (0x200000), so the two never meet.
#pragma once

#include "platform/window/WinUser.h"

class QWidget;

namespace vel {
namespace win {

// True when the handle is not one of ours and names an existing X11 window.
bool IsForeignWindow(HWND hWnd);
bool ForeignClientRect(HWND hWnd, RECT* rect);
bool ForeignWindowRect(HWND hWnd, RECT* rect);
// The X11 parent as a handle (ours or foreign); null for a top-level window.
HWND ForeignParent(HWND hWnd);
// GW_CHILD: the topmost X11 child of a window (ours or foreign); GW_HWNDNEXT
// and GW_HWNDPREV: the foreign window below or above among its siblings.
HWND NativeRelative(HWND hWnd, UINT cmd);
// Messages to a window of another process. Only WM_CLOSE crosses; the
// owning process posts it to its window. False for anything else.
bool PostToForeign(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Puts a window of ours (a WS_CHILD being created) inside a foreign window.
void EmbedInForeign(HWND child, QWidget* widget, HWND foreignParent);
// Starts listening for the X11 events that reach our windows from outside
// (a close from another process, the loss of a foreign parent). Idempotent.
void WatchForeignEvents();
// True once the connection to the X server has broken (the server went, or
// a client cut ours off as xkill does). The host library then ends the
// program with exit, and its widgets must no longer be touched.
bool DisplayConnectionLost();
// Marks a native window of ours with our process id (_NET_WM_PID).
void StampProcessId(unsigned long nativeId);

} // namespace win
} // namespace vel
