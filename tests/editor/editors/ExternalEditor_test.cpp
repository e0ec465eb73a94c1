// The external editor is started with the material's file as one argument,
// whatever the file's name holds; one that cannot be started is forgotten.
#include "editor/editors/ExternalEditor.h"
#include "editor/editors/TimelineFixture.h"
#include "editor/shell/EditorGlobals.h"
#include "support/EnvVariable.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

// Points a profile key at a probe program, launches it through LaunchExternalEditor and reads the
// report that arrives at the path held in an environment variable. The probe is a separate
// program, so the first test polls for its report instead of expecting it at once. The profile
// entry is the state shared by the two launches: the first finds a working program there, the
// second one that does not exist. The other test asks which profile key belongs to which material
// and starts nothing.
class ExternalEditorTest : public TimelineFixture {
protected:
    // Reads the file up to 500 times, 10 ms apart. A report is taken as complete when it ends in a
    // newline and its first line, a count, equals the number of lines, that line included: "2" and
    // one path make two. A partial file is simply read again. Running out of tries gives an empty
    // list, which fails the caller's comparison.
    std::vector<std::string> WaitForReport(const std::string& path)
    {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(path);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!text.empty() && text.back() == '\n') {
                std::vector<std::string> lines;
                std::istringstream lineStream(text);
                for (std::string line; std::getline(lineStream, line);)
                    lines.push_back(line);
                if (!lines.empty() && lines.size() == size_t(std::atoi(lines[0].c_str())))
                    return lines;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }
    TempFolder m_files;
};

TEST_F(ExternalEditorTest, TheFileIsOneArgumentWhateverItsName)
{
    std::ifstream in(veltest::MediaFixture("seqbmp/pic1.bmp"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Spaces and quotation marks would split or alter the argument if the command line were put
    // together without quoting.
    const std::string picture = m_files.Write("my \"best\" picture.bmp", bytes);
    AddMaterial("odd name", picture, "bmp");
    AddPlacement(3, "key(0,show)\r\n");
    const std::string report = m_files.Path() + "arguments.txt";
    EnvVariable variable("VEL_ARGUMENT_REPORT", report);
    m_profile.App().WriteProfileString(g_ProfileSection, "Edit Exe Graphic", VEL_ARGUMENT_PROBE);
    ScriptedMessageBoxes boxes;
    LaunchExternalEditor(0);
    EXPECT_EQ(WaitForReport(report), (std::vector<std::string>{"2", picture}));
    EXPECT_TRUE(boxes.Shown().empty());

    // A program that is not there: the user is told and it is forgotten.
    m_profile.App().WriteProfileString(g_ProfileSection, "Edit Exe Graphic", (m_files.Path() + "gone").c_str());
    LaunchExternalEditor(0);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_STREQ(m_profile.App().GetProfileString(g_ProfileSection, "Edit Exe Graphic", "x"), "");
}

// Which program edits which kind; texts and clocks have none.
TEST_F(ExternalEditorTest, KindsAndTheirKeys)
{
    struct Case {
        int material;
        const char* key;
    } cases[] = {{0, "Edit Exe Graphic"}, {1, "Edit Exe Movie"}, {2, "Edit Exe Sound"}};
    for (const Case& c : cases) {
        CString key, word, name;
        ASSERT_TRUE(GetExternalEditorKind(Material(c.material), key, word, name)) << c.key;
        EXPECT_STREQ(key, c.key);
    }
    // Without a material there is no kind, and the call must answer FALSE.
    CString key, word, name;
    EXPECT_FALSE(GetExternalEditorKind(nullptr, key, word, name));
}

} // namespace
