// The saver program started as a real process: the mode each command line
// chooses, its exit code, the single-instance rule and the cleanup list.
#include "saver/CSaverApp.h"

#include "support/SaverRun.h"
#include "support/TempFolder.h"

#include "platform/kernel/Mutex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

const DWORD kFailed = static_cast<DWORD>(SAVER_EXIT_START_FAILED);
// The test runs the bare saver program, which carries no data block: every
// mode that prepares the data ends after the damaged-program message (-7).
const DWORD kBroken = 249;

} // namespace

TEST(SaverOption, FirstLetterAfterOneDashOrSlash)
{
    struct Case {
        const char* argument;
        const char* option;
        bool match;
        const char* after;
    } cases[] = {
        {"/S", "s", true, "/s"},        {"-s", "s", true, "-s"},         {"s", "s", true, "s"},
        {"/Saver", "s", true, "/saver"}, {"/c:1234", "c", true, "/c:1234"}, {"/IN", "in", true, "/in"},
        {"//s", "s", false, "//s"},     {"/", "s", false, "/"},          {"", "c", false, ""},
        {"-p", "s", false, "-p"},
    };
    for (const Case& c : cases) {
        std::string text = c.argument;
        EXPECT_EQ(IsOption(&text[0], c.option), c.match) << c.argument;
        EXPECT_EQ(text, c.after) << c.argument;
    }
}

class SaverProcess : public KernelObjectTest {};

TEST_F(SaverProcess, CommandLineChoosesTheModeAndTheExitCode)
{
    struct Case {
        std::vector<std::string> args;
        const char* mode;
        DWORD code;
    } cases[] = {
        {{}, "settings", kBroken},
        {{"/c:1234"}, "settings", kBroken},
        {{"/C"}, "settings", kBroken},
        {{"/s"}, "fullscreen", kBroken},
        {{"-S"}, "fullscreen", kBroken},
        {{"/Saver"}, "fullscreen", kBroken},
        // A preview needs a parent window before any data is prepared.
        {{"/p"}, "preview", kFailed},
        {{"/p", "99999"}, "preview", kFailed},
        {{"/p", "window"}, "preview", kFailed},
        // The child needs nine arguments and a live host window.
        {{"/in", "1", "A", "S", "Atom", "Map", "640", "480", "16"}, "child", kFailed},
        {{"/in", "1", "A", "S", "Atom", "Map", "640", "480"}, "none", kFailed},
        {{"/a"}, "none", kFailed},
        {{"//s"}, "none", kFailed},
        {{"/"}, "none", kFailed},
    };
    for (const Case& c : cases) {
        SaverRun run;
        std::string shown = c.args.empty() ? "(none)" : c.args[0] + " ... " + std::to_string(c.args.size());
        EXPECT_EQ(run.Run(c.args), c.code) << shown;
        EXPECT_EQ(run.Modes(), std::string(c.mode) + "\n") << shown;
    }
}

TEST_F(SaverProcess, EndDeletesTheListedTemporaryFiles)
{
    SaverRun run;
    std::string dir = run.TempDir();
    // A failed start ends through the same clean-up as a normal one.
    for (const char* option : {"/c", "/a"}) {
        WriteFile(dir + "avi1.tmp", "x");
        WriteFile(dir + "wave2.tmp", "y");
        WriteFile(dir + "Velmoriadef.fil", dir + "avi1.tmp\r\n" + dir + "gone.tmp\r\n" + dir + "wave2.tmp\r\n");
        run.Run({option});
        EXPECT_FALSE(std::filesystem::exists(dir + "avi1.tmp")) << option;
        EXPECT_FALSE(std::filesystem::exists(dir + "wave2.tmp")) << option;
        EXPECT_EQ(ReadFile(dir + "Velmoriadef.fil"), "") << option;
    }
}

TEST_F(SaverProcess, SecondStartOfTheSameFileEndsAtOnce)
{
    std::string program = std::filesystem::canonical(VEL_SAVER_PROGRAM).string();
    HANDLE running = CreateMutexA(nullptr, TRUE, program.c_str());
    ASSERT_NE(running, nullptr);

    SaverRun second(program);
    std::string dir = second.TempDir();
    WriteFile(dir + "kept.tmp", "x");
    WriteFile(dir + "Velmoriadef.fil", dir + "kept.tmp\r\n");
    EXPECT_EQ(second.Run({"/c"}), 0u);
    EXPECT_EQ(second.Modes(), "") << "no mode starts";
    EXPECT_TRUE(std::filesystem::exists(dir + "kept.tmp")) << "no clean-up runs";

    // A copy under another name is another program.
    TempFolder copyFolder;
    std::string copy = copyFolder / "Other.scr";
    std::filesystem::copy_file(program, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    SaverRun other(copy);
    EXPECT_EQ(other.Run({"/c"}), kBroken) << "it starts and finds no data of its own";
    EXPECT_EQ(other.Modes(), "settings\n");

    ReleaseMutex(running);
    CloseHandle(running);
}
