/*
 * Runs the image generator into a temporary folder and compares each file it writes, byte for
 * byte, with the committed file of the same name.
 */
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(TimelineImageFiles, CommittedFilesAreWhatTheGeneratorDraws)
{
    TempFolder dir;
    const std::string command = std::string(VEL_MAKE_TIMELINE_IMAGES_TOOL) + " " + dir.Path();
    ASSERT_EQ(std::system(command.c_str()), 0);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        const std::string committed = ReadBytes(std::string(VEL_TIMELINE_IMAGE_DIR) + "/" + name);
        ASSERT_FALSE(committed.empty()) << name << " is not committed";
        EXPECT_TRUE(ReadBytes(entry.path().string()) == committed)
            << name << " differs from tools/MakeTimelineImages.cpp's output";
        ++files;
    }
    // The loop visits only what the generator wrote, so an empty folder would pass it unchecked.
    // The fixed count catches that, and must change whenever an image is added or removed.
    EXPECT_EQ(files, 28);
}

} // namespace
