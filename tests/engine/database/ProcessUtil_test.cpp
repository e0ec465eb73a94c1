/*
 * Checks waiting with a deadline, first on the tick arithmetic alone and then on real child
 * processes. TickOverride replaces the clock for one scope, so a timeout can be kept away or
 * reached quickly without real waiting.
 */
#include "engine/database/ProcessUtil.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

struct TickOverride {
    // With a step of 0 the clock stands still; any other step lets it move on by itself.
    TickOverride(DWORD value, DWORD step = 0) { vel::SetTickCountOverride(value, step); }
    ~TickOverride() { vel::ClearTickCountOverride(); }
};

pid_t Spawn(const char* command)
{
    const char* argv[] = {"/bin/sh", "-c", command, nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    return pid;
}

TEST(ProcessUtilTest, DeadlineAcrossTheTickWrap)
{
    DWORD end = 0, start = 0;
    {
        TickOverride now(0xFFFFFFFFu - 99);
        // A nonzero length sets the deadline: 2^32 - 100 + 1000 wraps to 900. Later calls pass 0
        // and only ask whether it has passed.
        EXPECT_EQ(TickDeadline(1000, &end, &start), 0u);
    }
    EXPECT_EQ(end, 900u);
    struct Case {
        DWORD now;
        DWORD passed;
    } cases[] = {{0xFFFFFFFFu - 99, 0}, {0xFFFFFFFFu, 0}, {0, 0}, {899, 0}, {900, 1}, {5000, 1}};
    // Before the wrap the clock reads far more than 900 yet the deadline is still ahead, so
    // comparing with the end alone would not do.
    for (const Case& c : cases) {
        TickOverride now(c.now);
        EXPECT_EQ(TickDeadline(0, &end, &start), c.passed) << c.now;
    }
    TickOverride now(1000);
    TickDeadline(500, &end, &start);
    EXPECT_EQ(TickDeadline(0, &end, &start), 0u);
    vel::SetTickCountOverride(1500);
    EXPECT_EQ(TickDeadline(0, &end, &start), 1u);
}

TEST(ProcessUtilTest, WaitProcessEndReturnsForEndedChildrenAndEndsRunningOnes)
{
    pid_t done = Spawn("exit 3");
    HANDLE h = OpenProcess(PROCESS_ALL_ACCESS, FALSE, DWORD(done));
    ASSERT_NE(h, nullptr);
    DWORD code = STILL_ACTIVE;
    while (code == STILL_ACTIVE)
        ASSERT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 3u);
    {
        TickOverride never(1000);   // time stands still: only an ended child returns
        EXPECT_EQ(WaitProcessEnd(h), 0u);
    }
    vel::CloseProcessHandle(h);

    // The exec makes the sleeper take over the shell's process, so the handle refers to the
    // sleeper itself.
    pid_t running = Spawn("exec sleep 60");
    h = OpenProcess(PROCESS_ALL_ACCESS, FALSE, DWORD(running));
    ASSERT_NE(h, nullptr);
    {
        TickOverride fast(1000, 50);
        EXPECT_EQ(WaitProcessEnd(h), 0u);
    }
    code = STILL_ACTIVE;
    while (code == STILL_ACTIVE)
        ASSERT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 0u) << "ended by TerminateProcess with code 0";
    // Signal 0 only tests whether the process exists. An ended child that nobody has waited for
    // would still be found, so it must have been reaped.
    EXPECT_EQ(kill(running, 0), -1);
    vel::CloseProcessHandle(h);

    EXPECT_EQ(WaitProcessEnd(nullptr), 0u) << "a bad handle ends the wait";
}

} // namespace
