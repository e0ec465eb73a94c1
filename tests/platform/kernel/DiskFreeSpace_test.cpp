// GetDiskFreeSpaceA: the free bytes of the folder's file system, whole and
// without overflow, and its test hook.
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

ULONGLONG FreeBytes(const char* folder, BOOL* ok = nullptr)
{
    DWORD sectors = 0, bytes = 0, freeClusters = 0, total = 0;
    BOOL result = GetDiskFreeSpaceA(folder, &sectors, &bytes, &freeClusters, &total);
    if (ok)
        *ok = result;
    EXPECT_LE(freeClusters, total);
    return static_cast<ULONGLONG>(sectors) * bytes * freeClusters;
}

TEST(DiskFreeSpace, ReportsWhatThisUserMayStillWrite)
{
    const ULONGLONG available = std::filesystem::space("/tmp").available;
    BOOL ok = FALSE;
    const ULONGLONG reported = FreeBytes("/tmp", &ok);
    ASSERT_TRUE(ok);
    // Other programs write meanwhile; the two readings stay close.
    const ULONGLONG slack = 64ull << 20;
    EXPECT_LE(reported, available + slack);
    EXPECT_GE(reported + slack, available);
}

TEST(DiskFreeSpace, AMissingFolderIsAnError)
{
    BOOL ok = TRUE;
    FreeBytes("/nonexistent-velmoria-folder/sub", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(DiskFreeSpace, HookFixesTheFreeBytesWithoutOverflow)
{
    const ULONGLONG cases[] = {0, 1048575, 1048576 + 512, 20ull << 40};
    for (ULONGLONG bytes : cases) {
        vel::SetDiskFreeSpaceForTest(bytes, 30ull << 40);
        const ULONGLONG reported = FreeBytes("/tmp");
        // Whole clusters only: never more, and less by under one cluster.
        DWORD sectors = 0, sectorBytes = 0;
        GetDiskFreeSpaceA("/tmp", &sectors, &sectorBytes, nullptr, nullptr);
        EXPECT_LE(reported, bytes) << bytes;
        EXPECT_LT(bytes - reported, static_cast<ULONGLONG>(sectors) * sectorBytes) << bytes;
    }
    vel::ClearDiskFreeSpaceForTest();
}

} // namespace
