// The real-time play of a project whose background is another screen saver:
// the child saver, a real saver program, runs only while playing and its
// frames reach the workspace through the background.
#include "editor/editors/CFrameEditerDialog.h"
#include "editor/editors/FrameViewHooks.h"
#include "editor/editors/PlayRange.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "support/EmbedFixture.h"
#include "support/ProgramResources.h"
#include "support/RecordFileBuilder.h"
#include "support/TestProfile.h"
#include "tools/saverfile/SaverFileBuilder.h"

#include <chrono>
#include <thread>

using namespace recordfile;

namespace {

// Packs a one-colour project into a saver program, loads that as the background and plays the
// frame dialog over it. During play the dialog calls redrawWorkspace, where the test draws the
// background itself, samples one pixel and calls OnStop once the colour has appeared.
// g_FrameViewHooks and g_pBackground are globals shared with the dialog, so they are set before
// the play and cleared afterwards. The dialog is destroyed before the background object is
// released.
constexpr uint32_t kChildGround = 0x30A050;  // RGB

// Swaps the red and blue bytes: 0x30A050 becomes 0x50A030.
uint32_t ColorRef(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16); }

// Compares channel by channel and allows a difference of 16, so small colour changes on the way
// pass. Red and blue of kChildGround differ by 32, so swapped channels still fail.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 16)
            return false;
    return true;
}

// A project of 20 frames whose background is a plain colour.
std::string ColourProject(uint32_t rgb)
{
    return File({{CEnvironmentSet::kTableName,
                  {Record({L(1), L(20), T(std::string(CEnvironmentSet::FormatScreenMode(640, 480, 16))), T("20"),
                           L(0), T("作者"), T("情報"), T("")})}},
                 {CObjectTableSet::kTableName,
                  {Record({L(0), T(CBKObjectData::kReservedName), B(U32(ColorRef(rgb))), T(CBKObjectData::kKindColour),
                           T("")})}},
                 {CWorldObjectTableSet::kTableName, {}}});
}

class FramePlayChildSaver : public embedtest::EmbedFixture {
protected:
    // Covers a test that left early through a failed ASSERT, with the dialog still open. The hooks
    // must be dropped because their lambdas hold this fixture and locals of the test. The base
    // class comes last, since the dialog's parent m_pHost is its member.
    void TearDown() override
    {
        if (m_dlg) {
            m_dlg->DestroyWindow();
            m_dlg.reset();
        }
        g_FrameViewHooks = CFrameViewHooks();
        g_pBackground = nullptr;
        EmbedFixture::TearDown();
    }

    ProgramResources m_res{VEL_EDITOR_RES};
    TestProfile m_profile;
    std::unique_ptr<CFrameEditerDialog> m_dlg;
};

TEST_F(FramePlayChildSaver, ChildSaverRunsOnlyWhilePlaying)
{
    ASSERT_TRUE(m_res.Loaded());
    std::string db = m_folder.Write("child.db", ColourProject(kChildGround));
    std::string child = m_folder / "Child Saver.scr";
    ASSERT_EQ(BuildSaverFile(VEL_SAVER_PROGRAM, db, child), "");
    auto bk = Background(child);
    ASSERT_EQ(bk->m_nKind, CBKObjectData::bkSaver);
    g_pBackground = bk.get();

    m_dlg = std::make_unique<CFrameEditerDialog>(m_pHost);
    ASSERT_TRUE(m_dlg->Create(m_pHost));
    g_FrameViewHooks.workspaceWindow = [this] { return m_pHost; };
    const BYTE savedAuto = g_bAutoPlayRange, savedFrameByFrame = g_bFrameByFrame;
    g_bAutoPlayRange = 1;
    g_bFrameByFrame = 0;

    EXPECT_FALSE(bk->m_bRunning);
    int passes = 0;
    bool runningInPlay = true, shown = false;
    // Calls made outside the play are ignored, so the counts cover playing frames alone.
    g_FrameViewHooks.redrawWorkspace = [&] {
        if (!m_dlg->m_bPlaying)
            return;
        ++passes;
        // Stays false after a single pass without the child running.
        runningInPlay = runningInPlay && bk->m_bRunning;
        // What the workspace view draws: the background's frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(bk->Draw(passes, nullptr, 0, 0, 1.0), 0);
        if (Near(GetPixel(*bk->m_pBackSurface, 4, 3), kChildGround))
            shown = true;
        // The pass limit ends the play if the colour never comes; at 20 ms or more a pass, 1500
        // passes take at least 30 seconds.
        if (shown || passes >= 1500)
            m_dlg->OnStop();
    };
    // Comes back after the hook has called OnStop, so the lines below see the state after the
    // play.
    m_dlg->OnPlay();
    EXPECT_TRUE(runningInPlay);
    EXPECT_TRUE(shown) << "the child saver's ground never reached the background";
    EXPECT_FALSE(bk->m_bRunning);
    // Stopping must also give up the process handle and the host window, not merely clear the
    // running flag.
    EXPECT_EQ(bk->m_ChildProcess.hProcess, nullptr);
    EXPECT_EQ(bk->m_pHostWindow, nullptr);

    g_bAutoPlayRange = savedAuto;
    g_bFrameByFrame = savedFrameByFrame;
    m_dlg->DestroyWindow();
    m_dlg.reset();
    g_pBackground = nullptr;
    bk.reset();
}

} // namespace
