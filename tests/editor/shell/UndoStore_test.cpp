#include "editor/shell/CUndoProjectHost.h"
#include "editor/shell/UndoStore.h"
#include "engine/database/TempFiles.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A project whose tables are one text: what the tables hold is written to
// the working copy when the store flushes them, and read back on a reload.
class TestProjectHost : public CUndoProjectHost {
public:
    explicit TestProjectHost(std::string work) : m_work(std::move(work)) { WriteFile(m_work, m_tables); }

    CString GetWorkFileName() override { return m_missing ? CString((m_work + ".gone").c_str()) : CString(m_work.c_str()); }
    void FlushProject() override
    {
        ++m_flushes;
        if (m_open)
            WriteFile(m_work, m_tables);
    }
    // Closing writes what the tables hold, as the project's tables do.
    void CloseTables() override
    {
        if (m_open)
            WriteFile(m_work, m_tables);
        m_open = false;
    }
    bool ReloadProject() override
    {
        ++m_reloads;
        if (m_failReloads > 0) {
            --m_failReloads;
            return false;
        }
        m_tables = ReadFile(m_work);
        m_open = true;
        return true;
    }
    void RefreshInformation() override { ++m_refreshes; }

    // An edit: snapshot first, then the row is written.
    void Edit(const std::string& state)
    {
        SaveUndoSnapshot("edit", "before", "after");
        m_tables = state;
    }

    std::string m_work;
    std::string m_tables = "S0";
    bool m_open = true;
    bool m_missing = false;
    int m_failReloads = 0;
    int m_flushes = 0, m_reloads = 0, m_refreshes = 0;
};

std::vector<UINT> ExistingSlots(UINT upTo)
{
    std::vector<UINT> slots;
    for (UINT i = 0; i <= upTo; ++i)
        if (std::filesystem::exists(static_cast<LPCTSTR>(GetUndoFileName(i))))
            slots.push_back(i);
    return slots;
}

// The store keeps the folder it first used for the life of the process, so
// every test of a process shares one folder of its own: test processes that
// run side by side never meet each other's snapshots.
const std::string& ProcessTempDir()
{
    static TempFolder folder;
    return folder.Path();
}

class UndoStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldTempDir = g_TempDir;
        g_TempDir = ProcessTempDir().c_str();
        ASSERT_EQ(std::string(GetUndoFileName(0)), ProcessTempDir() + "RuzadURURed0.tmp");
        ResetUndoStore();
        SetUndoProjectHost(&m_host);
    }
    void TearDown() override
    {
        ResetUndoStore();
        SetUndoProjectHost(nullptr);
        SetUndoFreeSpaceFunc(nullptr);
        g_TempDir = m_oldTempDir;
    }
    void ExpectState(UINT index, UINT top, DWORD flags, const char* where)
    {
        const UndoStoreState s = GetUndoStoreState();
        EXPECT_EQ(s.index, index) << where;
        EXPECT_EQ(s.top, top) << where;
        EXPECT_EQ(s.flags, flags) << where;
    }

    CString m_oldTempDir;
    TempFolder m_folder;
    TestProjectHost m_host{m_folder / "VPJ1.tmp"};
};

TEST_F(UndoStore, SnapshotSequenceWithItsEnableRules)
{
    EXPECT_FALSE(CanUndo());  // nothing since the reset
    EXPECT_FALSE(CanRedo());

    // Equal tags take no snapshot and move nothing.
    EXPECT_TRUE(SaveUndoSnapshot("label", "x=1", "x=1"));
    ExpectState(0, 0, 0, "equal tags");
    EXPECT_TRUE(ExistingSlots(4).empty());
    EXPECT_EQ(m_host.m_flushes, 0);

    m_host.Edit("S1");
    m_host.Edit("S2");
    EXPECT_EQ(ReadFile(static_cast<LPCTSTR>(GetUndoFileName(0))), "S0");
    EXPECT_EQ(ReadFile(static_cast<LPCTSTR>(GetUndoFileName(1))), "S1");

    struct Step {
        BOOL (*command)();
        BOOL result;
        const char* loaded;
        UINT index, top;
        DWORD flags;
        bool canUndo, canRedo;
    } steps[] = {
        {nullptr, TRUE, "S2", 2, 2, 0, true, false},
        {UndoLastChange, TRUE, "S1", 1, 3, 1, true, true},
        {UndoLastChange, TRUE, "S0", 0, 3, 1, false, true},
        {UndoLastChange, FALSE, "S0", 0, 3, 1, false, true},
        {RedoLastChange, TRUE, "S1", 1, 3, 1, true, true},
        {RedoLastChange, TRUE, "S2", 2, 3, 1, true, false},
        {RedoLastChange, FALSE, "S2", 2, 3, 1, true, false},
        {UndoLastChange, TRUE, "S1", 1, 3, 1, true, true},
    };
    int n = 0;
    for (const Step& s : steps) {
        const std::string where = "step " + std::to_string(n++);
        if (s.command) {
            EXPECT_EQ(s.command(), s.result) << where;
        }
        EXPECT_EQ(m_host.m_tables, s.loaded) << where;
        ExpectState(s.index, s.top, s.flags, where.c_str());
        EXPECT_EQ(bool(CanUndo()), s.canUndo) << where;
        EXPECT_EQ(bool(CanRedo()), s.canRedo) << where;
    }
    EXPECT_EQ(ReadFile(static_cast<LPCTSTR>(GetUndoFileName(2))), "S2");

    // A change while S1 is loaded drops the redo branch.
    m_host.Edit("S3");
    ExpectState(2, 2, 0, "after the new change");
    EXPECT_FALSE(CanRedo());
    EXPECT_EQ((ExistingSlots(4)), (std::vector<UINT>{0, 1}));
    EXPECT_EQ(ReadFile(static_cast<LPCTSTR>(GetUndoFileName(1))), "S1");
    ASSERT_TRUE(UndoLastChange());
    EXPECT_EQ(m_host.m_tables, "S1");
    ASSERT_TRUE(RedoLastChange());
    EXPECT_EQ(m_host.m_tables, "S3");

    // Names: the temporary folder and the slot as an unsigned number.
    EXPECT_EQ(GetUndoFileName(4294967295u), g_TempDir + "RuzadURURed4294967295.tmp");

    // A reset deletes everything.
    ResetUndoStore();
    ExpectState(0, 0, 0, "reset");
    EXPECT_TRUE(ExistingSlots(4).empty());
    EXPECT_FALSE(CanUndo());
}

TEST_F(UndoStore, WindowKeepsTheLast199AndUndoStopsAtTheOldestSurvivor)
{
    for (int i = 1; i <= 250; ++i)
        m_host.Edit("S" + std::to_string(i));
    std::vector<UINT> expected;
    for (UINT i = 51; i <= 249; ++i)
        expected.push_back(i);
    EXPECT_EQ(ExistingSlots(260), expected);

    // The first undo keeps S250 in slot 250, which pushes slot 51 out.
    int undos = 0;
    while (CanUndo()) {
        ASSERT_TRUE(UndoLastChange());
        ++undos;
    }
    EXPECT_EQ(undos, 198);
    EXPECT_EQ(m_host.m_tables, "S52");
    // Past the oldest survivor nothing happens, and the latest state stays
    // reachable.
    EXPECT_FALSE(UndoLastChange());
    ExpectState(52, 251, 1, "at the oldest slot");
    EXPECT_EQ(m_host.m_tables, "S52");
    while (CanRedo())
        ASSERT_TRUE(RedoLastChange());
    EXPECT_EQ(m_host.m_tables, "S250");
}

// A disk that holds 1 MiB beyond the working copy only while at most three
// snapshots of about 1000 bytes lie on it.
LONGLONG SmallDisk(LPCTSTR)
{
    const LONGLONG files = static_cast<LONGLONG>(ExistingSlots(40).size());
    return 1048576 + 5 * 1000 - files * 1000;
}

TEST_F(UndoStore, FullDiskSacrificesTheOldestSnapshotsFirst)
{
    SetUndoFreeSpaceFunc(SmallDisk);
    const std::string big(1000, 'x');
    for (int i = 1; i <= 10; ++i)
        m_host.Edit(big + std::to_string(i));
    EXPECT_EQ(ExistingSlots(40), (std::vector<UINT>{6, 7, 8, 9}));
    // Undo keeps the current state too, so one more older one goes.
    ASSERT_TRUE(UndoLastChange());
    EXPECT_EQ(m_host.m_tables, big + "9");
    EXPECT_EQ(ExistingSlots(40), (std::vector<UINT>{7, 8, 9, 10}));
    ASSERT_TRUE(UndoLastChange());
    ASSERT_TRUE(UndoLastChange());
    EXPECT_EQ(m_host.m_tables, big + "7");
    EXPECT_FALSE(CanUndo());
}

TEST_F(UndoStore, NoUndoWhenTheCurrentStateCannotBeKept)
{
    ScriptedMessageBoxes boxes;
    m_host.Edit("S1");
    m_host.Edit("S2");
    m_host.m_missing = true;  // the snapshot of the current state fails
    EXPECT_TRUE(CanUndo());
    EXPECT_FALSE(UndoLastChange());
    EXPECT_EQ(m_host.m_tables, "S2");
    // The tables closed for the copy are open again on the same state.
    EXPECT_EQ(m_host.m_reloads, 1);
    EXPECT_TRUE(m_host.m_open);
    ExpectState(2, 2, 0, "refused undo");
    ASSERT_EQ(boxes.Shown().size(), 1u);

    m_host.m_missing = false;
    ASSERT_TRUE(UndoLastChange());
    EXPECT_EQ(m_host.m_tables, "S1");
    ASSERT_TRUE(RedoLastChange());
    EXPECT_EQ(m_host.m_tables, "S2");
}

TEST_F(UndoStore, FailedReloadRestoresTheStateBeforeTheUndo)
{
    ScriptedMessageBoxes boxes;
    m_host.Edit("S1");
    m_host.Edit("S2");
    m_host.m_failReloads = 1;
    EXPECT_FALSE(UndoLastChange());
    EXPECT_EQ(m_host.m_tables, "S2");
    EXPECT_EQ(ReadFile(m_host.m_work), "S2");
    EXPECT_TRUE(m_host.m_open);
    ExpectState(2, 3, 0, "after the failed reload");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(std::string(boxes.Shown()[0].text).find("前の状態に戻しました"), std::string::npos);
    for (const auto& box : boxes.Shown())
        EXPECT_EQ(box.type & 0xF, static_cast<UINT>(MB_OK)) << "no save question";

    // The same for redo: back to the state it left.
    ASSERT_TRUE(UndoLastChange());
    m_host.m_failReloads = 1;
    EXPECT_FALSE(RedoLastChange());
    EXPECT_EQ(m_host.m_tables, "S1");
    ExpectState(1, 3, 1, "after the failed redo");
    ASSERT_TRUE(RedoLastChange());
    EXPECT_EQ(m_host.m_tables, "S2");
}

// The restore replaces the working copy only when the whole snapshot was
// written: with the file size limit below the older snapshot's size, the
// copy fails part-way and the working copy keeps the current state. Runs in
// a child process (the limit stays with it); exits 0 when all held.
void UndoWithTooSmallFileLimit(TestProjectHost& host)
{
    ScriptedMessageBoxes boxes;
    host.Edit(std::string(256 * 1024, 'o'));  // slot 0 holds S0
    host.Edit("small");                        // slot 1 holds the big state
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool refused = !UndoLastChange();
    const bool kept = ReadFile(host.m_work) == "small" && host.m_tables == "small";
    const UndoStoreState s = GetUndoStoreState();
    std::exit(refused && kept && s.index == 2 && s.flags == 0 && boxes.Shown().size() == 1 ? 0 : 1);
}

TEST_F(UndoStore, RestoreThatRunsOutOfSpaceKeepsTheWorkingCopy)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(UndoWithTooSmallFileLimit(m_host), ::testing::ExitedWithCode(0), "");
}

} // namespace
