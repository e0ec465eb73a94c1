// The host side of the connection with a child saver: the name search, the
// command line, the handshakes, the frame exchange and the stop, with real
// child processes (the child role of tests/saver/ChildMode_test.cpp).
#include "engine/media/ChildSaverLink.h"

#include "platform/kernel/Atom.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Mutex.h"
#include "platform/kernel/Process.h"
#include "support/EmbedFixture.h"
#include "support/SelfProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace embedtest;

namespace {

class EmbedNameTest : public KernelObjectTest {};

// Each name starts plain, then takes the numbers 0, 1, 2, ...; a name held
// by a live process is never taken over, and a name whose holder died is
// free again.
TEST_F(EmbedNameTest, PlainThenNumberedLiveKeptStaleReused)
{
    CString first, second, third;
    HANDLE a = ClaimEmbedMutex("B", "MNStb", first);
    HANDLE b = ClaimEmbedMutex("B", "MNStb", second);
    HANDLE c = ClaimEmbedMutex("B", "MNStb", third);
    EXPECT_STREQ(first, "BMNStb");
    EXPECT_STREQ(second, "BMNStb0");
    EXPECT_STREQ(third, "BMNStb1");
    CloseHandle(b);
    CString again;
    HANDLE d = ClaimEmbedMutex("B", "MNStb", again);
    EXPECT_STREQ(again, "BMNStb0");
    for (HANDLE h : {a, c, d}) {
        ReleaseMutex(h);
        CloseHandle(h);
    }

    struct {
        const char* held;   // the object another process holds
        int kind;           // 0 mutex, 1 atom, 2 mapping
    } cases[] = {{"LiveMNAck", 0}, {"LiveAtom", 1}, {"LiveMapFile", 2}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.held);
        PROCESS_INFORMATION other = {};
        // "crash" holds a mutex, a mapping and an atom of the name.
        ASSERT_TRUE(StartSelf({"crash", k.held}, &other));
        ASSERT_TRUE(WaitUntil([&] { return GlobalFindAtomA(k.held) != 0; }));
        auto claim = [&](CString& name) -> HANDLE {
            if (k.kind == 0)
                return ClaimEmbedMutex("Live", "MNAck", name);
            if (k.kind == 1)
                return ClaimEmbedAtomName("Live", name);
            return ClaimEmbedMapping("Live", 4096, name);
        };
        CString name;
        HANDLE h = claim(name);
        ASSERT_NE(h, nullptr);
        EXPECT_STREQ(name, (std::string(k.held) + "0").c_str());
        // The other session's objects are untouched.
        EXPECT_NE(GlobalFindAtomA(k.held), 0);
        if (k.kind == 0) {
            HANDLE theirs = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, k.held);
            EXPECT_EQ(WaitForSingleObject(theirs, 0), WAIT_TIMEOUT) << "still owned by its process";
            CloseHandle(theirs);
        }
        while (ReleaseMutex(h)) {
        }
        CloseHandle(h);

        TerminateProcess(other.hProcess, 9);
        FinishSelf(other);
        h = claim(name);
        // The dead process's other objects of that name are stale: an open
        // finds none and removes them.
        if (k.kind == 2)
            EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, k.held), nullptr);
        else
            EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, k.held), nullptr);
        EXPECT_EQ(GlobalFindAtomA(k.held), 0) << "a dead adder's atom is gone";
        ASSERT_NE(h, nullptr);
        EXPECT_STREQ(name, k.held) << "a dead owner's name is free";
        while (ReleaseMutex(h)) {
        }
        CloseHandle(h);
    }
}

// The child splits its command line back into the same ten arguments, also
// when a name holds a blank or a quote.
TEST(EmbedCommandLine, SplitsBackIntoItsArguments)
{
    struct {
        const char* program;
        const char* base;
    } cases[] = {{"/tmp/Sky.scr", "Sky"}, {"/tmp/a/x", "My Saver"}, {"/t/s", "Say \"hi\" \\"}, {"/t/s", "背景"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        std::string b = c.base;
        std::string line = BuildChildCommandLine(c.program, 4194309ul, (b + "MNAck").c_str(), (b + "MNStb0").c_str(),
                                                 (b + "Atom").c_str(), (b + "MapFile1").c_str(), 640, 480, 16);
        std::vector<std::string> want = {c.program, "/in",           "4194309",   b + "MNAck", b + "MNStb0",
                                         b + "Atom", b + "MapFile1", "640",       "480",       "16"};
        EXPECT_EQ(vel::SplitCommandLine(line.c_str()), want);
    }
}

class ChildSaverLinkTest : public EmbedFixture {};

// A full run: the child is started with the host's names and sizes (a
// blank in the base name and in the program's path included), each draw
// brings its next frame into the background surface, and the stop closes
// the child's window so that it ends by itself.
TEST_F(ChildSaverLinkTest, FramesArriveAndTheStopEndsTheChild)
{
    ChildOptions o;
    o.report = m_folder / "report.txt";
    std::string script = WriteChildScript(m_folder, "my child.scr", o);
    auto bk = Background(script);
    ASSERT_EQ(bk->m_nKind, CBKObjectData::bkSaver);

    ASSERT_TRUE(StartChildSaverLink(*bk, m_pHost, "My Saver"));
    EXPECT_TRUE(bk->m_bRunning);
    EXPECT_EQ(bk->m_pHostWindow, m_pHost);
    int last = 0;
    for (int n = 1; n <= 4; ++n) {
        DrawOnce(*bk, n);
        int f = FrameOf(*bk, o.colour);
        ASSERT_GE(f, 1) << "draw " << n;
        EXPECT_GE(f, last);
        last = f;
    }
    EXPECT_GE(last, 2) << "the frames move on";
    // Draw presents the received frame on a target too.
    CDrawSurface target(8, 6, 32);
    ASSERT_EQ(bk->Draw(5, &target, 0, 0, 1.0), 0);
    last = FrameOf(*bk, o.colour);
    ASSERT_GE(last, 1);
    EXPECT_EQ(GetPixel(target, 0, 0), LeftPixel(o.colour, last));
    EXPECT_EQ(GetPixel(target, 7, 0), RightPixel(o.colour, last));

    std::vector<std::string> report = ReadLines(o.report);
    std::vector<std::string> want = {"arg /in",
                                     "arg " + std::to_string(vel::GetNativeWindowId(m_pHost->GetSafeHwnd())),
                                     "arg My SaverMNAck",
                                     "arg My SaverMNStb",
                                     "arg My SaverAtom",
                                     "arg My SaverMapFile",
                                     "arg 8",
                                     "arg 6",
                                     "arg 32",
                                     "window"};
    EXPECT_EQ(report, want);

    // The child's window is the host's child, and it is the one closed.
    HWND childWnd = GetWindow(m_pHost->GetSafeHwnd(), GW_CHILD);
    DWORD pid = 0;
    GetWindowThreadProcessId(childWnd, &pid);
    EXPECT_EQ(pid, bk->m_ChildProcess.dwProcessId);

    DWORD pidBefore = bk->m_ChildProcess.dwProcessId;
    bk->StopChildSaver(m_pHost);
    EXPECT_FALSE(bk->m_bRunning);
    EXPECT_EQ(bk->m_pHostWindow, nullptr);
    EXPECT_EQ(bk->m_ChildProcess.hProcess, nullptr);
    EXPECT_EQ(bk->m_ChildProcess.hThread, nullptr);
    EXPECT_EQ(bk->m_hAckMutex, nullptr);
    EXPECT_EQ(bk->m_hStandbyMutex, nullptr);
    EXPECT_EQ(bk->m_hFrameMapping, nullptr);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pidBefore), nullptr);
    // It ended by itself after the close: its report has its last line.
    report = ReadLines(o.report);
    ASSERT_EQ(report.back().substr(0, 4), "end ");
    EXPECT_GE(std::stoi(report.back().substr(4)), last);

    // Stopped, it is the idle placeholder again; a second stop is harmless.
    bk->StopChildSaver(m_pHost);
    EXPECT_EQ(bk->Draw(6, nullptr, 0, 0, 1.0), 0);
}

// Two hosts of one base name at once each get their own names and their own
// child's frames.
TEST_F(ChildSaverLinkTest, TwoHostsOfOneNameDoNotCross)
{
    // The first child waits for its host while the second starts, which on
    // a busy machine takes longer than the shortest divided limits: both
    // sides get the full limits here.
    ::setenv("VEL_EMBED_TIME_DIVISOR", "1", 1);
    EmbedTimeouts full = DividedEmbedTimeouts(1);
    SetEmbedTimeouts(full);
    ChildOptions one, two;
    one.colour = 0x102030;
    one.report = m_folder / "one.txt";
    two.colour = 0xA0B0C0;
    two.report = m_folder / "two.txt";
    auto first = Background(WriteChildScript(m_folder, "one.sh", one));
    auto second = Background(WriteChildScript(m_folder, "two.sh", two));
    CWnd* otherHost = NewHost();
    ASSERT_TRUE(StartChildSaverLink(*first, m_pHost, "Twin"));
    ASSERT_TRUE(StartChildSaverLink(*second, otherHost, "Twin"));
    for (int n = 1; n <= 2; ++n) {
        DrawOnce(*second, n);
        DrawOnce(*first, n);
        EXPECT_GE(FrameOf(*first, one.colour), 1) << n;
        EXPECT_GE(FrameOf(*second, two.colour), 1) << n;
    }
    std::vector<std::string> a = ReadLines(one.report), b = ReadLines(two.report);
    ASSERT_GE(a.size(), 6u);
    ASSERT_GE(b.size(), 6u);
    EXPECT_EQ(a[2], "arg TwinMNAck");
    EXPECT_EQ(a[3], "arg TwinMNStb");
    EXPECT_EQ(a[4], "arg TwinAtom");
    EXPECT_EQ(a[5], "arg TwinMapFile");
    EXPECT_EQ(b[2], "arg TwinMNAck0");
    EXPECT_EQ(b[3], "arg TwinMNStb0");
    EXPECT_EQ(b[4], "arg TwinAtom0");
    EXPECT_EQ(b[5], "arg TwinMapFile0");
    first->StopChildSaver(m_pHost);
    second->StopChildSaver(otherHost);
}

// A child that dies while it draws: the exchange finds its mutex abandoned,
// the background stops running and keeps the last whole frame.
TEST_F(ChildSaverLinkTest, ChildThatDiesLeavesTheLastFrame)
{
    ChildOptions o;
    o.dieAfter = 2;
    auto bk = Background(WriteChildScript(m_folder, "dies.sh", o));
    ASSERT_TRUE(StartChildSaverLink(*bk, m_pHost, "Dies"));
    for (int n = 1; n <= 10 && bk->m_bRunning; ++n)
        DrawOnce(*bk, n);
    EXPECT_FALSE(bk->m_bRunning);
    int f = FrameOf(*bk, o.colour);
    EXPECT_TRUE(f == 1 || f == 2) << f;
    DWORD code = 0;
    EXPECT_EQ(WaitForSingleObject(bk->m_ChildProcess.hProcess, 5000), WAIT_OBJECT_0);
    GetExitCodeProcess(bk->m_ChildProcess.hProcess, &code);
    EXPECT_EQ(code, 7u);
    bk->StopChildSaver(m_pHost);
    EXPECT_EQ(bk->m_ChildProcess.hProcess, nullptr);
}

// The state letter of a process in /proc ('Z' for a zombie), 0 when it is
// gone.
char ProcessState(DWORD pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(") ");
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// A child killed from outside: the exchange that finds it gone collects it,
// so that no zombie stays while the host runs on; its handle still tells
// how it ended.
TEST_F(ChildSaverLinkTest, KilledChildIsCollectedWhenTheConnectionEnds)
{
    ChildOptions o;
    auto bk = Background(WriteChildScript(m_folder, "killed.sh", o));
    ASSERT_TRUE(StartChildSaverLink(*bk, m_pHost, "Killed"));
    DrawOnce(*bk, 1);
    const DWORD pid = bk->m_ChildProcess.dwProcessId;
    ASSERT_NE(ProcessState(pid), 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    for (int n = 2; n <= 20 && bk->m_bRunning; ++n)
        DrawOnce(*bk, n);
    EXPECT_FALSE(bk->m_bRunning);
    EXPECT_EQ(ProcessState(pid), 0) << "no zombie";
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(bk->m_ChildProcess.hProcess, &code));
    EXPECT_EQ(code, 128u + SIGKILL);
    bk->StopChildSaver(m_pHost);
}

// Starts that end early leave the background idle; the stop then ends
// whatever process was started, and the destructor ends one that the stop
// never saw.
TEST_F(ChildSaverLinkTest, StartsThatFailStayIdle)
{
    EmbedTimeouts t = CurrentEmbedTimeouts();
    t.signalLimit = 1500;
    t.stopLimit = 300;
    SetEmbedTimeouts(t);
    struct {
        const char* what;
        std::string path;
        bool process;   // a process is left for the stop
    } cases[] = {
        {"never signals", WriteScript(m_folder, "silent.sh", "exec sleep 30"), true},
        {"ends at once", WriteScript(m_folder, "ends.sh", "exit 3"), true},
        {"no program file", m_folder / "missing.scr", false},
        {"no path", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bk = Background(c.path);
        EXPECT_FALSE(StartChildSaverLink(*bk, m_pHost, "Fails"));
        EXPECT_FALSE(bk->m_bRunning);
        EXPECT_EQ(bk->m_ChildProcess.hProcess != nullptr, c.process);
        EXPECT_EQ(bk->Draw(1, nullptr, 0, 0, 1.0), 0);
        bk->StopChildSaver(m_pHost);
        EXPECT_EQ(bk->m_ChildProcess.hProcess, nullptr);
        EXPECT_EQ(bk->m_hFrameMapping, nullptr);
    }
    // No host window: nothing starts.
    auto bk = Background(WriteChildScript(m_folder, "c.sh", ChildOptions{}));
    EXPECT_FALSE(StartChildSaverLink(*bk, nullptr, "Fails"));
    EXPECT_EQ(bk->m_ChildProcess.hProcess, nullptr);

    // The destructor ends a running child at once.
    auto running = Background(WriteScript(m_folder, "silent2.sh", "exec sleep 30"));
    StartChildSaverLink(*running, m_pHost, "Hard");
    DWORD pid = running->m_ChildProcess.dwProcessId;
    ASSERT_NE(pid, 0u);
    running.reset();
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid), nullptr);
}

// A second start ends the first connection instead of losing its child.
TEST_F(ChildSaverLinkTest, RestartEndsThePreviousChild)
{
    ChildOptions o;
    auto bk = Background(WriteChildScript(m_folder, "again.sh", o));
    ASSERT_TRUE(StartChildSaverLink(*bk, m_pHost, "Again"));
    DWORD firstPid = bk->m_ChildProcess.dwProcessId;
    DrawOnce(*bk);
    ASSERT_TRUE(StartChildSaverLink(*bk, m_pHost, "Again"));
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, firstPid), nullptr);
    DrawOnce(*bk);
    EXPECT_GE(FrameOf(*bk, o.colour), 1);
    bk->StopChildSaver(m_pHost);
}

} // namespace
