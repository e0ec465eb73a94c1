// A screen saver whose background is another screen saver, both the real
// saver program: the host's preview shows the frames of the child saver it
// carries, extracted and started as its child.
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/media/CBKObjectData.h"
#include "platform/kernel/Mutex.h"
#include "support/SaverDisplayTest.h"
#include "support/RecordFileBuilder.h"
#include "support/SaverRun.h"
#include "support/TempFolder.h"
#include "tools/saverfile/SaverFileBuilder.h"
#include "tools/x11/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace recordfile;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr uint32_t kChildGround = 0x30A050;   // RGB

uint32_t ColorRef(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16); }

// A project of 20 frames whose background row is the given one.
std::string Project(const std::string& background, const std::string& kind)
{
    return File({{CEnvironmentSet::kTableName,
                  {Record({L(1), L(20), T(std::string(CEnvironmentSet::FormatScreenMode(kWidth, kHeight, 16))),
                           T("20"), L(0), T("作者"), T("情報"), T("")})}},
                 {CObjectTableSet::kTableName,
                  {Record({L(0), T(CBKObjectData::kReservedName), B(background), T(kind), T("")})}},
                 {CWorldObjectTableSet::kTableName, {}}});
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
    // The child: a plain ground of its own colour.
    std::string child = TempFolder::Read(
        BuildSaver("Inner.scr", Project(U32(ColorRef(kChildGround)), CBKObjectData::kKindColour)));
    ASSERT_FALSE(child.empty());
    // The host carries the whole child file in its background row, on black.
    std::string row = std::string(1, '\1') + U32(uint32_t(child.size())) + child + '\0' + U32(0) + '\0';
    std::string host = BuildSaver("Outer.scr", Project(row, CBKObjectData::kKindSaver));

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

    // The host's window goes: the host ends, and its child with it.
    m_x->DestroyWindow(hostWindow);
    EXPECT_EQ(run.Wait(30000), 0u);
    // The child ends at once, without clean-up: only its single-instance
    // name stays, and that is stale (its holder is gone), so the next open
    // finds nothing.
    std::string childProgram = run.TempDir() + "Outerscr.scr";
    EXPECT_TRUE(WaitFor([&] { return vel::ListNamedKernelObjects().size() <= 1; }, 30000))
        << "the child and its objects are gone";
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, childProgram.c_str()), nullptr);
}

} // namespace
