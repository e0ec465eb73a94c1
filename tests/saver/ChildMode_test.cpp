// The saver's child side of the connection with a host: the child is this
// test program again (the role below), run through the real handshake and
// frame loop with a plain window and a simple drawing in place of the
// saver's scene.
#include "saver/ChildMode.h"

#include "engine/media/CDisplayDevice.h"
#include "engine/media/CDrawSurface.h"
#include "platform/kernel/Atom.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Mutex.h"
#include "platform/kernel/Process.h"
#include "saver/SaverGlobals.h"
#include "saver/SaverScene.h"
#include "support/EmbedFixture.h"
#include "support/SelfProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace embedtest;

namespace {

// ------------------------------------------------------------ the role

DWORD g_RoleColour = 0;
int g_RoleFrames = 0;
int g_RoleDieAfter = 0;
std::string g_RoleReport;

void Report(const std::string& line)
{
    if (!g_RoleReport.empty())
        std::ofstream(g_RoleReport, std::ios::app) << line << '\n';
}

CWnd* RoleNewWindow() { return new CWnd; }

BOOL RoleCreateWindow(CWnd* pWnd, const RECT& rect, HWND hParent)
{
    if (!pWnd->CreateEx(0, "EmbedTestChild", "", WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, hParent, nullptr)) {
        Report("no window");
        return FALSE;
    }
    Report("window");
    return RunChildFrameLoop(pWnd);
}

// Left half and right half of the frame surface, the frame's number in the
// low byte.
void RoleDrawFrame()
{
    ++g_RoleFrames;
    if (g_RoleDieAfter > 0 && g_RoleFrames > g_RoleDieAfter) {
        Report("died");
        ExitProcess(7);
    }
    CDrawSurface* s = g_pFrameSurface;
    BYTE* bits = static_cast<BYTE*>(s->Lock());
    if (bits == nullptr)
        return;
    LONG pitch = s->m_pLockDesc->lPitch;
    int w = int(s->GetWidth()), h = int(s->GetHeight());
    for (int y = 0; y < h; ++y) {
        DWORD* row = reinterpret_cast<DWORD*>(bits + y * pitch);
        for (int x = 0; x < w; ++x)
            row[x] = x < w / 2 ? LeftPixel(g_RoleColour, g_RoleFrames) : RightPixel(g_RoleColour, g_RoleFrames);
    }
    s->Unlock(bits);
    // A frame of a real scene takes its time to draw.
    Sleep(2);
}

[[noreturn]] void ActAsChild(const std::vector<std::string>& args)
{
    g_RoleReport = std::getenv("VEL_EMBED_CHILD_REPORT") ? std::getenv("VEL_EMBED_CHILD_REPORT") : "";
    g_RoleColour = DWORD(std::strtoul(std::getenv("VEL_EMBED_CHILD_COLOUR"), nullptr, 10));
    g_RoleDieAfter = std::atoi(std::getenv("VEL_EMBED_CHILD_DIE_AFTER"));
    int fw = 16, fh = 12;
    std::sscanf(std::getenv("VEL_EMBED_CHILD_FRAME"), "%dx%d", &fw, &fh);
    for (size_t i = 0; i < args.size(); ++i)
        Report("arg " + args[i]);
    if (!vel::EnsureApplication() || args.size() < 9)
        ExitProcess(20);
    g_hParentWnd = vel::FromNativeWindowId(std::strtoul(args[1].c_str(), nullptr, 10));
    if (g_hParentWnd == nullptr || !IsWindow(g_hParentWnd)) {
        Report("no host");
        ExitProcess(21);
    }
    g_pDisplayDevice = new CDisplayDevice;
    g_pFrameSurface = new CDrawSurface(DWORD(fw), DWORD(fh), 32);
    // The screen's size is not the frame's: the frame surface's own counts.
    g_nScreenWidth = 640;
    g_nScreenHeight = 480;
    SetChildModeParts(ChildModeParts{RoleNewWindow, RoleCreateWindow, RoleDrawFrame});
    RunChildMode(args);
    Report("end " + std::to_string(g_RoleFrames));
    ExitProcess(0);
}

TEST(EmbedChild, Role)
{
    if (std::getenv("VEL_EMBED_CHILD") == nullptr)
        GTEST_SKIP() << "runs only as a helper process";
    ActAsChild(RoleArguments());
}

// A host in a process of its own: it starts the child given on its command
// line, takes two frames, tells its child's id and waits to be killed.
[[noreturn]] void ActAsHost(const std::vector<std::string>& args)
{
    if (!vel::EnsureApplication())
        ExitProcess(20);
    g_pDisplayDevice = new CDisplayDevice;
    SetEmbedTimeouts(DividedEmbedTimeouts(kDivisor));
    g_nProjectWidth = 8;
    g_nProjectHeight = 6;
    g_nProjectBits = 32;
    CWnd* host = new CWnd;
    host->CreateEx(0, "EmbedTestHost", "host", WS_POPUP | WS_VISIBLE, 20, 20, 160, 120, nullptr, nullptr);
    vel::ProcessPendingEvents();
    CBKObjectData* bk = NewSaverBackground(args.at(0)).release();
    if (!StartChildSaverLink(*bk, host, "Hostdies"))
        ExitProcess(21);
    bk->Draw(1, nullptr, 0, 0, 1.0);
    bk->Draw(2, nullptr, 0, 0, 1.0);
    std::ofstream(args.at(1)) << bk->m_ChildProcess.dwProcessId << '\n';
    for (;;) {
        vel::ProcessPendingEvents();
        Sleep(10);
    }
}

TEST(EmbedHost, Role)
{
    if (std::getenv("VEL_EMBED_HOST") == nullptr)
        GTEST_SKIP() << "runs only as a helper process";
    ActAsHost(RoleArguments());
}

// ------------------------------------------------------------ the tests

class ChildModeTest : public EmbedFixture {
protected:
    // Runs the child role directly with this command line's arguments and
    // waits for its end; its report.
    std::vector<std::string> RunChild(const std::vector<std::string>& args)
    {
        ChildOptions o;
        o.report = m_folder / "direct.txt";
        std::string script = WriteChildScript(m_folder, "direct.sh", o);
        std::vector<std::string> line = {script};
        line.insert(line.end(), args.begin(), args.end());
        std::string cmd = vel::JoinCommandLine(line);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        EXPECT_TRUE(CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        EXPECT_EQ(FinishSelf(pi), 0u);
        return ReadLines(o.report);
    }
    std::string HostId() const { return std::to_string(vel::GetNativeWindowId(m_pHost->GetSafeHwnd())); }
};

// The child ends when the host's objects cannot be opened, when A is not
// handed over in time, and when A comes back abandoned by a dead owner;
// none of these creates the window, and its atom does not stay.
TEST_F(ChildModeTest, HandshakeFailuresEndTheChild)
{
    HANDLE ack = CreateMutexA(nullptr, TRUE, "TAck");
    HANDLE standby = CreateMutexA(nullptr, TRUE, "TStb");
    ASSERT_NE(ack, nullptr);
    ASSERT_NE(standby, nullptr);

    std::vector<std::string> report = RunChild({"/in", HostId(), "NoAck", "TStb", "TAtom", "TMap", "8", "6", "32"});
    EXPECT_EQ(report.back(), "end 0");
    EXPECT_EQ(std::count(report.begin(), report.end(), "window"), 0);
    EXPECT_EQ(GlobalFindAtomA("TAtom"), 0);

    // A held by this thread and never released.
    std::remove((m_folder / "direct.txt").c_str());
    report = RunChild({"/in", HostId(), "TAck", "TStb", "TAtom", "TMap", "8", "6", "32"});
    EXPECT_EQ(report.back(), "end 0");
    EXPECT_EQ(std::count(report.begin(), report.end(), "window"), 0);
    EXPECT_EQ(GlobalFindAtomA("TAtom"), 0);
    CloseHandle(ack);
    CloseHandle(standby);

    // A owned by a process that died: abandoned, which is no hand-over.
    PROCESS_INFORMATION holder = {};
    ASSERT_TRUE(StartSelf({"hold", "DeadAck"}, &holder));
    ASSERT_TRUE(WaitUntil([] { return GlobalFindAtomA("DeadAck") != 0; }));
    HANDLE dead = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "DeadAck");
    HANDLE stb = CreateMutexA(nullptr, TRUE, "DeadStb");
    ASSERT_NE(dead, nullptr);
    TerminateProcess(holder.hProcess, 9);
    FinishSelf(holder);
    std::remove((m_folder / "direct.txt").c_str());
    report = RunChild({"/in", HostId(), "DeadAck", "DeadStb", "TAtom", "TMap", "8", "6", "32"});
    EXPECT_EQ(report.back(), "end 0");
    EXPECT_EQ(std::count(report.begin(), report.end(), "window"), 0);
    while (ReleaseMutex(stb)) {
    }
    CloseHandle(stb);
    if (WaitForSingleObject(dead, 0) != WAIT_TIMEOUT)
        ReleaseMutex(dead);
    CloseHandle(dead);
}

// A host that stops drawing loses its child at the 51st consecutive slice
// of waiting for A; a shorter pause keeps it.
TEST_F(ChildModeTest, FiftyFirstSliceEndsTheChild)
{
    const DWORD slice = CurrentEmbedTimeouts().childSlice;
    struct {
        DWORD pause;
        bool kept;
    } cases[] = {{slice * 51 * 3, false}, {slice * 15, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pause);
        ChildOptions o;
        std::string script = WriteChildScript(m_folder, "slices.sh", o);
        auto bk = Background(script);
        ASSERT_TRUE(StartChildSaverLink(*bk, m_pHost, "Slices"));
        DrawOnce(*bk);
        int before = FrameOf(*bk, o.colour);
        ASSERT_GE(before, 1);
        Sleep(c.pause);
        DrawOnce(*bk);
        EXPECT_EQ(bk->m_bRunning != FALSE, c.kept);
        if (c.kept) {
            EXPECT_GE(FrameOf(*bk, o.colour), before);
        } else {
            EXPECT_EQ(FrameOf(*bk, o.colour), before) << "the last frame stays";
            EXPECT_EQ(WaitForSingleObject(bk->m_ChildProcess.hProcess, 5000), WAIT_OBJECT_0);
        }
        StopChildSaverLink(*bk, m_pHost);
    }
}

// A host that dies leaves A abandoned: its child notices and ends, and no
// named object outlives the two.
TEST_F(ChildModeTest, ChildOfADeadHostEnds)
{
    ChildOptions o;
    o.report = m_folder / "orphan.txt";
    std::string script = WriteChildScript(m_folder, "orphan.sh", o);
    std::string pidFile = m_folder / "pid.txt";

    ::setenv("VEL_EMBED_HOST", "1", 1);
    PROCESS_INFORMATION host = {};
    bool started = StartRole("EmbedHost.Role", {script, pidFile}, &host);
    ::unsetenv("VEL_EMBED_HOST");
    ASSERT_TRUE(started);
    ASSERT_TRUE(WaitUntil([&] { return !TempFolder::Read(pidFile).empty(); }));
    DWORD childPid = DWORD(std::stoul(TempFolder::Read(pidFile)));
    HANDLE child = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, childPid);
    ASSERT_NE(child, nullptr);

    TerminateProcess(host.hProcess, 9);
    FinishSelf(host);
    EXPECT_EQ(WaitForSingleObject(child, 20000), WAIT_OBJECT_0);
    CloseHandle(child);
    std::vector<std::string> report = ReadLines(o.report);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back().substr(0, 4), "end ");

    // What the dead host held is stale: its names are free again.
    CString name;
    HANDLE claim = ClaimEmbedAtomName("Hostdies", name);
    EXPECT_STREQ(name, "HostdiesAtom");
    CloseHandle(claim);
    for (const char* suffix : {"MNStb", "MNAck"}) {
        claim = ClaimEmbedMutex("Hostdies", suffix, name);
        EXPECT_STREQ(name, (std::string("Hostdies") + suffix).c_str());
        CloseHandle(claim);
    }
    claim = ClaimEmbedMapping("Hostdies", 4096, name);
    EXPECT_STREQ(name, "HostdiesMapFile");
    CloseHandle(claim);
}

} // namespace
