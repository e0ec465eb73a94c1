/*
 * Tests how a material is built from a table row and written back. A row's blob may be the medium
 * itself, a path ending in NUL, packaged data or a packed form of these, and the kind text and the
 * other-data tags decide which medium, flags and motion path result. The first tests call the
 * static blob readers and the constructor directly; the fixture tests add a real table, which
 * ReadDB and WriteDB reach through g_pObjectTableSet. Several tests put local objects into global
 * lists or pointers, and these must be taken out again before the objects go out of scope.
 */
#include "engine/database/CObjectData.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CProgramData.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/database/CTempFileList.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CDrawSurface.h"
#include "engine/media/CMovieClip.h"
#include "engine/media/CSoundClip.h"
#include "engine/media/CSoundDevices.h"
#include "engine/media/CTextSurface.h"
#include "platform/media/MultimediaDevices.h"
#include "platform/window/WinUser.h"
#include "support/DisplayFixture.h"
#include "support/MediaClipFixture.h"
#include "support/MediaFixtures.h"
#include "support/PictureBuilders.h"
#include "support/RecordFileBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace recordfile;

namespace {

// Takes the length explicitly, because a conversion from const char* would stop at the first NUL
// inside the blob.
std::string S(const char* p, size_t n) { return std::string(p, n); }

// Stores the low byte first: 5 becomes 05 00 00 00.
std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char(v >> (8 * i));
    return s;
}

// The copy is skipped for an empty string, where the array has no bytes to point at.
struct Blob : CByteArray {
    explicit Blob(const std::string& bytes)
    {
        SetSize(INT_PTR(bytes.size()));
        if (!bytes.empty())
            std::memcpy(GetData(), bytes.data(), bytes.size());
    }
};

std::string Str(const CByteArray& b) { return std::string(reinterpret_cast<const char*>(b.GetData()), size_t(b.GetSize())); }

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

const BYTE* P(const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); }

// The later tests recognise this picture by its width of 2.
std::string Bmp2x1()
{
    picture::BmpSpec layout;
    layout.width = 2;
    layout.height = 1;
    layout.pixels = {0, 0, 255, 255, 0, 0, 0, 0};
    picture::Bytes b = picture::MakeBmp(layout);
    return std::string(b.begin(), b.end());
}

// Builds marker, stated length and zlib stream. The stated length is a parameter of its own so
// that a test can make it disagree with the real size.
std::string Packed(const std::string& bytes, uint32_t stated)
{
    // compressBound gives the largest size the stream can need; compress then puts the real size
    // into n, and the string is cut to it.
    uLongf n = compressBound(uLong(bytes.size()));
    std::string z(n, '\0');
    compress(reinterpret_cast<Bytef*>(&z[0]), &n, P(bytes), uLong(bytes.size()));
    z.resize(n);
    return std::string("圧縮データ") + Le32(stated) + z;
}

// Packaged picture data: "Package" in the header, three strings, 16 bytes
// and the length-prefixed file.
std::string Package(const std::string& file, uint32_t stated)
{
    // The header is padded to 73 bytes. With strings of 6 and 9 bytes, 16 fixed bytes, a string of
    // 4 and a length of 4, the file starts at offset 112.
    std::string head = S("\x02\x00", 2) + "Package";
    head.resize(73, '\0');
    return head + S("a.bmp\0", 6) + S("C:\\a.bmp\0", 9) + std::string(16, '\x01') + S("tmp\0", 4) + Le32(stated) + file;
}

// The stated length counts from "RIFF", so a matching value is 4 plus the size of the body.
std::string Riff(const std::string& header, uint32_t stated, const std::string& body)
{
    return header + Le32(stated) + "RIFF" + body;
}

}  // namespace

// Every reader looks only at the bytes it is given: lengths and strings that
// run past the end are refused, never followed.
TEST(ObjectDataBlobs, ReadersStayInsideTheBlob)
{
    CString path;
    // A path blob starts with a slash and has a NUL inside the blob. What follows the NUL is
    // ignored, so "/folder" with junk behind it is still a path.
    struct PathCase {
        std::string blob;
        bool isPath;
    } paths[] = {{S("/a/b.bmp\0", 9), true},         {S("/folder\0junk", 12), true},
                 {"/no/terminator", false},          {S("C:\\a\\b.bmp\0", 11), false},
                 {S("rel/b.bmp\0", 10), false},      {S("/\0", 2), true}};
    for (auto& c : paths) {
        EXPECT_EQ(CObjectData::IsPathBlob(P(c.blob), DWORD(c.blob.size()), &path) != 0, c.isPath) << c.blob;
    }
    ASSERT_TRUE(CObjectData::IsPathBlob(P(paths[1].blob), 12, &path));
    EXPECT_STREQ(path, "/folder");

    // Nothing here is RIFF data behind a header.
    std::string riffs[] = {
        "RIFF" + Le32(4) + "WAVE",                 // begins with RIFF: the whole blob
        Riff("HDR!", 8, "12345678"),               // a length below 2^24 ends in a NUL
        "xRIFF....",                                // no room for the length in front
        Riff("HDR!", 0x01000000u, "12345678"),      // length past the end
        Riff("HDR!", 0xFFFFFFFFu, ""),
        "",
    };
    for (auto& c : riffs) {
        DWORD off = 0, size = 0;
        EXPECT_FALSE(CObjectData::FindRiffData(P(c), DWORD(c.size()), off, size)) << testing::PrintToString(c);
    }
    DWORD off = 0, size = 0;
    BOOL overrun = FALSE;
    // The length 0x01000000 is stored as 00 00 00 01, so its last byte is not a NUL and it is
    // taken as a length. Only 12 bytes follow, so the search fails and the flag reports that the
    // length ran past the end.
    std::string over = Riff(S("H\0R!", 4), 0x01000000u, "12345678");
    EXPECT_FALSE(CObjectData::FindRiffData(P(over), DWORD(over.size()), off, size, &overrun));
    EXPECT_TRUE(overrun);
    // A length that reaches exactly to the end (a NUL in the header does not
    // matter).
    std::string big = Riff(S("H\0R!", 4), 0x01000000u, std::string(0x01000000u - 4, 'd'));
    // 2^24 is the smallest length whose last byte is not a NUL, hence the blob of 16 MB. The data
    // starts at 8, after four header bytes and four length bytes.
    ASSERT_TRUE(CObjectData::FindRiffData(P(big), DWORD(big.size()), off, size, &overrun));
    EXPECT_FALSE(overrun);
    EXPECT_EQ(off, 8u);
    EXPECT_EQ(size, 0x01000000u);

    std::string pkg = Package("BMxyz", 5);
    EXPECT_TRUE(CObjectData::IsPackageBlob(P(pkg), DWORD(pkg.size())));
    ASSERT_TRUE(CObjectData::FindPackageData(P(pkg), DWORD(pkg.size()), off, size));
    EXPECT_EQ(pkg.substr(off, size), "BMxyz");
    // States six bytes where five are left.
    std::string pkgLong = Package("BMxyz", 6);
    EXPECT_FALSE(CObjectData::FindPackageData(P(pkgLong), DWORD(pkgLong.size()), off, size));
    // The blob is 117 bytes long. The cuts end in the header (60), in the first string (75), in
    // the 16 fixed bytes (90) and in the length field (110), so each stage of the walk meets the
    // end once.
    for (size_t cut : {size_t(60), size_t(75), size_t(90), pkg.size() - 7}) {
        EXPECT_FALSE(CObjectData::FindPackageData(P(pkg), DWORD(cut), off, size)) << cut;
    }
    // "Package" counts in a text that starts before offset 73, not after.
    std::string late = std::string(80, '\0') + "Package";
    EXPECT_FALSE(CObjectData::IsPackageBlob(P(late), DWORD(late.size())));
    // The text starts at offset 71 with the x, so it counts although the word itself runs past
    // offset 73.
    std::string at72 = std::string(71, '\0') + "xPackage";
    EXPECT_TRUE(CObjectData::IsPackageBlob(P(at72), DWORD(at72.size())));
    std::string cutWord = "Packag";
    EXPECT_FALSE(CObjectData::IsPackageBlob(P(cutWord), DWORD(cutWord.size())));

    CByteArray out;
    // Starts with a wrong size, so the check below also shows that the old contents are replaced
    // and not added to.
    out.SetSize(3);
    std::string packed = Packed("hello", 5);
    ASSERT_TRUE(CObjectData::UnpackBlob(P(packed), DWORD(packed.size()), out));
    EXPECT_EQ(Str(out), "hello");
    // The four cases are a blob that ends before its stream, a stated length of zero, a stream cut
    // short by two bytes, and bytes that are no zlib stream.
    std::string bad[] = {packed.substr(0, 12), Packed("hello", 0), packed.substr(0, packed.size() - 2),
                         std::string("圧縮データ") + Le32(5) + "not zlib"};
    for (auto& b : bad) {
        CByteArray kept;
        kept.SetSize(2);
        EXPECT_FALSE(CObjectData::UnpackBlob(P(b), DWORD(b.size()), kept));
        // A failed unpack leaves the caller's array as it was.
        EXPECT_EQ(kept.GetSize(), 2);
    }
    // A stated length far beyond what the stream can give reserves no more
    // than the stream can fill.
    std::string huge = Packed("hello", 0xFFFFFFF0u);
    ASSERT_TRUE(CObjectData::UnpackBlob(P(huge), DWORD(huge.size()), out));
    EXPECT_EQ(Str(out), "hello");
}

TEST(ObjectDataOtherData, TagsSetFlagsMotionAndContinuousValues)
{
    // The kind "mov" is stored as "avi". The text mixes a motion type with two tags that belong to
    // the material, and each has to reach its own field. The empty blob is no error for a movie;
    // it just leaves the clip pointer null.
    CObjectData m(nullptr, 4, "name", CByteArray(), "mov", "GraphicMoveType0,黒を透明とする,SubFolder In,");
    EXPECT_EQ(m.m_nLoadResult, 0);
    EXPECT_STREQ(m.m_strKind, "avi");
    EXPECT_EQ(m.m_nKindCode, CObjectData::kindMovie);
    ASSERT_NE(m.m_pGraphicMove, nullptr);
    EXPECT_EQ(m.GetMoveType(), CGraphicMove::kLinear);
    EXPECT_EQ(m.m_nMoveFlags, DWORD(CObjectData::motionPresent));
    EXPECT_EQ(m.m_nFlags, DWORD(CObjectData::flagBlackTransparent));
    EXPECT_EQ(m.m_bSubFolders, 1);
    EXPECT_EQ(m.m_pMovie, nullptr);

    CObjectData random(nullptr, 1, "r", CByteArray(), "jpg", "GraphicMoveType2,");
    EXPECT_STREQ(random.m_strKind, "bmp");
    // Motion of the random type sets a second flag beside the one for having a motion path at all.
    EXPECT_EQ(random.m_nMoveFlags, DWORD(CObjectData::motionPresent | CObjectData::motionRandom));

    // A picture with an empty text gets the spline type, and the default is written into its text
    // as well.
    CObjectData fresh(nullptr, 1, "p", CByteArray(), "bmp", "");
    EXPECT_STREQ(fresh.m_strOtherData, "GraphicMoveType1,");
    EXPECT_EQ(fresh.GetMoveType(), CGraphicMove::kSpline);

    // Sounds get no motion path; unknown kinds keep their row and no medium.
    CObjectData sound(nullptr, 2, "s", CByteArray(), "wav", "");
    EXPECT_EQ(sound.m_nKindCode, CObjectData::kindSound);
    EXPECT_EQ(sound.m_pGraphicMove, nullptr);
    EXPECT_EQ(sound.m_nMoveFlags, 0u);
    CObjectData other(nullptr, 7, "o", Blob("data"), "xyz", "free text");
    EXPECT_EQ(other.m_nLoadResult, 0);
    EXPECT_EQ(other.m_nID, 7u);
    EXPECT_STREQ(other.m_strKind, "xyz");
    EXPECT_STREQ(other.m_strOtherData, "free text");
    EXPECT_EQ(other.m_nKindCode, CObjectData::kindNone);

    // The defaults are 0 and 100. The tag is also found in the middle of a text; a missing second
    // value keeps 100, but a comma with nothing behind it reads as 0.
    struct {
        const char* text;
        INT a, b;
    } cont[] = {{"", 0, 100}, {"ContinueGraphics(1,250),", 1, 250}, {"xContinueGraphics(0,", 0, 0},
                {"ContinueGraphics(7)", 7, 100}};
    for (auto& c : cont) {
        // Starts at values that no case expects, so an output left unwritten would show.
        INT a = -5, b = -5;
        CObjectData::ParseContinueValues(c.text, a, b);
        EXPECT_EQ(a, c.a) << c.text;
        EXPECT_EQ(b, c.b) << c.text;
    }
}

TEST(ObjectDataLoad, FailuresResetOrLeaveTheMaterial)
{
    // A text without data, a missing file: the whole material is reset.
    CObjectData text(nullptr, 3, "t", CByteArray(), "strings", "GraphicMoveType1,");
    EXPECT_EQ(text.m_nLoadResult, 1);
    EXPECT_EQ(text.m_nID, 0u);
    EXPECT_TRUE(text.m_strName.IsEmpty());
    EXPECT_EQ(text.m_nKindCode, CObjectData::kindNone);
    EXPECT_EQ(text.m_pGraphicMove, nullptr);
    CObjectData missing(nullptr, 3, "w", Blob(S("/no/such/file.wav\0", 18)), "wav", "");
    EXPECT_EQ(missing.m_nLoadResult, 1);
    EXPECT_TRUE(missing.m_strKind.IsEmpty());

    // A packed blob that does not unpack leaves the material as it was.
    CObjectData m(nullptr, 5, "keep", CByteArray(), "avi", "");
    // One byte follows the marker where a length of four is needed.
    std::string shortPacked = std::string("圧縮データ") + "\x05";
    for (const std::string& b : {Packed("x", 0), shortPacked}) {
        // Unpacking comes before the material is touched, so a failure there returns 5 and keeps
        // ID, name, kind and motion path.
        EXPECT_EQ(m.CreateFromRecord(nullptr, 9, "new", Blob(b), "wav", ""), 5);
        EXPECT_EQ(m.m_nID, 5u);
        EXPECT_STREQ(m.m_strName, "keep");
        EXPECT_EQ(m.m_nKindCode, CObjectData::kindMovie);
        EXPECT_NE(m.m_pGraphicMove, nullptr);
    }
}

TEST(ObjectDataNames, UniqueAgainstMaterialsAndTheBackgroundName)
{
    CObjectData a, ab, other;
    a.m_strName = "Apple";
    ab.m_strName = "AB";
    other.m_strName = "B0";
    // The global lists hold plain pointers to these locals, so they are emptied before the test
    // ends.
    g_ObjectList.Add(&ab);
    g_ObjectList.Add(&other);
    // Against materials a name is taken when it occurs anywhere in an existing name. "B" occurs in
    // "AB", then "B0" is taken, so the result is "B1". Ignoring "AB" frees "A".
    struct {
        const char* base;
        const CObjectData* ignore;
        const char* expected;
    } cases[] = {{"A", nullptr, "A0"},       // "AB" contains "A"
                 {"B", nullptr, "B1"},       // "AB" contains "B", "B0" is taken
                 {"C", nullptr, "C"},
                 {"A", &ab, "A"},
                 {"背景背景背景だじょー", nullptr, "背景背景背景だじょー0"}};
    for (auto& c : cases)
        EXPECT_STREQ(MakeUniqueObjectName(c.base, c.ignore, nullptr), c.expected) << c.base;
    // Placements take their exact names only.
    CProgramData a0, abc;
    a0.m_strObjectName = "A0";
    abc.m_strObjectName = "Cx";
    // Adds the exact rule for placements: "A0" now blocks that name and "A" becomes "A1", while
    // "Cx" does not block "C".
    g_ProgramList.Add(&a0);
    g_ProgramList.Add(&abc);
    EXPECT_STREQ(MakeUniqueObjectName("A", nullptr, nullptr), "A1");
    EXPECT_STREQ(MakeUniqueObjectName("A", nullptr, &a0), "A0");
    EXPECT_STREQ(MakeUniqueObjectName("C", nullptr, nullptr), "C");
    g_ProgramList.RemoveAll();
    g_ObjectList.RemoveAll();
    // The background name stays reserved even when both lists are empty.
    EXPECT_STREQ(MakeUniqueObjectName("背景背景背景だじょー", nullptr, nullptr), "背景背景背景だじょー0");
}

// Pictures from a row and back, on a record file of the test's own.
class ObjectDataRowTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        m_folder = m_dir + "/";
        m_bmp = m_folder + "p.bmp";
        WriteFile(m_bmp, Bmp2x1());
    }
    void TearDown() override
    {
        // The table is a member of this fixture, so the global must not keep pointing at it; a
        // pointer set by someone else is left alone.
        if (g_pObjectTableSet == &m_table)
            g_pObjectTableSet = nullptr;
        vel::ResetQuitState();
        DisplayFixture::TearDown();
    }
    // Writes a file with the given rows, opens it and publishes the table through the global,
    // since ReadDB and WriteDB take no table argument.
    void OpenTable(const std::vector<std::string>& rows)
    {
        std::string path = m_folder + "p.vlm";
        WriteFile(path, File({{CObjectTableSet::kTableName, rows}}));
        m_table.m_strDatabase = path.c_str();
        m_table.Open();
        g_pObjectTableSet = &m_table;
    }
    // The column order is ID, name, blob, kind and other data.
    static std::string Row(int32_t id, const std::string& name, const std::string& blob, const std::string& kind,
                           const std::string& other)
    {
        return Record({L(id), T(name), B(blob), T(kind), T(other)});
    }
    std::string m_folder, m_bmp;
    CObjectTableSet m_table;
};

TEST_F(ObjectDataRowTest, PictureBlobFormsLoad)
{
    std::string bmp = Bmp2x1();
    // The forms can be nested: the packed case unpacks to a path, which is then followed to the
    // file, and its stated length includes the NUL. The "png" passed below is stored as "bmp".
    struct {
        const char* what;
        std::string blob;
        INT result;
    } cases[] = {{"raw", bmp, 0},
                 {"path", m_bmp + '\0', 0},
                 {"package", Package(bmp, uint32_t(bmp.size())), 0},
                 {"packed path", Packed(m_bmp + '\0', uint32_t(m_bmp.size() + 1)), 0},
                 {"package past its end", Package(bmp, uint32_t(bmp.size() + 1)), 1},
                 {"missing path", m_folder + "none.bmp" + '\0', 1}};
    for (auto& c : cases) {
        CObjectData m(nullptr, 1, "pic", Blob(c.blob), "png", "");
        EXPECT_EQ(m.m_nLoadResult, c.result) << c.what;
        if (c.result == 0) {
            ASSERT_NE(m.m_pPicture, nullptr) << c.what;
            EXPECT_EQ(m.GetMediaWidth(), 2) << c.what;
            EXPECT_STREQ(m.m_strKind, "bmp");
        } else {
            EXPECT_EQ(m.m_pPicture, nullptr) << c.what;
            // Without a medium the width is -1 rather than 0.
            EXPECT_EQ(m.GetMediaWidth(), -1) << c.what;
        }
    }
    CObjectData fromPath(nullptr, 1, "pic", Blob(m_bmp + '\0'), "bmp", "");
    // A material loaded from a path remembers it, which is what lets ReloadMedia read the file
    // again.
    ASSERT_NE(fromPath.m_pSourcePath, nullptr);
    EXPECT_STREQ(*fromPath.m_pSourcePath, m_bmp.c_str());
    EXPECT_EQ(fromPath.ReloadMedia(), 0);
    EXPECT_NE(fromPath.m_pPicture, nullptr);
}

TEST_F(ObjectDataRowTest, SoundAndMovieBlobFormsLoad)
{
    const std::string wav = TempFolder::Read(veltest::MediaFixture("mono.wav"));
    const std::string avi = TempFolder::Read(veltest::MediaFixture("movie.avi"));
    ASSERT_FALSE(wav.empty());
    ASSERT_FALSE(avi.empty());
    CTempFileList list;
    // The list used here is local, so the former pointer is put back at the end of the test.
    CTempFileList* oldList = g_pTempFileList;
    g_pTempFileList = &list;
    // In the two overrun cases the word "head" stands where the length before "RIFF" is read. As a
    // number it is 0x64616568, far more than the 40 bytes that follow, so nothing is loaded.
    struct {
        const char* what;
        const char* kind;
        std::string blob;
        bool loaded;
    } cases[] = {{"sound path", "wav", veltest::MediaFixture("mono.wav") + '\0', true},
                 {"sound blob", "wav", wav, true},
                 {"sound missing path", "wav", m_folder + "none.wav" + '\0', false},
                 {"sound RIFF length past the end", "wav", "head" + wav.substr(0, 40), false},
                 {"movie RIFF length past the end", "avi", "head" + avi.substr(0, 40), false},
                 {"movie path", "avi", veltest::MediaFixture("movie.avi") + '\0', true},
                 {"movie blob", "avi", avi, true},
                 {"movie missing path", "avi", m_folder + "none.avi" + '\0', false}};
    for (auto& c : cases) {
        CObjectData m(nullptr, 1, "clip", Blob(c.blob), c.kind, "");
        EXPECT_EQ(m.m_nLoadResult == 0, c.loaded) << c.what << " " << m.m_nLoadResult;
        // The kind decides which of the two clip pointers should have been filled.
        bool hasClip = std::strcmp(c.kind, "wav") == 0 ? m.m_pSound != nullptr : m.m_pMovie != nullptr;
        EXPECT_EQ(hasClip, c.loaded) << c.what;
    }
    g_pTempFileList = oldList;
}

TEST_F(ObjectDataRowTest, WriteAndReadBackTheRow)
{
    OpenTable({Row(0, "first", "keep", "xyz", ""), Row(1, "pic", m_bmp + '\0', "jpg", "GraphicMoveType2,")});
    CObjectData m;
    EXPECT_EQ(m.ReadDB(1), 0);
    EXPECT_EQ(m.m_nID, 1u);
    EXPECT_STREQ(m.m_strKind, "bmp");
    EXPECT_EQ(m.GetMoveType(), CGraphicMove::kRandom);
    // A row that does not exist returns 1 and leaves the loaded material as it was.
    EXPECT_EQ(m.ReadDB(9), 1);
    EXPECT_EQ(m.m_nID, 1u);

    // Flags changed in memory are turned back into tags by WriteDB.
    m.m_nFlags |= CObjectData::flagBlackTransparent;
    m.m_bSubFolders = 1;
    m.m_strName = "renamed";
    m.WriteDB();
    ASSERT_TRUE(m_table.SeekID(1));
    EXPECT_STREQ(m_table.m_strName, "renamed");
    // The row keeps the path it was loaded from; the picture's bytes are not stored in its place.
    EXPECT_EQ(Str(m_table.m_Object), m_bmp + '\0');
    EXPECT_STREQ(m_table.m_strKind, "bmp");
    CString motion;
    // The motion part is taken from the path object, because WriteDB puts its text first and the
    // material's own tags after it.
    m.m_pGraphicMove->FormatMotionText(motion);
    EXPECT_STREQ(m_table.m_strOtherData, motion + "黒を透明とする,SubFolder In,");

    // Written twice, the tags are not repeated.
    m.WriteDB();
    ASSERT_TRUE(m_table.SeekID(1));
    EXPECT_STREQ(m_table.m_strOtherData, motion + "黒を透明とする,SubFolder In,");

    CObjectData back;
    EXPECT_EQ(back.ReadDB(1), 0);
    EXPECT_STREQ(back.m_strName, "renamed");
    EXPECT_EQ(back.m_nFlags, DWORD(CObjectData::flagBlackTransparent));
    EXPECT_EQ(back.m_bSubFolders, 1);
    EXPECT_EQ(back.GetMoveType(), CGraphicMove::kRandom);
    // Writing row 1 must leave its neighbour alone.
    ASSERT_TRUE(m_table.SeekID(0));
    EXPECT_EQ(Str(m_table.m_Object), "keep");
}

// A row that no longer loads leaves a material that writes no row: least of
// all row 0, which its reset ID would name.
TEST_F(ObjectDataRowTest, FailedReadWritesNoRow)
{
    OpenTable({Row(0, "first", "keep", "xyz", "o"), Row(1, "pic", m_folder + "gone.bmp" + '\0', "bmp", "")});
    CObjectData m(nullptr, 1, "pic", Blob(m_bmp + '\0'), "bmp", "");
    ASSERT_EQ(m.m_nLoadResult, 0);
    // Returns 2 for a row that exists but does not load, as opposed to 1 for a missing row.
    EXPECT_EQ(m.ReadDB(1), 2);
    EXPECT_EQ(m.m_pPicture, nullptr);
    // A failed constructor leaves the ID at 0, which is a real row here. ReadDB sets a separate
    // value instead, and so the WriteDB below finds no row to overwrite.
    EXPECT_EQ(m.m_nID, CObjectData::kNoRowID);
    m.WriteDB();
    ASSERT_TRUE(m_table.SeekID(0));
    EXPECT_STREQ(m_table.m_strName, "first");
    EXPECT_EQ(Str(m_table.m_Object), "keep");
    EXPECT_STREQ(m_table.m_strOtherData, "o");
    ASSERT_TRUE(m_table.SeekID(1));
    EXPECT_STREQ(m_table.m_strName, "pic");
}

// Placements borrow the material's media: reloading the row hands them the
// new objects, and a row that fails to load leaves them nothing to draw.
TEST_F(ObjectDataRowTest, ReadRebindsThePlacementsOfTheMaterial)
{
    // Row 0 loads and row 1 names a missing file, so one material can go through a good and a
    // failed read.
    OpenTable({Row(0, "pic", m_bmp + '\0', "bmp", ""), Row(1, "gone", m_folder + "gone.bmp" + '\0', "bmp", "")});
    CObjectData m, other;
    ASSERT_EQ(m.ReadDB(0), 0);
    // Both materials read the same row but own separate media, so the test can tell whose
    // placements are rebound.
    ASSERT_EQ(other.ReadDB(0), 0);
    CProgramData shows, showsOther;
    // The placement borrows the material's pointers, which go stale as soon as the material loads
    // again.
    shows.AttachObject(&m);
    showsOther.AttachObject(&other);
    g_ProgramList.Add(&shows);
    g_ProgramList.Add(&showsOther);
    CDrawSurface* pOtherPicture = other.m_pPicture;

    // Reading again replaces the picture; the placement must now hold the new pointer, while the
    // one attached to the other material keeps its own.
    EXPECT_EQ(m.ReadDB(0), 0);
    EXPECT_EQ(shows.m_pPicture, m.m_pPicture);
    EXPECT_NE(shows.m_pGraphicMove, nullptr);
    EXPECT_EQ(showsOther.m_pPicture, pOtherPicture);
    EXPECT_EQ(m.ReadDB(1), 2);
    // The failed read freed the picture, so the placement's pointer has to be null and not the old
    // address.
    EXPECT_EQ(shows.m_pPicture, nullptr);
    EXPECT_EQ(showsOther.m_pPicture, pOtherPicture);
    // The placements are locals, so the global list lets go of them before they are destroyed.
    g_ProgramList.RemoveAll();
}

TEST_F(ObjectDataRowTest, TextRowRoundTripAndContinuousDefaults)
{
    // Text materials need fonts and so a running application; without a display the test is
    // skipped rather than failed.
    if (!vel::EnsureApplication())
        GTEST_SKIP() << "no display for the font machinery";
    LOGFONT lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    // The structure was zeroed, so copying at most LF_FACESIZE - 1 bytes leaves a terminating NUL.
    std::strncpy(lf.lfFaceName, "ＭＳ ゴシック", LF_FACESIZE - 1);
    CTextSurface text;
    ASSERT_EQ(text.SetText("abc", &lf, RGB(255, 0, 0), 0, 0), 0);
    // The row's blob is produced by the text class itself, which keeps the test free of that
    // format's details.
    CByteArray blob;
    text.Serialize(blob);

    OpenTable({Row(0, "t", Str(blob), "strings", "黒を透明とする,")});
    CObjectData m;
    ASSERT_EQ(m.ReadDB(0), 0);
    ASSERT_NE(m.m_pText, nullptr);
    EXPECT_STREQ(m.m_pText->m_Text, "abc");
    EXPECT_EQ(m.m_nKindCode, CObjectData::kindText);
    EXPECT_EQ(m.m_nImageIndex, 2);
    EXPECT_EQ(m.m_nFlags, DWORD(CObjectData::flagBlackTransparent));
    EXPECT_GT(m.GetMediaWidth(), 0);
    CTextSurface* pOld = m.m_pText;
    EXPECT_EQ(m.SetTextData(blob.GetData(), DWORD(blob.GetSize()), FALSE), 0);
    // SetTextData puts a new object in place of the old one, so a pointer kept from before the
    // call must not be used afterwards.
    EXPECT_NE(m.m_pText, pOld);
    m.WriteDB();
    ASSERT_TRUE(m_table.SeekID(0));
    CByteArray rewritten;
    m.m_pText->Serialize(rewritten);
    EXPECT_EQ(Str(m_table.m_Object), Str(rewritten));
    // The row came without a motion tag; the default spline type is written out ahead of the
    // transparency tag.
    EXPECT_STREQ(m_table.m_strOtherData, "GraphicMoveType1,黒を透明とする,");

    // A new sequence gets the interval of one frame (50 ms at 20 frames per
    // second); a folder without pictures fails and resets.
    std::string folder = m_folder + "seq/";
    std::filesystem::create_directory(folder);
    WriteFile(folder + "a1.bmp", Bmp2x1());
    WriteFile(folder + "a2.bmp", Bmp2x1());
    // The blob is a path with a pattern, and the two files that match it become the sequence.
    CObjectData seq(nullptr, 2, "seq", Blob(folder + "*.bmp" + '\0'), "連続画像", "");
    EXPECT_EQ(seq.m_nLoadResult, 0);
    ASSERT_NE(seq.m_pContinuousPicture, nullptr);
    EXPECT_EQ(seq.m_pContinuousPicture->GetSize(), 2);
    // The text has no tag, so the interval is 1000 / 20 = 50 and not the 100 that
    // ParseContinueValues gives for an empty text.
    EXPECT_EQ(seq.m_pContinuousPicture->m_Interval, 50);
    // The sequence tag is put in front of the motion tag.
    EXPECT_STREQ(seq.m_strOtherData, "ContinueGraphics(0,50),GraphicMoveType1,");
    ASSERT_NE(seq.m_pSourcePath, nullptr);
    EXPECT_STREQ(*seq.m_pSourcePath, (folder + "*.bmp").c_str());
    EXPECT_EQ(seq.GetMediaWidth(), 2);
    CObjectData empty(nullptr, 2, "seq", Blob(m_folder + "none*.bmp" + '\0'), "連続画像", "");
    // The sequence's own error code is passed on as the load result.
    EXPECT_EQ(empty.m_nLoadResult, CContinuousPicture::kNoPicture);
    EXPECT_EQ(empty.m_pContinuousPicture, nullptr);
}

// Sounds from a path and from a whole RIFF blob, on the dummy audio driver.
class ObjectDataSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldTempDir = g_TempDir;
        // The folder is set before the temporary list is created, and TearDown goes the other way
        // round: the list is dropped while g_TempDir still names its folder.
        g_TempDir = veltest::MakeTempFolder().c_str();
        m_list = std::make_unique<veltest::ScopedTempList>();
        veltest::UseAudioDriver("dummy");
        m_mixers = g_SoundDevices.m_MixerCount;
        // The number of mixers is asked for after the driver has been switched, so that it fits
        // the dummy driver.
        g_SoundDevices.m_MixerCount = mixerGetNumDevs();
    }
    void TearDown() override
    {
        g_SoundDevices.m_MixerCount = m_mixers;
        m_list.reset();
        g_TempDir = m_oldTempDir;
    }
    CString m_oldTempDir;
    std::unique_ptr<veltest::ScopedTempList> m_list;
    UINT m_mixers = 0;
};

TEST_F(ObjectDataSoundTest, PathAndWholeRiffBlobLoad)
{
    std::string wav = veltest::MediaFixture("mono.wav");
    CObjectData fromPath(nullptr, 1, "s", Blob(wav + '\0'), "wav", "");
    EXPECT_EQ(fromPath.m_nLoadResult, 0);
    ASSERT_NE(fromPath.m_pSound, nullptr);
    EXPECT_GT(fromPath.m_pSound->m_Length, 0);
    ASSERT_NE(fromPath.m_pSourcePath, nullptr);

    std::ifstream in(wav, std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The case below depends on a blob that begins with "RIFF" and has no header in front, so the
    // fixture file is checked first.
    ASSERT_EQ(bytes.compare(0, 4, "RIFF"), 0);
    CObjectData whole(nullptr, 1, "s", Blob(bytes), "wav", "");
    EXPECT_EQ(whole.m_nLoadResult, 0);
    ASSERT_NE(whole.m_pSound, nullptr);
    // The same sound must come out of both forms, but only the one loaded from a path has a source
    // path to remember.
    EXPECT_EQ(whole.m_pSound->m_Length, fromPath.m_pSound->m_Length);
    EXPECT_EQ(whole.m_pSourcePath, nullptr);

    // A header whose stored length runs past the blob loads nothing.
    CObjectData over(nullptr, 1, "s", Blob("HDR!" + Le32(0x7F000000u) + bytes), "wav", "");
    // The stored length 0x7F000000 does not end in a NUL, so it is taken as a length, and it is
    // far larger than the blob. The load fails instead of using the sound that follows.
    EXPECT_EQ(over.m_nLoadResult, 1);
    EXPECT_EQ(over.m_pSound, nullptr);
}
