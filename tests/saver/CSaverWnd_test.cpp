// The saver's windows in-process over small saver files: creation with the
// scene and the frame timer, the frames they show, closing, the clean-up of
// a run, and the exit rules on the full-screen window's own handlers.
#include "saver/CFullScreenWnd.h"
#include "saver/CSaverSettingsDialog.h"
#include "saver/CSaverWnd.h"

#include "editor/export/COutputProgressDialog.h"
#include "engine/database/AppendedData.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/PackFile.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CBKObjectData.h"
#include "platform/core/CFile.h"
#include "platform/kernel/Atom.h"
#include "resources/saver/resource.h"
#include "saver/SaverGlobals.h"
#include "saver/SaverModes.h"
#include "saver/SaverScene.h"
#include "support/DisplayFixture.h"
#include "support/ProgramResources.h"
#include "support/RecordFileBuilder.h"
#include "support/TestProfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace recordfile;

namespace {

// Builds small saver files, opens them in the saver's window classes inside the test process and
// drives those windows with sent messages instead of real time and input. MakeSaver turns a
// Project into a packed database appended to a program file; creating a window loads it into
// globals such as g_bRunning, g_nCurrentFrame and g_StopKeyCheck, which the tests read back or
// preset. The fixture resets the globals that would carry over between tests. Full-screen input
// merely clears g_bRunning, and the next frame tick then exits the process, so a tick after the
// end belongs in a death test.
constexpr DWORD kRed = 0xFF0000;  // as the window's back image holds it

// Binary mode keeps the bytes as they are, and the temporary stream closes at the end of the
// statement, so the file is complete when the next call opens it.
void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The field order matters: Project{"20", 100, 1, 1} fills the fields by position, and its last 1
// is exitKeyForced. The rate is text because the settings record holds it as text.
struct Project {
    const char* fps = "20";
    LONG frameCount = 100;
    LONG frameByFrame = 1;
    int exitKeyForced = -1;  // -1: no markers, the user's setting holds
};

// A progress window without a window that answers Cancel when asked to.
class CancellingProgress : public COutputProgressDialog {
public:
    // Does nothing, since this object has no window whose progress bar could move.
    int SetPos(int) override { return 0; }
    // Answers from a flag the test raises itself, so the cancel comes at a chosen moment. It is
    // separate from the inherited m_bCancel, which the close test reads to see whether the window
    // cancelled the start.
    int CheckCancel() override { return m_bCancelNow; }
    int m_bCancelNow = 0;
};

class SaverWindows : public DisplayFixture {
protected:
    void SetUp() override
    {
        // Checked before the base SetUp, which is then not entered at all when there is no
        // display.
        if (!vel::EnsureApplication())
            GTEST_SKIP() << "no display";
        vel::ResetQuitState();
        DisplayFixture::SetUp();
        g_ConfigSection = "Win-Config\\Win";
        g_hParentWnd = nullptr;
        g_PreviewAtom = 0;
    }
    void TearDown() override
    {
        // After a skip the set-up was not completed, so there is nothing here to undo, the base
        // class included.
        if (IsSkipped())
            return;
        g_StopKeyCheck = g_ExitKeyForced = 0;
        g_bFrameByFrame = 0;
        g_ConfigSection.Empty();
        g_hParentWnd = nullptr;
        // The tests point this at progress objects on their own stack; clearing it here covers a
        // test that an assertion ended early.
        g_pStartupProgressDialog = nullptr;
        if (m_parent)
            ::DestroyWindow(m_parent);
        DisplayFixture::TearDown();
        vel::ResetQuitState();
        vel::ProcessPendingEvents();
    }

    // A saver file of a 640 x 480 x 16 project on a red background.
    std::string MakeSaver(const std::string& name, const Project& project = Project())
    {
        std::string packed;
        // 0 and above write the markers, so 0 is not the same as the default -1, which leaves the
        // packed text empty.
        if (project.exitKeyForced >= 0)
            packed = CEnvironmentSet::MakePackedSettings("/icon.ico", project.exitKeyForced);
        // The fields are found by position, so their order and types have to match the settings
        // table.
        std::string settings = Record({L(1), L(project.frameCount),
                                       T(std::string(CEnvironmentSet::FormatScreenMode(640, 480, 16))),
                                       T(project.fps), L(project.frameByFrame), T("a"), T("b"), T(packed)});
        // The length of 4 is needed because the bytes contain zeros; without it the string would
        // end after the first byte. A COLORREF keeps red in its lowest byte, whereas kRed has it
        // in bits 16 to 23.
        std::string colour("\xFF\x00\x00\x00", 4);  // COLORREF red
        std::string background =
            Record({L(0), T(CBKObjectData::kReservedName), B(colour), T(CBKObjectData::kKindColour), T("")});
        std::string db = m_dir + "/" + name + ".db";
        // The table of world objects has no rows, so the frames show the background colour alone
        // and one pixel is enough to recognise them.
        WriteAll(db, File({{CEnvironmentSet::kTableName, {settings}},
                           {CObjectTableSet::kTableName, {background}},
                           {CWorldObjectTableSet::kTableName, {}}}));
        std::string pack = db + ".pack";
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function returns a string.
        EXPECT_EQ(PackFile(db.c_str(), pack.c_str(), PACK_DEFAULT_CHUNK, nullptr, 0, 0), PACK_OK);
        std::string saver = m_dir + "/" + name;
        // The program part is 2000 bytes of filler: the windows read the data behind it, and no
        // test here starts the file.
        WriteAll(saver, std::string(2000, 'x'));
        EXPECT_EQ(WriteAppendedData(saver.c_str(), pack.c_str()), APPEND_OK);
        return saver;
    }

    HWND Parent()
    {
        // Made on first use and then shared, so repeated calls in one test return the same host;
        // TearDown destroys it.
        if (!m_parent)
            m_parent = ::CreateWindowEx(0, "VelWnd", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 400, nullptr,
                                        nullptr, nullptr, nullptr);
        return m_parent;
    }

    static DWORD Pixel(HWND hWnd, int x, int y)
    {
        DWORD* bits = nullptr;
        int w = 0, h = 0, pitch = 0;
        // The result for a missing image or a point outside it has its top byte set, while real
        // pixels are masked to 24 bits, so it cannot be mistaken for a colour.
        if (!vel::GetWindowBackImage(hWnd, &bits, &w, &h, &pitch) || x >= w || y >= h)
            return 0xDEADBEEF;
        // The pitch counts bytes and a pixel takes four: with a pitch of 3840 a row is 960 pixels,
        // and point (959, 239) is element 239 * 960 + 959 = 230399.
        return bits[y * (pitch / 4) + x] & 0xFFFFFF;
    }

    HWND m_parent = nullptr;
};

TEST_F(SaverWindows, PreviewsStretchEachFrameOverTheirClientAreaOnAOneShotTimer)
{
    std::string saver = MakeSaver("Prev.scr");
    const RECT rect = {10, 10, 970, 250};  // 960 x 240: wider and flatter than 640 x 480
    for (int mode : {SAVER_MODE_SETTINGS, SAVER_MODE_PREVIEW}) {
        SCOPED_TRACE(mode);
        // Both modes get the same parent through Create; the global host handle is set for the
        // preview alone.
        g_hParentWnd = mode == SAVER_MODE_PREVIEW ? Parent() : nullptr;
        CSaverWnd wnd(mode, saver.c_str());
        ASSERT_TRUE(wnd.Create(0, WS_CHILD | WS_VISIBLE, rect, Parent()));
        EXPECT_EQ(wnd.m_nCreateResult, SAVER_CREATED);
        EXPECT_EQ(wnd.GetExStyle() & WS_EX_CLIENTEDGE, DWORD(WS_EX_CLIENTEDGE));
        EXPECT_EQ(g_nCurrentFrame, 1);
        // 20 frames a second give 1000 / 20 = 50 ms.
        EXPECT_EQ(vel::TimerIntervalForTest(wnd, SAVER_FRAME_TIMER), 50u);
        EXPECT_EQ(Pixel(wnd, 959, 239), 0u) << "black until the first frame";

        for (int tick = 1; tick <= 3; ++tick) {
            // Sending the message runs the handler at once, so the test does not wait for the real
            // timer. Three ticks take the frame from 1 to 4.
            wnd.SendMessage(WM_TIMER, SAVER_FRAME_TIMER);
            EXPECT_EQ(g_nCurrentFrame, 1 + tick) << "one frame a tick";
            EXPECT_EQ(vel::TimerIntervalForTest(wnd, SAVER_FRAME_TIMER), 50u) << "armed again after the frame";
        }
        EXPECT_EQ(Pixel(wnd, 0, 0), kRed);
        // Together with the first corner this rules out a fit that keeps the proportions: 640 x
        // 480 in a height of 240 would be 320 wide and leave the far corner black.
        EXPECT_EQ(Pixel(wnd, 959, 239), kRed) << "the frame covers the whole client area";

        // Any other timer only takes the frame timer down with it.
        wnd.SendMessage(WM_TIMER, 7);
        // Still 4 from the third tick, so no frame was made; an interval of 0 below means that the
        // timer is gone.
        EXPECT_EQ(g_nCurrentFrame, 4);
        EXPECT_EQ(vel::TimerIntervalForTest(wnd, SAVER_FRAME_TIMER), 0u);
    }
}

TEST_F(SaverWindows, FrameTimerIsTheFrameTimeInWholeMilliseconds)
{
    struct {
        const char* fps;
        // 1000 / 30 is 33.3, of which the timer keeps 33.
        UINT interval;
    } cases[] = {{"20", 50}, {"30", 33}};
    for (const auto& c : cases) {
        Project project;
        project.fps = c.fps;
        std::string saver = MakeSaver(std::string("Fps") + c.fps + ".scr", project);
        CSaverWnd wnd(SAVER_MODE_SETTINGS, saver.c_str());
        ASSERT_TRUE(wnd.Create(0, WS_CHILD, RECT{0, 0, 64, 48}, Parent()));
        EXPECT_EQ(vel::TimerIntervalForTest(wnd, SAVER_FRAME_TIMER), c.interval) << c.fps;
    }
}

TEST_F(SaverWindows, CreationTellsACancelFromAFailure)
{
    std::string saver = MakeSaver("Fail.scr");
    {
        // Cancel in the start-up progress window.
        CancellingProgress progress;
        g_pStartupProgressDialog = &progress;
        CSaverWnd wnd(SAVER_MODE_SETTINGS, saver.c_str());
        // Raised after the window object exists and just before Create, so the cancel is met
        // during creation.
        progress.m_bCancelNow = 1;
        EXPECT_FALSE(wnd.Create(0, WS_CHILD, RECT{0, 0, 64, 48}, Parent()));
        EXPECT_EQ(wnd.m_nCreateResult, SAVER_CREATE_CANCELLED);
        EXPECT_TRUE(SaverStartCancelled(&wnd));
        // Cleared while progress is still alive, as the pointer would otherwise outlive the block.
        g_pStartupProgressDialog = nullptr;
    }
    {
        // The project's frame surface cannot be made.
        CSaverWnd wnd(SAVER_MODE_SETTINGS, saver.c_str());
        DDTestFail(DDTEST_FACTORY_CREATE, E_OUTOFMEMORY, 1, -1);
        EXPECT_FALSE(wnd.Create(0, WS_CHILD, RECT{0, 0, 64, 48}, Parent()));
        // Lifts the injected failure before the results are checked, so that it cannot reach the
        // window of the next block.
        DDTestReset();
        EXPECT_EQ(wnd.m_nCreateResult, SAVER_CREATE_FAILED);
        EXPECT_FALSE(SaverStartCancelled(&wnd));
        EXPECT_EQ(g_bRunning, 0);
    }
    {
        // Full screen without a primary surface has nowhere to show a frame.
        CFullScreenWnd wnd(saver.c_str());
        DDTestFail(DDTEST_CREATEPRIMARY, DDERR_OUTOFVIDEOMEMORY);
        EXPECT_FALSE(wnd.CreateFullScreen());
        EXPECT_EQ(wnd.m_nCreateResult, SAVER_CREATE_FAILED);
        EXPECT_FALSE(wnd.GetStyle() & WS_VISIBLE);
    }
}

TEST_F(SaverWindows, CloseEndsTheRunCancelsTheStartAndDeletesThePreviewAtom)
{
    std::string saver = MakeSaver("Close.scr");
    for (int mode : {SAVER_MODE_SETTINGS, SAVER_MODE_PREVIEW}) {
        SCOPED_TRACE(mode);
        CSaverWnd wnd(mode, saver.c_str());
        ASSERT_TRUE(wnd.Create(0, WS_CHILD | WS_VISIBLE, RECT{0, 0, 64, 48}, Parent()));
        // Declared after the window is created, so it has no part in the start. It is also
        // destroyed before wnd, which is why the global pointer is cleared inside the loop.
        CancellingProgress progress;
        g_pStartupProgressDialog = &progress;
        // Global atoms are counted and belong to the whole session, so the name can still be
        // looked up after the close until its last reference is deleted.
        g_PreviewAtom = GlobalAddAtomA("VelTestAtom2ID");
        ASSERT_NE(g_PreviewAtom, 0);

        wnd.SendMessage(WM_CLOSE);
        EXPECT_EQ(g_bRunning, 0);
        EXPECT_EQ(progress.m_bCancel, 1);
        EXPECT_EQ(wnd.GetSafeHwnd(), nullptr) << "the default destroys the window; the object stays";
        // The name must be gone exactly in preview mode; a settings window leaves the atom and the
        // variable as they were.
        EXPECT_EQ(GlobalFindAtomA("VelTestAtom2ID") == 0, mode == SAVER_MODE_PREVIEW);
        EXPECT_EQ(g_PreviewAtom == 0, mode == SAVER_MODE_PREVIEW);
        g_pStartupProgressDialog = nullptr;
        // The settings round still holds its atom. Left alone, the preview round would raise the
        // count to 2, and the single delete at its close would not remove the name.
        if (g_PreviewAtom != 0)
            GlobalDeleteAtom(g_PreviewAtom);
        g_PreviewAtom = 0;
    }
}

TEST_F(SaverWindows, ScreenSaveCommandsAreSwallowedAndSuspendCloses)
{
    std::string saver = MakeSaver("Msg.scr");
    CSaverWnd wnd(SAVER_MODE_SETTINGS, saver.c_str());
    ASSERT_TRUE(wnd.Create(0, WS_CHILD | WS_VISIBLE, RECT{0, 0, 64, 48}, Parent()));
    struct {
        UINT message;
        WPARAM wParam;
        BOOL swallowed;
    } cases[] = {
        {WM_SYSCOMMAND, SC_SCREENSAVE, TRUE},
        {WM_SYSCOMMAND, SC_CLOSE, FALSE},
        {WM_KEYDOWN, SC_SCREENSAVE, FALSE},
    };
    for (const auto& c : cases) {
        // The message is passed straight to PreTranslateMessage, where TRUE means it goes no
        // further. The WM_KEYDOWN case carries the same wParam as the first one, which shows that
        // the message number is tested too.
        MSG msg = {wnd, c.message, c.wParam, 0, 0, {0, 0}};
        EXPECT_EQ(wnd.PreTranslateMessage(&msg), c.swallowed) << c.message << " " << c.wParam;
    }

    EXPECT_EQ(wnd.SendMessage(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND), TRUE);
    // The query is granted without ending the run; the suspend that follows is what closes the
    // window.
    EXPECT_EQ(g_bRunning, 1);
    EXPECT_EQ(wnd.SendMessage(WM_POWERBROADCAST, PBT_APMSUSPEND), TRUE);
    EXPECT_EQ(g_bRunning, 0) << "the window closed itself, having no main window";
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
}

TEST_F(SaverWindows, EndOfARunFreesTheSceneAndRestampsTheCache)
{
    std::string saver = MakeSaver("End.scr");
    CString db, payload;
    GetSaverCachePaths(saver.c_str(), db, payload);
    CFileStatus program;
    ASSERT_TRUE(CFile::GetStatus(saver.c_str(), program));

    // On the heap, so that the delete below runs the destructor at a chosen point and its effects
    // can be checked afterwards.
    auto* wnd = new CSaverWnd(SAVER_MODE_SETTINGS, saver.c_str());
    ASSERT_TRUE(wnd->Create(0, WS_CHILD | WS_VISIBLE, RECT{0, 0, 64, 48}, Parent()));
    // Saved now, because the object that knows the handle is gone when IsWindow is asked.
    HWND hWnd = wnd->GetSafeHwnd();
    // Loading rewrote the cache; a later time makes the re-stamp visible.
    CFileStatus status;
    // One hour after the program's own time, so the equality checked at the end can come only from
    // a new stamp.
    status.m_mtime = CTime(program.m_mtime.GetTime() + 3600);
    CFile::SetStatus(db, status);
    // Shows that a scene was loaded; without it the null checks after the delete would pass on an
    // empty run.
    ASSERT_NE(g_pBackground, nullptr);

    delete wnd;
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(g_bRunning, 0);
    EXPECT_EQ(g_pBackground, nullptr);
    EXPECT_EQ(g_pFrameSurface, nullptr);
    EXPECT_EQ(g_pDisplayDevice, nullptr);
    EXPECT_EQ(g_ObjectList.GetSize(), 0);
    EXPECT_EQ(g_ProgramList.GetSize(), 0);
    ASSERT_TRUE(CFile::GetStatus(db, status));
    EXPECT_EQ(status.m_mtime, program.m_mtime);
    CSaverStamp stamp;
    ASSERT_TRUE(GetSaverStamp(saver.c_str(), stamp));
    EXPECT_TRUE(IsSaverCacheValid(db, stamp)) << "the next start reuses the cache";
}

TEST_F(SaverWindows, FullScreenShowsItsFramesOnceCreated)
{
    std::string saver = MakeSaver("Full.scr");
    CFullScreenWnd wnd(saver.c_str());
    ASSERT_TRUE(wnd.CreateFullScreen());
    EXPECT_TRUE(wnd.GetStyle() & WS_VISIBLE);
    CRect r;
    wnd.GetWindowRect(&r);
    // The window covers the whole screen, not the 640 x 480 of the project.
    EXPECT_EQ(r.Width(), ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.Height(), ::GetSystemMetrics(SM_CYSCREEN));

    wnd.SendMessage(WM_TIMER, SAVER_FRAME_TIMER);
    vel::ProcessPendingEvents();
    int w = 0, h = 0;
    DWORD rgb = 0;
    // Fills in the size of what is shown and the colour at (320, 240), which the checks below
    // compare with the screen size and the background.
    EXPECT_TRUE(DDTestFullScreenWindow(&w, &h, 320, 240, &rgb)) << "shown full screen";
    EXPECT_EQ(w, g_nScreenWidth);
    EXPECT_EQ(h, g_nScreenHeight);
    EXPECT_EQ(rgb, kRed);
    EXPECT_EQ(vel::TimerIntervalForTest(wnd, SAVER_FRAME_TIMER), 50u);
}

// One input to the full-screen window and whether it ends the run.
struct Input {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Expected state right after this input, so an end that comes one input too early or too late
    // fails at its own index.
    bool ends;
};

// Bit 29 of a key message's lParam is set while Alt is held down.
constexpr LPARAM kAlt = LPARAM(1) << 29;

// Mouse messages carry x in the low word and y in the high word: At(40, 30) is 30 * 65536 + 40 =
// 1966120.
LPARAM At(int x, int y) { return LPARAM(MAKELONG(x, y)); }

TEST_F(SaverWindows, FullScreenInputEndsTheRunByTheRule)
{
    struct Sequence {
        const char* name;
        std::vector<Input> inputs;
    };
    // With the rule off, a button or a key ends the run at once, but the first two moves merely
    // record a position. The third move repeats (40, 30) and changes nothing; the fourth, one
    // pixel on at (41, 30), ends the run.
    const std::vector<Sequence> withoutRule = {
        {"two moves only record",
         {{WM_MOUSEMOVE, 0, At(0, 0), false}, {WM_MOUSEMOVE, 0, At(40, 30), false}, {WM_MOUSEMOVE, 0, At(40, 30), false},
          {WM_MOUSEMOVE, 0, At(41, 30), true}}},
        {"left button", {{WM_LBUTTONDOWN, 0, At(1, 1), true}}},
        {"middle button", {{WM_MBUTTONDOWN, 0, At(1, 1), true}}},
        {"right button", {{WM_RBUTTONDOWN, 0, At(1, 1), true}}},
        {"any key", {{WM_KEYDOWN, 'A', 1, true}}},
        {"Alt+F4", {{WM_SYSKEYDOWN, VK_F4, 1 | kAlt, true}}},
    };
    // With the rule on, moves and buttons are ignored, and so are Alt alone and F4 without Alt;
    // Esc and Alt+F4 still end the run.
    const std::vector<Sequence> withRule = {
        {"moves", {{WM_MOUSEMOVE, 0, At(0, 0), false}, {WM_MOUSEMOVE, 0, At(5, 5), false},
                   {WM_MOUSEMOVE, 0, At(50, 50), false}}},
        {"buttons", {{WM_LBUTTONDOWN, 0, 0, false}, {WM_MBUTTONDOWN, 0, 0, false}, {WM_RBUTTONDOWN, 0, 0, false}}},
        {"other keys", {{WM_KEYDOWN, 'A', 1, false}, {WM_SYSKEYDOWN, VK_MENU, 1 | kAlt, false},
                        {WM_KEYDOWN, VK_F4, 1, false}}},
        {"Esc", {{WM_KEYDOWN, VK_ESCAPE, 1, true}}},
        {"Alt+F4", {{WM_SYSKEYDOWN, VK_F4, 1 | kAlt, true}}},
    };
    // Both ways the rule is on: the user's setting, or the project's.
    struct {
        Project project;
        int stored;
        const std::vector<Sequence>* sequences;
    } runs[] = {
        {Project(), 0, &withoutRule},
        {Project(), 1, &withRule},
        {Project{"20", 100, 1, 1}, 0, &withRule},
    };
    TestProfile profile;
    int run = 0;
    for (const auto& r : runs) {
        // Written before the window is created, because creation loads the user's setting into
        // g_StopKeyCheck. The last run stores 0 and gets the rule from the project's marker
        // instead.
        profile.App().WriteProfileInt(g_ConfigSection, "StopKeyCheck", r.stored);
        // A new name for each run, Rule0.scr to Rule2.scr, keeps the saver files of the runs
        // apart.
        std::string saver = MakeSaver("Rule" + std::to_string(run++) + ".scr", r.project);
        CFullScreenWnd wnd(saver.c_str());
        ASSERT_TRUE(wnd.CreateFullScreen());
        for (const Sequence& s : *r.sequences) {
            SCOPED_TRACE(std::string(s.name) + " stored " + std::to_string(r.stored));
            // Rebuilt for each sequence, with the move count and the running flag reset, so that
            // nothing from an earlier sequence affects the next one.
            wnd.m_ExitRules = CExitRules(g_StopKeyCheck);
            g_nMouseMoves = 0;
            g_bRunning = 1;
            for (size_t i = 0; i < s.inputs.size(); ++i) {
                const Input& in = s.inputs[i];
                wnd.SendMessage(in.message, in.wParam, in.lParam);
                EXPECT_EQ(g_bRunning == 0, in.ends) << "input " << i;
            }
        }
        EXPECT_NE(wnd.GetSafeHwnd(), nullptr) << "input only asks the next tick to end";
    }
}

TEST_F(SaverWindows, FullScreenLosesNoActivationQuietly)
{
    TestProfile profile;
    // The exit-key rule is on, which shows that losing the activation ends the run even where
    // mouse buttons and ordinary keys do not.
    profile.App().WriteProfileInt(g_ConfigSection, "StopKeyCheck", 1);
    std::string saver = MakeSaver("Act.scr");
    CFullScreenWnd wnd(saver.c_str());
    ASSERT_TRUE(wnd.CreateFullScreen());
    ASSERT_EQ(g_StopKeyCheck, 1);

    const Input cases[] = {
        {WM_ACTIVATE, WA_ACTIVE, 0, false},
        {WM_ACTIVATE, WA_INACTIVE, 0, true},
        {WM_ACTIVATEAPP, TRUE, 0, false},
        {WM_ACTIVATEAPP, FALSE, 0, true},
        {WM_SYSCOMMAND, SC_CLOSE, 0, false},
        {WM_SYSCOMMAND, SC_SCREENSAVE, 0, false},
    };
    for (const Input& c : cases) {
        // Set again for each message, since a case that ends the run leaves 0 behind.
        g_bRunning = 1;
        wnd.SendMessage(c.message, c.wParam, c.lParam);
        EXPECT_EQ(g_bRunning == 0, c.ends) << c.message << " " << c.wParam;
    }
    EXPECT_NE(wnd.GetSafeHwnd(), nullptr) << "SC_CLOSE is ignored";
    EXPECT_EQ(wnd.SendMessage(WM_NCACTIVATE, FALSE), FALSE) << "deactivation refused";
    // The low word of lParam is the hit-test code, and 1 is HTCLIENT. TRUE tells Windows that the
    // cursor is handled, and the null cursor below means none is shown.
    EXPECT_EQ(wnd.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd.GetSafeHwnd()), 1), TRUE);
    EXPECT_EQ(::GetCursor(), nullptr);

    // The window manager's close request ends the run like Alt+F4.
    g_bRunning = 1;
    wnd.SendMessage(WM_CLOSE);
    EXPECT_EQ(g_bRunning, 0);
}

TEST_F(SaverWindows, TimerTickAfterTheEndLeavesTheProgram)
{
    std::string saver = MakeSaver("Exit.scr");
    CSaverWnd wnd(SAVER_MODE_SETTINGS, saver.c_str());
    ASSERT_TRUE(wnd.Create(0, WS_CHILD, RECT{0, 0, 64, 48}, Parent()));
    // Presets the state that a close or an exit input leaves, so the next tick takes the exit
    // path.
    g_bRunning = 0;
    // The child starts the test afresh: it shares no display connection.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The tick ends the process, so it runs in a child. In the threadsafe style the child runs
    // this test again from its start and makes its own saver file and window before it reaches
    // this statement.
    EXPECT_EXIT(wnd.SendMessage(WM_TIMER, SAVER_FRAME_TIMER), ::testing::ExitedWithCode(0), "");
    // The parent did not run the tick; its flag goes back to 1 before wnd is destroyed.
    g_bRunning = 1;
}

// The settings dialog with its real preview over control 1006.
class LiveSettingsDialog : public CSaverSettingsDialog {
public:
    // Hands over a window object that has no window yet; the dialog makes the window while it is
    // being created.
    explicit LiveSettingsDialog(const std::string& saver)
        : CSaverSettingsDialog(nullptr, new CSaverWnd(SAVER_MODE_SETTINGS, saver.c_str()))
    {
    }
};

TEST_F(SaverWindows, SettingsDialogShowsLiveFramesOverItsPreviewControl)
{
    // Has to be loaded before Create, which takes the dialog template from these resources.
    ProgramResources res(VEL_SAVER_RES);
    ASSERT_TRUE(res.Loaded());
    std::string saver = MakeSaver("Dlg.scr");
    LiveSettingsDialog dlg(saver);
    ASSERT_TRUE(dlg.Create(IDD_SAVER_SETTINGS));
    CWnd* preview = dlg.m_pPreview;
    ASSERT_NE(preview->GetSafeHwnd(), nullptr);
    EXPECT_EQ(::GetParent(preview->GetSafeHwnd()), dlg.GetSafeHwnd());
    CRect place, shown;
    dlg.GetDlgItem(IDC_SETTINGS_PREVIEW)->GetWindowRect(&place);
    preview->GetWindowRect(&shown);
    // Both rectangles are in screen coordinates, so they can be compared without conversion.
    EXPECT_EQ(shown, place);

    preview->SendMessage(WM_TIMER, SAVER_FRAME_TIMER);
    CRect client;
    preview->GetClientRect(&client);
    // Uses the client size, as the window rectangle includes the sunken edge and would give a
    // point outside the image. The last pixel shows that the frame reaches the far corner.
    EXPECT_EQ(Pixel(preview->GetSafeHwnd(), client.Width() - 1, client.Height() - 1), kRed);
    dlg.DestroyWindow();
}

} // namespace
