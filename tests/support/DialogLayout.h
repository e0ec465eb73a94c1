// Layout checks of a dialog as a person sees it.
#pragma once

#include "platform/window/WinUser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// No two controls of the dialog overlap, except those inside a group box;
// with visibleOnly, hidden controls are left out.
inline void ExpectNoOverlaps(HWND dlg, bool visibleOnly = false)
{
    std::vector<std::pair<HWND, RECT>> controls;
    for (HWND c = ::GetWindow(dlg, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        char cls[64] = {};
        ::GetClassName(c, cls, sizeof cls);
        if (((::GetWindowLong(c, GWL_STYLE) & 0xF) == BS_GROUPBOX && std::string(cls) == "Button") ||
            (visibleOnly && !::IsWindowVisible(c)))
            continue;
        RECT r;
        ::GetWindowRect(c, &r);
        controls.push_back({c, r});
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const RECT& a = controls[i].second;
            const RECT& b = controls[j].second;
            const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
            EXPECT_FALSE(overlap) << "controls " << ::GetDlgCtrlID(controls[i].first) << " and "
                                  << ::GetDlgCtrlID(controls[j].first);
        }
}
