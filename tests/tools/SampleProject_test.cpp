/*
 * Loads a built project file through the engine's record sets and checks what comes out, table by
 * table: materials, workspace, placements, then settings. The materials are built first and kept
 * by name, because the placement loop looks them up to bind each key script to its object. Sounds
 * are only counted, and so are materials that need fonts when there is no display, so the later
 * checks allow for missing entries.
 */
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CProgramData.h"
#include "engine/database/CWorkspaceSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/KeyLine.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CMovieClip.h"
#include "platform/window/WinUser.h"
#include "support/DisplayFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

// The project the build made, opened on a copy as the editor opens its
// working copy.
class SampleProjectTest : public DisplayFixture {
protected:
    // This form of copy_file throws if the source is missing or the target exists, which fails the
    // test before its body runs.
    void SetUp() override
    {
        DisplayFixture::SetUp();
        m_copy = m_dir + "/Sample.vlm";
        std::filesystem::copy_file(VEL_SAMPLE_PROJECT, m_copy);
    }
    void TearDown() override
    {
        // The test points this global at a local object, which is gone by now.
        g_pEnvironmentSet = nullptr;
        vel::ResetQuitState();
        DisplayFixture::TearDown();
    }
    std::string m_copy;
};

TEST_F(SampleProjectTest, MaterialsPlacementsAndSettingsLoad)
{
    CObjectTableSet objects;
    objects.m_strDatabase = m_copy.c_str();
    objects.Open();
    ASSERT_EQ(objects.m_nBindStatus, 0);
    // Without a display the strings and watch materials are counted but not built.
    const bool fonts = vel::EnsureApplication();
    std::map<std::string, std::unique_ptr<CObjectData>> materials;
    std::map<std::string, int> kinds;
    bool background = false;
    for (objects.MoveFirst(); !objects.IsEOF(); objects.MoveNext()) {
        std::string name = objects.m_strName.GetString();
        // The background is stored among the materials under a reserved name. It loads through its
        // own class and stays out of the kinds counts, so the three bmp entries expected below do
        // not include it.
        if (name == CBKObjectData::kReservedName) {
            CBKObjectData bk(objects.m_strKind, objects.m_Object);
            EXPECT_EQ(bk.m_nKind, CBKObjectData::bkPicture);
            EXPECT_EQ(bk.m_nLoadStatus, 0);
            background = true;
            continue;
        }
        const bool needsFonts = objects.m_strKind == "strings" || objects.m_strKind == "watch";
        if (objects.m_strKind == "wav" || (needsFonts && !fonts)) {
            kinds[objects.m_strKind.GetString()]++;
            continue;
        }
        auto m = std::make_unique<CObjectData>(nullptr, DWORD(objects.m_lID), objects.m_strName, objects.m_Object,
                                               objects.m_strKind, objects.m_strOtherData);
        EXPECT_EQ(m->m_nLoadResult, 0) << name;
        EXPECT_GT(m->GetMediaWidth(), 0) << name;
        kinds[objects.m_strKind.GetString()]++;
        // The map owns the objects until the test ends, which the placement loop relies on when it
        // passes out raw pointers.
        materials[name] = std::move(m);
    }
    EXPECT_TRUE(background);
    // A kind that never occurred reads as 0 here, so a missing one fails its check.
    EXPECT_EQ(kinds["bmp"], 3);
    EXPECT_EQ(kinds["連続画像"], 1);
    EXPECT_EQ(kinds["wav"], 1);
    EXPECT_EQ(kinds["strings"], 1);
    EXPECT_EQ(kinds["watch"], 1);
    EXPECT_EQ(kinds["avi"], 1);
    // Checked before indexing: operator[] would insert a null pointer for a missing name, and the
    // next line would follow it.
    ASSERT_TRUE(materials.count("ボール"));
    ASSERT_NE(materials["ボール"]->m_pGraphicMove, nullptr);
    EXPECT_EQ(materials["ボール"]->m_pGraphicMove->GetType(), CGraphicMove::kSpline);

    // The movie decodes: three seconds of 160 x 120 whose bar has swept to
    // the right by the last frame.
    ASSERT_TRUE(materials.count("映像"));
    CMovieClip* movie = materials["映像"]->m_pMovie;
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetWidth(), 160u);
    EXPECT_EQ(movie->GetHeight(), 120u);
    EXPECT_GE(movie->m_Length, 2900);
    CDrawSurface frame(160, 120, 32);
    ASSERT_EQ(frame.m_Status, 0);
    DRAWRECT r = {0, 0, 160, 120};
    // At 0 the bar is at x = 8 and the ground at x = 152; at 2950 the two columns change roles, so
    // a movie stuck on one frame fails.
    for (LONG at : {0L, 2950L}) {
        ASSERT_EQ(movie->DrawToSurface(&frame, &r, &r, FALSE, at, 1.0f, 0, 0), 0);
        const bool left = at == 0;
        EXPECT_GT(GetPixel(frame, left ? 8 : 152, 20) & 0xFF, 0x70u) << "bar at " << at;
        EXPECT_LT(GetPixel(frame, left ? 152 : 8, 20) & 0xFF, 0x70u) << "ground at " << at;
    }

    CWorkspaceSet workspace;
    workspace.m_strDatabase = m_copy.c_str();
    workspace.Open();
    EXPECT_EQ(workspace.GetRecordCount(), 0);

    CWorldObjectTableSet world(m_copy.c_str());
    world.Open();
    EXPECT_EQ(world.GetRecordCount(), 7);
    int bound = 0;
    bool blinds = false, opacity = false, loopingMovie = false;
    for (world.MoveFirst(); !world.IsEOF(); world.MoveNext()) {
        std::string name = world.m_strObjectName.GetString();
        std::string script = world.m_strProgram1.GetString();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(script.rfind("key(0,", 0), 0u) << name;
        // These flags gather over the whole loop, since it is enough that some placement carries
        // each feature.
        blinds = blinds || script.find(",Effect1(EType1,ETime1000)") != std::string::npos;
        loopingMovie = loopingMovie || (name == "映像" && script.find("key(20,loop,play,show,") != std::string::npos);
        opacity = opacity || script.find(",opacity(0.250000)") != std::string::npos;
        // Key positions count from the picture's centre: every key keeps its
        // placement on the 640 x 480 picture.
        CUIntArray frames;
        CStringArray lines;
        ParseKeyScript(world.m_strProgram1, frames, lines);
        for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
            double x = 0, y = 0;
            // Keys without a move point are skipped. The limits are half of 640 and 480, so a
            // position counted from the corner, such as x = 500, would fail.
            if (ParseMovePoint(lines[i], x, y)) {
                EXPECT_LE(std::abs(x), 320.0) << name << " key " << i;
                EXPECT_LE(std::abs(y), 240.0) << name << " key " << i;
            }
        }
        // No entry exists for the sound, nor for strings and watch without fonts; those placements
        // have had their script checked but are not bound.
        auto it = materials.find(name);
        if (it == materials.end())
            continue;
        CProgramData p;
        p.SetData(DWORD(world.m_lID), world.m_strEventName, world.m_strObjectName, world.m_strPosition,
                  world.m_strProgram1, world.m_Program2, it->second.get());
        EXPECT_GE(p.GetKeyCount(), 2) << name;
        ++bound;
    }
    // A floor and not an exact count, since the number bound can depend on whether the font
    // materials were built. Three bmp, one 連続画像 and one avi are built either way.
    EXPECT_GE(bound, 5);
    EXPECT_TRUE(blinds);
    EXPECT_TRUE(opacity);
    EXPECT_TRUE(loopingMovie);
    // The top placement is the sound, drawn last.
    ASSERT_TRUE(world.SeekID(0));
    EXPECT_STREQ(world.m_strObjectName, "チャイム");

    CEnvironmentSet settings(m_copy.c_str());
    // The values are checked through project globals and not through this object's members.
    g_pEnvironmentSet = &settings;
    settings.Open();
    // The three values belong together: 1000 ms / 20 frames a second = 50 ms a frame, and 200
    // frames last ten seconds.
    EXPECT_EQ(g_nFrameCount, 200);
    EXPECT_DOUBLE_EQ(g_dFramesPerSecond, 20.0);
    EXPECT_DOUBLE_EQ(g_dFrameTime, 50.0);
    EXPECT_GT(g_nProjectWidth, 0);
    // Covers the whole test: none of the loads above may have left a quit request behind.
    EXPECT_FALSE(vel::IsQuitPosted());
}

} // namespace
