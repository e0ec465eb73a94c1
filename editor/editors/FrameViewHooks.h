// What the timeline and the frame editor need from the windows around them
// (the workspace view, the main frame, the information window, the material
// creation window). The main frame fills these when it creates the tool
// windows; an empty hook does nothing.
#pragma once

#include "platform/core/Types.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/ShellDrop.h"

#include <functional>

class CObjectData;
class CWnd;

struct CFrameViewHooks {
    // Redraws the workspace view at once (invalidate, erase, update now).
    std::function<void()> redrawWorkspace;
    // The workspace view's window: the host of the background's child saver.
    std::function<CWnd*()> workspaceWindow;
    // Refreshes the information window for the frame.
    std::function<void(int nFrame)> refreshInformation;
    // Disables (0) or enables (1) the main window and the modeless dialogs.
    std::function<void(BOOL bEnable)> enableMainWindows;
    // The main window's undo and redo commands.
    std::function<void()> undo;
    std::function<void()> redo;
    // The material creation window: whether it is visible, and hiding or
    // showing it (at its stored rectangle).
    std::function<BOOL()> isCreateWindowVisible;
    std::function<void(BOOL bShow)> showCreateWindow;
    // The frame editor was closed (hidden): bit 1 of the tool-window flags
    // is cleared and stored.
    std::function<void()> frameEditorClosed;
    // The materials dialog's file drop: adds each dropped file as a material
    // and places it at the frame under the drop point (source code 1 is the
    // frame editor). It owns the drop handle.
    std::function<void(HDROP hDrop, int nSource)> dropFiles;
    // The modal play settings dialog with the parent.
    std::function<void(CWnd* pParent)> playSettings;
    // The profile section of the editor's values.
    std::function<const char*()> profileSection;
    // Draws the material's thumbnail (size x size at x, y); FALSE when it
    // has none, so that the kind icon is drawn instead.
    std::function<BOOL(HDC hdc, int x, int y, int nSize, CObjectData* pObject)> drawThumbnail;
};

extern CFrameViewHooks g_FrameViewHooks;

// The section named by the hook, "Settings" without one.
const char* FrameViewProfileSection();
