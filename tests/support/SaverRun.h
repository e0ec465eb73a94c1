// Runs a saver program as a real process in its own temporary, profile and
// name-space folders and reports what it did. By default the process has no
// display and every modal dialog it shows is cancelled at once; a test that
// watches its windows gives it the test's display instead.
#pragma once

#include "platform/registry/Registry.h"
#include "support/ProcessEnvironment.h"
#include "support/SelfProcess.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class SaverRun {
public:
    explicit SaverRun(std::string program = VEL_SAVER_PROGRAM) : m_program(std::move(program))
    {
        std::filesystem::create_directory(m_folder / "tmp");
        std::filesystem::create_directory(m_folder / "config");
        m_env = ProcessEnvironment();
        m_env["TMPDIR"] = m_folder / "tmp";
        m_env["XDG_CONFIG_HOME"] = m_folder / "config";
        m_env["VEL_SAVER_MODE_FILE"] = ModeLog();
        m_env["QT_QPA_PLATFORM"] = "offscreen";
        m_env["VEL_TEST_MODAL_ANSWER"] = std::to_string(IDCANCEL);
    }
    ~SaverRun()
    {
        if (m_running)
            Wait(0);
    }
    SaverRun(const SaverRun&) = delete;
    SaverRun& operator=(const SaverRun&) = delete;

    // The saver's g_TempDir (made on first use, as the program does).
    std::string TempDir() const
    {
        std::string dir = m_folder / ("tmp/velmoria-" + std::to_string(::geteuid()));
        std::filesystem::create_directory(dir);
        ::chmod(dir.c_str(), 0700);
        return dir + "/";
    }
    std::string ModeLog() const { return m_folder / "modes.txt"; }
    // The modes the program chose, one a line.
    std::string Modes() const { return TempFolder::Read(ModeLog()); }

    // The environment of the next start.
    void SetEnv(const std::string& name, const std::string& value) { m_env[name] = value; }
    void UnsetEnv(const std::string& name) { m_env.erase(name); }
    // The test's own X display, and dialogs left to the test to answer.
    void UseDisplay()
    {
        m_env["QT_QPA_PLATFORM"] = "xcb";
        m_env.erase("VEL_TEST_MODAL_ANSWER");
    }

    // Starts the program with the arguments; false when it did not start.
    bool Start(const std::vector<std::string>& args)
    {
        if (m_running)
            Wait(0);
        std::vector<std::string> line = {m_program};
        line.insert(line.end(), args.begin(), args.end());
        std::string cmd = vel::JoinCommandLine(line);
        std::string block;
        for (const auto& kv : m_env)
            block += kv.first + "=" + kv.second + '\0';
        block += '\0';
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        m_pi = {};
        m_running = CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, &block[0], nullptr, &si, &m_pi) != FALSE;
        return m_running;
    }
    DWORD Pid() const { return m_pi.dwProcessId; }
    bool IsRunning() const { return m_running && WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT; }
    // Waits for the end: the exit code, or STILL_ACTIVE when the process did
    // not end in time (it is stopped then).
    DWORD Wait(DWORD ms)
    {
        if (!m_running)
            return 0xFFFFFFFFu;
        m_running = false;
        return FinishSelf(m_pi, ms);
    }
    // Starts the program and waits for its end.
    DWORD Run(const std::vector<std::string>& args, DWORD ms = 60000)
    {
        return Start(args) ? Wait(ms) : 0xFFFFFFFFu;
    }

    // The saver's profile, as the program keeps it: section under the
    // application name (the program's base name).
    int ProfileInt(const char* app, const char* section, const char* entry, int missing) const
    {
        ProfileFolder use(*this);
        return int(vel_profile::GetInt(kRegistryKey, app, section, entry, missing));
    }
    void WriteProfileInt(const char* app, const char* section, const char* entry, int value) const
    {
        ProfileFolder use(*this);
        vel_profile::WriteInt(kRegistryKey, app, section, entry, value);
    }

    static constexpr const char* kRegistryKey = "Vudare Dozav Uzevir .";

private:
    struct ProfileFolder {
        explicit ProfileFolder(const SaverRun& run)
        {
            std::string folder = run.m_folder / "config/velmoria";
            std::filesystem::create_directories(folder);
            vel_registry_test::SetFolder(folder.c_str());
        }
        ~ProfileFolder() { vel_registry_test::SetFolder(nullptr); }
    };

    std::string m_program;
    TempFolder m_folder;
    std::map<std::string, std::string> m_env;
    PROCESS_INFORMATION m_pi = {};
    bool m_running = false;
};
