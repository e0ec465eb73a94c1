// Internal to the layer: windows of other processes. A handle that crosses a
// process is the window's native X11 id; a foreign window's HWND is that id
// itself, so a number read from a command line is a usable handle. Our own
// handles are small table numbers below the first id an X server gives a
// client (0x200000), so the two never meet.
#pragma once

#include "platform/window/WinUser.h"

#include <cstddef>
#include <cstdint>

class QWidget;
struct xcb_connection_t;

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

// The host's X connection (null without one), an atom of a name, and the
// message type of the requests between our processes.
xcb_connection_t* XConnection();
uint32_t XAtom(xcb_connection_t* c, const char* name, size_t length);
uint32_t XMessageAtom(xcb_connection_t* c);
// Sends a request of that type, with its three values, to the client that
// created the window; false when the server refused it.
bool SendXMessage(xcb_connection_t* c, uint32_t id, uint32_t data0, uint32_t data1, uint32_t data2);
// Our window of a native id (null for none), and a native id as a handle.
HWND OwnWindowOf(uint32_t id);
HWND HandleOf(uint32_t id);
// A request from another process for one of our windows (other than
// WM_CLOSE): run from the event loop, never inside the host's filter.
void QueueForeignRequest(HWND hWnd, uint32_t request, uint32_t arg1, uint32_t arg2);
// The top-level windows of the display, topmost first: GW_CHILD of the
// desktop and GW_HWNDNEXT/GW_HWNDPREV of a top-level window. handled is
// false when the call is not about top-level windows.
HWND TopLevelRelative(HWND hWnd, UINT cmd, bool* handled);
// Copies the data into a property of the foreign window and asks its
// process to deliver WM_COPYDATA; false when it could not be sent.
bool SendCopyDataToForeign(HWND hWnd, WPARAM sender, const void* copyData);
// Keeps the window's properties on its native window (after the host made
// a new one for it).
void RestampProperties(HWND hWnd);
void ForgetProperties(HWND hWnd);
// Another process's top-level window: whether it is minimised, and the
// requests to its process to show it (SW_RESTORE, SW_SHOW, SW_SHOWNORMAL)
// or bring it to the foreground. False when the request could not be sent.
bool IsForeignIconic(HWND hWnd);
bool ShowForeignWindow(HWND hWnd, int nCmdShow);
bool ForegroundForeignWindow(HWND hWnd);

} // namespace win
} // namespace vel
