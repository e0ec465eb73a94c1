// Menus: menu bars and pop-up menus built in code or from the resources,
// shown with the host's menus; a chosen item becomes WM_COMMAND (or
// WM_SYSCOMMAND for the system menu).
#pragma once

#include "platform/window/WinUser.h"

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);
HMENU LoadMenu(HINSTANCE hInstance, LPCTSTR lpMenuName);
// uIDNewItem is the command, or the HMENU of a pop-up with MF_POPUP.
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem);
BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int GetMenuItemCount(HMENU hMenu);
UINT GetMenuItemID(HMENU hMenu, int nPos);
HMENU GetSubMenu(HMENU hMenu, int nPos);
int GetMenuString(HMENU hMenu, UINT uIDItem, LPTSTR lpString, int cchMax, UINT flags);
// The window's system menu (created on first use; bRevert drops additions).
// Alt+Space opens it; a choice is sent as WM_SYSCOMMAND.
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert);
// Shows the menu at a screen point; the choice is sent to hWnd as
// WM_COMMAND, or returned with TPM_RETURNCMD (0: nothing chosen).
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);

namespace vel {
// Tests: the next pop-up menus choose this command by themselves (0 closes
// without a choice, -1: the user chooses).
void ChoosePopupItemForTest(int command);
// Opens the window's system menu as Alt+Space does.
void OpenSystemMenu(HWND hWnd);
} // namespace vel
