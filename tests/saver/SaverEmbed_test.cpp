// A screen saver whose background is another screen saver, both the real
// saver program: the host's preview shows the frames of the child saver it
// carries, extracted and started as its child.
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/media/CBKObjectData.h"
#include "platform/kernel/Mutex.h"
#include "support/LeftCopies.h"
#include "support/SaverDisplayTest.h"
#include "support/RecordFileBuilder.h"
#include "support/SaverRun.h"
#include "support/TempFolder.h"
#include "tools/saverfile/SaverFileBuilder.h"
#include "tools/x11/XServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace recordfile;
using veltest::LeftCopies;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr uint32_t kChildGround = 0x30A050;   // RGB

uint32_t ColorRef(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16); }

// A project of 20 frames on 640 x 480 x 16 whose background row is the
// given one. With a copy, a JPEG picture joins the materials: a saver keeps
// a temporary copy of it while it plays.
std::string Project(const std::string& background, const std::string& kind, bool withCopy = false)
{
    std::vector<std::string> materials = {Record({L(0), T(CBKObjectData::kReservedName), B(background), T(kind), T("")})};
    if (withCopy)
        materials.push_back(Record({L(1), T("青"), B(TempFolder::Read(VEL_TEST_DATA_DIR "/display/blue8x8.jpg")),
                                    T("bmp"), T("GraphicMoveType0,")}));
    return File({{CEnvironmentSet::kTableName,
                  {Record({L(1), L(20), T(std::string(CEnvironmentSet::FormatScreenMode(kWidth, kHeight, 16))),
                           T("20"), L(0), T("作者"), T("情報"), T("")})}},
                 {CObjectTableSet::kTableName, materials},
                 {CWorldObjectTableSet::kTableName, {}}});
}

// The host's background row that carries the whole child file, on black.
std::string SaverRow(const std::string& child)
{
    return std::string(1, '\1') + U32(uint32_t(child.size())) + child + '\0' + U32(0) + '\0';
}

bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 16)
            return false;
    return true;
}

class SaverEmbed : public SaverDisplayTest {
protected:
    std::string BuildSaver(const std::string& name, const std::string& project)
    {
        std::string db = m_folder.Write(name + ".db", project);
        std::string saver = m_folder / name;
        EXPECT_EQ(BuildSaverFile(VEL_SAVER_PROGRAM, db, saver), "");
        return saver;
    }

    TempFolder m_folder;
};

TEST_F(SaverEmbed, PreviewShowsTheFramesOfItsBackgroundSaver)
{
    // The child: a plain ground of its own colour, and a picture that it
    // keeps a temporary copy of.
    std::string child = TempFolder::Read(
        BuildSaver("Inner.scr", Project(U32(ColorRef(kChildGround)), CBKObjectData::kKindColour, true)));
    ASSERT_FALSE(child.empty());
    std::string host = BuildSaver("Outer.scr", Project(SaverRow(child), CBKObjectData::kKindSaver));

    const XRect area = {100, 80, 320, 240};
    uint32_t hostWindow = m_x->CreateWindow(area, 0x000000);
    SaverRun run(host);
    run.UseDisplay();
    run.SetEnv("DISPLAY", m_server->Display());
    run.UnsetEnv("XAUTHORITY");
    ASSERT_TRUE(run.Start({"/p", std::to_string(hostWindow)}));

    // The child's ground reaches the host's window through the host's frames.
    auto childShows = [&] {
        std::vector<uint32_t> px = m_x->Grab(hostWindow, {0, 0, area.width, area.height});
        return px.size() == size_t(area.width * area.height) && Near(px[size_t(area.width) * 120 + 160], kChildGround) &&
               Near(px[size_t(area.width) * 10 + 10], kChildGround);
    };
    ASSERT_TRUE(WaitFor([&] { return childShows() || !run.IsRunning(); }, 60000));
    EXPECT_TRUE(run.IsRunning());
    EXPECT_TRUE(childShows());
    // The child was extracted beside the host's cache, runnable.
    EXPECT_TRUE(std::filesystem::exists(run.TempDir() + "Outerscr.scr"));

    ASSERT_FALSE(LeftCopies(run.TempDir()).empty()) << "the child's picture copy while it plays";

    // The host's window goes: the host ends, and its child with it. The
    // child leaves at once, yet deletes its copies and gives up its names
    // (its single-instance name too).
    m_x->DestroyWindow(hostWindow);
    EXPECT_EQ(run.Wait(30000), 0u);
    EXPECT_TRUE(WaitFor([&] { return vel::ListNamedKernelObjects().empty(); }, 30000))
        << "left: " << (vel::ListNamedKernelObjects().empty() ? "" : vel::ListNamedKernelObjects()[0]);
    EXPECT_EQ(LeftCopies(run.TempDir()), std::vector<std::string>());
}

// A full-screen host of 16 bits gives its child 16 on the command line and
// reads 16-bit pixels back: the child's frames are made of that depth, so
// its ground shows whole and in its own colour, not striped.
TEST_F(SaverEmbed, SixteenBitFullScreenHostShowsItsBackgroundSaverInItsColours)
{
    ASSERT_TRUE(m_x->HasXTest());
    std::string child = TempFolder::Read(
        BuildSaver("Inner.scr", Project(U32(ColorRef(kChildGround)), CBKObjectData::kKindColour)));
    std::string host = BuildSaver("Outer.scr", Project(SaverRow(child), CBKObjectData::kKindSaver));
    SaverRun run(host);
    run.UseDisplay();
    run.SetEnv("DISPLAY", m_server->Display());
    run.UnsetEnv("XAUTHORITY");
    ASSERT_TRUE(run.Start({"/s"}));

    // The picture: the rectangle of the child's colour, every pixel of it so.
    const int W = m_x->ScreenWidth(), H = m_x->ScreenHeight();
    XRect place;
    auto childShows = [&] {
        std::vector<uint32_t> px = m_x->GrabScreen();
        if (px.size() != size_t(W) * size_t(H))
            return false;
        int left = W, top = H, right = -1, bottom = -1;
        for (int y = 0; y < H; y += 2)
            for (int x = 0; x < W; x += 2)
                if (Near(px[size_t(y) * size_t(W) + size_t(x)], kChildGround)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right - left < kWidth / 2 || bottom - top < kHeight / 2)
            return false;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (!Near(px[size_t(y) * size_t(W) + size_t(x)], kChildGround))
                    return false;
        place = {left, top, right - left + 1, bottom - top + 1};
        return true;
    };
    EXPECT_TRUE(WaitFor([&] { return childShows() || !run.IsRunning(); }, 60000));
    EXPECT_TRUE(childShows()) << "the child's ground, whole";
    EXPECT_GE(place.width, kWidth - 2);
    EXPECT_GE(place.height, kHeight - 2);
    ASSERT_TRUE(run.IsRunning());
    m_x->PressKey(0xFF1B);   // Escape
    EXPECT_EQ(run.Wait(30000), 0u);
    // A full-screen host ends its child at once: the child's names are
    // stale, and the next open finds nothing.
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, (run.TempDir() + "Outerscr.scr").c_str()), nullptr);
}

} // namespace
