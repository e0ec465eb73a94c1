/*
 * Tests the Win32 mutex calls within one thread, between threads and between processes.
 * WaitOnOtherThread gives a second thread, while StartSelf and FinishSelf run a second process
 * whose exit code tells how its wait ended. Ownership belongs to a thread and is counted, so the
 * order of takes and releases decides what the next wait returns. Handles only refer to the mutex:
 * the name lasts until the last of them is closed.
 */
#include "platform/kernel/Atom.h"
#include "platform/kernel/Mutex.h"

#include "support/SelfProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

class MutexTest : public KernelObjectTest {};

DWORD WaitOnOtherThread(HANDLE h, DWORD ms, bool release = false)
{
    // The lambda writes r by reference, so it may be read only after join(). Without release, a
    // successful wait leaves the ended thread as owner and the mutex abandoned.
    DWORD r = WAIT_FAILED;
    std::thread t([&] {
        r = WaitForSingleObject(h, ms);
        if (release && (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED))
            ReleaseMutex(h);
    });
    t.join();
    return r;
}

TEST_F(MutexTest, OwnershipIsPerThreadAndRecursive)
{
    HANDLE a = CreateMutexA(nullptr, TRUE, "VelmoriaMNStb");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // A second create finds it and takes no ownership.
    HANDLE b = CreateMutexA(nullptr, TRUE, "VelmoriaMNStb");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_NE(a, b);

    EXPECT_EQ(WaitOnOtherThread(b, 50), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0) << "the owner takes it again at once";
    EXPECT_EQ(WaitOnOtherThread(a, 0), WAIT_TIMEOUT);
    std::thread([&] {
        EXPECT_FALSE(ReleaseMutex(a));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    }).join();
    // The creation and the wait on b made two takes. This release brings the count from 2 to 1 and
    // the one through b to 0; either handle will do, since both refer to one mutex.
    EXPECT_TRUE(ReleaseMutex(a));
    EXPECT_EQ(WaitOnOtherThread(a, 0), WAIT_TIMEOUT) << "two takes need two releases";
    EXPECT_TRUE(ReleaseMutex(b));
    EXPECT_FALSE(ReleaseMutex(b));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_EQ(WaitOnOtherThread(a, 0, true), WAIT_OBJECT_0);

    HANDLE c = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "VelmoriaMNStb");
    EXPECT_NE(c, nullptr);
    EXPECT_TRUE(CloseHandle(a));
    EXPECT_TRUE(CloseHandle(b));
    EXPECT_FALSE(vel::ListNamedKernelObjects().empty()) << "one handle still open";
    EXPECT_TRUE(CloseHandle(c));
    EXPECT_TRUE(vel::ListNamedKernelObjects().empty()) << "the last close removes the name";
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "VelmoriaMNStb"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(MutexTest, ThreadThatEndsOwningAbandonsIt)
{
    HANDLE h = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitOnOtherThread(h, INFINITE), WAIT_OBJECT_0);
    // WAIT_ABANDONED still grants ownership, so a release must follow it like any other take.
    EXPECT_EQ(WaitForSingleObject(h, 1000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0) << "no longer abandoned once taken";
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(MutexTest, NamesOfAnyBytesAreKeptApart)
{
    // The pairs would collide if a name were cut at 300 characters, or if "/" were escaped as
    // "%2F" without escaping "%" too.
    const std::string names[] = {
        "/home/user/My Savers/Sky.scr", "/home/user/My Savers/Sky.scs", "表示-EXE", "a%2Fb", "a/b",
        std::string(300, 'x'), std::string(300, 'x') + "y",
    };
    std::vector<HANDLE> handles;
    for (const std::string& n : names) {
        // The handles stay open until all names are created; a collision would then show as
        // ERROR_ALREADY_EXISTS.
        handles.push_back(CreateMutexA(nullptr, TRUE, n.c_str()));
        EXPECT_NE(handles.back(), nullptr) << n;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << n << " is a name of its own";
    }
    for (HANDLE h : handles)
        EXPECT_TRUE(CloseHandle(h));
}

TEST_F(MutexTest, ExcludesAnotherProcess)
{
    HANDLE h = CreateMutexA(nullptr, TRUE, "VelmoriaMNAck");
    ASSERT_NE(h, nullptr);
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(StartSelf({"take", "VelmoriaMNAck", "300"}, &pi));
    EXPECT_EQ(FinishSelf(pi), 1u) << "a timed wait in the other process times out";
    ASSERT_TRUE(StartSelf({"take", "VelmoriaMNAck", "20000"}, &pi));
    // Lets the other process get into its wait before the release. Its 20000 ms limit leaves room
    // for a slow start.
    Sleep(200);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_EQ(FinishSelf(pi), 0u) << "taken once released";
    // The other process ended owning it.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(MutexTest, KilledOwnerLeavesItAbandoned)
{
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(StartSelf({"hold", "SkyMNStb"}, &pi));
    // The atom is the ready signal: OpenMutexA fails as long as the other process has not created
    // the mutex.
    ASSERT_TRUE(WaitUntil([] { return GlobalFindAtomA("SkyMNStb") != 0; }));
    HANDLE h = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "SkyMNStb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 100), WAIT_TIMEOUT);

    EXPECT_TRUE(TerminateProcess(pi.hProcess, 9));
    EXPECT_EQ(FinishSelf(pi), 9u);
    EXPECT_EQ(WaitForSingleObject(h, 1000), WAIT_ABANDONED);
    // A recursive take by the new owner, hence the two releases below.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_EQ(GlobalFindAtomA("SkyMNStb"), 0) << "the atom went with the process that added it";
    EXPECT_TRUE(CloseHandle(h));
}

} // namespace
