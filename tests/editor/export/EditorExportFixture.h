// The editor started in-process on a copy of a project, with its own
// resources, profile and temporary folder, for the export commands' tests:
// file dialogs answer from a queue, message boxes are recorded, and modal
// dialogs are driven by a hook.
#pragma once

#include "platform/framework/CDialog.h"
#include "support/EditorAppFixture.h"
#include "support/FileDialogScript.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

class EditorExportTest : public EditorAppTest {
protected:
    void TearDown() override
    {
        if (!IsSkipped()) {
            vel::SetModalDialogHook(nullptr);
            if (g_pMainFrame && g_pMainFrame->m_hWnd) {
                g_ProjectFlags &= ~kProjectModified;
                ::SendMessage(g_pMainFrame->m_hWnd, WM_CLOSE, 0, 0);
            }
        }
        EditorAppTest::TearDown();
    }

    // The editor started on the project as the program starts on the last
    // project; what the start itself said is not counted.
    bool Start(const std::string& project)
    {
        const bool started = StartApp(project);
        return started && g_pMainFrame && g_DBFileName == project.c_str();
    }

    // The boxes shown since the start, in order.
    std::vector<std::string> Said() const
    {
        std::vector<std::string> said;
        for (size_t i = m_base; i < m_boxes.Shown().size(); ++i)
            said.push_back(static_cast<LPCTSTR>(m_boxes.Shown()[i].text));
        return said;
    }
    void Forget() { m_base = m_boxes.Shown().size(); }

    static std::set<std::string> Names(const std::string& folder)
    {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.insert(e.path().filename().string());
        return names;
    }
    static void Click(CDialog* d, int id) { ::SendMessage(::GetDlgItem(d->m_hWnd, id), BM_CLICK, 0, 0); }

    FileDialogScript m_dialogs;
};
