// The editor program as a process on an X server of the test's own: it
// starts on the sample project, a second start hands its file to the first
// and ends with 0, a project on the command line opens, and a normal quit
// leaves no working copy or snapshot in the temporary folder.
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Handles.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Process.h"
#include "support/EditorProcessTest.h"
#include "support/TempFolder.h"
#include "tools/x11/XServer.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The files below folder (recursively) whose names hold one of the words.
std::vector<std::string> FilesWith(const std::string& folder, const std::vector<std::string>& words)
{
    std::vector<std::string> found;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return found;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        if (e->d_type == DT_DIR) {
            for (const std::string& f : FilesWith(path, words))
                found.push_back(f);
            continue;
        }
        for (const std::string& w : words)
            if (name.find(w) != std::string::npos)
                found.push_back(path);
    }
    ::closedir(dir);
    return found;
}

class EditorProcess : public EditorProcessTest {
protected:
    EditorProcess() : EditorProcessTest("e") {}
};

TEST_F(EditorProcess, FirstStartShowsTheSampleTakesASecondStartsFileAndLeavesNoWorkingCopies)
{
    PROCESS_INFORMATION first = {};
    ASSERT_TRUE(Start({}, &first));
    const uint32_t main = WaitForTitle(first, "Sample - Velmoria");
    ASSERT_NE(main, 0u) << "the editor did not show the sample project";
    EXPECT_FALSE(FilesWith(m_home / "tmp", {"VPJ"}).empty());

    // The workspace view paints the composed scene of frame 1: the sample's
    // gradient background, its ball and its clock give the view's area
    // (above the frame editor at the bottom) many colours, where an empty
    // or unpainted view has one or two; the orange ball is a placement,
    // drawn only when the materials were loaded.
    const int w = m_x->ScreenWidth();
    const int h = m_x->ScreenHeight();
    bool painted = false;
    size_t colours = 0;
    for (int i = 0; i < 100 && !painted; ++i) {
        const std::vector<uint32_t> pixels = m_x->GrabScreen();
        std::set<uint32_t> seen;
        bool orange = false;
        if (pixels.size() == static_cast<size_t>(w) * static_cast<size_t>(h))
            for (int y = 80; y < h * 5 / 6; y += 2)
                for (int x = 0; x < w; x += 2) {
                    const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                    seen.insert(p & 0xFFFFFF);
                    orange = orange || (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0x40 && (p & 0xFF) < 0x50);
                }
        colours = seen.size();
        painted = colours >= 32 && orange;
        if (!painted)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(painted) << colours << " colours in the view, or no ball";
    EXPECT_TRUE(painted);

    PROCESS_INFORMATION second = {};
    ASSERT_TRUE(Start({m_files / "Other.vlm"}, &second));
    EXPECT_EQ(Finish(second), 0u);
    EXPECT_NE(WaitForTitle(first, "Other - Velmoria"), 0u) << "the first instance did not open the handed file: " << m_titles;

    ASSERT_TRUE(m_x->RequestClose(main));
    EXPECT_EQ(Finish(first), 0u);
    EXPECT_EQ(FilesWith(m_home / "tmp", {"VPJ", "RuzadURURed"}), std::vector<std::string>());
}

TEST_F(EditorProcess, ProjectOnTheCommandLineOpens)
{
    PROCESS_INFORMATION first = {};
    ASSERT_TRUE(Start({m_files / "Other.vlm"}, &first));
    const uint32_t main = WaitForTitle(first, "Other - Velmoria", 20);
    EXPECT_NE(main, 0u) << m_titles;
    if (main)
        m_x->RequestClose(main);
    EXPECT_EQ(Finish(first), 0u);
}

} // namespace
