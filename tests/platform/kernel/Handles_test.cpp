/*
 * Checks the rules that mutexes, file mappings and atoms share: what a handle is good for, and
 * when a name becomes free. The first test stays in this process and tries closed, invented and
 * wrong-kind handles. The other two use a helper that leaves its objects open, once by being
 * killed and once by ending normally, and then look at which names remain.
 */
#include "platform/kernel/Atom.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Mutex.h"

#include "support/SelfProcess.h"

#include <gtest/gtest.h>

namespace {

class HandlesTest : public KernelObjectTest {};

TEST_F(HandlesTest, ClosedAndMadeUpHandlesAreRefused)
{
    HANDLE h = CreateMutexA(nullptr, FALSE, "Once");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(CloseHandle(h));
    for (HANDLE bad : {h, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(0x1234)}) {
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
        EXPECT_FALSE(ReleaseMutex(bad));
    }
    // The closed mutex gave up its name, so an object of another kind can take it.
    HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, "Once");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_FAILED) << "a mapping is nothing to wait for";
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_TRUE(CloseHandle(m));
}

TEST_F(HandlesTest, CrashedHolderLeavesNothingAfterTheNextOpen)
{
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(StartSelf({"crash", "SkyMapFile"}, &pi));
    // The helper adds its atom last, so once it can be found the mutex and the mapping exist too.
    ASSERT_TRUE(WaitUntil([] { return GlobalFindAtomA("SkyMapFile") != 0; }));
    EXPECT_TRUE(TerminateProcess(pi.hProcess, 1));
    EXPECT_EQ(FinishSelf(pi), 1u);
    EXPECT_EQ(vel::ListNamedKernelObjects().size(), 3u) << "mutex, mapping and atom table outlive the crash";

    // Each name is found stale by its dead holder and is free again.
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "SkyMapFile"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, "SkyMapFile");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "a new mapping, not the stale one";
    // The atom of the dead process no longer counts, although nobody deleted it.
    EXPECT_EQ(GlobalFindAtomA("SkyMapFile"), 0);
    EXPECT_TRUE(CloseHandle(m));
}

TEST_F(HandlesTest, NormalEndGivesUpNamesStillOpen)
{
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(StartSelf({"leave", "SkyMNAck"}, &pi));
    // The helper ends through std::exit with a mutex and a mapping still open, so the clean-up has
    // to happen on its way out.
    EXPECT_EQ(FinishSelf(pi), 0u);
    EXPECT_TRUE(vel::ListNamedKernelObjects().empty());
}

} // namespace
