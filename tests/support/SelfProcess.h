// Runs this test program again as a helper process for tests of objects
// shared between processes. The child runs only the test KernelChild.Role,
// which acts out the role given after "--" on its command line (see
// tests/platform/kernel/KernelChild_test.cpp). Named objects of a test live
// in a name space of that test's process, which the child inherits.
#pragma once

#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Handles.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Process.h"
#include "support/FinishProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// Gives the test's process a name space of its own for named objects.
class KernelObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string ns = "t" + std::to_string(::getpid());
        ::setenv("VEL_KERNEL_NAMESPACE", ns.c_str(), 1);
    }
    void TearDown() override { EXPECT_TRUE(vel::ListNamedKernelObjects().empty()) << "a named object was left behind"; }
};

// In a helper process: the arguments after "--" on its command line.
inline std::vector<std::string> RoleArguments()
{
    std::vector<std::string> args;
    bool after = false;
    for (int i = 0; i < vel::CommandLineArgCount(); ++i) {
        if (after)
            args.push_back(vel::CommandLineArgs()[i]);
        else
            after = std::string(vel::CommandLineArgs()[i]) == "--";
    }
    return args;
}

// Starts this test program running only the test named (a "Suite.Role"),
// with the arguments after "--"; false when it did not start. The helper
// inherits the environment as it is.
inline bool StartRole(const char* test, const std::vector<std::string>& role, PROCESS_INFORMATION* pi)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::vector<std::string> args = {self, std::string("--gtest_filter=") + test, "--"};
    args.insert(args.end(), role.begin(), role.end());
    std::string line = vel::JoinCommandLine(args);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    return CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, pi) != FALSE;
}

// Starts the helper with the role and its arguments; false when it did not start.
inline bool StartSelf(const std::vector<std::string>& role, PROCESS_INFORMATION* pi)
{
    // The helper needs no display.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::string saved = platform ? platform : "";
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("VEL_KERNEL_CHILD", "1", 1);
    bool ok = StartRole("KernelChild.Role", role, pi);
    ::unsetenv("VEL_KERNEL_CHILD");
    if (platform != nullptr)
        ::setenv("QT_QPA_PLATFORM", saved.c_str(), 1);
    else
        ::unsetenv("QT_QPA_PLATFORM");
    return ok;
}

// The exit code once the process has ended (STILL_ACTIVE if it did not end
// in time); closes both handles.
inline DWORD FinishSelf(PROCESS_INFORMATION& pi, DWORD ms = 30000) { return FinishProcess(pi, ms); }

// Polls until the condition holds or about ten seconds have passed.
template <class F> bool WaitUntil(F condition)
{
    for (int i = 0; i < 1000; ++i) {
        if (condition())
            return true;
        Sleep(10);
    }
    return condition();
}
