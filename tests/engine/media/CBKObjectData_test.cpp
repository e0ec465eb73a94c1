#include "engine/media/CBKObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CDrawSurface.h"
#include "engine/media/CMovieClip.h"
#include "support/DisplayFixture.h"
#include "support/MediaClipFixture.h"
#include "support/MediaFixtures.h"
#include "support/PictureBuilders.h"
#include "support/RecordFileBuilder.h"
#include "support/ScriptedMessageBoxes.h"
#include "platform/kernel/Kernel.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace recordfile;

namespace {

const std::string kName = "背景背景背景だじょー";
const std::string kColour = "背景 色";
const std::string kPicture = "背景 画像";
const std::string kMovie = "背景 動画";
const std::string kSaver = "背景 SCR";

// Raw 32-bit pixel of a COLORREF (0x00BBGGRR).
DWORD Raw(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

std::string PathForm(const std::string& path, int placement, uint32_t colour)
{
    return std::string(1, '\0') + path + '\0' + char(placement) + U32(colour);
}

std::string EmbeddedForm(const std::string& file, int placement, uint32_t colour)
{
    return std::string(1, '\1') + U32(uint32_t(file.size())) + file + char(placement) + U32(colour) + '\0';
}

// A picture of w x h whose pixel (x, y) is RGB(10 + 20x, 10 + 20y, 200).
std::string GradientBmp(int w, int h)
{
    const picture::Bytes b = picture::MakeBmp24(
        w, h, [](int x, int y) { return picture::Rgb{uint8_t(10 + 20 * x), uint8_t(10 + 20 * y), 200}; });
    return std::string(b.begin(), b.end());
}

void ToBlock(const std::string& bytes, CByteArray& block)
{
    block.RemoveAll();
    for (char c : bytes)
        block.Add(BYTE(c));
}

DWORD GradientRaw(int x, int y) { return (DWORD(10 + 20 * x) << 16) | (DWORD(10 + 20 * y) << 8) | 200u; }

class BackgroundTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        m_list = std::make_unique<veltest::ScopedTempList>();
        m_saved = {g_nProjectWidth, g_nProjectHeight, g_nProjectBits};
        m_savedFrameTime = g_dFrameTime;
        g_nProjectWidth = 8;
        g_nProjectHeight = 6;
        g_nProjectBits = 32;
        m_db = m_folder / "p.vlm";
    }
    void TearDown() override
    {
        m_table.reset();
        g_pObjectTableSet = nullptr;
        g_nProjectWidth = m_saved[0];
        g_nProjectHeight = m_saved[1];
        g_nProjectBits = m_saved[2];
        g_dFrameTime = m_savedFrameTime;
        m_list.reset();
        DisplayFixture::TearDown();
    }
    static std::string Row(int32_t id, const std::string& name, const std::string& data, const std::string& kind)
    {
        return Record({L(id), T(name), B(data), T(kind), T("")});
    }
    void OpenTable(const std::vector<std::string>& rows)
    {
        m_folder.Write("p.vlm", File({{CObjectTableSet::kTableName, rows}}));
        Reopen();
    }
    void Reopen()
    {
        m_table = std::make_unique<CObjectTableSet>();
        m_table->m_strDatabase = m_db.c_str();
        m_table->Open();
        g_pObjectTableSet = m_table.get();
    }
    // The background row as the table now holds it.
    bool ReadBackRow(LONG& id, std::string& data, std::string& kind)
    {
        Reopen();
        if (!m_table->FindText(1, kName.c_str()))
            return false;
        id = m_table->m_lID;
        data.assign(reinterpret_cast<const char*>(m_table->m_Object.GetData()), size_t(m_table->m_Object.GetSize()));
        kind = m_table->m_strKind.GetString();
        return true;
    }
    static void ExpectFilled(CDrawSurface& s, DWORD raw)
    {
        for (int y = 0; y < int(s.GetHeight()); ++y)
            for (int x = 0; x < int(s.GetWidth()); ++x)
                ASSERT_EQ(GetPixel(s, x, y), raw) << x << "," << y;
    }

    TempFolder m_folder;
    std::string m_db;
    std::unique_ptr<CObjectTableSet> m_table;
    std::unique_ptr<veltest::ScopedTempList> m_list;
    std::vector<int> m_saved;
    double m_savedFrameTime = 50;
};

TEST_F(BackgroundTest, EmptyTableGetsABlackColourRowOnce)
{
    OpenTable({});
    {
        CBKObjectData bk(TRUE);
        EXPECT_EQ(bk.m_nKind, CBKObjectData::bkColour);
        ASSERT_NE(bk.m_pBackSurface, nullptr);
        EXPECT_EQ(bk.m_pBackSurface->GetWidth(), 8u);
        EXPECT_EQ(bk.m_pBackSurface->GetHeight(), 6u);
        ExpectFilled(*bk.m_pBackSurface, 0);
    }
    LONG id = -1;
    std::string data, kind;
    ASSERT_TRUE(ReadBackRow(id, data, kind));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(data, U32(0));
    EXPECT_EQ(kind, kColour);
    // A second open finds the row and adds none.
    CBKObjectData again(TRUE);
    EXPECT_EQ(m_table->GetRecordCount(), 1);
}

TEST_F(BackgroundTest, ColourRowLowerIDWinsHighByteCleared)
{
    OpenTable({Row(0, "m", "x", "bmp"), Row(1, kName, U32(0xFF332211u), kColour),
               Row(2, kName, U32(0x00665544u), kColour)});
    std::string before = TempFolder::Read(m_db);
    CBKObjectData bk(TRUE);
    EXPECT_EQ(bk.m_Colour, 0x332211u);
    EXPECT_EQ(bk.m_nLoadStatus, 0);
    ExpectFilled(*bk.m_pBackSurface, Raw(0x332211u));
    EXPECT_EQ(TempFolder::Read(m_db), before);

    // Present: the whole surface onto the scaled rectangle at (x, y).
    CDrawSurface target(16, 12, 32);
    FillRaw(target, 0x00ABCDEFu);
    EXPECT_EQ(bk.Draw(1, &target, 2, 1, 0.5), 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
            ASSERT_EQ(GetPixel(target, x, y), inside ? Raw(0x332211u) : 0x00ABCDEFu) << x << "," << y;
        }
}

// A background medium that does not load shows black for this run and
// leaves the stored row alone.
TEST_F(BackgroundTest, FailedLoadsShowBlackAndKeepTheRow)
{
    std::string bmp = GradientBmp(2, 2);
    std::string gone = m_folder / "gone.bmp";
    struct {
        const char* what;
        std::string data, kind;
        INT status;
    } cases[] = {
        {"missing file", PathForm(gone, 0, 0x123456), kPicture, 1},
        {"missing movie", PathForm(m_folder / "gone.avi", 0, 0x123456), kMovie, 1},
        {"short colour", std::string("\x11\x22\x33", 3), kColour, 1},
        {"empty data", "", kPicture, 1},
        {"path without NUL", std::string(1, '\0') + "/a/b.bmp", kPicture, 1},
        {"no placement and colour", PathForm(m_folder.Write("p.bmp", bmp), 0, 0).substr(0, 3 + gone.size()),
         kPicture, 1},
        {"embedded length past the end", std::string(1, '\1') + U32(1000) + bmp, kPicture, 1},
        {"embedded empty medium", EmbeddedForm("", 0, 0x123456), kPicture, 1},
        {"undecodable picture", EmbeddedForm("not a picture", 0, 0x123456), kPicture, 1},
        {"embedded saver past the end", std::string(1, '\1') + U32(1000) + "ELF", kSaver, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTable({Row(0, "m", "x", "xyz"), Row(3, kName, c.data, c.kind)});
        std::string before = TempFolder::Read(m_db);
        CBKObjectData bk(TRUE);
        EXPECT_EQ(bk.m_nLoadStatus, c.status);
        EXPECT_EQ(bk.m_nKind, CBKObjectData::bkColour);
        EXPECT_EQ(bk.m_Colour, 0u);
        EXPECT_EQ(bk.m_pPicture, nullptr);
        EXPECT_EQ(bk.m_pMovie, nullptr);
        ExpectFilled(*bk.m_pBackSurface, 0);
        EXPECT_EQ(bk.Draw(1, bk.m_pBackSurface, 0, 0, 1.0), 0);
        EXPECT_EQ(TempFolder::Read(m_db), before);
    }
}

// A table that fails while it is walked is reported; nothing is written.
TEST_F(BackgroundTest, DamagedTableIsNotRewritten)
{
    OpenTable({Row(0, kName, U32(0x123456), kColour)});
    // A record whose size runs past its table's area.
    std::string damaged = File({{CObjectTableSet::kTableName, {U32(1000) + "xx"}}});
    m_folder.Write("p.vlm", damaged);
    CBKObjectData bk(TRUE);
    EXPECT_EQ(bk.m_nKind, CBKObjectData::bkColour);
    ASSERT_NE(bk.m_pBackSurface, nullptr);
    EXPECT_EQ(TempFolder::Read(m_db), damaged);
    EXPECT_EQ(bk.Draw(1, bk.m_pBackSurface, 0, 0, 1.0), 0);
}

// A colour background is drawn as a fill of the pixel its surface holds:
// the same pixels as the copy of the surface at every depth, inside the
// target (filled) and across its edges (copied).
TEST_F(BackgroundTest, ColourIsFilledWithTheSurfacesOwnPixels)
{
    for (DWORD depth : {16u, 24u, 32u}) {
        SCOPED_TRACE(depth);
        DDTestSetDesktopDepth(depth);
        RecreateDevice();
        g_nProjectBits = int(depth);
        CByteArray block;
        ToBlock(U32(0x00336699u), block);
        CBKObjectData bk(kColour.c_str(), block);
        ASSERT_EQ(bk.m_pBackSurface->GetBitCount(), depth);
        const struct {
            LONG x, y;
            bool filled;
        } places[] = {{0, 0, true}, {2, 1, true}, {8, 6, true}, {10, 8, false}, {-3, -2, false}};
        for (const auto& at : places) {
            SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
            CDrawSurface drawn(16, 12, depth), copied(16, 12, depth);
            ASSERT_EQ(drawn.GetBitCount(), depth);
            FillRaw(drawn, 0x00ABCDEFu);
            FillRaw(copied, 0x00ABCDEFu);
            bk.Present(&copied, at.x, at.y, 1.0);
            const int fills = DDTestCallCount(DDTEST_FILL);
            EXPECT_EQ(bk.Draw(1, &drawn, at.x, at.y, 1.0), 0);
            EXPECT_EQ(DDTestCallCount(DDTEST_FILL), fills + (at.filled ? 1 : 0));
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 16; ++x)
                    ASSERT_EQ(GetPixel(drawn, x, y), GetPixel(copied, x, y)) << x << "," << y;
        }
    }
}

// A surface that holds more than the colour (a picture's, shown as a colour
// while the continuous output writes it) is copied, not filled.
TEST_F(BackgroundTest, ColourKindOverOtherPixelsIsCopied)
{
    std::string small = m_folder.Write("small.bmp", GradientBmp(3, 2));
    CByteArray block;
    ToBlock(PathForm(small, CBKObjectData::placeCentre, 0x0000FF00u), block);
    CBKObjectData bk(kPicture.c_str(), block);
    ASSERT_EQ(bk.m_nLoadStatus, 0);
    bk.m_nKind = CBKObjectData::bkColour;
    CDrawSurface target(8, 6, 32);
    EXPECT_EQ(bk.Draw(1, &target, 0, 0, 1.0), 0);
    EXPECT_EQ(GetPixel(target, 3, 2), GradientRaw(0, 0));
    EXPECT_EQ(GetPixel(target, 0, 0), Raw(0x0000FF00u));
    // Filled with a colour again, it is one colour once more.
    bk.m_Colour = 0x000000FFu;
    bk.FillColour();
    EXPECT_EQ(bk.Draw(1, &target, 0, 0, 1.0), 0);
    ExpectFilled(target, Raw(0x000000FFu));
}

TEST_F(BackgroundTest, PicturePlacements)
{
    std::string small = m_folder.Write("small.bmp", GradientBmp(3, 2));
    std::string large = m_folder.Write("large.bmp", GradientBmp(10, 8));
    const DWORD bg = Raw(0x0000FF00u);
    struct {
        const char* what;
        std::string path;
        int placement;
        // Expected raw pixel of the surface at (x, y).
        DWORD (*expect)(int x, int y, DWORD bg);
    } cases[] = {
        // 3 x 2 centred at (4 - 1, 3 - 1): colour around it.
        {"centre", small, CBKObjectData::placeCentre,
         [](int x, int y, DWORD bg) {
             return (x >= 3 && x < 6 && y >= 2 && y < 4) ? GradientRaw(x - 3, y - 2) : bg;
         }},
        // 10 x 8 centred at (4 - 5, 3 - 4): cropped one column left and right,
        // one row on top and on the bottom.
        {"centre larger", large, CBKObjectData::placeCentre,
         [](int x, int y, DWORD) { return GradientRaw(x + 1, y + 1); }},
        {"tile", small, CBKObjectData::placeTile, [](int x, int y, DWORD) { return GradientRaw(x % 3, y % 2); }},
        // 3 x 2 stretched to 8 x 6.
        {"fit", small, CBKObjectData::placeFit,
         [](int x, int y, DWORD) { return GradientRaw(x * 3 / 8, y * 2 / 6); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool embedded : {false, true}) {
            SCOPED_TRACE(embedded ? "embedded" : "path");
            std::string data = embedded ? EmbeddedForm(TempFolder::Read(c.path), c.placement, 0xAA00FF00u)
                                        : PathForm(c.path, c.placement, 0xAA00FF00u);
            OpenTable({Row(0, kName, data, kPicture)});
            CBKObjectData bk(TRUE);
            ASSERT_EQ(bk.m_nLoadStatus, 0);
            EXPECT_EQ(bk.m_nKind, CBKObjectData::bkPicture);
            EXPECT_EQ(bk.m_nPlacement, c.placement);
            EXPECT_EQ(bk.m_Colour, 0x00FF00u);
            EXPECT_EQ(bk.m_strPath.GetString(), embedded ? std::string() : c.path);
            ASSERT_NE(bk.m_pPicture, nullptr);
            CDrawSurface target(8, 6, 32);
            FillRaw(target, 0);
            EXPECT_EQ(bk.Draw(5, &target, 0, 0, 1.0), 0);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(GetPixel(target, x, y), c.expect(x, y, bg)) << x << "," << y;
        }
    }
}

TEST_F(BackgroundTest, RowRoundTrip)
{
    std::string file = TempFolder::Read(m_folder.Write("pic.bmp", GradientBmp(3, 2)));
    std::string path = m_folder / "pic.bmp";
    OpenTable({Row(0, "m", "x", "xyz"), Row(1, kName, PathForm(path, 1, 0x00102030u), kPicture)});
    CBKObjectData bk(TRUE);
    ASSERT_EQ(bk.m_nLoadStatus, 0);

    LONG id;
    std::string data, kind;
    // Path form, rewritten in place: the [ID] stays.
    ASSERT_EQ(bk.WriteDB(m_table.get(), 0), 0);
    ASSERT_TRUE(ReadBackRow(id, data, kind));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(kind, kPicture);
    EXPECT_EQ(data, PathForm(path, 1, 0x00102030u));
    EXPECT_EQ(m_table->GetRecordCount(), 2);

    // Embedded form carries the whole file and a spare byte; read back it
    // gives the same background.
    ASSERT_EQ(bk.WriteDB(m_table.get(), 1), 0);
    ASSERT_TRUE(ReadBackRow(id, data, kind));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(data, EmbeddedForm(file, 1, 0x00102030u));
    CByteArray block;
    block.SetSize(INT_PTR(data.size()));
    std::memcpy(block.GetData(), data.data(), data.size());
    CBKObjectData copy(kPicture.c_str(), block);
    ASSERT_EQ(copy.m_nLoadStatus, 0);
    EXPECT_EQ(copy.m_nPlacement, CBKObjectData::placeTile);
    EXPECT_EQ(GetPixel(*copy.m_pBackSurface, 7, 5), GradientRaw(1, 1));

    // A medium that cannot be read for embedding keeps the path form.
    bk.m_strPath = (m_folder / "gone.bmp").c_str();
    ASSERT_EQ(bk.WriteDB(m_table.get(), 1), 0);
    ASSERT_TRUE(ReadBackRow(id, data, kind));
    EXPECT_EQ(data, PathForm(m_folder / "gone.bmp", 1, 0x00102030u));

    // The colour kind stores its 4 bytes, high byte cleared.
    bk.m_nKind = CBKObjectData::bkColour;
    bk.m_Colour = 0xFF445566u;
    ASSERT_EQ(bk.WriteDB(m_table.get(), 1), 0);
    ASSERT_TRUE(ReadBackRow(id, data, kind));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(kind, kColour);
    EXPECT_EQ(data, U32(0x445566u));

    // A table that cannot be written reports 100.
    CObjectTableSet closed;
    EXPECT_EQ(bk.WriteDB(&closed, 0), CBKObjectData::resultException);
    EXPECT_EQ(bk.WriteDB(nullptr, 0), CBKObjectData::resultException);
}

// The movie fixture: 10 frames at 25 per second (400 ms), frame N showing a
// grey bottom half of level 20 + 20 N.
TEST_F(BackgroundTest, MovieFollowsTheFrameAndWraps)
{
    g_nProjectWidth = 16;
    g_nProjectHeight = 12;
    g_dFrameTime = 50;
    veltest::UseAudioDriver("dummy");
    std::string movie = veltest::MediaFixture("movie.avi");
    OpenTable({Row(0, kName, PathForm(movie, CBKObjectData::placeFit, 0), kMovie)});
    CBKObjectData bk(TRUE);
    ASSERT_EQ(bk.m_nLoadStatus, 0);
    ASSERT_NE(bk.m_pMovie, nullptr);
    ASSERT_EQ(bk.m_pMovie->m_Length, 400);

    auto greyLevel = [&](CDrawSurface& s) { return int(GetPixel(s, 8, 10) & 0xFF); };
    auto near = [](int v, int want) { return std::abs(v - want) <= 8; };
    CDrawSurface target(16, 12, 32);
    struct {
        LONG frame, position;
        int movieFrame;
    } steps[] = {{3, 150, 3}, {7, 350, 8}, {8, 0, 0}, {9, 50, 1}};
    for (auto& s : steps) {
        SCOPED_TRACE(s.frame);
        EXPECT_EQ(bk.Draw(s.frame, &target, 0, 0, 1.0), 0);
        EXPECT_EQ(bk.m_nComposedPosition, s.position);
        EXPECT_EQ(bk.m_nPlayedPosition, -1);
        EXPECT_TRUE(near(greyLevel(target), 20 + 20 * s.movieFrame)) << greyLevel(target);
        // Red top-left quarter.
        EXPECT_TRUE(near(int((GetPixel(target, 2, 2) >> 16) & 0xFF), 220));
    }

    // Running: the first draw plays, a wrap to an earlier position seeks.
    bk.StartChildSaver(nullptr);
    EXPECT_TRUE(bk.m_bRunning);
    EXPECT_EQ(bk.m_nComposedPosition, -1);
    bk.Draw(7, &target, 0, 0, 1.0);
    EXPECT_EQ(bk.m_nPlayedPosition, 350);
    EXPECT_TRUE(bk.m_pMovie->IsRunning());
    bk.Draw(8, &target, 0, 0, 1.0);
    EXPECT_EQ(bk.m_nPlayedPosition, 0);
    EXPECT_EQ(bk.m_nComposedPosition, 0);
    bk.StopChildSaver(nullptr);
    EXPECT_FALSE(bk.m_bRunning);
    EXPECT_EQ(bk.m_nComposedPosition, -1);
    EXPECT_EQ(bk.m_nPlayedPosition, -1);
    EXPECT_FALSE(bk.m_pMovie->IsRunning());
}

TEST_F(BackgroundTest, MovieCentredAndTiled)
{
    g_dFrameTime = 50;
    veltest::UseAudioDriver("dummy");
    std::string movie = veltest::MediaFixture("movie.avi");
    // 160 x 120 centred on 200 x 140: 20 and 10 pixels of colour around it.
    g_nProjectWidth = 200;
    g_nProjectHeight = 140;
    OpenTable({Row(0, kName, PathForm(movie, CBKObjectData::placeCentre, 0x0000FF), kMovie)});
    {
        CBKObjectData bk(TRUE);
        ASSERT_EQ(bk.m_nLoadStatus, 0);
        CDrawSurface target(200, 140, 32);
        bk.Draw(1, &target, 0, 0, 1.0);
        EXPECT_EQ(GetPixel(target, 19, 70), Raw(0x0000FF));
        EXPECT_EQ(GetPixel(target, 100, 9), Raw(0x0000FF));
        EXPECT_EQ(GetPixel(target, 180, 70), Raw(0x0000FF));
        EXPECT_NEAR(int((GetPixel(target, 22, 12) >> 16) & 0xFF), 220, 8);  // red corner of the movie
        EXPECT_NEAR(int(GetPixel(target, 177, 12) & 0xFF), 220, 8);         // blue corner
    }
    // Tiled on 200 x 140: the second column starts at x 160.
    OpenTable({Row(0, kName, PathForm(movie, CBKObjectData::placeTile, 0), kMovie)});
    CBKObjectData bk(TRUE);
    CDrawSurface target(200, 140, 32);
    bk.Draw(1, &target, 0, 0, 1.0);
    EXPECT_NEAR(int((GetPixel(target, 162, 2) >> 16) & 0xFF), 220, 8);
    EXPECT_NEAR(int((GetPixel(target, 162, 122) >> 16) & 0xFF), 220, 8);
}

TEST_F(BackgroundTest, SaverKindShowsItsPathOnTheColour)
{
    g_nProjectWidth = 64;
    g_nProjectHeight = 32;
    OpenTable({Row(0, kName, PathForm("/opt/other.scr", 0, 0x000000FFu), kSaver)});
    CBKObjectData bk(TRUE);
    ASSERT_EQ(bk.m_nLoadStatus, 0);
    EXPECT_EQ(bk.m_nKind, CBKObjectData::bkSaver);
    EXPECT_STREQ(bk.m_strPath, "/opt/other.scr");
    // No child saver runs yet: it stays the idle placeholder.
    bk.StartChildSaver(nullptr);
    EXPECT_FALSE(bk.m_bRunning);
    CDrawSurface target(64, 32, 32);
    EXPECT_EQ(bk.Draw(1, &target, 0, 0, 1.0), 0);
    EXPECT_EQ(GetPixel(target, 0, 0), Raw(0x0000FFu));
    EXPECT_EQ(GetPixel(target, 4, 4), Raw(0x0000FFu));
    // The path is written in the inverted colour from 5 pixels in.
    int text = 0;
    for (int y = 5; y < 32; ++y)
        for (int x = 5; x < 64; ++x)
            text += GetPixel(target, x, y) == Raw(0xFFFF00u);
    EXPECT_GT(text, 10);
}

// An embedded screen saver is written once into the temporary folder as
// <program>scr<extension>, stamped with the program's write time, writable and
// runnable; it is written again only when the stamps differ.
TEST_F(BackgroundTest, EmbeddedSaverIsExtractedOnceByWriteTime)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string base = std::filesystem::path(self).stem().string();
    std::string ext = std::filesystem::path(self).extension().string();
    std::string target = std::string(g_TempDir.GetString()) + base + "scr" + ext;
    namespace fs = std::filesystem;

    OpenTable({Row(0, kName, EmbeddedForm("first saver", 1, 0xAA000102u), kSaver)});
    {
        CBKObjectData bk(TRUE);
        ASSERT_EQ(bk.m_nLoadStatus, 0);
        EXPECT_EQ(bk.m_nKind, CBKObjectData::bkSaver);
        EXPECT_EQ(bk.m_nPlacement, 1);
        EXPECT_EQ(bk.m_Colour, 0x000102u);
        EXPECT_STREQ(bk.m_strPath, target.c_str());
    }
    EXPECT_EQ(TempFolder::Read(target), "first saver");
    auto seconds = [](const std::string& path) {
        return std::chrono::floor<std::chrono::seconds>(fs::last_write_time(path).time_since_epoch()).count();
    };
    EXPECT_EQ(seconds(target), seconds(self));
    fs::perms p = fs::status(target).permissions();
    EXPECT_NE(p & fs::perms::owner_write, fs::perms::none);
    EXPECT_NE(p & fs::perms::owner_exec, fs::perms::none);

    // Same stamp: the copy is kept as it is.
    auto stamp = fs::last_write_time(target);
    OpenTable({Row(0, kName, EmbeddedForm("second saver", 0, 0), kSaver)});
    { CBKObjectData bk(TRUE); EXPECT_EQ(bk.m_nLoadStatus, 0); }
    EXPECT_EQ(TempFolder::Read(target), "first saver");
    // Another stamp (a replaced program file): written again.
    fs::last_write_time(target, stamp - std::chrono::hours(1));
    { CBKObjectData bk(TRUE); EXPECT_EQ(bk.m_nLoadStatus, 0); }
    EXPECT_EQ(TempFolder::Read(target), "second saver");
    EXPECT_EQ(fs::last_write_time(target), stamp);
    fs::remove(target);

    // A folder that cannot take the file: its error is shown, status 50, black.
    CString saved = g_TempDir;
    g_TempDir = (m_folder / "missing/").c_str();
    ScriptedMessageBoxes boxes;
    {
        CBKObjectData bk(TRUE);
        EXPECT_EQ(bk.m_nLoadStatus, CBKObjectData::statusExtractFailed);
        EXPECT_EQ(bk.m_nKind, CBKObjectData::bkColour);
    }
    EXPECT_EQ(boxes.Shown().size(), 1u);
    g_TempDir = saved;
}

}  // namespace
