/*
 * Checks shared memory made with CreateFileMappingA and seen through views, both within one
 * process and between two. Handles and views each keep a mapping alive, so the tests close and
 * unmap in a chosen order and look at what remains. Refusals are checked by their error code as
 * well as by the null result.
 */
#include "platform/kernel/FileMapping.h"

#include "support/SelfProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/statvfs.h>
#include <string>

namespace {

class FileMappingTest : public KernelObjectTest {};

TEST_F(FileMappingTest, CarriesBytesToAnotherProcess)
{
    // This is 101761 bytes, or 24 pages of 4096 and 3457 bytes more, so the last bytes lie inside
    // a partly used page.
    const DWORD size = 640 * 3 * 53 + 1;   // not a whole number of pages
    HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, size, "VelmoriaMapFile");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    PROCESS_INFORMATION pi;
    // The helper is told the size because it writes the text a second time at size - 5, ending on
    // the last byte asked for.
    ASSERT_TRUE(StartSelf({"write", "VelmoriaMapFile", "frame", std::to_string(size)}, &pi));
    EXPECT_EQ(FinishSelf(pi), 0u);

    // A length of 0 maps everything from the offset to the end.
    const char* view = static_cast<const char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view, 5), "frame");
    EXPECT_EQ(std::string(view + size - 5, 5), "frame");
    EXPECT_EQ(view[5], 0) << "a new mapping is zero";
    MEMORY_BASIC_INFORMATION info;
    ASSERT_EQ(VirtualQuery(view + 10, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.AllocationBase, view);
    // The region size counts from BaseAddress, which may lie after the start of the view. Adding
    // that distance gives the bytes reachable from view, which must cover the whole size.
    EXPECT_GE(info.RegionSize + (static_cast<const char*>(info.BaseAddress) - view), size);
    // The view keeps the mapping after its handle is closed.
    EXPECT_TRUE(CloseHandle(m));
    EXPECT_EQ(std::string(view, 5), "frame");
    EXPECT_FALSE(vel::ListNamedKernelObjects().empty());
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
}

TEST_F(FileMappingTest, RefusesWhatItCannotGive)
{
    HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 200000, "BMapFile");
    ASSERT_NE(m, nullptr);
    // Creating under a name in use still returns a good handle. The last error tells the caller
    // that it joined an existing mapping, and the 10 bytes asked for are ignored.
    HANDLE again = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 10, "BMapFile");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE reader = OpenFileMappingA(FILE_MAP_READ, FALSE, "BMapFile");
    ASSERT_NE(reader, nullptr);

    struct Case {
        HANDLE h;
        DWORD access;
        DWORD offset;
        size_t bytes;
        DWORD error;
    } refused[] = {
        {reader, FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED},        // a handle opened for reading
        {m, FILE_MAP_READ, 4096, 0, ERROR_MAPPED_ALIGNMENT},         // offsets go by 64 KiB
        {m, FILE_MAP_READ, 0, 200001, ERROR_ACCESS_DENIED},          // past the end
        {m, FILE_MAP_READ, 262144, 0, ERROR_ACCESS_DENIED},
        {nullptr, FILE_MAP_READ, 0, 0, ERROR_INVALID_HANDLE},
    };
    // Each row breaks one rule: 262144 is four times 64 KiB, so it passes the alignment check and
    // fails because it lies beyond 200000 bytes.
    for (const Case& c : refused) {
        EXPECT_EQ(MapViewOfFile(c.h, c.access, 0, c.offset, c.bytes), nullptr) << c.offset;
        EXPECT_EQ(GetLastError(), c.error) << c.offset;
    }
    // The second create got the first one's size; a view from 64 KiB sees the same bytes.
    char* all = static_cast<char*>(MapViewOfFile(again, FILE_MAP_WRITE, 0, 0, 0));
    const char* tail = static_cast<const char*>(MapViewOfFile(reader, FILE_MAP_READ, 0, 65536, 0));
    ASSERT_NE(all, nullptr);
    ASSERT_NE(tail, nullptr);
    all[199999] = 'z';
    // Byte 199999 of the mapping is byte 134463 of a view that starts at 65536.
    EXPECT_EQ(tail[199999 - 65536], 'z');
    EXPECT_TRUE(UnmapViewOfFile(all));
    EXPECT_TRUE(UnmapViewOfFile(tail));

    // With no file behind the mapping there is nothing to take a size from, so 0 is refused.
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, "Empty"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "Missing"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    for (HANDLE h : {m, again, reader})
        EXPECT_TRUE(CloseHandle(h));
}

TEST_F(FileMappingTest, SizeBeyondTheMemoryIsRefusedAtCreation)
{
    // The whole size is reserved at once, so a writer can never meet a page
    // that is not there.
    const uint64_t request = 1ull << 40;
    struct statvfs fs;
    // A file system that reports 0 blocks has no limit set, and one of 1 TiB or more might grant
    // the request, so neither can show the refusal.
    if (::statvfs("/dev/shm", &fs) != 0 || fs.f_blocks == 0 || fs.f_blocks * fs.f_frsize >= request)
        GTEST_SKIP() << "shared memory without a limit below 1 TiB";
    // The size is passed in two halves: 1 << 40 is 256 in the high DWORD and 0 in the low one.
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(request >> 32), 0,
                                 "Huge"),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

} // namespace
