// The editor's tool windows: process-wide objects whose windows the main
// frame creates, shows, hides and places. Each tool window has one entry
// here; a window whose dialog is not in the program yet has none.
#pragma once

#include "platform/core/Types.h"

class CInformationDialog;
class CWnd;

extern CInformationDialog g_InformationDialog;


// Creates every tool window (hidden) with the frame as parent. FALSE when
// one could not be made.
BOOL CreateToolWindows(CWnd* pFrame);
// Stores their rectangles and destroys them.
void DestroyToolWindows();
// Enables or disables the main window and the tool windows that edit (the
// information window is left as it is).
void EnableMainWindows(bool bEnable);
