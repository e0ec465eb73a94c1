/*
 * Runs the view image generator into a temporary folder, compares each file it writes, byte for
 * byte, with the committed file of the same name, and then checks that the set of names is the
 * expected one.
 */
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ViewImageFiles, CommittedFilesAreWhatTheGeneratorDraws)
{
    TempFolder dir;
    const std::string command = std::string(VEL_MAKE_VIEW_IMAGES_TOOL) + " " + dir.Path();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        const std::string committed = ReadBytes(std::string(VEL_VIEW_IMAGE_DIR) + "/" + name);
        ASSERT_FALSE(committed.empty()) << name << " is not committed";
        EXPECT_TRUE(ReadBytes(entry.path().string()) == committed)
            << name << " differs from tools/MakeViewImages.cpp's output";
        names.insert(name);
    }
    // A set makes the unspecified order of the directory listing irrelevant. It also catches an
    // output that was never written, which the loop above cannot notice.
    EXPECT_EQ(names, (std::set<std::string>{"ViewSelectPattern.bmp", "ViewKeyShown.ico", "ViewKeyHidden.ico"}));
}

} // namespace
