// The editor's tool windows: process-wide objects whose windows the main
// frame creates, shows, hides and places, and the hooks through which they
// reach each other. Each tool window has one entry here; a window whose
// dialog is not in the program yet has none.
#pragma once

#include "platform/core/Types.h"

class CCreateDialog;
class CInformationDialog;
class CMaintainObjectsDialog;
class CWnd;

extern CInformationDialog g_InformationDialog;
// Made by CreateToolWindows and deleted by DestroyToolWindows (null
// outside), so that no material outlives the lists it is bound to. The
// frame editor is g_pFrameEditerDialog.
extern CMaintainObjectsDialog* g_pMaintainObjectsDialog;
// The material creation window, made and deleted the same way.
extern CCreateDialog* g_pCreateDialog;

// Creates every tool window (hidden) with the frame as parent and fills
// the hooks between them. FALSE when one could not be made.
BOOL CreateToolWindows(CWnd* pFrame);
// Stores their rectangles, frees the materials, destroys the windows and
// empties the hooks.
void DestroyToolWindows();
// Enables or disables the main window and the tool windows that edit (the
// information window is left as it is).
void EnableMainWindows(bool bEnable);
// After a project was opened or reloaded: the materials, the frame
// editor's rows and the workspace view's surfaces, in that order.
void RefreshToolWindows();

// The toggles of the main frame's view menu. The materials dialog's
// visibility is stored under "Maintain Objects Dialog"; the frame editor's
// is bit 1 of g_ViewDialogID.
void ToggleMaterialsDialog();
void ToggleFrameEditor();
BOOL IsMaterialsDialogVisible();

// The material creation window: the view menu's toggle (which stores its
// visibility under "CreateDialog View"), and showing it at its stored
// place or hiding it (its place stored) without a record, as the play
// does.
void ToggleCreateDialog();
BOOL IsCreateDialogVisible();
void ShowCreateDialog(bool bShow);
