/*
 * Tests a byte block that can come from one of four allocators, the DWORD list kept in it, and a
 * growing array of doubles. Resize tries the requested kind and falls back to others when it
 * fails, and a block that already exists keeps its kind as long as that allocator works.
 * FailAllocators forces those failures for the length of a scope.
 */
#include "engine/database/CDoubleArray.h"
#include "engine/database/CMemBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<DWORD> Dwords(const CMemBlock& b)
{
    std::vector<DWORD> v;
    for (DWORD i = 0; i < b.GetCount(); ++i)
        v.push_back(b.GetDword(static_cast<INT>(i)));
    return v;
}

void Fill(CMemBlock& b, std::initializer_list<DWORD> values)
{
    // Empties the block first, because AddDword appends.
    b.Free();
    for (DWORD v : values)
        b.AddDword(v);
}

// Fails the allocators whose bits are set in g_failMask while installed.
DWORD g_failMask = 0;
// Bit n stands for kind n: a mask of 3 fails kinds 0 and 1.
BOOL FailByMask(BYTE kind) { return (g_failMask >> kind) & 1u; }

struct FailAllocators {
    explicit FailAllocators(DWORD mask)
    {
        // The mask is set before the hook is installed, and the destructor removes the hook so
        // that later tests allocate normally.
        g_failMask = mask;
        CMemBlock::SetAllocFailHook(FailByMask);
    }
    ~FailAllocators() { CMemBlock::SetAllocFailHook(nullptr); }
};

TEST(CMemBlockTest, ResizeToZeroEmptiesAndUnknownKindsStartAtTheGlobalHeap)
{
    for (BYTE kind : {BYTE(0), BYTE(1), BYTE(2), BYTE(3), BYTE(7), BYTE(255)}) {
        CMemBlock b;
        ASSERT_EQ(b.Resize(16, kind), 16u);
        EXPECT_EQ(b.GetKind(), kind <= 3 ? kind : BYTE(CMemBlock::kindGlobal)) << int(kind);
        EXPECT_EQ(b.Resize(0, kind), 0u);
        EXPECT_EQ(b.GetKind(), CMemBlock::kindNone);
        EXPECT_EQ(b.GetData(), nullptr);
    }
}

TEST(CMemBlockTest, ResizeKeepsLeadingBytesAndKindOfEveryAllocator)
{
    for (BYTE kind = 0; kind <= 3; ++kind) {
        CMemBlock b;
        b.Resize(10, kind);
        for (int i = 0; i < 10; ++i)
            b.GetData()[i] = BYTE(i + 1);
        ASSERT_EQ(b.Resize(20, 0), 20u);
        EXPECT_EQ(b.GetKind(), kind) << "the block keeps its own kind";
        // The escapes are octal: \10, \11 and \12 are the bytes 8, 9 and 10.
        EXPECT_EQ(0, std::memcmp(b.GetData(), "\1\2\3\4\5\6\7\10\11\12", 10));
        ASSERT_EQ(b.Resize(8, 0), 8u);
        EXPECT_EQ(0, std::memcmp(b.GetData(), "\1\2\3\4\5\6\7\10", 8));
    }
}

TEST(CMemBlockTest, FallsBackInOrderAndKeepsTheBlockWhenEverythingFails)
{
    CMemBlock b;
    {
        FailAllocators fail(1u << 0);
        b.Resize(64, 0);
        EXPECT_EQ(b.GetKind(), CMemBlock::kindVirtual);
    }
    std::memset(b.GetData(), 0x5A, 64);
    {
        // Kind 1 holds the block and kind 0 is the one requested; with both failing, the bytes
        // move to a kindNew block.
        FailAllocators fail(1u << 1 | 1u << 0);
        ASSERT_EQ(b.Resize(128, 0), 128u);
        EXPECT_EQ(b.GetKind(), CMemBlock::kindNew);
        EXPECT_EQ(b.GetData()[63], 0x5A);
    }
    {
        FailAllocators fail(0xF);
        BYTE* before = b.GetData();
        // A failed growth returns the old size, and pointer, kind and contents stay valid.
        EXPECT_EQ(b.Resize(256, 0), 128u);
        EXPECT_EQ(b.GetData(), before);
        EXPECT_EQ(b.GetKind(), CMemBlock::kindNew);
        EXPECT_EQ(b.AddDword(1), -1) << "a list that cannot grow is unchanged";
        // 128 bytes hold 32 DWORDs.
        EXPECT_EQ(b.GetCount(), 32u);
    }
}

TEST(CMemBlockTest, DwordListOperations)
{
    CMemBlock b;
    EXPECT_EQ(b.FindDword(5, 0), -1);
    EXPECT_EQ(b.AddDword(5), 0);
    EXPECT_EQ(b.AddDword(6), 1);
    EXPECT_EQ(b.AddDword(5), 2);
    EXPECT_EQ(b.FindDword(5, 0), 0);
    EXPECT_EQ(b.FindDword(5, 1), 2);
    EXPECT_EQ(b.FindDword(5, 3), -1);

    Fill(b, {5, 6, 7, 8});
    // Arguments are the first index and the count: 6 and 7 go.
    b.RemoveDwords(1, 2);
    EXPECT_EQ(Dwords(b), (std::vector<DWORD>{5, 8}));
    EXPECT_EQ(b.RemoveDwords(0, 2), 0u);
    EXPECT_EQ(b.GetKind(), CMemBlock::kindNone);

    Fill(b, {3, 0xFFFFFFFFu, 1, 3});
    b.SortDwords(0);
    // Values compare as unsigned, so 0xFFFFFFFF is the largest and not -1.
    EXPECT_EQ(Dwords(b), (std::vector<DWORD>{1, 3, 3, 0xFFFFFFFFu}));
    b.SortDwords(1);
    EXPECT_EQ(Dwords(b), (std::vector<DWORD>{0xFFFFFFFFu, 3, 3, 1}));
}

TEST(CMemBlockTest, CopyFromTakesWholeDwordsOnly)
{
    CMemBlock seven(7), three(3), copy;
    std::memcpy(seven.GetData(), "\1\0\0\0\2\0\0", 7);
    // Seven bytes hold one whole DWORD, so four are copied; three bytes hold none and leave the
    // copy empty.
    copy.CopyFrom(seven);
    EXPECT_EQ(copy.GetSize(), 4u);
    EXPECT_EQ(Dwords(copy), std::vector<DWORD>{1});
    copy.CopyFrom(three);
    EXPECT_EQ(copy.GetSize(), 0u);
    EXPECT_EQ(copy.GetKind(), CMemBlock::kindNone);
}

TEST(CDoubleArrayTest, CellsGrowZeroedAndShrinkAway)
{
    CDoubleArray a;
    a.SetSize(4);
    ASSERT_EQ(a.GetSize(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.GetAt(i), 0.0);
    a.SetAt(1, -2.5);
    a.SetAt(3, 7.25);
    a.SetSize(2);
    ASSERT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a.GetAt(1), -2.5);
    a.SetSize(3);
    EXPECT_EQ(a.GetAt(2), 0.0) << "a regrown cell is new and zeroed";
    // Drops the first two cells, including the -2.5, and the zeroed third moves to the front.
    a.RemoveAt(0, 2);
    ASSERT_EQ(a.GetSize(), 1);
    EXPECT_EQ(a.GetAt(0), 0.0);
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
}

} // namespace
