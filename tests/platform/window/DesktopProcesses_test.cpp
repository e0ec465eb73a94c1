// The desktop across real processes, on an X server of the test's own: a
// second start hands its file to the first instance and ends with 0, keys
// held at start are seen, and the exit after a start-up failure runs the
// registered clean-ups.
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Handles.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Process.h"
#include "support/EnvVariable.h"
#include "support/FinishProcess.h"
#include "support/PrivateXServerTest.h"
#include "support/TempFolder.h"
#include "tools/x11/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class DesktopProcesses : public PrivateXServerTest {
protected:
    // Starts the probe on the test's server, with named objects of its own.
    bool Start(const std::vector<std::string>& args, PROCESS_INFORMATION* pi)
    {
        std::vector<std::string> line = {VEL_DESKTOP_PROBE};
        line.insert(line.end(), args.begin(), args.end());
        std::string text = vel::JoinCommandLine(line);
        EnvVariable env("DISPLAY", m_server.Display());
        EnvVariable platform("QT_QPA_PLATFORM", "xcb");
        EnvVariable ns("VEL_KERNEL_NAMESPACE", "d" + std::to_string(::getpid()));
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        return CreateProcessA(nullptr, &text[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, pi) != FALSE;
    }

    static DWORD Finish(PROCESS_INFORMATION& pi) { return FinishProcess(pi, 60000); }

    // The report's lines once one starts with prefix (empty after the timeout).
    static std::string WaitForLine(const std::string& report, const std::string& prefix, int seconds = 60)
    {
        for (int i = 0; i < seconds * 20; ++i) {
            std::ifstream in(report);
            std::string line;
            while (std::getline(in, line))
                if (line.compare(0, prefix.size(), prefix) == 0)
                    return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::string();
    }

    TempFolder m_folder;
};

TEST_F(DesktopProcesses, ASecondStartHandsItsFileToTheFirstAndEndsWithZero)
{
    const std::string report = m_folder / "first.txt";
    PROCESS_INFORMATION first = {};
    ASSERT_TRUE(Start({"instance", report}, &first));
    const std::string ready = WaitForLine(report, "ready ");
    ASSERT_FALSE(ready.empty()) << "the first instance did not show its window";
    const uint32_t mainWindow = static_cast<uint32_t>(std::stoul(ready.substr(6)));

    // Another window has the focus when the second start comes.
    const uint32_t other = m_x->CreateWindow({400, 300, 100, 100}, 0x808080);
    m_x->Focus(other);
    m_x->Sync();
    ASSERT_EQ(m_x->FocusedWindow(), other);

    const std::string project = m_folder / "my projects/a \"b\" c.vlm";
    PROCESS_INFORMATION second = {};
    ASSERT_TRUE(Start({"instance", m_folder / "second.txt", project}, &second));
    EXPECT_EQ(Finish(second), 0u);
    EXPECT_EQ(WaitForLine(report, "open "), "open " + project);
    // The first instance came to the foreground.
    for (int i = 0; i < 200 && m_x->FocusedWindow() != mainWindow; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(m_x->FocusedWindow(), mainWindow);

    // A start without a file only brings the first forward.
    PROCESS_INFORMATION third = {};
    ASSERT_TRUE(Start({"instance", m_folder / "third.txt"}, &third));
    EXPECT_EQ(Finish(third), 0u);
    std::ifstream none(m_folder / "second.txt");
    EXPECT_FALSE(none.good()) << "a second start showed a window of its own";

    ASSERT_TRUE(m_x->RequestClose(mainWindow));
    EXPECT_EQ(Finish(first), 0u);
    std::ifstream in(report);
    int opens = 0;
    for (std::string line; std::getline(in, line);)
        opens += line.compare(0, 5, "open ") == 0;
    EXPECT_EQ(opens, 1);
    m_x->DestroyWindow(other);
}

TEST_F(DesktopProcesses, KeysHeldAtStartAreSeen)
{
    const uint32_t kShiftL = 0xFFE1, kControlL = 0xFFE3;
    struct Case {
        std::vector<uint32_t> held;
        DWORD expected;
    };
    const Case cases[] = {{{}, 0}, {{kShiftL}, 1}, {{kControlL}, 2}, {{kShiftL, kControlL}, 3}};
    if (!m_x->HasXTest())
        GTEST_SKIP() << "no XTest";
    for (const Case& c : cases) {
        for (uint32_t key : c.held)
            ASSERT_TRUE(m_x->HoldKey(key, true));
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(Start({"keys"}, &pi));
        EXPECT_EQ(Finish(pi), c.expected);
        for (uint32_t key : c.held)
            m_x->HoldKey(key, false);
    }
}

TEST_F(DesktopProcesses, TheExitAfterAStartUpFailureRunsTheCleanUps)
{
    // 1280 would read as 0 on this system, so it ends with 1.
    const std::pair<int, DWORD> cases[] = {{0, 0}, {1280, 1}, {255, 255}};
    for (const auto& c : cases) {
        const std::string report = m_folder / ("exit" + std::to_string(c.first) + ".txt");
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(Start({"exit", report, std::to_string(c.first)}, &pi));
        EXPECT_EQ(Finish(pi), c.second) << c.first;
        EXPECT_EQ(WaitForLine(report, "cleanup", 1), "cleanup") << c.first;
    }
}

} // namespace
