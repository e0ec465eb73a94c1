// The whole editor started in-process, with the editor's resources, a
// profile folder (also XDG_DATA_HOME) and a temporary folder of the test's
// own; message boxes are recorded. Start() starts it on a project as the
// program starts on the last one.
#pragma once

#include "editor/shell/CMainFrame.h"
#include "editor/shell/CVelmoriaApp.h"
#include "editor/shell/EditorGlobals.h"
#include "editor/shell/ProjectFiles.h"
#include "engine/database/TempFiles.h"
#include "platform/framework/CDialog.h"
#include "platform/registry/Registry.h"
#include "platform/window/Menus.h"
#include "support/EnvVariable.h"
#include "support/ProgramResources.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"

#include <memory>
#include <string>

class EditorAppTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_resources.Loaded());
        vel_registry_test::SetFolder(m_profile.Path().c_str());
        m_dataHome = std::make_unique<EnvVariable>("XDG_DATA_HOME", m_profile / "data");
        m_savedTempDir = g_TempDir;
        g_TempDir = TempDirOfTest().c_str();
        g_ViewDialogID = 7;
    }

    void TearDown() override
    {
        if (!IsSkipped()) {
            vel::SetModalDialogHook(nullptr);
            m_app.reset();
            g_DBFileName.Empty();
            g_DBWorkFileName.Empty();
            g_ProjectFlags = 0;
            g_TempDir = m_savedTempDir.c_str();
            vel_registry_test::SetFolder(nullptr);
            m_dataHome.reset();
        }
        WindowTest::TearDown();
    }

    // The folder g_TempDir names during the test.
    virtual const std::string& TempDirOfTest() const { return m_temp.Path(); }
    // The undo store keeps the folder it first used for the life of the
    // process: tests that take snapshots work in this one.
    static const std::string& ProcessTempDir()
    {
        static TempFolder folder;
        return folder.Path();
    }
    // The profile of the earlier starts, written before the start.
    virtual void BeforeStart(CWinApp&) {}

    // A copy of the sample project in the test's files, by the name given.
    std::string CopySampleProject(const std::string& name)
    {
        return m_files.Write(name, TempFolder::Read(VEL_SAMPLE_PROJECT));
    }

    // The editor started as the program starts it, after an earlier start
    // that left the project as the last one; what the start itself said
    // (the sound check) is not counted from m_base.
    bool StartApp(const std::string& project)
    {
        m_app = std::make_unique<CVelmoriaApp>();
        m_app->SetRegistryKey("Velmoria");
        m_app->WriteProfileInt(g_ProfileSection, "SaverFurstStartUp", 0);
        m_app->WriteProfileString(g_ProfileSection, "Client Project", project.c_str());
        BeforeStart(*m_app);
        const bool started = m_app->InitInstance() != FALSE;
        m_base = m_boxes.Shown().size();
        return started;
    }

    HWND Frame() const { return g_pMainFrame ? g_pMainFrame->m_hWnd : nullptr; }
    bool Command(UINT id) { return vel::ChooseMenuBarItemForTest(Frame(), id); }

    ProgramResources m_resources{VEL_EDITOR_RES};
    TempFolder m_profile, m_temp, m_files;
    std::string m_project;
    std::string m_savedTempDir;
    std::unique_ptr<EnvVariable> m_dataHome;
    ScriptedMessageBoxes m_boxes;
    size_t m_base = 0;
    std::unique_ptr<CVelmoriaApp> m_app;
};
