// The saver file written from a ready export database: the titled program
// with the packed database appended, or the block alone; and every way a
// write can end short, which must keep the old output and leave nothing.
#include "editor/export/SaverFileWriter.h"
#include "engine/database/AppendedData.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/OwnSaverFile.h"
#include "engine/database/PackFile.h"
#include "engine/media/CBKObjectData.h"
#include "platform/resources/Resources.h"
#include "support/RecordFileBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace recordfile;

namespace {

// Writes saver files from a small database and takes them apart again: title, icon and version
// block through the resource functions, the database by extracting and unpacking the block. A
// scripted progress window stands in for the user; it records the positions and can cancel at a
// chosen question. The last test first lets a whole write run to count its questions, then cancels
// at each of them in turn and also tries the inputs that must fail. After each such run the
// folders and the old output are compared with their state just before it.
std::string Le16(unsigned v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// Gives the same bytes at each call, so a test can compare a restored payload with a newly built
// one.
std::string SmallDatabase()
{
    return File({{CEnvironmentSet::kTableName,
                  {Record({L(1), L(40), T(std::string(CEnvironmentSet::FormatScreenMode(640, 480, 16))), T("20"),
                           L(0), T("作者"), T("情報"), T("")})}},
                 {CObjectTableSet::kTableName,
                  {Record({L(0), T(CBKObjectData::kReservedName), B(U32(0x102030)), T(CBKObjectData::kKindColour),
                           T("")}),
                   Record({L(1), T("文字"), B(std::string(3000, 'q')), T("strings"), T("")})}},
                 {CWorldObjectTableSet::kTableName,
                  {Record({L(0), T("ev0"), T("文字"), T(CWorldObjectTableSet::kPositionText), T("key(0,show)"),
                           B("")})}}});
}

// An icon file of one 16 x 16 32-bit image.
std::string OneIcon()
{
    // 40 bytes of header, 1024 of pixels and 64 of mask. The height field says 32 because it
    // counts the mask's rows too.
    std::string img = Le32(40) + Le32(16) + Le32(32) + Le16(1) + Le16(32) + std::string(24, '\0') +
                      std::string(16 * 16 * 4, '\x55') + std::string(4 * 16, '\0');
    // The image starts at 22, after the 6-byte header and one entry of 16 bytes.
    return Le16(0) + Le16(1) + Le16(1) + std::string{16, 16, 0, 0} + Le16(1) + Le16(32) +
           Le32(unsigned(img.size())) + Le32(22) + img;
}

// A progress window whose user presses cancel at the n-th question.
class ScriptedProgress : public CExportProgress {
public:
    // With 0 the progress never cancels, because the first question already counts as 1.
    explicit ScriptedProgress(int cancelAt = 0) : m_cancelAt(cancelAt) {}
    int SetPos(int nPos) override
    {
        m_positions.push_back(nPos);
        return 0;
    }
    // Only the n-th question is answered with 1; later ones get 0 again. A writer that went on
    // after the cancel would therefore not be stopped a second time, and the test would see it.
    int CheckCancel() override { return ++m_questions == m_cancelAt ? 1 : 0; }

    int m_cancelAt;
    int m_questions = 0;
    std::vector<int> m_positions;
};

// Lists one level only: a subfolder appears as a name, and its contents need a call of their own.
// The set makes the order of the directory irrelevant.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// Holds a job that would succeed as it stands; the tests change single fields of it.
class SaverFileWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(m_folder / "tmp");
        m_job.m_strTemplate = VEL_SAVER_PROGRAM;
        // CString copies the characters, so the temporary path string may end with this line.
        m_job.m_strDatabase = m_folder.Write("export.lll", SmallDatabase()).c_str();
        m_job.m_strOutput = (m_folder / "Sky.scr").c_str();
        m_job.m_strTempDir = (m_folder / "tmp/").c_str();
    }
    // The database that the file's block holds.
    std::string Payload(const std::string& file)
    {
        // Undoes the export in two steps, first the block out of the file, then the database out
        // of the block. Both working files are removed again, so that the later look into the
        // folder does not find them.
        const std::string packed = m_folder / "payload.pack", restored = m_folder / "payload.db";
        EXPECT_EQ(ExtractAppendedPayload(file.c_str(), packed.c_str()), APPEND_OK);
        EXPECT_EQ(UnpackFile(packed.c_str(), restored.c_str(), nullptr, 0, 0), PACK_OK);
        std::string bytes = TempFolder::Read(restored);
        std::filesystem::remove(packed);
        std::filesystem::remove(restored);
        return bytes;
    }

    TempFolder m_folder;
    CSaverFileJob m_job;
};

TEST_F(SaverFileWriter, ScreenSaverIsTheTitledProgramWithItsIconAndTheDatabase)
{
    m_job.m_strIconFile = m_folder.Write("own.ico", OneIcon()).c_str();
    ScriptedProgress progress;
    m_job.m_pProgress = &progress;
    CString error;
    ASSERT_EQ(WriteSaverFile(m_job, &error), SAVERFILE_OK) << error.GetString();
    const std::string out = m_folder / "Sky.scr";

    EXPECT_TRUE(IsOwnSaverFile(out.c_str()));
    HMODULE module = LoadResourceModule(out.c_str());
    ASSERT_NE(module, nullptr);
    std::string title;
    EXPECT_TRUE(LoadStringText(module, 1, title));
    // The title is the output file's name without its extension.
    EXPECT_EQ(title, "Sky");
    EXPECT_NE(FindResourceEx(module, RT_GROUP_ICON, "128", 0), nullptr);
    // The module is released before the second write replaces the same file.
    FreeResourceModule(module);
    EXPECT_EQ(Payload(out), SmallDatabase());
    // The output is a program in its own right, so its owner must be allowed to run it.
    EXPECT_EQ(std::filesystem::status(out).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::owner_exec);

    // Positions only go forward and end at 100; nothing is left over.
    ASSERT_FALSE(progress.m_positions.empty());
    // Equal neighbours are allowed; only a step back fails.
    for (size_t i = 1; i < progress.m_positions.size(); ++i)
        EXPECT_LE(progress.m_positions[i - 1], progress.m_positions[i]) << i;
    EXPECT_EQ(progress.m_positions.back(), 100);
    EXPECT_EQ(Names(m_folder.Path()), (std::set<std::string>{"Sky.scr", "export.lll", "own.ico", "tmp"}));
    EXPECT_TRUE(Names(m_folder / "tmp").empty());

    // Written again over itself, the old saver is simply replaced.
    EXPECT_EQ(WriteSaverFile(m_job, &error), SAVERFILE_OK);
    EXPECT_EQ(Payload(out), SmallDatabase());
}

TEST_F(SaverFileWriter, PlayerFileIsTheBlockAlone)
{
    m_job.m_nMode = 1;
    m_job.m_strTemplate = (m_folder / "no-template").c_str(); // not needed
    m_job.m_strOutput = (m_folder / "Sky.orv").c_str();
    ASSERT_EQ(WriteSaverFile(m_job), SAVERFILE_OK);
    const std::string file = TempFolder::Read(m_folder / "Sky.orv");
    // Also makes sure that the subtraction for the last seven bytes below cannot wrap round.
    ASSERT_GT(file.size(), 156u);
    EXPECT_EQ(file.substr(0, APPENDED_MARKER_SIZE), std::string(AppendedDataMarker, APPENDED_MARKER_SIZE));
    // The length 7 is given because the text starts with four zeros and would otherwise count as
    // empty.
    EXPECT_EQ(file.substr(file.size() - 7), std::string("\0\0\0\0END", 7));
    EXPECT_EQ(Payload(m_folder / "Sky.orv"), SmallDatabase());
    EXPECT_FALSE(IsOwnSaverFile((m_folder / "Sky.orv").c_str())) << "no program part, no version block";
}

TEST_F(SaverFileWriter, FailuresAndCancelsKeepTheOldOutputAndLeaveNothing)
{
    // How many questions a whole write asks.
    ScriptedProgress counting;
    m_job.m_pProgress = &counting;
    ASSERT_EQ(WriteSaverFile(m_job), SAVERFILE_OK);
    // Without questions there would be no cancel cases below, and the test would pass without
    // having tried one.
    ASSERT_GE(counting.m_questions, 6);

    const std::string project = m_folder.Write("Sky.vlm", "the project");
    // Lies in the temporary folder, where the writer does its own work, so it also shows that
    // tidying up there spares files that belong to others.
    const std::string working = m_folder.Write("tmp/VPJ1.tmp", "the working copy");
    const std::string old = "the old saver";
    struct Case {
        std::string what;
        int expected;
        // Runs on a complete job just before the write and spoils one thing in it.
        std::function<void(CSaverFileJob&)> change;
    };
    std::vector<Case> cases = {
        {"missing template", SAVERFILE_FAILED, [&](CSaverFileJob& j) { j.m_strTemplate = (m_folder / "none").c_str(); }},
        {"template is a folder", SAVERFILE_FAILED, [&](CSaverFileJob& j) { j.m_strTemplate = m_folder.Path().c_str(); }},
        {"missing database", SAVERFILE_FAILED, [&](CSaverFileJob& j) { j.m_strDatabase = (m_folder / "none").c_str(); }},
        {"output is the template", SAVERFILE_FAILED,
         [&](CSaverFileJob& j) {
             // A copy in the test's folder takes the template's place, so the real saver program
             // is not the file named as output.
             j.m_strTemplate = m_folder.Write("Saver.dat", TempFolder::Read(VEL_SAVER_PROGRAM)).c_str();
             j.m_strOutput = j.m_strTemplate;
         }},
        {"output is the project", SAVERFILE_FAILED,
         [&](CSaverFileJob& j) {
             j.m_strOutput = project.c_str();
             j.m_Protected.Add(project.c_str());
             j.m_Protected.Add(working.c_str());
         }},
        {"output is the working copy", SAVERFILE_FAILED,
         [&](CSaverFileJob& j) {
             // The output is the second entry of the protected list here and the first in the case
             // before, so a check of only one entry would be found out.
             j.m_strOutput = working.c_str();
             j.m_Protected.Add(project.c_str());
             j.m_Protected.Add(working.c_str());
         }},
        {"unwritable output folder", SAVERFILE_FAILED,
         [&](CSaverFileJob& j) { j.m_strOutput = (m_folder / "no/such/folder/Sky.scr").c_str(); }},
    };
    // One case for each question of the counted run, so a cancel is tried at every point where the
    // writer asks.
    for (int k = 1; k <= counting.m_questions; ++k)
        cases.push_back({"cancel at question " + std::to_string(k), SAVERFILE_CANCELLED, [](CSaverFileJob&) {}});

    // Goes up by one with each cancel case. These were added in order of their question, so the
    // k-th of them cancels at question k.
    int cancelAt = 0;
    for (const Case& c : cases) {
        // Puts the old output back for each case, whatever the case before did to it.
        m_folder.Write("Sky.scr", old);
        // A new job for each case, so a spoiled path or a protected file does not carry over. The
        // protected list starts empty.
        CSaverFileJob job = {};
        job.m_nMode = m_job.m_nMode;
        job.m_strTemplate = m_job.m_strTemplate;
        job.m_strDatabase = m_job.m_strDatabase;
        job.m_strOutput = m_job.m_strOutput;
        job.m_strTempDir = m_job.m_strTempDir;
        c.change(job);
        const std::string output = job.m_strOutput.GetString();
        const std::string before = TempFolder::Read(output);
        // Taken after the change, which may itself add a file such as Saver.dat; only what the
        // write leaves behind counts as a difference.
        const std::set<std::string> names = Names(m_folder.Path()), temps = Names(m_folder / "tmp");
        ScriptedProgress progress(c.expected == SAVERFILE_CANCELLED ? ++cancelAt : 0);
        job.m_pProgress = &progress;
        CString error;
        EXPECT_EQ(WriteSaverFile(job, &error), c.expected) << c.what;
        // A failure must bring a message to show; for a cancel none is asked for.
        if (c.expected == SAVERFILE_FAILED) {
            EXPECT_FALSE(error.IsEmpty()) << c.what;
        }
        EXPECT_EQ(TempFolder::Read(output), before) << c.what;
        // In the cases with another output this checks that Sky.scr was not touched either.
        EXPECT_EQ(TempFolder::Read(m_folder / "Sky.scr"), old) << c.what;
        EXPECT_EQ(Names(m_folder.Path()), names) << c.what;
        EXPECT_EQ(Names(m_folder / "tmp"), temps) << c.what;
    }
}

} // namespace
