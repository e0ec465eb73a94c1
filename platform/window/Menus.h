// Menus: menu bars and pop-up menus built in code or from the resources,
// shown with the host's menus; a chosen item becomes WM_COMMAND (or
// WM_SYSCOMMAND for the system menu).
#pragma once

#include "platform/window/WinUser.h"

#include <string>
#include <vector>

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
// without a choice, -1: the user chooses); a disabled item is not chosen.
void ChoosePopupItemForTest(int command);
// Opens the window's system menu as Alt+Space does.
void OpenSystemMenu(HWND hWnd);
} // namespace vel

// Menu bars. A top-level window shows its menu as a bar above its client
// area; WM_INITMENUPOPUP (wParam the pop-up, lParam its position) is sent
// before a pop-up opens, WM_MENUSELECT while the user moves over its items,
// and a choice is posted as WM_COMMAND. The menu is destroyed with the window
// unless it was replaced first.
#define WM_MENUSELECT 0x011F
BOOL SetMenu(HWND hWnd, HMENU hMenu);
HMENU GetMenu(HWND hWnd);
// Shows the bar again after its menu changed.
BOOL DrawMenuBar(HWND hWnd);

namespace vel {
// Tests: the user opens the pop-ups down to the item of this command and
// chooses it. False when no item has the command or it is disabled; a
// choice is dispatched before the call returns.
bool ChooseMenuBarItemForTest(HWND hWnd, UINT command);
// Tests: what the bar shows for the item of this command once the pop-ups
// down to it have been opened (false: no such item).
bool MenuBarItemForTest(HWND hWnd, UINT command, bool* enabled, bool* checked, std::string* text);
// Tests: the user moves over the item of this command in its open pop-up.
bool HoverMenuBarItemForTest(HWND hWnd, UINT command);
// Tests: the user opens the bar's pop-up at this position (it stays open
// until CloseMenuBarForTest).
bool ShowMenuBarPopupForTest(HWND hWnd, int index);
void CloseMenuBarForTest(HWND hWnd);
// Tests: the titles of the bar's top-level items, code page 932.
std::vector<std::string> MenuBarTitlesForTest(HWND hWnd);
} // namespace vel
