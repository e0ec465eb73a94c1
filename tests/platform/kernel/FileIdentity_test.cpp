/*
 * Checks that a file's identity, a volume and index pair, belongs to the file and not to the name
 * used to reach it, and that a failed lookup leaves a precise error code.
 */
#include "platform/kernel/Kernel.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(FileIdentity, LinkedNamesAgreeAndMissingNamesSayWhy)
{
    TempFolder folder;
    const std::string file = folder.Write("a.bin", "12345");
    const std::string link = folder / "b.bin";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    ULONGLONG v1 = 0, i1 = 0, v2 = 0, i2 = 0;
    ASSERT_TRUE(vel::GetFileIdentity(file.c_str(), &v1, &i1));
    ASSERT_TRUE(vel::GetFileIdentity(link.c_str(), &v2, &i2));
    EXPECT_EQ(v1, v2);
    EXPECT_EQ(i1, i2);
    vel::FileStamp stamp;
    // The size is that of the five bytes in the target, so the stamp follows the link too.
    ASSERT_TRUE(vel::GetFileStamp(link.c_str(), &stamp));
    EXPECT_EQ(stamp.volume, v1);
    EXPECT_EQ(stamp.index, i1);
    EXPECT_EQ(stamp.size, 5u);

    const std::string missing = folder / "none.bin", noFolder = folder / "none/x.bin";
    struct { const char* what; const char* name; DWORD error; } cases[] = {
        {"empty name", "", ERROR_PATH_NOT_FOUND},
        {"missing file", missing.c_str(), ERROR_FILE_NOT_FOUND},
        {"missing folder", noFolder.c_str(), ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Clearing the code first keeps one left by an earlier call from passing for this call's
        // error.
        SetLastError(0);
        EXPECT_FALSE(vel::GetFileIdentity(c.name, &v1, &i1)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        SetLastError(0);
        EXPECT_FALSE(vel::GetFileStamp(c.name, &stamp)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}
