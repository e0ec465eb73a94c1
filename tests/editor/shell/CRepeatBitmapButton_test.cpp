/*
 * Exercises a button that repeats its command while it is held down. The fixture replaces the tick
 * count, so a test moves the time with At and then delivers the repeat timer's message with Tick,
 * and the dialog counts the commands that arrive in m_pressedCommands. One test lets real timer
 * messages through the message loop instead. The rest cover the space key, disabled states, the
 * focus rectangle, missing images and dropped files.
 */
#include "editor/shell/data/ShellTestIds.h"
#include "platform/gdi/CDC.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/data/TestResourceIds.h"
#include "support/ShellDialogTest.h"
#include "support/ShellTestDialog.h"

#include <chrono>
#include <thread>

namespace {

class RepeatButton : public ShellDialogTest<ShellTestDialog> {
protected:
    void SetUp() override
    {
        ShellDialogTest::SetUp();
        // A fatal failure in the base SetUp does not stop this function by itself, and the lines
        // below need the dialog's window.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_dlg.ShowWindow(SW_SHOW);
        m_dlg.m_repeat.m_bAutoRepeat = TRUE;
        // Presses happen at 1000 unless a test moves the clock, which puts the first repeat at
        // 1500.
        vel::SetTickCountOverride(1000);
    }
    void TearDown() override
    {
        // The override is global and would otherwise reach later tests.
        vel::ClearTickCountOverride();
        ShellDialogTest::TearDown();
    }
    void At(DWORD t) { vel::SetTickCountOverride(t); }
    void Press() { m_dlg.m_repeat.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0); }
    void Release() { m_dlg.m_repeat.SendMessage(WM_LBUTTONUP, 0, 0); }
    // Does not move the clock: call At first, or the button sees no time pass.
    void Tick() { m_dlg.m_repeat.SendMessage(WM_TIMER, CRepeatBitmapButton::kRepeatTimer, 0); }
};

TEST_F(RepeatButton, HeldForTwoSecondsRepeatsFromHalfASecondAndStopsOnRelease)
{
    Press();
    EXPECT_EQ(m_dlg.m_pressedCommands, 1) << "one command at once";
    // The last tick here comes at 1490, 490 ms after the press.
    for (DWORD t = 1010; t < 1500; t += 10) {
        At(t);
        Tick();
    }
    EXPECT_EQ(m_dlg.m_pressedCommands, 1) << "nothing more before 500 ms";
    int ticks = 0;
    // Both ends count: 1500 to 3000 in steps of 10 makes 151 ticks, so 152 commands with the first
    // one.
    for (DWORD t = 1500; t <= 3000; t += 10, ++ticks) {
        At(t);
        Tick();
    }
    EXPECT_EQ(m_dlg.m_pressedCommands, 1 + ticks) << "one command a tick from 500 ms on";

    Release();
    EXPECT_FALSE(m_dlg.m_repeat.m_bPressed);
    int afterRelease = m_dlg.m_pressedCommands;
    At(3100);
    Tick();
    EXPECT_EQ(m_dlg.m_pressedCommands, afterRelease);
}

TEST_F(RepeatButton, RepeatsComeFromTheMessageLoopWhileTheProgramRuns)
{
    // The press returns at once; the program's own messages keep running
    // (the posted command among them) and the repeats arrive as timer
    // messages.
    Press();
    // Already 600 ms after the press, so timer messages that arrive from now on are due to repeat
    // although the replaced clock stands still.
    At(1600);
    ::PostMessage(m_dlg.m_hWnd, WM_COMMAND, IDC_SHELL_REPEAT, 0);
    MSG msg;
    // The limit uses the real clock, because the replaced tick count never advances here and the
    // loop could not time out on it.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (m_dlg.m_pressedCommands < 4 && std::chrono::steady_clock::now() < until) {
        vel::ProcessPendingEvents();
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(m_dlg.m_pressedCommands, 4) << "the press, the posted command and two repeats";
    Release();
}

TEST_F(RepeatButton, SpaceSendsExactlyOneCommand)
{
    m_dlg.m_repeat.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(m_dlg.m_pressedCommands, 1);
    // The key sends its command without starting a hold, so nothing is left to repeat.
    EXPECT_FALSE(m_dlg.m_repeat.m_bPressed);
    m_dlg.m_repeat.SendMessage(WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(m_dlg.m_pressedCommands, 1);
    // A button that does not repeat leaves the key to its click alone.
    m_dlg.m_repeat.m_bAutoRepeat = FALSE;
    m_dlg.m_repeat.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    // m_pressedCommands is still 1 from the first space, so a sum of 1 means that this key press
    // added to neither counter.
    EXPECT_EQ(m_dlg.m_pressedCommands + m_dlg.m_otherCommands, 1);
}

TEST_F(RepeatButton, DisabledStyleAndNonRepeatingPressesSendNothing)
{
    // This is the button's own member; its window stays enabled, yet both the press and the key
    // are refused.
    m_dlg.m_repeat.m_dwDisabledStyle = WS_DISABLED;
    Press();
    EXPECT_FALSE(m_dlg.m_repeat.m_bPressed);
    m_dlg.m_repeat.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(m_dlg.m_pressedCommands, 0);

    m_dlg.m_repeat.m_dwDisabledStyle = 0;
    m_dlg.m_repeat.m_bAutoRepeat = FALSE;
    Press();
    // The press is tracked but sends nothing, neither at once nor on a tick a full second later.
    EXPECT_TRUE(m_dlg.m_repeat.m_bPressed);
    At(2000);
    Tick();
    EXPECT_EQ(m_dlg.m_pressedCommands, 0);
    Release();
    EXPECT_FALSE(m_dlg.m_repeat.m_bPressed);
}

TEST_F(RepeatButton, StopsWhenItsDialogIsDisabledUnderIt)
{
    Press();
    // Only the parent is disabled. The next tick, though past the delay, ends the hold instead of
    // sending a command.
    m_dlg.EnableWindow(FALSE);
    At(1600);
    Tick();
    EXPECT_EQ(m_dlg.m_pressedCommands, 1);
    EXPECT_FALSE(m_dlg.m_repeat.m_bPressed);
    m_dlg.EnableWindow(TRUE);
}

TEST_F(RepeatButton, FocusRectangleIsInvertedInsideTheItem)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    // A new memory DC holds a single monochrome pixel, so a colour bitmap is needed before pixels
    // can be compared.
    ASSERT_TRUE(bitmap.Attach(CreateBitmap(20, 10, 1, 32, nullptr)));
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 20, 10, 0x000000);

    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.hDC = dc.m_hDC;
    dis.rcItem = {0, 0, 20, 10};
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ODS_FOCUS;
    m_dlg.m_repeat.DrawItem(&dis);
    EXPECT_EQ(dc.GetPixel(2, 2), 0x000000u) << "only the focus change draws";

    dis.itemAction = ODA_FOCUS;
    m_dlg.m_repeat.DrawItem(&dis);
    // Inset min(3, 11 / 5) = 2 pixels.
    EXPECT_EQ(dc.GetPixel(2, 2), 0xFFFFFFu);
    // The opposite corner of the inset rectangle: 20 - 2 - 1 = 17 and 10 - 2 - 1 = 7. The points
    // (1,1) outside and (5,5) inside must stay black.
    EXPECT_EQ(dc.GetPixel(17, 7), 0xFFFFFFu);
    EXPECT_EQ(dc.GetPixel(1, 1), 0x000000u);
    EXPECT_EQ(dc.GetPixel(5, 5), 0x000000u);
    m_dlg.m_repeat.DrawItem(&dis);
    EXPECT_EQ(dc.GetPixel(2, 2), 0x000000u) << "drawn twice it is gone";
    // The bitmap is destroyed before the DC, and GDI does not delete a bitmap that is still
    // selected.
    dc.SelectObject(old);
}

TEST(RepeatButtonBitmaps, MissingImagesFallBackToTheUpImage)
{
    CRepeatBitmapButton button;
    // Without the up image the load fails as a whole; below, an id of 0 and an id that is not
    // found both fall back to it.
    EXPECT_FALSE(button.LoadBitmaps(999, IDB_TEST, IDB_TEST, IDB_TEST));
    ASSERT_TRUE(button.LoadBitmaps(IDB_TEST, 0, 998, IDB_TEST));
    EXPECT_NE(button.m_hBitmapUp, nullptr);
    EXPECT_EQ(button.m_hBitmapDown, button.m_hBitmapUp);
    EXPECT_EQ(button.m_hBitmapFocus, button.m_hBitmapUp);
    EXPECT_NE(button.m_hBitmapDisabled, button.m_hBitmapUp);
}

TEST_F(RepeatButton, DroppedFilesGoToTheDialog)
{
    // Only a marker to compare: the message goes to the edit field, and the dialog must end up
    // with the same handle.
    HDROP drop = reinterpret_cast<HDROP>(static_cast<uintptr_t>(0x4711));
    m_dlg.m_pathEdit.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop));
    EXPECT_EQ(m_dlg.m_dropped, drop);
}

} // namespace
