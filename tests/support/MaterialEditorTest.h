// Base of the material editor tests: the editor's resources stand in for the
// test program's, and helpers to read and drive the dialogs' controls.
#pragma once

#include "platform/framework/CDialog.h"
#include "resources/editor/resource.h"
#include "support/ProgramResources.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/DisplayFixture.h"
#include "support/WindowTest.h"

#include <cstdlib>
#include <string>

class MaterialEditorTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        if (!vel::EnsureApplication())
            GTEST_SKIP() << "no display";
        vel::ResetQuitState();
        DisplayFixture::SetUp();
        ASSERT_TRUE(m_res.Loaded());
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        vel::ResetQuitState();
        vel::ProcessPendingEvents();
        DisplayFixture::TearDown();
    }

    // Creates the dialog modeless and shows it, as DoModal would.
    static bool Open(CDialog& dlg, UINT id)
    {
        if (!dlg.Create(id))
            return false;
        dlg.ShowWindow(SW_SHOW);
        vel::ProcessPendingEvents();
        return true;
    }
    static std::string Text(CWnd& dlg, int id)
    {
        char buf[512] = {};
        ::GetDlgItemText(dlg.m_hWnd, id, buf, sizeof buf);
        return buf;
    }
    static HWND Item(CWnd& dlg, int id) { return ::GetDlgItem(dlg.m_hWnd, id); }
    static void Click(CWnd& dlg, int id)
    {
        vel::ClickControl(Item(dlg, id));
        vel::ProcessPendingEvents();
    }
    static void SetText(CWnd& dlg, int id, const char* text) { ::SetDlgItemText(dlg.m_hWnd, id, text); }
    static bool Closed(CWnd& dlg) { return !::IsWindowVisible(dlg.m_hWnd); }
    // A picture of the dialog for a person to look at, when one is asked for.
    static void Screenshot(CWnd& dlg, const char* name)
    {
        vel::ProcessPendingEvents();
        if (const char* dir = std::getenv("VEL_SCREENSHOT_DIR"))
            vel::SaveWindowImage(dlg.m_hWnd, (std::string(dir) + "/" + name).c_str());
    }

    ProgramResources m_res{VEL_EDITOR_RES};
    ScriptedMessageBoxes m_boxes;
};
