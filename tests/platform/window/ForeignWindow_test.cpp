// Windows of other processes: a second process (this test program again)
// puts its window inside one of ours and is seen and closed from here.
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Process.h"
#include "platform/window/WinUser.h"

#include "tests/support/SelfProcess.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Exit codes of the helper.
enum ChildResult { kClosed = 10, kParentGone = 11, kTimedOut = 12, kNoParent = 20, kNoRect = 21, kNoWindow = 22, kWrongParent = 23 };

// The helper: a window covering the client area of the given window of the
// other process, kept until a WM_CLOSE arrives or the window goes.
[[noreturn]] void Embed(unsigned long parentId)
{
    if (!vel::EnsureApplication())
        ExitProcess(kNoParent);
    HWND parent = vel::FromNativeWindowId(parentId);
    if (!IsWindow(parent))
        ExitProcess(kNoParent);
    RECT r;
    if (!GetClientRect(parent, &r))
        ExitProcess(kNoRect);
    HWND mine = CreateWindowEx(0, "ForeignTestChild", "", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, parent,
                               nullptr, nullptr, nullptr);
    if (!mine)
        ExitProcess(kNoWindow);
    if (GetParent(mine) != parent)
        ExitProcess(kWrongParent);
    for (int i = 0; i < 2000; ++i) {
        MSG m;
        if (PeekMessage(&m, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE) && m.hwnd == mine) {
            DestroyWindow(mine);
            ExitProcess(kClosed);
        }
        if (!IsWindow(mine))
            ExitProcess(kParentGone);
        Sleep(10);
    }
    ExitProcess(kTimedOut);
}

TEST(ForeignChild, Role)
{
    if (std::getenv("VEL_FOREIGN_CHILD") == nullptr)
        GTEST_SKIP() << "runs only as a helper process";
    std::vector<std::string> args = RoleArguments();
    Embed(std::stoul(args.at(0)));
}

// The helper process with the display of this one; ended in any case.
struct Helper {
    PROCESS_INFORMATION pi = {};
    bool started = false;
    explicit Helper(unsigned long parentId)
    {
        ::setenv("VEL_FOREIGN_CHILD", "1", 1);
        started = StartRole("ForeignChild.Role", {std::to_string(parentId)}, &pi);
        ::unsetenv("VEL_FOREIGN_CHILD");
    }
    DWORD Finish()
    {
        started = false;
        return FinishSelf(pi);
    }
    ~Helper()
    {
        if (started)
            FinishSelf(pi, 0);
    }
};

class ForeignWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (platform && std::strcmp(platform, "xcb") != 0)
            GTEST_SKIP() << "needs X11";
        host = CreateWindowEx(0, "ForeignTestHost", "host", WS_POPUP | WS_VISIBLE, 20, 20, 160, 120, nullptr, nullptr,
                              nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        vel::ProcessPendingEvents();
    }
    void TearDown() override
    {
        if (IsWindow(host))
            DestroyWindow(host);
        WindowTest::TearDown();
    }
    // The helper's window once it is inside the host.
    HWND WaitForChild()
    {
        HWND child = nullptr;
        WaitUntil([&] {
            vel::ProcessPendingEvents();
            return (child = GetWindow(host, GW_CHILD)) != nullptr;
        });
        return child;
    }
    HWND host = nullptr;
};

TEST_F(ForeignWindowTest, ChildOfAnotherProcessIsSeenAndClosed)
{
    Helper helper(vel::GetNativeWindowId(host));
    ASSERT_TRUE(helper.started);
    HWND child = WaitForChild();
    ASSERT_NE(child, nullptr);

    EXPECT_TRUE(IsWindow(child));
    EXPECT_EQ(GetParent(child), host);
    EXPECT_EQ(vel::GetNativeWindowId(child), reinterpret_cast<uintptr_t>(child));
    DWORD pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(child, &pid), 0u);
    EXPECT_EQ(pid, helper.pi.dwProcessId);
    EXPECT_NE(pid, static_cast<DWORD>(::getpid()));
    // It covers the host's client area, as the helper asked.
    RECT r = {};
    ASSERT_TRUE(GetClientRect(child, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 160);
    EXPECT_EQ(r.bottom, 120);
    RECT outer = {}, hostRect = {};
    ASSERT_TRUE(GetWindowRect(child, &outer));
    ASSERT_TRUE(GetWindowRect(host, &hostRect));
    EXPECT_EQ(outer.left, hostRect.left);
    EXPECT_EQ(outer.top, hostRect.top);

    // Only a close request crosses to the other process.
    EXPECT_FALSE(PostMessage(child, WM_USER, 1, 2));
    EXPECT_TRUE(PostMessage(child, WM_CLOSE, 0, 0));
    EXPECT_EQ(helper.Finish(), static_cast<DWORD>(kClosed));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(child); }));
    vel::ProcessPendingEvents();
    EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
}

// Two processes' windows in one host: each is told apart by its process,
// and a close reaches only the one it is meant for.
TEST_F(ForeignWindowTest, SiblingsOfTwoProcesses)
{
    Helper first(vel::GetNativeWindowId(host));
    ASSERT_TRUE(first.started);
    HWND lower = WaitForChild();
    ASSERT_NE(lower, nullptr);
    Helper second(vel::GetNativeWindowId(host));
    ASSERT_TRUE(second.started);
    HWND upper = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        vel::ProcessPendingEvents();
        upper = GetWindow(host, GW_CHILD);
        return upper != nullptr && upper != lower;
    }));

    DWORD pid = 0;
    GetWindowThreadProcessId(upper, &pid);
    EXPECT_EQ(pid, second.pi.dwProcessId);
    EXPECT_EQ(GetWindow(upper, GW_HWNDNEXT), lower);
    EXPECT_EQ(GetWindow(lower, GW_HWNDPREV), upper);
    EXPECT_EQ(GetWindow(lower, GW_HWNDNEXT), nullptr);
    GetWindowThreadProcessId(lower, &pid);
    EXPECT_EQ(pid, first.pi.dwProcessId);

    EXPECT_TRUE(PostMessage(lower, WM_CLOSE, 0, 0));
    EXPECT_EQ(first.Finish(), static_cast<DWORD>(kClosed));
    EXPECT_TRUE(IsWindow(upper));
    EXPECT_EQ(WaitForSingleObject(second.pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(SendMessage(upper, WM_CLOSE, 0, 0) == 0);
    EXPECT_EQ(second.Finish(), static_cast<DWORD>(kClosed));
}

// The other process's window sits in a control of a dialog-like window (a
// preview box) and ends when that window goes.
TEST_F(ForeignWindowTest, ChildInAControlEndsWhenItsParentGoes)
{
    HWND box = CreateWindowEx(0, WC_STATIC, "", WS_CHILD | WS_VISIBLE, 10, 10, 64, 48, host, nullptr, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    Helper helper(vel::GetNativeWindowId(box));
    ASSERT_TRUE(helper.started);
    HWND child = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        vel::ProcessPendingEvents();
        return (child = GetWindow(box, GW_CHILD)) != nullptr;
    }));
    EXPECT_EQ(GetParent(child), box);
    RECT r = {};
    EXPECT_TRUE(GetClientRect(child, &r));
    EXPECT_EQ(r.right, 64);
    EXPECT_EQ(r.bottom, 48);

    DestroyWindow(host);
    // The host's loop goes on meanwhile, which hands the destruction to the server.
    WaitUntil([&] {
        vel::ProcessPendingEvents();
        return WaitForSingleObject(helper.pi.hProcess, 0) == WAIT_OBJECT_0;
    });
    EXPECT_EQ(helper.Finish(), static_cast<DWORD>(kParentGone));
}

TEST_F(ForeignWindowTest, HandleOfNoWindow)
{
    HWND gone = CreateWindowEx(0, "ForeignTestGone", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    unsigned long id = vel::GetNativeWindowId(gone);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(vel::FromNativeWindowId(id), gone);
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(gone, &pid), static_cast<DWORD>(::getpid()));
    EXPECT_EQ(pid, static_cast<DWORD>(::getpid()));
    DestroyWindow(gone);
    vel::ProcessPendingEvents();

    HWND asForeign = reinterpret_cast<HWND>(static_cast<uintptr_t>(id));
    RECT r;
    EXPECT_EQ(vel::FromNativeWindowId(id), nullptr);
    EXPECT_FALSE(IsWindow(asForeign));
    EXPECT_FALSE(GetClientRect(asForeign, &r));
    EXPECT_FALSE(PostMessage(asForeign, WM_CLOSE, 0, 0));
    EXPECT_EQ(GetParent(asForeign), nullptr);
    EXPECT_EQ(GetWindow(asForeign, GW_CHILD), nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(asForeign, &pid), 0u);
    EXPECT_EQ(pid, 0u);
    // A child of a window that does not exist is not made.
    EXPECT_EQ(CreateWindowEx(0, "ForeignTestChild", "", WS_CHILD, 0, 0, 5, 5, asForeign, nullptr, nullptr, nullptr),
              nullptr);
}

} // namespace
