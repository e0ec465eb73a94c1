// The editor program as a process on an X server of the test's own, with a
// home, temporary folder and named objects of the test's own, and a copy of
// the sample project, Other.vlm, among the test's files.
#pragma once

#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Process.h"
#include "support/EnvVariable.h"
#include "support/FinishProcess.h"
#include "support/PrivateXServerTest.h"
#include "support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

class EditorProcessTest : public PrivateXServerTest {
protected:
    // The named objects of the editors started take the prefix and the
    // test's process id.
    explicit EditorProcessTest(const char* namespacePrefix) : m_namespacePrefix(namespacePrefix) {}

    void SetUp() override
    {
        PrivateXServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ::mkdir((m_home / "tmp").c_str(), 0700);
        std::ofstream(m_files / "Other.vlm", std::ios::binary)
            << std::ifstream(VEL_SAMPLE_PROJECT, std::ios::binary).rdbuf();
    }

    // Starts the editor with the test's display, home, temporary folder and
    // named objects; every box takes its "No" (or only) button.
    bool Start(const std::vector<std::string>& args, PROCESS_INFORMATION* pi)
    {
        std::vector<std::string> line = {VEL_EDITOR_PROGRAM};
        line.insert(line.end(), args.begin(), args.end());
        std::string text = vel::JoinCommandLine(line);
        const std::string home = m_home.Path();
        EnvVariable env[] = {{"DISPLAY", m_server.Display()},
                             {"QT_QPA_PLATFORM", "xcb"},
                             {"VEL_KERNEL_NAMESPACE", m_namespacePrefix + std::to_string(::getpid())},
                             {"HOME", home},
                             {"XDG_CONFIG_HOME", home + ".config"},
                             {"XDG_DATA_HOME", home + ".local/share"},
                             {"XDG_CACHE_HOME", home + ".cache"},
                             {"TMPDIR", home + "tmp"},
                             {"VEL_TEST_MODAL_ANSWER", "7"}};
        (void)env;
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        return CreateProcessA(nullptr, &text[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, pi) != FALSE;
    }

    static DWORD Finish(PROCESS_INFORMATION& pi, DWORD ms = 60000) { return FinishProcess(pi, ms); }

    // The process's window with this title, once it has one (0 after the
    // timeout).
    uint32_t WaitForTitle(const PROCESS_INFORMATION& pi, const std::string& title, int seconds = 60)
    {
        for (int i = 0; i < seconds * 10; ++i) {
            m_titles.clear();
            for (uint32_t w : m_x->WindowsOfProcess(pi.dwProcessId)) {
                if (m_x->Title(w) == title && m_x->IsViewable(w))
                    return w;
                m_titles += "[" + m_x->Title(w) + "]";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }

    // The titles of the process's windows when WaitForTitle gave up.
    std::string m_titles;
    TempFolder m_home, m_files;

private:
    std::string m_namespacePrefix;
};
