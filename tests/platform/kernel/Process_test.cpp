/*
 * Tests starting, ending and watching processes through the Win32 calls, along with short paths
 * and the passing of arguments. Many cases start /bin/sh with a small script whose exit code, or
 * the file it writes, tells what the child saw. RunToEnd covers a start from a command line to the
 * exit code; StartSelf runs the test program itself in a chosen role. Handles from a successful
 * start go to FinishSelf or are closed by the test, and the zombie count checks that closing them
 * early leaves no ended child behind.
 */
#include "platform/kernel/Process.h"

#include "support/SelfProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ProcessTest : public KernelObjectTest {};

// Runs the command line to its end and gives its exit code.
DWORD RunToEnd(std::string line, LPCSTR app = nullptr, LPCSTR dir = nullptr, LPVOID env = nullptr)
{
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a writable command line, which is why line is a copy passed by value.
    if (!CreateProcessA(app, &line[0], nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE, env, dir, nullptr, &pi)) {
        ADD_FAILURE() << line << " did not start: " << GetLastError();
        // STILL_ACTIVE is 259, outside the 0 to 255 that a host exit code can have, so a failed
        // start cannot pass for an expected result.
        return STILL_ACTIVE;
    }
    return FinishSelf(pi);
}

TEST_F(ProcessTest, StartsProgramsWithBlanksInTheirPath)
{
    TempFolder tmp;
    fs::create_directory(tmp / "My Savers");
    // A link to the shell under a name with a blank gives a program that can run scripts and
    // return a chosen exit code.
    fs::create_symlink("/bin/sh", tmp / "My Savers/run me");
    std::string program = tmp / "My Savers/run me";
    EXPECT_EQ(RunToEnd("\"" + program + "\" -c \"exit 7\""), 7u);
    EXPECT_EQ(RunToEnd("x -c \"exit 8\"", program.c_str()), 8u) << "the given program, whatever the first argument";
    EXPECT_EQ(RunToEnd("sh -c \"exit 4\""), 4u) << "a bare name is looked for on PATH";

    // Start folder and environment block; the quotes inside the script are escaped.
    std::string script = "sh -c \"[ \\\"$(pwd)\\\" = '" + fs::canonical(tmp.Path()).string() +
                         "' ] && [ \\\"$VEL_X\\\" = 'a b' ]\"";
    // Each entry ends in a NUL and a further NUL ends the block; the literal's own terminator
    // supplies that last one.
    const char env[] = "VEL_X=a b\0PATH=/usr/bin:/bin\0";
    EXPECT_EQ(RunToEnd("/bin/" + script, nullptr, tmp.Path().c_str(), const_cast<char*>(env)), 0u);
}

TEST_F(ProcessTest, ShortPathsHaveNoBlanks)
{
    TempFolder tmp;
    fs::create_directory(tmp / "My Savers");
    fs::create_symlink("/bin/sh", tmp / "My Savers/Sky saver.scr");
    std::string program = tmp / "My Savers/Sky saver.scr";
    // The links go to the private temporary folder, here inside tmp.
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", (tmp / "private").c_str(), 1);
    // The destructor also runs when an ASSERT_ leaves the test early. It tells an unset TMPDIR
    // from an empty one, and runs before tmp is destroyed because restore is declared later.
    struct Restore {
        std::string value;
        bool had;
        ~Restore() { had ? ::setenv("TMPDIR", value.c_str(), 1) : ::unsetenv("TMPDIR"); }
    } restore{savedTmp, oldTmp != nullptr};
    fs::create_directory(tmp / "private");
    char shortPath[MAX_PATH];
    DWORD n = GetShortPathNameA(program.c_str(), shortPath, MAX_PATH);
    ASSERT_GT(n, 0u);
    std::string first(shortPath, n);
    EXPECT_EQ(first.find(' '), std::string::npos) << first;
    EXPECT_EQ(first.substr(first.size() - 4), ".scr");
    EXPECT_TRUE(fs::equivalent(first, program));
    // rfind with position 0 can match only at the start, so this checks that the link lies inside
    // tmp.
    EXPECT_EQ(first.rfind(tmp.Path(), 0), 0u) << first;
    EXPECT_EQ(GetShortPathNameA(program.c_str(), shortPath, MAX_PATH), n);
    EXPECT_EQ(std::string(shortPath), first) << "the same file keeps its short form";
    EXPECT_EQ(RunToEnd(first + " -c \"exit 5\""), 5u) << "it starts unquoted";

    // On success the result leaves out the NUL: "/bin/sh" gives 7. A buffer of 7 has no room for
    // the NUL, so the call below asks for 8.
    EXPECT_EQ(GetShortPathNameA("/bin/sh", shortPath, MAX_PATH), 7u);
    EXPECT_STREQ(shortPath, "/bin/sh");
    EXPECT_EQ(GetShortPathNameA("/bin/sh", shortPath, 7), 8u) << "the size needed, with the NUL";
    EXPECT_EQ(GetShortPathNameA((tmp / "none here").c_str(), shortPath, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ProcessTest, RefusesWhatItCannotStart)
{
    TempFolder tmp;
    // The temporary stream closes the file at the end of the statement. A file made this way has
    // no execute permission, hence the ERROR_ACCESS_DENIED expected for it.
    std::ofstream(tmp / "plain.scr") << "not a program";
    struct Case {
        std::string line;
        LPCSTR dir;
        DWORD flags;
        DWORD error;
    } cases[] = {
        {tmp / "missing.scr", nullptr, 0, ERROR_FILE_NOT_FOUND},
        {"no-such-program-here", nullptr, 0, ERROR_FILE_NOT_FOUND},
        {tmp / "plain.scr", nullptr, 0, ERROR_ACCESS_DENIED},
        {tmp.Path(), nullptr, 0, ERROR_ACCESS_DENIED},
        {"/bin/true", "/no/such/folder", 0, ERROR_DIRECTORY},
        {"/bin/true", nullptr, CREATE_SUSPENDED, ERROR_INVALID_PARAMETER},
        {"", nullptr, 0, ERROR_INVALID_PARAMETER},
    };
    for (Case& c : cases) {
        PROCESS_INFORMATION pi = {};
        // The line must be writable here too; for the empty case, &c.line[0] points at the
        // terminating NUL. Since pi starts zeroed, a null hProcess afterwards shows that a refused
        // start hands out no handle.
        EXPECT_FALSE(CreateProcessA(nullptr, &c.line[0], nullptr, nullptr, FALSE, c.flags, nullptr, c.dir, nullptr, &pi))
            << c.line;
        EXPECT_EQ(GetLastError(), c.error) << c.line;
        EXPECT_EQ(pi.hProcess, nullptr);
    }
}

TEST_F(ProcessTest, ExitCodesFollowTheHostRule)
{
    // Codes from 0 to 255 are seen as they are. 256 and 1280 (5 * 256) have a low byte of 0 but
    // are seen as 1, so they do not look like success; -7 is seen as its low byte, 256 - 7 = 249.
    struct Case {
        long code;
        DWORD seen;
    } cases[] = {{0, 0}, {3, 3}, {255, 255}, {256, 1}, {1280, 1}, {-7, 249}};
    for (const Case& c : cases) {
        PROCESS_INFORMATION pi;
        ASSERT_TRUE(StartSelf({"exit", std::to_string(c.code)}, &pi));
        EXPECT_EQ(FinishSelf(pi), c.seen) << c.code;
    }
}

TEST_F(ProcessTest, TerminateEndsARunningProcess)
{
    std::string line = "sleep 60";
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_NE(pi.dwProcessId, 0u);
    EXPECT_EQ(GetProcessId(pi.hProcess), pi.dwProcessId);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // The thread handle follows the process: it times out while sleep runs and is signalled once
    // the process has ended.
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 50), WAIT_TIMEOUT);
    EXPECT_TRUE(TerminateProcess(pi.hProcess, 42));
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_FALSE(TerminateProcess(pi.hProcess, 1)) << "it has already ended";
    EXPECT_TRUE(CloseHandle(pi.hThread));
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    EXPECT_FALSE(GetExitCodeProcess(pi.hProcess, &code));
}

// Children of this process that have ended and were never reaped.
int Zombies()
{
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        std::ifstream in(e.path() / "stat");
        std::string line;
        // Entries of /proc that are not processes have no readable stat line and are skipped, as
        // are processes that end during the scan.
        if (!std::getline(in, line) || line.rfind(')') == std::string::npos)
            continue;
        // The line reads "pid (name) state parent ...". The name may itself hold blanks and
        // brackets, so parsing starts after the last ")": "12 (a) b) Z 7" gives state Z and parent
        // 7.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state;
        long parent = 0;
        rest >> state >> parent;
        n += state == "Z" && parent == ::getpid();
    }
    return n;
}

TEST_F(ProcessTest, ChildWhoseHandlesWereClosedIsNotLeftAZombie)
{
    std::string line = "sh -c \"exit 0\"";
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_TRUE(CloseHandle(pi.hThread));
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    // Gives the child time to end, so that it is ready to be reaped when the next process starts.
    Sleep(300);
    EXPECT_EQ(RunToEnd("sh -c \"exit 0\""), 0u);   // a later start reaps the first
    EXPECT_EQ(Zombies(), 0);
}

TEST_F(ProcessTest, ChildSeesTheArgumentsItWasGiven)
{
    TempFolder tmp;
    std::string out = tmp / "args.txt";
    // 表 ends in the byte of a backslash; the rest tests the quoting rules.
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(StartSelf({"args", out, "a b", "表", "表\\", "q\"uote", "", "\\\\x\\"}, &pi));
    EXPECT_EQ(FinishSelf(pi), 0u);
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string lines = text.str();
    // Only the part from the "--" line on is compared. It holds one argument per line, so the
    // empty argument appears as an empty line.
    size_t start = lines.find("--\n");
    ASSERT_NE(start, std::string::npos) << lines;
    EXPECT_EQ(lines.substr(start), "--\nargs\n" + out + "\na b\n表\n表\\\nq\"uote\n\n\\\\x\\\n");
}

// An argument vector reaches the program as it is: blanks, quotes and
// backslashes stay inside their argument, with no command line between.
TEST_F(ProcessTest, AnArgumentVectorArrivesUnchanged)
{
    TempFolder tmp;
    std::string out = tmp / "args.txt";
    // With sh -c, the first argument after the script becomes $0, here the output file, and the
    // rest become "$@". The brackets make an empty argument visible as [].
    const std::string script = "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0\"";
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(vel::CreateProcessWithArgs("/bin/sh", {"sh", "-c", script, out, "a \"b\" c", "\\\"", ""}, &pi));
    EXPECT_EQ(FinishSelf(pi), 0u);
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[a \"b\" c][\\\"][]");
    EXPECT_FALSE(vel::CreateProcessWithArgs(nullptr, {}, &pi));
}

} // namespace
