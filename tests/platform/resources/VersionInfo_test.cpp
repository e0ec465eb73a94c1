// Version blocks read from a program file's resources: the test program's
// own file, another file without resources, and a missing file.
#include "platform/resources/VersionInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// The running test program's file.
const char kSelf[] = "/proc/self/exe";

// Gives the whole version block of a file, or an empty vector when the size call reports 0;
// callers assert that it is not empty before they query it.
std::vector<BYTE> ReadBlock(const char* path)
{
    // Starts at 1 so that the check for 0 below shows the size call really wrote to it.
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSize(path, &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    if (size) {
        EXPECT_TRUE(GetFileVersionInfo(path, 0, size, block.data()));
    }
    return block;
}

// Looks up a string value and drops the terminating zero that the length counts: "2, 1, 0, 0"
// comes back with length 11 and gives 10 characters. A length of 0 is kept apart, because 0 - 1
// would wrap round in an unsigned UINT.
std::string Query(const std::vector<BYTE>& block, const char* path)
{
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValue(block.data(), path, &value, &length)) return "<missing>";
    return std::string(static_cast<const char*>(value), length ? length - 1 : 0);
}

} // namespace

TEST(VersionInfo, StringFileInfoValues)
{
    std::vector<BYTE> block = ReadBlock(kSelf);
    ASSERT_FALSE(block.empty());
    struct {
        const char* path;
        const char* value;
    } cases[] = {
        {"\\StringFileInfo\\041104b0\\FileDescription", "Velmoria Screen Saver Application"},
        {"\\StringFileInfo\\041104b0\\ProductName", "Screen Saver  ｱﾌﾟﾘｹｰｼｮﾝ"},
        {"\\StringFileInfo\\041104b0\\Comments", "Windows 用 DirectX の描画と動画の部品が必要です。"},
        {"\\StringFileInfo\\041104B0\\fileversion", "2, 1, 0, 0"}, // keys ignore case
        {"\\StringFileInfo\\040904b0\\FileDescription", "<missing>"},
        {"\\StringFileInfo\\041104b0\\LegalCopyright", "<missing>"},
        {"\\StringFileInfo\\041104b0\\FileDescription\\More", "<missing>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Query(block, c.path), c.value) << c.path;

    // The length counts the code-page-932 bytes with the terminating zero.
    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValue(block.data(), "\\StringFileInfo\\041104b0\\ProductName", &value, &length));
    EXPECT_EQ(length, sizeof("Screen Saver  ｱﾌﾟﾘｹｰｼｮﾝ"));
}

TEST(VersionInfo, FixedInfoAndTranslation)
{
    std::vector<BYTE> block = ReadBlock(kSelf);
    ASSERT_FALSE(block.empty());
    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValue(block.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const VS_FIXEDFILEINFO* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // The high word is the major and the low word the minor number, so 0x00020001 is 2.1; with the
    // zero in the LS half it agrees with the string "2, 1, 0, 0".
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00020001u);

    ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    // Two words, language then code page. 0x0411 and 1200 (hex 04b0) together spell the "041104b0"
    // in the string paths of the test above.
    const WORD* pair = static_cast<const WORD*>(value);
    EXPECT_EQ(pair[0], 0x0411);
    EXPECT_EQ(pair[1], 1200);
}

TEST(VersionInfo, FilesWithoutVersionBlock)
{
    // A writable array, since mkdtemp puts the real name over the X characters.
    char dir[] = "/tmp/velver-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string text = std::string(dir) + "/plain.txt";
    std::FILE* f = std::fopen(text.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a program", f);
    std::fclose(f);
    DWORD handle;
    EXPECT_EQ(GetFileVersionInfoSize(text.c_str(), &handle), 0u);
    EXPECT_EQ(GetFileVersionInfoSize((std::string(dir) + "/missing.scr").c_str(), &handle), 0u);
    // A program file without a resource section (the shell).
    EXPECT_EQ(GetFileVersionInfoSize("/bin/sh", &handle), 0u);
    // Eight bytes cannot hold the block, and the call has to fail rather than report a part of it
    // as success.
    std::vector<BYTE> small(8);
    EXPECT_FALSE(GetFileVersionInfo(kSelf, 0, static_cast<DWORD>(small.size()), small.data()));
    // The file goes first because rmdir removes only an empty folder.
    std::remove(text.c_str());
    rmdir(dir);
}
