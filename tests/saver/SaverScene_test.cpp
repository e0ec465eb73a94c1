/*
 * Tests the path from a saver file to a loaded scene: PrepareSaverData unpacks the project
 * appended to the program into a cached database and sets g_DataPath and the settings globals,
 * then LoadScene fills the object and program lists from that database. Helpers build small
 * project records, pack them and append them to dummy program bytes. Preparing comes before
 * loading, because Load reads whatever g_DataPath names at that moment. The scene lives in
 * process-wide globals, so the fixture clears it after each test. Cases that end the process run
 * in a death test's child, which shares the disk but not its memory.
 */
#include "saver/SaverScene.h"

#include "editor/export/COutputProgressDialog.h"
#include "engine/database/AppendedData.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CProgramData.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/PackFile.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CBKObjectData.h"
#include "platform/core/CFile.h"
#include "platform/core/MessageBox.h"
#include "platform/kernel/Kernel.h"
#include "support/DisplayFixture.h"
#include "support/PictureBuilders.h"
#include "support/RecordFileBuilder.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace recordfile;

namespace {

std::string ReadAll(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, with no error raised.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a caller sets its time or reads it back.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool Exists(const CString& path)
{
    CFileStatus status;
    return CFile::GetStatus(path, status) != FALSE;
}

std::string Bmp2x1()
{
    picture::BmpSpec layout;
    layout.width = 2;
    layout.height = 1;
    // Three bytes a pixel in blue, green, red order: a red pixel, then a blue one. The last two
    // zeros pad the six-byte row to eight, as BMP rows fill multiples of four bytes.
    layout.pixels = {0, 0, 255, 255, 0, 0, 0, 0};
    picture::Bytes b = picture::MakeBmp(layout);
    return std::string(b.begin(), b.end());
}

std::string Material(int id, const std::string& name, const std::string& blob)
{
    return Record({L(id), T(name), B(blob), T("bmp"), T("")});
}

// A placement refers to its material by name, not by id, so a test can name a material that has no
// row.
std::string Placement(int id, const std::string& material)
{
    return Record({L(id), T("ev" + std::to_string(id)), T(material), T(CWorldObjectTableSet::kPositionText), T(""),
                   B("")});
}

// The 120 frames and the 640 x 480 mode are the values that the first test expects back in the
// globals. The packed text carries the exit-key choice.
std::string Settings(const std::string& packed)
{
    return Record({L(1), L(120), T(std::string(CEnvironmentSet::FormatScreenMode(640, 480, 16))), T("20"), L(0),
                   T("作者"), T("情報"), T(packed)});
}

CObjectData* FindObjectByName(const char* name)
{
    for (INT_PTR i = 0; i < g_ObjectList.GetSize(); ++i) {
        CObjectData* pObject = static_cast<CObjectData*>(g_ObjectList[i]);
        // Compares as std::string, so the name must match byte for byte; the first match in list
        // order wins.
        if (std::string(pObject->m_strName) == name)
            return pObject;
    }
    return nullptr;
}

// Walks an open table to its end, so the cursor no longer stands on a row afterwards.
LONG CountRows(CTableSet& table)
{
    LONG n = 0;
    for (table.MoveFirst(); !table.IsEOF(); table.MoveNext())
        ++n;
    return n;
}

// A progress window without a window: records the positions and answers
// Cancel at the given report.
class RecordingProgress : public COutputProgressDialog {
public:
    // The default of -1 never equals the number of recorded positions, so such a window never
    // cancels.
    explicit RecordingProgress(std::vector<int>& positions, int nCancelAt = -1)
        : m_positions(positions), m_nCancelAt(nCancelAt)
    {
    }
    int SetPos(int nPos) override
    {
        m_positions.push_back(nPos);
        return 0;
    }
    // Answers by the number of positions recorded so far: with nCancelAt 1, a check made after the
    // first SetPos and before the second one cancels.
    int CheckCancel() override { return int(m_positions.size()) == m_nCancelAt ? 1 : 0; }

private:
    // A reference to the test's own vector, because a cancelled load destroys the window while the
    // test still holds the positions. The vector must outlive this object.
    std::vector<int>& m_positions;
    int m_nCancelAt;
};

// A saver file in a folder of the test: some program bytes, then a packed
// project appended by the export's writer.
class SaverSceneTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // The sink captures this fixture, so TearDown has to put the previous one back before the
        // fixture goes away.
        m_previousSink = vel::SetMessageBoxSink([this](const vel::MessageBoxCall& call) {
            m_boxes.push_back(std::string(call.text));
            // Seen by death tests through the child's error output.
            std::fprintf(stderr, "[box] %s\n", static_cast<LPCTSTR>(call.text));
            // Answers at once with the default button, so no test waits for a person.
            return vel::DefaultMessageBoxAnswer(call.type);
        });
    }
    void TearDown() override
    {
        // Clears the scene while the sink and the base fixture's display are still in place.
        ClearScene();
        vel::SetMessageBoxSink(m_previousSink);
        DisplayFixture::TearDown();
    }
    // Some tests call this between loads and TearDown calls it again, so each deleted pointer is
    // set to null; otherwise the second call would delete it twice.
    static void ClearScene()
    {
        DeleteScene();
        delete g_pFrameSurface;
        g_pFrameSurface = nullptr;
        delete g_pBackground;
        g_pBackground = nullptr;
        g_nCurrentFrame = 0;
    }

    // Each call overwrites project.db and project.pack and leaves the finished saver as its
    // lasting result. A folder within the name must already exist.
    std::string MakeSaver(const std::string& name, const std::vector<std::string>& materials,
                          const std::vector<std::string>& placements, const std::string& packed = "")
    {
        std::string db = m_dir + "/project.db";
        WriteAll(db, File({{CEnvironmentSet::kTableName, {Settings(packed)}},
                           {CObjectTableSet::kTableName, materials},
                           {CWorldObjectTableSet::kTableName, placements}}));
        std::string pack = m_dir + "/project.pack";
        EXPECT_EQ(PackFile(db.c_str(), pack.c_str(), PACK_DEFAULT_CHUNK, nullptr, 0, 0), PACK_OK);
        std::string saver = m_dir + "/" + name;
        // The program part is exactly 3000 bytes, so the appended block starts at offset 3000; the
        // damage cases count from there. It must be written first, since the block is added to an
        // existing file.
        WriteAll(saver, std::string(3000, 'x'));
        EXPECT_EQ(WriteAppendedData(saver.c_str(), pack.c_str()), APPEND_OK);
        return saver;
    }
    static CString CachePath(const std::string& saver)
    {
        CString db, payload;
        GetSaverCachePaths(saver.c_str(), db, payload);
        return db;
    }
    // CTime counts whole seconds, so comparing two of these misses smaller differences. The cache
    // test uses GetSaverStamp for the full time.
    static CTime MTime(const CString& path)
    {
        CFileStatus status;
        EXPECT_TRUE(CFile::GetStatus(path, status));
        return status.m_mtime;
    }
    int Load()
    {
        // LoadScene takes the pointer by reference and can set it to null, so it needs a variable
        // even when there is no progress window.
        COutputProgressDialog* pProgress = nullptr;
        return LoadScene(g_DataPath, pProgress);
    }

    ScopedTempDir m_temp;
    // Texts of the boxes raised in this process. Boxes from a death test's child reach the parent
    // through the error output and not through this list.
    std::vector<std::string> m_boxes;
    vel::MessageBoxSink m_previousSink;
};

TEST_F(SaverSceneTest, ExtractsAndLoadsMaterialsPlacementsAndSettings)
{
    std::string bmp = Bmp2x1();
    // Placement 2 names a material without a row, to be dropped. The packed value 1 forces the
    // exit-key rule, which must show in both g_ExitKeyForced and g_StopKeyCheck.
    std::string saver = MakeSaver("Sky.scr", {Material(0, "a", bmp), Material(1, "b", bmp)},
                                  {Placement(0, "a"), Placement(1, "b"), Placement(2, "gone"), Placement(3, "a")},
                                  std::string(CEnvironmentSet::MakePackedSettings("/icon.ico", 1)));
    PrepareSaverData(saver.c_str(), "Sky-Config\\Sky", nullptr);

    CString db = CachePath(saver);
    EXPECT_STREQ(g_DataPath, db);
    EXPECT_TRUE(Exists(db));
    CString payload;
    CString unused;
    GetSaverCachePaths(saver.c_str(), unused, payload);
    EXPECT_FALSE(Exists(payload)) << "the payload copy is removed after unpacking";
    EXPECT_EQ(MTime(db), MTime(saver.c_str()));
    EXPECT_EQ(g_nProjectWidth, 640);
    EXPECT_EQ(g_nProjectHeight, 480);
    EXPECT_EQ(g_nFrameCount, 120);
    EXPECT_EQ(g_ExitKeyForced, 1);
    EXPECT_EQ(g_StopKeyCheck, 1);
    EXPECT_EQ(g_pEnvironmentSet, nullptr);

    ASSERT_EQ(Load(), 0);
    ASSERT_EQ(g_ObjectList.GetSize(), 2);
    EXPECT_STREQ(static_cast<CObjectData*>(g_ObjectList[0])->m_strName, "a");
    EXPECT_STREQ(static_cast<CObjectData*>(g_ObjectList[1])->m_strName, "b");
    ASSERT_EQ(g_ProgramList.GetSize(), 3) << "the placement of a material without a row is dropped";
    const char* expected[] = {"a", "b", "a"};
    for (int i = 0; i < 3; ++i) {
        CProgramData* p = static_cast<CProgramData*>(g_ProgramList[i]);
        // Compares pointers: a placement must share the very object in the material list, so "a"
        // at positions 0 and 2 leads to one object.
        EXPECT_EQ(p->m_pObject, FindObjectByName(expected[i])) << i;
    }
    EXPECT_STREQ(g_strAuthor, "作者");
    EXPECT_STREQ(g_strAppInfo, "情報");
    ASSERT_NE(g_pFrameSurface, nullptr);
    EXPECT_NE(g_pBackground, nullptr);
    // ClearScene leaves 0 here, so 1 shows that the load ran to its end; the cancel cases rely on
    // the same difference.
    EXPECT_EQ(g_nCurrentFrame, 1);
    EXPECT_EQ(g_nStartFrame, 1);
    EXPECT_EQ(g_pObjectTableSet, nullptr);
    EXPECT_EQ(g_pWorldObjectTableSet, nullptr);
    EXPECT_EQ(g_pEnvironmentSet, nullptr);

    CWorldObjectTableSet placements(db);
    placements.m_strDatabase = db;
    placements.Open();
    EXPECT_EQ(CountRows(placements), 3) << "the orphaned placement is gone from the cache too";

    // The background wrote its row beside the materials; a second load keeps
    // it out of the material list and in the file.
    ClearScene();
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(g_ObjectList.GetSize(), 2);
    EXPECT_EQ(FindObjectByName(CBKObjectData::kReservedName), nullptr);
    CObjectTableSet materials;
    materials.m_strDatabase = db;
    materials.Open();
    // Two materials and the background's own row.
    EXPECT_EQ(CountRows(materials), 3);
    // Columns count from zero: 0 is the id and 1 the name.
    EXPECT_TRUE(materials.FindText(1, CBKObjectData::kReservedName));
}

TEST_F(SaverSceneTest, MaterialThatFailsIsSkippedForThisRunOnly)
{
    // The "bad" row exists but its bytes do not load, unlike a placement whose material has no row
    // at all. Placements 0 and 2 go with it, which leaves one of three in the list.
    std::string saver = MakeSaver("Fail.scr", {Material(0, "good", Bmp2x1()), Material(1, "bad", "not a picture")},
                                  {Placement(0, "bad"), Placement(1, "good"), Placement(2, "bad")});
    PrepareSaverData(saver.c_str(), "Fail-Config\\Fail", nullptr);
    ASSERT_EQ(Load(), 0);
    ASSERT_EQ(g_ObjectList.GetSize(), 1);
    EXPECT_STREQ(static_cast<CObjectData*>(g_ObjectList[0])->m_strName, "good");
    ASSERT_EQ(g_ProgramList.GetSize(), 1);
    EXPECT_STREQ(static_cast<CProgramData*>(g_ProgramList[0])->m_pObject->m_strName, "good");

    // The rows stay, so a later run whose medium loads shows them all.
    CObjectTableSet materials;
    materials.m_strDatabase = g_DataPath;
    materials.Open();
    EXPECT_EQ(CountRows(materials), 3) << "both materials and the background row";
    CWorldObjectTableSet placements;
    placements.m_strDatabase = g_DataPath;
    placements.Open();
    EXPECT_EQ(CountRows(placements), 3);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(SaverSceneTest, CacheIsReusedWhileTheProgramsFullTimeAndSizeMatch)
{
    std::string saver = MakeSaver("Cache.scr", {Material(0, "a", Bmp2x1())}, {Placement(0, "a")});
    PrepareSaverData(saver.c_str(), "Cache-Config\\Cache", nullptr);
    CString db = g_DataPath;
    CSaverStamp t;
    ASSERT_TRUE(GetSaverStamp(saver.c_str(), t));
    auto setTime = [](const std::string& path, ULONGLONG time) {
        // FILETIME takes the low 32 bits first, then the high 32. The ASSERT leaves only this
        // lambda, not the test.
        ASSERT_TRUE(vel::SetFileWriteTime(path.c_str(), FILETIME{DWORD(time & 0xFFFFFFFFu), DWORD(time >> 32)}));
    };

    // Damage the block but keep the program's size and time: the cache is
    // used and the block is never read.
    std::string bytes = ReadAll(saver);
    // Spoils the last byte of the trailer, so reading the block would end the process.
    bytes[bytes.size() - 1] = 'X';
    WriteAll(saver, bytes);
    // Must follow the write, which itself changes the file's time.
    setTime(saver, t.m_nWriteTime);
    PrepareSaverData(saver.c_str(), "Cache-Config\\Cache", nullptr);
    EXPECT_TRUE(m_boxes.empty());

    // A time apart by less than a second, or the same time with another
    // size, reads the block again, and it is damaged now.
    struct Case {
        const char* what;
        std::string bytes;
        ULONGLONG time;
    } cases[] = {
        {"a tenth of a second later", bytes, t.m_nWriteTime + 1000000},
        {"the same time, one byte longer", "x" + bytes, t.m_nWriteTime},
    };
    for (const Case& c : cases) {
        WriteAll(saver, c.bytes);
        setTime(saver, c.time);
        // PrepareSaverData ends the process here, so it runs in a child. The exit status keeps
        // only the low eight bits: -7 becomes 256 - 7 = 249.
        EXPECT_EXIT(PrepareSaverData(saver.c_str(), "Cache-Config\\Cache", nullptr),
                    ::testing::ExitedWithCode(249), "Cache\\.scr")
            << c.what;
    }

    // A good block at another time replaces a spoilt cache that has the old
    // time.
    bytes[bytes.size() - 1] = 'D';
    WriteAll(saver, bytes);
    // One unit of 100 nanoseconds is the smallest step there is, and it must already make the
    // cache stale.
    setTime(saver, t.m_nWriteTime + 1);
    WriteAll(std::string(db), "spoilt");
    setTime(std::string(db), t.m_nWriteTime);
    PrepareSaverData(saver.c_str(), "Cache-Config\\Cache", nullptr);
    CSaverStamp cache;
    ASSERT_TRUE(GetSaverStamp(db, cache));
    // The rebuilt cache carries the program's time to the last unit, not rounded to a second.
    EXPECT_EQ(cache.m_nWriteTime, t.m_nWriteTime + 1);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(g_ObjectList.GetSize(), 1);
    EXPECT_EQ(g_ProgramList.GetSize(), 1);
}

TEST_F(SaverSceneTest, DamagedProgramShowsItsPathAndEndsWithMinusSeven)
{
    std::string good = ReadAll(MakeSaver("Good.scr", {Material(0, "a", Bmp2x1())}, {}));
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no trailer", good.substr(0, good.size() - 1) + "x"},
        {"second marker differs", [&] {
             std::string b = good;
             // Flips one bit five bytes past the end of the first marker, leaving the first marker
             // and the trailer whole.
             b[3000 + APPENDED_MARKER_SIZE + 5] ^= 1;
             return b;
         }()},
        {"offset beyond the file", [&] {
             std::string b = good;
             // The last seven bytes are a four-byte offset and the three-byte end mark. Index 3 is
             // the offset's highest byte, so 0x7F puts it near two thousand million, far beyond
             // this small file.
             b[b.size() - 7 + 3] = char(0x7F);
             return b;
         }()},
        {"payload that does not unpack", [&] {
             std::string b = good;
             // Changes the first payload byte behind an intact head, so the fault shows only on
             // unpacking.
             b[3000 + APPENDED_HEAD_SIZE] ^= 0x55;
             return b;
         }()},
        {"too short", "END"},
    };
    for (const Case& c : cases) {
        std::string saver = m_dir + "/Broken.scr";
        WriteAll(saver, c.bytes);
        EXPECT_EXIT(PrepareSaverData(saver.c_str(), "Broken-Config\\Broken", nullptr),
                    ::testing::ExitedWithCode(249), "\\[box\\] /[^\n]*/Broken\\.scr\n")
            << c.what;
        // The child worked on the same disk, so a database it left would be seen here.
        EXPECT_FALSE(Exists(CachePath(saver))) << c.what << ": no database is left behind";
    }
}

TEST_F(SaverSceneTest, ProgramThatCannotBeReadIsSaidSoNotBroken)
{
    // A folder where the program should be: found, but never readable.
    std::string saver = m_dir + "/Folder.scr";
    ASSERT_TRUE(std::filesystem::create_directory(saver));
    // The pattern asks for a further line of text after the path, given as raw bytes, which the
    // damaged-program pattern does not ask for.
    EXPECT_EXIT(PrepareSaverData(saver.c_str(), "Folder-Config\\Folder", nullptr), ::testing::ExitedWithCode(249),
                "\\[box\\] /[^\n]*/Folder\\.scr\n *\x82\xcc\x83v\x83\x8d\x83O\x83\x89\x83\x80\x82\xf0\x93\xc7");
    EXPECT_FALSE(Exists(CachePath(saver)));
}

TEST_F(SaverSceneTest, SaversOfOneNameInTwoFoldersKeepTheirOwnCaches)
{
    std::string first = MakeSaver("Same.scr", {Material(0, "one", Bmp2x1())}, {});
    ASSERT_TRUE(std::filesystem::create_directory(m_dir + "/other"));
    std::string second = MakeSaver("other/Same.scr", {Material(0, "two", Bmp2x1())}, {});
    CString a = CachePath(first), b = CachePath(second);
    EXPECT_STRNE(a, b);
    // Finding the prefix at position 0 means the path starts with it. The program's name comes
    // first, and what follows "Same-" tells the two folders apart.
    EXPECT_EQ(std::string(a).rfind(std::string(g_TempDir) + "Same-", 0), 0u) << a;

    PrepareSaverData(first.c_str(), "Same-Config\\Same", nullptr);
    PrepareSaverData(second.c_str(), "Same-Config\\Same", nullptr);
    // Going back to the first saver after the second shows that the second did not replace its
    // cache. The profile section is the same in all three calls, so it cannot be what separates
    // them.
    PrepareSaverData(first.c_str(), "Same-Config\\Same", nullptr);
    ASSERT_EQ(Load(), 0);
    ASSERT_EQ(g_ObjectList.GetSize(), 1);
    EXPECT_STREQ(static_cast<CObjectData*>(g_ObjectList[0])->m_strName, "one");
}

TEST_F(SaverSceneTest, LoadingReportsItsPositionsAndStopsOnCancel)
{
    std::string bmp = Bmp2x1();
    struct Case {
        int materials;
        int placements;
        std::vector<int> positions;
    } cases[] = {
        {3, 3, {40, 60, 80, 86, 92, 98}},
        {7, 1, {28, 36, 44, 52, 60, 68, 76, 100}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> materials, placements;
        for (int i = 0; i < c.materials; ++i)
            materials.push_back(Material(i, "m" + std::to_string(i), bmp));
        for (int i = 0; i < c.placements; ++i)
            placements.push_back(Placement(i, "m0"));
        std::string saver = MakeSaver("Steps" + std::to_string(c.materials) + ".scr", materials, placements);
        PrepareSaverData(saver.c_str(), "Steps-Config\\Steps", nullptr);
        std::vector<int> positions;
        // Declared with the base type because LoadScene's reference parameter does not bind to a
        // pointer of the derived type.
        COutputProgressDialog* pProgress = new RecordingProgress(positions);
        EXPECT_EQ(LoadScene(g_DataPath, pProgress), 0);
        EXPECT_EQ(positions, c.positions) << c.materials;
        // A load that finishes leaves the window to the caller; a cancelled one destroys it and
        // sets the pointer to null, as checked below.
        delete pProgress;
        ClearScene();
    }

    // Cancel at the second material, then at the first placement.
    std::string saver = MakeSaver("Cancel.scr", {Material(0, "a", bmp), Material(1, "b", bmp)}, {Placement(0, "a")});
    PrepareSaverData(saver.c_str(), "Cancel-Config\\Cancel", nullptr);
    // Two materials report 50 and 80. With one position recorded the second material is next; with
    // two, the placement is.
    for (int cancelAt : {1, 2}) {
        std::vector<int> positions;
        COutputProgressDialog* pProgress = new RecordingProgress(positions, cancelAt);
        EXPECT_EQ(LoadScene(g_DataPath, pProgress), 19) << cancelAt;
        EXPECT_EQ(pProgress, nullptr) << "the progress window is gone";
        EXPECT_EQ(g_pObjectTableSet, nullptr);
        EXPECT_EQ(g_pWorldObjectTableSet, nullptr);
        EXPECT_EQ(g_pEnvironmentSet, nullptr);
        EXPECT_EQ(g_nCurrentFrame, 0);
        ClearScene();
    }
}

TEST_F(SaverSceneTest, ProjectWithoutExitKeyMarkersFollowsTheUser)
{
    std::string saver = MakeSaver("Keys.scr", {}, {}, "");
    // Starts from 1 so that the 0 expected below must have been written by PrepareSaverData and is
    // not just left over.
    g_StopKeyCheck = 1;
    PrepareSaverData(saver.c_str(), "Keys-Config\\Keys", nullptr);
    EXPECT_EQ(g_ExitKeyForced, 0);
    EXPECT_EQ(g_StopKeyCheck, 0) << "no profile value: the default";
}

} // namespace
