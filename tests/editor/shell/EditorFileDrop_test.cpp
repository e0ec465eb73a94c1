// Files dragged from another program onto the running editor's frame editor
// (the X drag-and-drop protocol, as a file manager sends it) become
// materials with a placement each: the editor's working copy holds the new
// rows.
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "platform/core/Exceptions.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Handles.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Process.h"
#include "support/EnvVariable.h"
#include "support/EditorProcessTest.h"
#include "support/FinishProcess.h"
#include "support/MediaFixtures.h"
#include "support/TempFolder.h"
#include "tools/x11/XServer.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Names in the order the tables return them; the test counts on new rows coming last.
struct Rows {
    std::vector<std::string> materials, placements;
};

class EditorFileDrop : public EditorProcessTest {
protected:
    EditorFileDrop() : EditorProcessTest("d") {}

    // The editor's working copy (the "VPJ" file below its temporary folder).
    static std::string FindWorkingCopy(const std::string& folder)
    {
        // Searches depth first and stops at the first file with "VPJ" anywhere in its name. The
        // result is empty if nothing matches or a folder cannot be opened, as may happen while the
        // editor is still starting.
        std::string found;
        DIR* dir = ::opendir(folder.c_str());
        while (dir && found.empty()) {
            dirent* e = ::readdir(dir);
            if (!e)
                break;
            const std::string name = e->d_name;
            // Following these two entries would make the recursion endless.
            if (name == "." || name == "..")
                continue;
            if (e->d_type == DT_DIR)
                found = FindWorkingCopy(folder + "/" + name);
            else if (name.find("VPJ") != std::string::npos)
                found = folder + "/" + name;
        }
        if (dir)
            ::closedir(dir);
        return found;
    }
    std::string WorkingCopy() { return FindWorkingCopy(m_home / "tmp"); }

    // The material and placement names of a copy of the working copy (the
    // tables renumber what they open).
    bool ReadRows(Rows& rows)
    {
        // False means "not yet": there is no working copy, or its tables could not be read. The
        // callers simply try again.
        const std::string work = WorkingCopy();
        if (work.empty())
            return false;
        const std::string copy = m_files / "copy.db";
        {
            // The output stream is a temporary that closes at the end of its statement, so the
            // copy is complete on disk before the tables open it. Each call overwrites the copy of
            // the one before.
            std::ifstream in(work, std::ios::binary);
            std::ofstream(copy, std::ios::binary | std::ios::trunc) << in.rdbuf();
        }
        // The callers pass the same Rows on each try, so names from an earlier one must not pile
        // up.
        rows = Rows();
        try {
            CObjectTableSet objects;
            objects.m_strDatabase = copy.c_str();
            objects.Open();
            for (objects.MoveFirst(); !objects.IsEOF(); objects.MoveNext())
                rows.materials.push_back(std::string(objects.m_strName));
            CWorldObjectTableSet world(copy.c_str());
            world.Open();
            for (world.MoveFirst(); !world.IsEOF(); world.MoveNext())
                rows.placements.push_back(std::string(world.m_strObjectName));
        } catch (CException* e) {
            // Exceptions of this family are thrown as pointers, and the catcher has to free them.
            // A copy taken while the editor was writing can end up here.
            e->Delete();
            return false;
        }
        return true;
    }
};

TEST_F(EditorFileDrop, FilesDraggedFromAnotherProgramBecomeMaterialsAndPlacements)
{
    std::ifstream picture(veltest::MediaFixture("seqbmp/pic1.bmp"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(picture)), std::istreambuf_iterator<char>());
    // Both files hold the same picture and differ by name only. The space in the first name has to
    // survive the trip through the drag data.
    const std::string a = m_files.Write("dropped one.bmp", bytes);
    const std::string b = m_files.Write("dropped_two.bmp", bytes);

    PROCESS_INFORMATION editor = {};
    ASSERT_TRUE(Start({m_files / "Other.vlm"}, &editor));
    const uint32_t main = WaitForTitle(editor, "Other - Velmoria");
    ASSERT_NE(main, 0u);
    const uint32_t frameEditor = WaitForTitle(editor, u8"フレーム エディター", 20);
    ASSERT_NE(frameEditor, 0u);
    // The baseline for the counts below. The working copy may appear later than the windows, hence
    // up to 100 tries a tenth of a second apart.
    Rows before;
    for (int i = 0; i < 100 && !ReadRows(before); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_FALSE(before.materials.empty());

    // Over the timeline's frame columns, right of the name column.
    XRect rect;
    ASSERT_TRUE(m_x->Geometry(frameEditor, rect));
    // Aims 260 pixels from the left edge, or 10 inside the right edge if the window is narrower: a
    // width of 200 gives 190. The drop is 20 pixels above the bottom.
    const int x = rect.x + std::min(rect.width - 10, 260), y = rect.y + rect.height - 20;
    PROCESS_INFORMATION sender = {};
    // The sender inherits this environment and so connects to the same X server as the editor.
    EnvVariable display("DISPLAY", m_server.Display());
    ASSERT_TRUE(vel::CreateProcessWithArgs(
        nullptr, {VEL_XDND_SEND, std::to_string(frameEditor), std::to_string(x), std::to_string(y), a, b}, &sender));
    EXPECT_EQ(FinishProcess(sender, 30000), 0u) << "3 not accepted, 4 not finished, 5 refused";

    Rows after;
    // The sender's exit does not show that the rows are already in the working copy, so the tables
    // are polled. The assertions after the loop report a count that never got there.
    for (int i = 0; i < 100; ++i) {
        if (ReadRows(after) && after.materials.size() == before.materials.size() + 2 &&
            after.placements.size() == before.placements.size() + 2)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(after.materials.size(), before.materials.size() + 2);
    ASSERT_EQ(after.placements.size(), before.placements.size() + 2);
    // Each new material has a placement of its own.
    std::vector<std::string> added(after.materials.end() - 2, after.materials.end());
    for (const std::string& name : added) {
        EXPECT_NE(name.find("dropped"), std::string::npos) << name;
        // Materials and placements are matched by name, so a dropped file that gave only a
        // material fails here.
        EXPECT_NE(std::find(after.placements.begin(), after.placements.end(), name), after.placements.end()) << name;
    }

    // Closes the editor through its main window and not by killing it, so that its exit code can
    // be checked too.
    ASSERT_TRUE(m_x->RequestClose(main));
    EXPECT_EQ(FinishProcess(editor, 60000), 0u);
}

} // namespace
