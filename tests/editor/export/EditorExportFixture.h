// The editor started in-process on a copy of a project, with its own
// resources, profile and temporary folder, for the export commands' tests:
// file dialogs answer from a queue, message boxes are recorded, and modal
// dialogs are driven by a hook.
#pragma once

#include "editor/shell/CMainFrame.h"
#include "editor/shell/CVelmoriaApp.h"
#include "editor/shell/EditorGlobals.h"
#include "editor/shell/ProjectFiles.h"
#include "engine/database/TempFiles.h"
#include "platform/framework/CDialog.h"
#include "platform/framework/CFileDialog.h"
#include "platform/registry/Registry.h"
#include "platform/window/Menus.h"
#include "support/ProgramResources.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class EditorExportTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_resources.Loaded());
        vel_registry_test::SetFolder(m_profile.Path().c_str());
        const char* data = std::getenv("XDG_DATA_HOME");
        m_hadDataHome = data != nullptr;
        m_savedDataHome = data ? data : "";
        ::setenv("XDG_DATA_HOME", (m_profile / "data").c_str(), 1);
        m_savedTempDir = g_TempDir;
        g_TempDir = m_temp.Path().c_str();
        g_ViewDialogID = 7;
        m_previousFileHook = vel::SetFileDialogHook([this](const vel::FileDialogRequest& request) {
            m_fileRequests.push_back(request);
            vel::FileDialogAnswer answer;
            if (!m_fileAnswers.empty()) {
                if (!m_fileAnswers.front().empty()) {
                    answer.ok = true;
                    answer.paths.push_back(m_fileAnswers.front());
                }
                m_fileAnswers.erase(m_fileAnswers.begin());
            }
            return answer;
        });
    }

    void TearDown() override
    {
        if (!IsSkipped()) {
            vel::SetModalDialogHook(nullptr);
            vel::SetFileDialogHook(m_previousFileHook);
            if (g_pMainFrame && g_pMainFrame->m_hWnd) {
                g_ProjectFlags &= ~kProjectModified;
                ::SendMessage(g_pMainFrame->m_hWnd, WM_CLOSE, 0, 0);
            }
            m_app.reset();
            g_DBFileName.Empty();
            g_DBWorkFileName.Empty();
            g_ProjectFlags = 0;
            g_TempDir = m_savedTempDir.c_str();
            vel_registry_test::SetFolder(nullptr);
            if (m_hadDataHome)
                ::setenv("XDG_DATA_HOME", m_savedDataHome.c_str(), 1);
            else
                ::unsetenv("XDG_DATA_HOME");
        }
        WindowTest::TearDown();
    }

    // The editor started on the project as the program starts on the last
    // project; what the start itself said is not counted.
    bool Start(const std::string& project)
    {
        m_app = std::make_unique<CVelmoriaApp>();
        m_app->SetRegistryKey("Velmoria");
        m_app->WriteProfileInt(g_ProfileSection, "SaverFurstStartUp", 0);
        m_app->WriteProfileString(g_ProfileSection, "Client Project", project.c_str());
        const bool started = m_app->InitInstance() != FALSE;
        m_base = m_boxes.Shown().size();
        return started && g_pMainFrame && g_DBFileName == project.c_str();
    }

    HWND Frame() const { return g_pMainFrame ? g_pMainFrame->m_hWnd : nullptr; }
    bool Command(UINT id) { return vel::ChooseMenuBarItemForTest(Frame(), id); }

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

    ProgramResources m_resources{VEL_EDITOR_RES};
    TempFolder m_profile, m_temp, m_files;
    std::string m_savedDataHome, m_savedTempDir;
    bool m_hadDataHome = false;
    ScriptedMessageBoxes m_boxes;
    size_t m_base = 0;
    vel::FileDialogHook m_previousFileHook;
    std::vector<vel::FileDialogRequest> m_fileRequests;
    std::vector<std::string> m_fileAnswers; // "" cancels
    std::unique_ptr<CVelmoriaApp> m_app;
};
