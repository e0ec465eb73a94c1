/*
 * Checks the global atom table, which maps a name to a number shared between processes. A name is
 * matched without regard to case and each add is counted, so an atom goes away once it has been
 * deleted as often as it was added. The first test takes back what it adds and can then expect an
 * empty object list.
 */
#include "platform/kernel/Atom.h"

#include "support/SelfProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AtomTest : public KernelObjectTest {};

TEST_F(AtomTest, CountsAddsAndIgnoresCase)
{
    ATOM a = GlobalAddAtomA("VelmoriaAtom2ID0");
    ASSERT_GE(a, 0xC000);
    EXPECT_EQ(GlobalAddAtomA("velmoriaATOM2id0"), a);
    EXPECT_EQ(GlobalFindAtomA("VELMORIAATOM2ID0"), a);
    EXPECT_NE(GlobalAddAtomA("VelmoriaAtom2ID1"), a);
    // Double-byte characters match only themselves: the second byte of ア
    // (0x83 0x41) is an 'A' that must not match 'a'.
    ATOM kana = GlobalAddAtomA("ア");
    EXPECT_EQ(GlobalFindAtomA("\x83" "a"), 0);

    // A delete that works returns 0, and a refused one returns the atom it was given.
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtomA("VelmoriaAtom2ID0"), a) << "added twice, deleted once";
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtomA("VelmoriaAtom2ID0"), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GlobalDeleteAtom(a), a) << "a deleted atom cannot be deleted again";
    EXPECT_EQ(GlobalDeleteAtom(0x1234), 0x1234);

    // Names run from 1 to 255 characters, so 0 and 256 fail and 255 still works below.
    for (const std::string& bad : {std::string(), std::string(256, 'a')}) {
        EXPECT_EQ(GlobalAddAtomA(bad.c_str()), 0) << bad.size();
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_NE(GlobalAddAtomA(std::string(255, 'a').c_str()), 0);
    EXPECT_EQ(GlobalDeleteAtom(GlobalFindAtomA(std::string(255, 'A').c_str())), 0);
    EXPECT_EQ(GlobalDeleteAtom(GlobalFindAtomA("VelmoriaAtom2ID1")), 0);
    EXPECT_EQ(GlobalDeleteAtom(kana), 0);
    EXPECT_TRUE(vel::ListNamedKernelObjects().empty()) << "the table goes with its last atom";
}

TEST_F(AtomTest, VisibleToAnotherProcess)
{
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(StartSelf({"atom", "SkyAtom"}, &pi));
    ATOM found = 0;
    // The helper adds the atom some time after it starts, so a single lookup could come too early.
    ASSERT_TRUE(WaitUntil([&] { return (found = GlobalFindAtomA("SkyAtom")) != 0; }));
    EXPECT_EQ(GlobalDeleteAtom(found), 0);
    EXPECT_EQ(FinishSelf(pi), 0u) << "the other process saw it deleted";
}

} // namespace
