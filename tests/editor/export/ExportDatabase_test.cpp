// The export database of a project: its placements, one settings row ending
// at the play range's end, and every material with its medium inside, in
// whatever form the project holds it.
#include "editor/export/ExportDatabase.h"
#include "editor/export/SaverExport.h"
#include "engine/database/OwnSaverFile.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CMemBlock.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CWorkspaceSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CContinuousPicture.h"
#include "support/DisplayFixture.h"
#include "support/MediaFixtures.h"
#include "support/PictureBuilders.h"
#include "support/RecordFileBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace recordfile;

namespace {

// Opens a packed blob. The tests compare it with the first 10 bytes of an exported blob, so the
// literal must compile to two bytes a character; in UTF-8 these five characters would take 15
// bytes and the comparison would fail.
const std::string kPacked = "圧縮データ";

// A two-row picture of one shade. Rows are 3 bytes a pixel, rounded up to a multiple of 4: width 5
// gives 15 bytes, rounded to 16, so 32 bytes of pixels; width 4 gives exactly 12 a row.
std::string Bmp(int width, uint8_t shade)
{
    picture::BmpSpec bmp;
    bmp.width = width;
    bmp.height = 2;
    bmp.pixels.assign(size_t((width * 3 + 3) & ~3) * 2, shade);
    picture::Bytes b = picture::MakeBmp(bmp);
    return std::string(b.begin(), b.end());
}

// A folder whose path holds no digit, as numbered pictures need.
struct LetterFolder {
    // Twelve random letters keep parallel runs apart without bringing a digit into the name. The
    // path ends in a slash, so callers append file names directly.
    LetterFolder()
    {
        std::random_device rd;
        std::string name = "velexport-";
        for (int i = 0; i < 12; ++i)
            name += char('a' + rd() % 26);
        path = (std::filesystem::temp_directory_path() / name).string() + "/";
        std::filesystem::create_directory(path);
    }
    // Deletes the folder with all its contents, so the object must outlive every use of the
    // sequence's files and must not be copied.
    ~LetterFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

// The brace lists in this fixture fill the members in this order: kind, blob, other. The table's
// own columns run blob, kind, other, so SetUp and Exported both swap the first two.
struct Row {
    std::string kind, blob, other;
};

// Builds a project file with one material for each form a medium can take, opens its tables and
// points m_source at them. A test then builds into m_out, reads the result back through Exported
// and compares it with m_rows, m_files and m_projectBytes.
class ExportDatabase : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        const std::string bmp = m_media.Write("pic.bmp", Bmp(5, 0x40));
        // Expected bytes by extension. The png and mp3 entries are no real media, so they pass
        // only if the export copies such files without decoding them. The mpg text needs its
        // explicit length because it starts with zeros; 11 is 4 signature bytes, 6 of " movie" and
        // the literal's closing zero.
        m_files = {{"bmp", TempFolder::Read(bmp)},
                   {"png", "\x89PNG not really"},
                   {"jpg", TempFolder::Read(VEL_TEST_DATA_DIR "/display/blue8x8.jpg")},
                   {"wav", TempFolder::Read(veltest::MediaFixture("mono.wav"))},
                   {"mp3", "ID3 some sound"},
                   {"mid", TempFolder::Read(veltest::MediaFixture("tone.mid"))},
                   {"avi", TempFolder::Read(veltest::MediaFixture("movie.avi"))},
                   {"mpg", std::string("\0\0\x01\xBA movie", 11)}};
        for (const auto& f : m_files)
            m_media.Write("m." + f.first, f.second);
        m_folderPictures = {Bmp(3, 1), Bmp(4, 2)};
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before LoadFolder reads it below.
        std::ofstream(m_sequence.path + "p1.bmp", std::ios::binary) << m_folderPictures[0];
        std::ofstream(m_sequence.path + "p2.bmp", std::ios::binary) << m_folderPictures[1];

        const std::string package = std::string("Package") + std::string(80, '\0') + "rest";
        // A RIFF chunk behind an 8-byte head: tag, size and "WAVE" make 4 + 4 + 4 = 12 bytes, the
        // number in the head, while the chunk's own size counts only the 4 bytes of "WAVE".
        const std::string riff = std::string("head") + U32(12) + "RIFF" + U32(4) + "WAVE";
        // The length 11 is given because the bytes hold a zero, at which a conversion from a plain
        // literal would stop.
        std::string packedBlob = kPacked + U32(3) + std::string("\x78\x9c\x4b\x4c\x4a\x06\x00\x02\x4d\x01\x27", 11);
        const std::string bgPath = m_media / "m.bmp";
        // A material that refers to a file holds the path with its closing zero inside the blob,
        // so the zero is added as a character of the string.
        auto path = [&](const std::string& ext) { return (m_media / ("m." + ext)) + '\0'; };
        // The first rows refer to files, the later ones hold their data already. Kind and
        // extension differ on purpose in places: a png is of kind "bmp", and mp3 and mid are of
        // kind "wav", so the export cannot tell the file's form from the kind alone. The
        // background row starts with a 0 byte before its path, which the export is expected to
        // turn into 1 before embedded bytes.
        m_rows = {
            {CBKObjectData::kReservedName,
             {CBKObjectData::kKindPicture, std::string(1, '\0') + bgPath + '\0' + '\x01' + U32(0x00112233), ""}},
            {"絵bmp", {"bmp", path("bmp"), "GraphicMoveType0,"}},
            {"絵png", {"bmp", path("png"), ""}},
            {"絵jpg", {"jpg", path("jpg"), ""}},
            {"音wav", {"wav", path("wav"), ""}},
            {"消えた", {"wav", (m_media / "gone.wav") + '\0', ""}},
            {"音mp3", {"wav", path("mp3"), ""}},
            {"音mid", {"wav", path("mid"), ""}},
            {"動avi", {"avi", path("avi"), ""}},
            {"動mpg", {"mpg", path("mpg"), ""}},
            {"文字", {"strings", "serialised text", ""}},
            {"時計", {"watch", "serialised clock", ""}},
            {"連続", {"連続画像", m_sequence.path + "p*.bmp" + '\0', "ContinueGraphics(0,100),"}},
            {"連続済", {"連続画像", "CONG" + U32(0), ""}},
            {"圧縮済", {"bmp", packedBlob, ""}},
            {"包み済", {"bmp", package, ""}},
            {"RIFF済", {"wav", riff, ""}},
            {"生済", {"avi", "raw movie bytes", ""}},
        };
        // IDs are the row's index. The row of the lost file has ID 5, so the material after it
        // moves from ID 6 here to 5 in the export, which Exported checks.
        std::vector<std::string> materials;
        for (size_t i = 0; i < m_rows.size(); ++i)
            materials.push_back(Record({L(int(i)), T(m_rows[i].first), B(m_rows[i].second.blob),
                                        T(m_rows[i].second.kind), T(m_rows[i].second.other)}));
        // The last column differs from row to row (7, 8, 9), so a mixed-up or dropped binary
        // column shows when the placements are read back.
        std::vector<std::string> placements;
        for (int i = 0; i < 3; ++i)
            placements.push_back(Record({L(i), T("ev" + std::to_string(i)), T("絵bmp"),
                                         T(CWorldObjectTableSet::kPositionText), T("key(0,show)"), B(U32(7 + i))}));
        // The settings row carries ID 0 and frame count 1001, neither of which may reach the
        // export: ID 1 and the play end 123 are expected there. The workspace table is present
        // only so that its absence from the output can be tested.
        m_project = m_folder.Write(
            "VPJ1.tmp",
            File({{CEnvironmentSet::kTableName,
                   {Record({L(0), L(1001), T(std::string(CEnvironmentSet::FormatScreenMode(640, 480, 16))), T("25"),
                            L(1), T("作者"), T("情報"), T("\n&&ICONPath&&/x.ico\n&&ExitKeyCheck&&1")})}},
                  {CObjectTableSet::kTableName, materials},
                  {CWorldObjectTableSet::kTableName, placements},
                  {CWorkspaceSet::kTableName, {Record({L(0), T("work")})}}}));
        // Taken before any table is opened, so later comparisons also cover what opening and
        // reading might write.
        m_projectBytes = TempFolder::Read(m_project);

        m_programs = std::make_unique<CWorldObjectTableSet>(m_project.c_str());
        m_programs->Open();
        m_settings = std::make_unique<CEnvironmentSet>(m_project.c_str());
        m_settings->Open();
        m_objects = std::make_unique<CObjectTableSet>();
        m_objects->m_strDatabase = m_project.c_str();
        m_objects->Open();

        // The loaded form of the material "連続". Its name has to equal that of the table row, whose
        // exported blob is later compared with what this object writes.
        m_picture = std::make_unique<CObjectData>();
        m_picture->m_strName = "連続";
        m_picture->m_pContinuousPicture = new CContinuousPicture;
        // Loading returns 0 on success. A fatal failure in SetUp keeps the test body from running,
        // so no test meets a half-filled m_source.
        ASSERT_EQ(m_picture->m_pContinuousPicture->LoadFolder(nullptr, (m_sequence.path + "p*.bmp").c_str(), 0, 1,
                                                              100, 32),
                  0);
        // The list holds a bare pointer; m_picture remains the owner.
        m_list.Add(m_picture.get());

        m_source.m_pPrograms = m_programs.get();
        m_source.m_pSettings = m_settings.get();
        m_source.m_pObjects = m_objects.get();
        m_source.m_pObjectList = &m_list;
        // Unlike the 1001 of the project's settings row, so the two cannot be confused in the
        // output.
        m_source.m_nPlayEndFrame = 123;
        m_out = m_folder / "tempout.lll";
    }
    void TearDown() override
    {
        // The members would otherwise live until the fixture is destroyed, which is after the base
        // TearDown. Releasing them here lets them go while the display is still set up. m_source
        // and m_list keep stale pointers from now on.
        m_programs.reset();
        m_settings.reset();
        m_objects.reset();
        m_picture.reset();
        DisplayFixture::TearDown();
    }

    // The exported materials by name, in table order.
    std::vector<std::pair<std::string, Row>> Exported()
    {
        CObjectTableSet t;
        t.m_strDatabase = m_out.c_str();
        t.Open();
        std::vector<std::pair<std::string, Row>> rows;
        for (t.MoveFirst(); !t.IsEOF(); t.MoveNext()) {
            // IDs must run from 0 without gaps: rows.size() is the number of rows read so far,
            // hence the ID this row should have.
            EXPECT_EQ(t.m_lID, LONG(rows.size()));
            // The blob is copied by pointer and size because it may contain zeros; the texts are
            // taken as zero-terminated strings.
            rows.push_back({t.m_strName.GetString(),
                            {t.m_strKind.GetString(),
                             std::string(reinterpret_cast<const char*>(t.m_Object.GetData()), size_t(t.m_Object.GetSize())),
                             t.m_strOtherData.GetString()}});
        }
        return rows;
    }

    TempFolder m_folder, m_media;
    LetterFolder m_sequence;
    std::map<std::string, std::string> m_files;
    std::vector<std::string> m_folderPictures;
    // A vector and not a map, since the order of the materials is itself checked.
    std::vector<std::pair<std::string, Row>> m_rows;
    std::string m_project, m_projectBytes, m_out;
    std::unique_ptr<CWorldObjectTableSet> m_programs;
    std::unique_ptr<CEnvironmentSet> m_settings;
    std::unique_ptr<CObjectTableSet> m_objects;
    std::unique_ptr<CObjectData> m_picture;
    CPtrArray m_list;
    CExportSource m_source;
};

// Takes the whole blob, the packed prefix included. A failed unpack is recorded as a test failure
// but the function still returns, so the caller's comparison runs too.
std::string Unpacked(const std::string& blob)
{
    CByteArray out;
    EXPECT_TRUE(CObjectData::UnpackBlob(reinterpret_cast<const BYTE*>(blob.data()), DWORD(blob.size()), out));
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

TEST_F(ExportDatabase, EveryMaterialTravelsWithItsMedium)
{
    CString error;
    ASSERT_EQ(BuildExportDatabase(m_source, m_out.c_str(), &error), EXPORTDB_OK) << error.GetString();
    EXPECT_EQ(TempFolder::Read(m_project), m_projectBytes) << "the working copy is only read";

    // The map serves lookup by name and the vector keeps what the map would lose: the order and
    // any name exported twice. Looking up a missing name inserts an empty row, so a lost material
    // fails its comparisons and does not crash.
    std::map<std::string, Row> got;
    std::vector<std::string> order;
    for (const auto& r : Exported()) {
        got[r.first] = r.second;
        order.push_back(r.first);
    }
    // Every material but the one whose file is gone, in the project's order.
    std::vector<std::string> expected;
    for (const auto& r : m_rows)
        if (r.first != "消えた")
            expected.push_back(r.first);
    EXPECT_EQ(order, expected);

    // Pictures and MIDI sounds packed, every other file as its bytes; kind
    // and other data as they were.
    EXPECT_EQ(got["絵bmp"].blob.substr(0, 10), kPacked);
    EXPECT_EQ(Unpacked(got["絵bmp"].blob), m_files["bmp"]);
    EXPECT_EQ(got["絵bmp"].other, "GraphicMoveType0,");
    EXPECT_EQ(Unpacked(got["音mid"].blob), m_files["mid"]);
    const std::pair<const char*, const char*> raw[] = {{"絵png", "png"}, {"絵jpg", "jpg"}, {"音wav", "wav"},
                                                       {"音mp3", "mp3"}, {"動avi", "avi"}, {"動mpg", "mpg"}};
    for (const auto& r : raw)
        EXPECT_EQ(got[r.first].blob, m_files[r.second]) << r.first;
    EXPECT_EQ(got["絵jpg"].kind, "jpg");
    EXPECT_EQ(got["動mpg"].kind, "mpg");

    // Already embedded media, texts and clocks stay byte for byte.
    for (const char* name : {"文字", "時計", "連続済", "圧縮済", "包み済", "RIFF済", "生済"}) {
        // The names are copied from m_rows, so the search succeeds; a new name in this list needs
        // a row there, or the iterator would be the end.
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const auto& r) { return r.first == name; });
        EXPECT_EQ(got[name].blob, it->second.blob) << name;
    }
    // The sequence becomes its frames.
    CMemBlock block;
    // The frames are read with the block's size, so the block has to stay alive until the
    // comparison is done.
    const BYTE* frames = m_picture->m_pContinuousPicture->WriteBlob(&block);
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(got["連続"].blob, std::string(reinterpret_cast<const char*>(frames), size_t(block.GetSize())));
    EXPECT_EQ(got["連続"].blob.substr(0, 4), "CONG");

    // The background's picture is inside its row.
    const Row& bg = got[CBKObjectData::kReservedName];
    // Needed before the substr calls below, which throw when their start lies past the end of the
    // string.
    ASSERT_GT(bg.blob.size(), 5u);
    EXPECT_EQ(bg.blob[0], '\x01');
    EXPECT_EQ(bg.blob.substr(1, 4), U32(uint32_t(m_files["bmp"].size())));
    EXPECT_EQ(bg.blob.substr(5, m_files["bmp"].size()), m_files["bmp"]);
    // Behind the 5-byte head and the picture come 6 bytes: the 1 and the colour from the project's
    // row, and a closing 0 that the row did not have.
    EXPECT_EQ(bg.blob.substr(5 + m_files["bmp"].size()), std::string("\x01") + U32(0x00112233) + std::string(1, '\0'));

    // One settings row, ID 1, ending at the play range's end.
    CEnvironmentSet settings(m_out.c_str());
    settings.Open();
    EXPECT_EQ(settings.GetRecordCount(), 1);
    EXPECT_EQ(settings.m_lID, 1);
    EXPECT_EQ(settings.m_lFrameCount, 123);
    EXPECT_EQ(std::string(settings.m_strSpeed), "25");
    EXPECT_EQ(settings.m_lFrameByFrame, 1);
    EXPECT_EQ(std::string(settings.m_strAuthor), "作者");
    EXPECT_EQ(std::string(settings.m_strPackedSettings), "\n&&ICONPath&&/x.ico\n&&ExitKeyCheck&&1");
    settings.Close();

    // The placements as they were; no workspace table.
    CWorldObjectTableSet programs(m_out.c_str());
    programs.Open();
    EXPECT_EQ(programs.GetRecordCount(), 3);
    int i = 0;
    for (programs.MoveFirst(); !programs.IsEOF(); programs.MoveNext(), ++i) {
        EXPECT_EQ(programs.m_lID, i);
        EXPECT_EQ(std::string(programs.m_strEventName), "ev" + std::to_string(i));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(programs.m_Program2.GetData()), 4), U32(7 + i));
    }
    programs.Close();
    EXPECT_EQ(TempFolder::Read(m_out).find(CWorkspaceSet::kTableName), std::string::npos);
    // The counterpart of the check above: the name is found as plain bytes in the project, so not
    // finding it in the output means something.
    EXPECT_NE(m_projectBytes.find(CWorkspaceSet::kTableName), std::string::npos);
}

// Runs the build once with an empty list, once to count its cancel checks, then with a cancel at
// chosen checks, and last in the other mode for its caption.
TEST_F(ExportDatabase, NoMaterialAndCancelsStopTheBuild)
{
    // The material table still has its rows here; the empty object list alone is enough for
    // EXPORTDB_NOMATERIAL.
    CPtrArray empty;
    m_source.m_pObjectList = &empty;
    EXPECT_EQ(BuildExportDatabase(m_source, m_out.c_str()), EXPORTDB_NOMATERIAL);

    m_source.m_pObjectList = &m_list;
    struct Cancel : CExportProgress {
        int at, asked = 0;
        CString caption;
        explicit Cancel(int n) : at(n) {}
        int SetPos(int) override { return 0; }
        // Answers yes at the check numbered at. The count is raised before comparing and so starts
        // at 1, which means that 0 never cancels and only counts.
        int CheckCancel() override { return ++asked == at; }
        void SetCaption(LPCTSTR c) override { caption = c; }
    };
    Cancel all(0);
    m_source.m_pProgress = &all;
    ASSERT_EQ(BuildExportDatabase(m_source, m_out.c_str()), EXPORTDB_OK);
    EXPECT_EQ(std::string(all.caption), "スクリーンセーバ 出力中");
    // The first, the second and the very last check, the last known from the full run. Even a
    // cancel at the end must be reported as such and not as success.
    for (int k : {1, 2, all.asked}) {
        Cancel one(k);
        // The pointer refers to a local of the loop, so it must be set anew before any later
        // build.
        m_source.m_pProgress = &one;
        EXPECT_EQ(BuildExportDatabase(m_source, m_out.c_str()), EXPORTDB_CANCELLED) << k;
    }
    m_source.m_nMode = 1;
    Cancel player(0);
    m_source.m_pProgress = &player;
    ASSERT_EQ(BuildExportDatabase(m_source, m_out.c_str()), EXPORTDB_OK);
    EXPECT_EQ(std::string(player.caption), "Orvanta ﾌｧｲﾙ 出力中");
    EXPECT_EQ(TempFolder::Read(m_project), m_projectBytes);
}

} // namespace

namespace {

// Runs the full export twice: to a new file, which must be a valid saver, and onto the open
// working copy, which must be refused.
TEST_F(ExportDatabase, WholeExportLeavesOnlyTheOutputAndNeverReplacesTheProject)
{
    std::filesystem::create_directory(m_folder / "tmp");
    CSaverExportRequest request;
    request.m_Source = m_source;
    request.m_strTemplate = VEL_SAVER_PROGRAM;
    request.m_strOutput = (m_folder / "Out.scr").c_str();
    // No such file is created in this test, so the export has to succeed without reading it.
    request.m_strProjectFile = (m_folder / "Project.vlm").c_str();
    request.m_strWorkingCopy = m_project.c_str();
    request.m_strTempDir = (m_folder / "tmp/").c_str();
    CString error;
    ASSERT_EQ(ExportSaverFile(request, &error), EXPORTDB_OK) << error.GetString();
    EXPECT_TRUE(IsOwnSaverFile(request.m_strOutput));
    // Intermediate files must be gone after success, and the same is checked after the refused
    // export below.
    EXPECT_TRUE(std::filesystem::is_empty(m_folder / "tmp"));

    // The output path now equals m_strWorkingCopy. The refusal must come before anything is
    // written there, as the byte comparison shows.
    request.m_strOutput = m_project.c_str();
    EXPECT_EQ(ExportSaverFile(request, &error), EXPORTDB_FAILED);
    EXPECT_EQ(TempFolder::Read(m_project), m_projectBytes);
    EXPECT_TRUE(std::filesystem::is_empty(m_folder / "tmp"));
}

} // namespace
