// Accelerator tables: key messages that become commands.
#include "platform/window/WinUser.h"

#include <memory>
#include <vector>

namespace {
// A handle is an index into this list plus one, so null is no table. The list only grows, which
// keeps earlier handles pointing at the same table.
std::vector<std::unique_ptr<std::vector<ACCEL>>> g_tables;

std::vector<ACCEL>* TableOf(HACCEL h)
{
    uintptr_t i = reinterpret_cast<uintptr_t>(h);
    return (i >= 1 && i <= g_tables.size()) ? g_tables[i - 1].get() : nullptr;
}

HACCEL Add(std::vector<ACCEL> table)
{
    g_tables.push_back(std::make_unique<std::vector<ACCEL>>(std::move(table)));
    return reinterpret_cast<HACCEL>(static_cast<uintptr_t>(g_tables.size()));
}
} // namespace

HACCEL LoadAccelerators(HINSTANCE hInstance, LPCTSTR lpTableName)
{
    std::vector<ACCEL> table;
    if (!LoadAcceleratorTable(hInstance, lpTableName, table))
        return nullptr;
    return Add(std::move(table));
}

HACCEL CreateAcceleratorTable(const ACCEL* paccel, int cAccel)
{
    if (!paccel || cAccel <= 0)
        return nullptr;
    return Add(std::vector<ACCEL>(paccel, paccel + cAccel));
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
    std::vector<ACCEL>* t = TableOf(hAccel);
    if (!t)
        return FALSE;
    // The slot stays and only its entries go: a later TranslateAccelerator with this handle finds
    // nothing to match and returns 0, and the number is not given out again.
    t->clear();
    return TRUE;
}

int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG msg)
{
    std::vector<ACCEL>* table = TableOf(hAccTable);
    if (!table || !msg || !IsWindow(hWnd))
        return 0;
    bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !charMsg)
        return 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    // Bit 29 of lParam is the key message's context code, set while Alt is held.
    bool alt = (msg->lParam & (1 << 29)) != 0 || GetKeyState(VK_MENU) < 0;
    for (const ACCEL& a : *table) {
        if (a.fVirt & FVIRTKEY) {
            if (!keyDown || a.key != static_cast<WORD>(msg->wParam))
                continue;
            // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
            if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != control ||
                ((a.fVirt & FALT) != 0) != alt)
                continue;
        } else {
            if (!charMsg || a.key != static_cast<WORD>(msg->wParam))
                continue;
            // Shift and Control are not compared here, as they have already shaped the character.
            if (((a.fVirt & FALT) != 0) != alt)
                continue;
        }
        // The 1 in the high word tells an accelerator from a menu choice, which has 0.
        SendMessage(hWnd, WM_COMMAND, MAKELONG(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
