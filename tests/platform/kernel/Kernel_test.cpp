/*
 * Checks the Windows-style kernel calls on the host system: random numbers, the tick count,
 * temporary folders and files, file operations, path splitting, exit codes, system messages and
 * directory listings. Tests that touch the disk work in a TempFolder, and those about the
 * temporary path steer GetTempPathA through environment variables. Most failures are checked
 * twice, by the return value and by GetLastError, which has to be read before another call can
 * change it.
 */
#include "platform/kernel/Kernel.h"
#include "platform/core/CFile.h"

#include "support/EnvVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets TMPDIR for the lifetime of the object.
class TmpDirVariable : public EnvVariable {
public:
    explicit TmpDirVariable(const std::string& value) : EnvVariable("TMPDIR", value.c_str()) {}
};

// Gives an empty string on failure. GetTempPathA returns 0 for an error and the size needed when
// the buffer is too small, so a result of MAX_PATH or more means that buf holds no usable path.
std::string TempPath()
{
    char buf[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, buf);
    return n == 0 || n >= MAX_PATH ? std::string() : std::string(buf, n);
}

} // namespace

// These are the numbers that Microsoft's C run-time library gives after srand(1). The host's own
// rand() may give others, so code that depends on the sequence needs this one, and seeding again
// must restart it.
TEST(Kernel, RandFollowsTheOriginalSequence)
{
    srand(1);
    int first[5];
    for (int& v : first)
        v = rand();
    EXPECT_EQ(std::vector<int>(first, first + 5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    srand(1);
    EXPECT_EQ(rand(), 41);
    EXPECT_EQ(RAND_MAX, 32767);
}

TEST(Kernel, TickCountHookAndWrap)
{
    // The second argument is added after each reading. The first call returns 0xFFFFFFF0, and
    // adding 0x10 passes the 32-bit limit, so the next returns 0.
    vel::SetTickCountOverride(0xFFFFFFF0u, 0x10);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0u);          // wrapped
    // Without a step the clock stands still between readings, so the only change comes from Sleep:
    // 100 + 50 = 150.
    vel::SetTickCountOverride(100);
    Sleep(50);                               // simulated: adds to the fixed value
    EXPECT_EQ(GetTickCount(), 150u);
    EXPECT_EQ(GetTickCount(), 150u);
    vel::ClearTickCountOverride();
    DWORD a = GetTickCount();
    Sleep(20);
    // The unsigned difference stays right even if the counter wraps between the two readings.
    EXPECT_GE(GetTickCount() - a, 20u);
}

TEST(Kernel, TempPathIsAPrivateFolder)
{
    TempFolder base;
    TmpDirVariable env(base.Path());
    std::string path = TempPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    EXPECT_EQ(path.rfind(base.Path(), 0), 0u);
    auto perms = fs::status(path).permissions();
    // The owner has full rights, and group and others have none.
    EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_all);
    char tiny[4];
    // When the buffer is too small the result counts the terminator, hence one more than the
    // length of the path.
    EXPECT_EQ(GetTempPathA(sizeof tiny, tiny), path.size() + 1);   // the size needed

    // A link planted in place of the folder is refused; with no other place
    // to go there is no temporary folder at all.
    TempFolder other;
    // The trailing slash is cut off so that both calls name the folder entry itself, which the
    // link then replaces.
    fs::remove(path.substr(0, path.size() - 1));
    fs::create_directory_symlink(other.Path(), path.substr(0, path.size() - 1));
    {
        // These variables lead to the other places that could be used. With all three out of the
        // way, the refusal of the link is final.
        EnvVariable runtime("XDG_RUNTIME_DIR", nullptr), cache("XDG_CACHE_HOME", nullptr), home("HOME", nullptr);
        EXPECT_TRUE(TempPath().empty());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
}

TEST(Kernel, TempPathThatCannotBeUsedFallsBackToTheRuntimeThenTheCacheFolder)
{
    TempFolder base;
    base.Write("file", "not a folder");
    fs::create_directory(base.Path() + "run");
    fs::create_directory(base.Path() + "home");
    // The folder under the runtime directory carries the user's number in its name, so the
    // expected path is built from it.
    const std::string uid = std::to_string(::geteuid());
    struct Case {
        const char* what;
        std::string tmpdir;
        const char* runtime;
        std::string expected;
    } cases[] = {
        {"a file, not a folder", base.Path() + "file", "run", "run/velmoria-" + uid + "/"},
        {"a missing folder", base.Path() + "missing", "run", "run/velmoria-" + uid + "/"},
        {"no runtime folder either", base.Path() + "file", nullptr, "home/.cache/velmoria-tmp/"},
    };
    // Each row makes TMPDIR unusable. The first two then end in the runtime folder; the third has
    // none and, with XDG_CACHE_HOME unset, goes on to .cache under HOME.
    for (const Case& c : cases) {
        TmpDirVariable env(c.tmpdir);
        std::string runtimeDir = c.runtime ? base.Path() + c.runtime : std::string();
        EnvVariable runtime("XDG_RUNTIME_DIR", c.runtime ? runtimeDir.c_str() : nullptr);
        EnvVariable cache("XDG_CACHE_HOME", nullptr);
        EnvVariable home("HOME", (base.Path() + "home").c_str());
        std::string path = TempPath();
        EXPECT_EQ(path, base.Path() + c.expected) << c.what;
        if (!path.empty()) {
            // A fallback folder must be as private as the usual one.
            EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all) << c.what;
        }
    }
}

TEST(Kernel, TempPathThatCodePage932CannotHoldIsAnError)
{
    TempFolder base;
    std::string odd = base.Path() + "\xF0\x9F\x98\x80";   // UTF-8 of a character outside CP932
    // The folder really exists, so the error comes from its name, which cannot be handed to
    // callers in code page 932.
    fs::create_directory(odd);
    TmpDirVariable env(odd);
    char buf[MAX_PATH];
    EXPECT_EQ(GetTempPathA(MAX_PATH, buf), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(Kernel, TempFileNamesAreUniqueAndCreatedExclusively)
{
    TempFolder dir;
    char name[MAX_PATH];
    std::set<std::string> seen;
    UINT last = 0;
    for (int i = 0; i < 3; ++i) {
        // Number 0 asks the function to pick a free number and to create the empty file. Only the
        // first three characters of the prefix are used, so GTMxyz gives names that start with
        // GTM.
        last = GetTempFileNameA(dir.Path().c_str(), "GTMxyz", 0, name);
        ASSERT_NE(last, 0u);
        EXPECT_TRUE(std::regex_match(name, std::regex(dir.Path() + "GTM[0-9A-F]{1,4}\\.tmp"))) << name;
        EXPECT_TRUE(fs::exists(name));
        EXPECT_EQ(fs::file_size(name), 0u);
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 3u);

    // The number that would come next is taken: it is skipped, not reused.
    char taken[MAX_PATH];
    ASSERT_EQ(GetTempFileNameA(dir.Path().c_str(), "GTM", last + 1, taken), last + 1);
    EXPECT_FALSE(fs::exists(taken));   // a given number only makes the name
    // The call above made no file, so this one puts it there and occupies the number.
    dir.Write(fs::path(taken).filename().string(), "keep");
    UINT next = GetTempFileNameA(dir.Path().c_str(), "GTM", 0, name);
    EXPECT_NE(next, last + 1);
    EXPECT_EQ(TempFolder::Read(taken), "keep");

    char fixed[MAX_PATH];
    // A given number is written in hexadecimal and nothing is created, so the folder need not
    // exist. With number 0 the file must be created, which is why the missing folder below makes
    // the call fail.
    EXPECT_EQ(GetTempFileNameA("/nowhere", "VPJ", 0x1A2B, fixed), 0x1A2Bu);
    EXPECT_STREQ(fixed, "/nowhere/VPJ1A2B.tmp");
    EXPECT_EQ(GetTempFileNameA((dir / "missing").c_str(), "GTM", 0, name), 0u);
}

TEST(Kernel, FileFunctions)
{
    TempFolder dir;
    std::string src = dir.Write("src.bin", "payload");
    std::string dst = dir / "dst.bin";
    // The last argument TRUE means that an existing target is an error; FALSE lets the copy
    // replace it.
    EXPECT_TRUE(CopyFileA(src.c_str(), dst.c_str(), TRUE));
    EXPECT_EQ(TempFolder::Read(dst), "payload");
    EXPECT_FALSE(CopyFileA(src.c_str(), dst.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    dir.Write("src.bin", "new");
    EXPECT_TRUE(CopyFileA(src.c_str(), dst.c_str(), FALSE));
    EXPECT_EQ(TempFolder::Read(dst), "new");
    // Opening the target for writing would empty the file before it could be read, so source and
    // target must be recognised as the same.
    EXPECT_FALSE(CopyFileA(dst.c_str(), dst.c_str(), FALSE));   // onto itself: refused, not emptied
    EXPECT_EQ(TempFolder::Read(dst), "new");

    // The read-only attribute travels with a copy and protects the file.
    EXPECT_EQ(GetFileAttributesA(src.c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(SetFileAttributesA(src.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA(src.c_str()), FILE_ATTRIBUTE_READONLY);
    std::string copy = dir / "copy.bin";
    EXPECT_TRUE(CopyFileA(src.c_str(), copy.c_str(), TRUE));
    EXPECT_EQ(GetFileAttributesA(copy.c_str()), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(CopyFileA(src.c_str(), copy.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileA(copy.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(_access(copy.c_str(), 0), 0);
    // Mode 0 asks whether the file exists, 2 whether it may be written and 4 whether it may be
    // read.
    EXPECT_EQ(_access(copy.c_str(), 2), -1);
    EXPECT_EQ(_access(copy.c_str(), 4), 0);
    // The attribute has to be cleared first, or the delete fails as it did above.
    EXPECT_TRUE(SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileA(copy.c_str()));
    EXPECT_EQ(_access(copy.c_str(), 0), -1);

    EXPECT_FALSE(DeleteFileA(copy.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The folder "no" is missing as well, which gives a different error from a missing file in an
    // existing folder.
    EXPECT_EQ(GetFileAttributesA((dir / "no/x").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // A move has no option to replace the target, so an existing one stops it.
    EXPECT_FALSE(MoveFileA(dst.c_str(), src.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileA(dst.c_str(), (dir / "moved.bin").c_str()));

    EXPECT_TRUE(CreateDirectoryA((dir / "sub").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA((dir / "sub").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(GetFileAttributesA((dir / "sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(RemoveDirectoryA((dir / "sub").c_str()));
}

TEST(Kernel, ModuleFileName)
{
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(buf, n), fs::canonical("/proc/self/exe").string());
    char tiny[4];
    // A path that does not fit is cut, not refused: the result is the buffer size, 4, and the
    // buffer holds three characters and the terminator.
    EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, sizeof tiny), 4u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(tiny[3], '\0');
}

TEST(Kernel, SplitPath)
{
    // The folder part keeps its last separator and the extension starts at the last dot. In code
    // page 932 the second byte of ソ is 0x5C, the code of a backslash, and taking it for a
    // separator would split the name in the middle.
    struct { const char* path; const char* dir; const char* fname; const char* ext; } cases[] = {
        {"/a/b/c.tar.gz", "/a/b/", "c.tar", ".gz"},
        {"name", "", "name", ""},
        {"/dir/", "/dir/", "", ""},
        {"表\\x/ソ.bmp", "表\\x/", "ソ", ".bmp"},
    };
    for (const auto& c : cases) {
        // The drive starts as "?" so that the check shows it was really set to empty.
        char drive[_MAX_DRIVE] = "?", dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, "") << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    char path[_MAX_PATH];
    // The separator after the folder and the dot before the extension are added where they are
    // missing.
    _makepath(path, "", "/a", "b", "txt");
    EXPECT_STREQ(path, "/a/b.txt");
}

// The host keeps only the low 8 bits of an exit code. So -7 becomes 249, but 256 and 1280 would
// become 0 and look like success, and they are turned into 1 instead.
TEST(Kernel, HostExitCode)
{
    struct { int code, host; } cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {255, 255}, {256, 1}, {1280, 1}, {257, 1}, {-7, 249}, {-1, 255}, {-256, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vel::HostExitCode(c.code), c.host) << c.code;
}

TEST(Kernel, SystemMessagesVersionAndDrives)
{
    char buf[256];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buf, sizeof buf, nullptr);
    EXPECT_EQ(std::string(buf, n), "指定されたファイルが見つかりません。\r\n");
    LPSTR allocated = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer,
    // which receives a new block. The caller owns that block and frees it with LocalFree, which
    // returns null when it worked.
    EXPECT_GT(FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
                             ERROR_SHARING_VIOLATION, 0x400, reinterpret_cast<LPSTR>(&allocated), 0, nullptr), 0u);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(LocalFree(allocated), nullptr);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 424242, 0, buf, sizeof buf, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
    // A text that does not fit in 4 bytes gives 0 and is not cut short.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buf, 4, nullptr), 0u);

    OSVERSIONINFO info{};
    // The structure must state its own size before the call, and the 0 left by the initialiser is
    // refused.
    EXPECT_FALSE(GetVersionEx(&info));
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionEx(&info));
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));

    EXPECT_EQ(GetDriveTypeA("/"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA("/no/such/folder/"), DRIVE_NO_ROOT_DIR);
}

TEST(Kernel, FindFirstFileWalksTheListing)
{
    TempFolder dir;
    dir.Write("b.bmp", "123");
    dir.Write("a.BMP", "1");
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((dir / "*.bmp").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // FindFirstFileA already delivers the first match, so it is stored before the loop asks for
    // more.
    std::vector<std::string> names{data.cFileName};
    // The one-byte a.BMP comes first although it was written second: names are matched without
    // regard to case and listed in order.
    EXPECT_EQ(data.nFileSizeLow, 1u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    while (FindNextFileA(h, &data))
        names.push_back(data.cFileName);
    // The loop ends on any failure, and this code shows that the listing was really complete.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    EXPECT_EQ(names, (std::vector<std::string>{"a.BMP", "b.bmp"}));
    // No match gives INVALID_HANDLE_VALUE, which is not null, so a null check would miss it.
    EXPECT_EQ(FindFirstFileA((dir / "*.gif").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}
