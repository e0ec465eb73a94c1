// Global memory blocks: fixed and moveable blocks, locks, sizes, resizing.
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A fixed block has no separate handle: locking returns the same pointer, and no lock is counted.
TEST(GlobalMemoryTest, FixedBlockHandleIsItsAddress)
{
    HGLOBAL h = GlobalAlloc(GPTR, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), h);
    EXPECT_EQ(GlobalSize(h), 100u);
    const BYTE* p = static_cast<const BYTE*>(h);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], 0) << i;
    EXPECT_EQ(GlobalFlags(h), 0u);
    // The odd value shows that GlobalUnlock itself sets NO_ERROR. It returns FALSE here although
    // nothing failed, so callers have to look at the last error.
    SetLastError(1234);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_EQ(GlobalHandle(h), h);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemoryTest, MoveableBlockLocksAndKeepsItsContent)
{
    // GHND asks for a moveable block filled with zeros. Its handle is not its address, so the
    // memory is reached through GlobalLock.
    HGLOBAL h = GlobalAlloc(GHND, 1024);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 1024u);
    BYTE* p = static_cast<BYTE*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), h);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1023], 0);
    std::memcpy(p, "abc", 4);
    EXPECT_EQ(GlobalLock(h), p);  // a second lock, the same memory
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_EQ(GlobalHandle(p), h);
    // The result says whether the block is still locked, not whether the call worked. After two
    // locks the calls give TRUE, then FALSE with NO_ERROR, then FALSE with error 158 for one
    // unlock too many.
    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(h));  // was not locked
    EXPECT_EQ(GetLastError(), 158u);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "abc");
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemoryTest, BadHandlesAreRefused)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(GlobalFree(h), nullptr);
    int local = 0;
    HGLOBAL never = &local;
    // One handle was good until it was freed, the other is the address of a local variable. Both
    // must be recognised as naming no block.
    for (HGLOBAL bad : {h, never}) {
        SetLastError(0);
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_EQ(GlobalFlags(bad), GMEM_INVALID_HANDLE);
        EXPECT_EQ(GlobalReAlloc(bad, 16, GMEM_MOVEABLE), nullptr);
        EXPECT_EQ(GlobalFree(bad), bad);  // a second free is refused, not followed
    }
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    // GMEM_MODIFY belongs to GlobalReAlloc and has no meaning for a new block.
    EXPECT_EQ(GlobalAlloc(GMEM_MODIFY, 8), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(GlobalMemoryTest, ReAllocGrowsZeroesAndKeepsTheHandle)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_NE(h, nullptr);
    // Four bytes are copied, the terminator included, so p[4] below is the first byte that growing
    // added and must be zero.
    std::memcpy(GlobalLock(h), "xyz", 4);
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_ZEROINIT), h);  // unlocked: may move, same handle
    EXPECT_EQ(GlobalSize(h), static_cast<size_t>(1 << 20));
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(h));
    EXPECT_STREQ(reinterpret_cast<const char*>(p), "xyz");
    EXPECT_EQ(p[4], 0);
    EXPECT_EQ(p[(1 << 20) - 1], 0);
    // Locked memory stays where it is: growing needs GMEM_MOVEABLE,
    // shrinking is done in place.
    EXPECT_EQ(GlobalReAlloc(h, (1 << 20) + 1, 0), nullptr);
    // A refused resize leaves the block as it was, size included.
    EXPECT_EQ(GlobalSize(h), static_cast<size_t>(1 << 20));
    EXPECT_EQ(GlobalReAlloc(h, 10, 0), h);
    // This takes a second lock to show that the address did not change, which is why two unlocks
    // follow.
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalSize(h), 10u);
    GlobalUnlock(h);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST(GlobalMemoryTest, FixedBlockMovesOnlyWhenAllowed)
{
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 16);
    ASSERT_NE(h, nullptr);
    std::memcpy(h, "fixed", 6);
    // Without GMEM_MOVEABLE the call may not change the address, which for a fixed block is also
    // the handle that callers hold.
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);  // would have to move
    EXPECT_EQ(GlobalSize(h), 16u);
    // From here the returned handle is the one to use, since the old one may be gone.
    HGLOBAL moved = GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(GlobalLock(moved), moved);
    EXPECT_STREQ(static_cast<const char*>(moved), "fixed");
    EXPECT_EQ(static_cast<const BYTE*>(moved)[16], 0);
    // The block might also have grown where it was, and then the old address is still good.
    if (moved != h) {
        EXPECT_EQ(GlobalSize(h), 0u);  // the old address names no block now
    }
    EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST(GlobalMemoryTest, DiscardedMoveableBlock)
{
    // Zero bytes with GMEM_MOVEABLE give a handle without memory. It counts as discarded and
    // cannot be locked until GlobalReAlloc gives it a size, while the handle stays the same
    // throughout.
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalLock(empty), nullptr);
    EXPECT_EQ(GlobalFlags(empty), GMEM_DISCARDED);
    ASSERT_EQ(GlobalReAlloc(empty, 32, GMEM_MOVEABLE | GMEM_ZEROINIT), empty);
    EXPECT_EQ(GlobalFlags(empty), 0u);
    void* p = GlobalLock(empty);
    ASSERT_NE(p, nullptr);
    // Discarding would pull the memory from under the pointer p, so it has to wait for the unlock.
    EXPECT_EQ(GlobalReAlloc(empty, 0, GMEM_MOVEABLE), nullptr);  // locked: not discarded
    GlobalUnlock(empty);
    EXPECT_EQ(GlobalReAlloc(empty, 0, GMEM_MOVEABLE), empty);
    EXPECT_EQ(GlobalFlags(empty), GMEM_DISCARDED);
    EXPECT_EQ(GlobalSize(empty), 0u);
    EXPECT_EQ(GlobalFree(empty), nullptr);
}

} // namespace
