/*
 * Checks the progress dialog: how a position becomes a percentage, how its owner is disabled and
 * enabled, and how a press of Cancel is kept until somebody asks for it. The percentage rule is
 * tested on objects without a window, while the fixture's tests create the dialog over an owner
 * window made anew for each test. Results are read back from the real controls, so the checks
 * cover the way from SetPos to the text on screen. One test hands the dialog to PackFile, which
 * both reports progress to it and learns of a cancel from it.
 */
#include "editor/export/COutputProgressDialog.h"
#include "engine/database/PackFile.h"
#include "resources/editor/resource.h"
#include "resources/saver/resource.h"
#include "support/ProgramResources.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

CString Text(HWND h)
{
    // Starts zeroed, so a window without text gives an empty string. A text of more than 255 bytes
    // is cut.
    char buf[256] = {};
    ::GetWindowText(h, buf, sizeof buf);
    return CString(buf);
}

// A picture of the dialog for a person to look at, when one is asked for.
void SaveScreenshot(HWND h, const char* name)
{
    if (const char* dir = std::getenv("VEL_SCREENSHOT_DIR"))
        vel::SaveWindowImage(h, (std::string(dir) + "/" + name).c_str());
}

class ProgressDialog : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_res.Loaded());
        // The owner starts enabled, which the tests need to see the dialog disable it and enable
        // it again.
        ASSERT_TRUE(m_owner.CreateEx(0, "#32770", "owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 300, 200,
                                     nullptr, nullptr));
    }
    void TearDown() override
    {
        m_owner.DestroyWindow();
        WindowTest::TearDown();
    }
    HWND Percent(COutputProgressDialog& d) { return ::GetDlgItem(d.m_hWnd, IDC_OUTPUT_PERCENT); }

    ProgramResources m_res{VEL_EDITOR_RES};
    CWnd m_owner;
};

// The percentage is 100 x (pos - lower) / (upper - lower), cut to a whole number: 5..15 at 10
// gives 500 / 10 = 50. Results above 100 keep only the remainder, so 150 shows 50 and 399 shows
// 99, while exactly 100 stays 100 and negative results keep their sign.
TEST(ProgressPercent, RemainderRuleOverTheFullRange)
{
    struct Case {
        int lower, upper, pos;
        const char* text;
    } cases[] = {
        {0, 100, 0, "0%"},       {0, 100, 42, "42%"},     {0, 100, 100, "100%"}, {5, 15, 10, "50%"},
        {0, 100, 150, "50%"},    {0, 100, 200, "0%"},     {0, 100, -20, "-20%"}, {0, 100, 399, "99%"},
        // More steps than 16 bits hold, and sizes where 100 x position
        // would not fit 32 bits.
        {0, 200000, 100000, "50%"}, {0, 2000000000, 1999999999, "99%"}, {0, 2000000000, 2000000000, "100%"},
        // Equal bounds show nothing done rather than dividing by zero.
        {7, 7, 7, "0%"},
    };
    for (const Case& c : cases) {
        // Never created as a window: PercentText needs only the range.
        COutputProgressDialog d;
        d.SetRange(c.lower, c.upper);
        EXPECT_STREQ(d.PercentText(c.pos), c.text) << c.lower << ".." << c.upper << " at " << c.pos;
    }
}

TEST_F(ProgressDialog, ShowsPercentagesAndKeepsTheOwnerDisabledWhileUp)
{
    // Held by pointer so that the test can delete the object while its window is still up.
    auto d = std::make_unique<COutputProgressDialog>();
    ASSERT_TRUE(d->Create(&m_owner));
    EXPECT_FALSE(m_owner.IsWindowEnabled());
    EXPECT_EQ(d->GetParent()->GetSafeHwnd(), m_owner.m_hWnd);
    // String 134 is not in the editor, so the caption falls back.
    EXPECT_STREQ(Text(d->m_hWnd), "進行中...");
    EXPECT_STREQ(Text(::GetDlgItem(d->m_hWnd, IDCANCEL)), "ｷｬﾝｾﾙ");
    // Before the first SetPos the control shows a text with blanks, not the "0%" that PercentText
    // gives for 0.
    EXPECT_STREQ(Text(Percent(*d)), " 0 %");

    // SetPos returns the position before the call: 0 here, then 42 when 100 is set.
    EXPECT_EQ(d->SetPos(42), 0);
    EXPECT_STREQ(Text(Percent(*d)), "42%");
    EXPECT_EQ(d->SetPos(100), 42);
    EXPECT_STREQ(Text(Percent(*d)), "100%");
    d->SetPos(0);
    // One step is 10. StepIt and OffsetPos also return the old position, so 0 + 10 + 25 ends at
    // 35.
    EXPECT_EQ(d->StepIt(), 0);
    EXPECT_STREQ(Text(Percent(*d)), "10%");
    EXPECT_EQ(d->OffsetPos(25), 10);
    EXPECT_STREQ(Text(Percent(*d)), "35%");
    d->SetStatus("データ作成中");
    EXPECT_STREQ(Text(::GetDlgItem(d->m_hWnd, IDC_OUTPUT_STATUS)), "データ作成中");
    SaveScreenshot(d->m_hWnd, "editor-progress.png");

    // A range wider than 16 bits reaches the bar whole.
    d->SetRange(0, 100000);
    // Cut to 16 bits, 70000 would be 4464, so the bar and the text would both show a wrong
    // position.
    d->SetPos(70000);
    // With FALSE, PBM_GETRANGE returns the upper limit.
    EXPECT_EQ(d->m_Progress.SendMessage(PBM_GETRANGE, FALSE), 100000);
    EXPECT_EQ(d->m_Progress.SendMessage(PBM_GETPOS), 70000);
    EXPECT_STREQ(Text(Percent(*d)), "70%");

    // Deleting the object while its window is up enables the owner again.
    HWND h = d->m_hWnd;
    d.reset();
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_TRUE(m_owner.IsWindowEnabled());
}

TEST_F(ProgressDialog, CancelIsLatchedAndReportedOnce)
{
    COutputProgressDialog d;
    ASSERT_TRUE(d.Create(&m_owner));
    HWND cancel = ::GetDlgItem(d.m_hWnd, IDCANCEL);
    // Two presses before the first question count as one: CheckCancel returns 1, clears the mark,
    // then returns 0.
    vel::ClickControl(cancel);
    vel::ClickControl(cancel);
    EXPECT_TRUE(::IsWindow(d.m_hWnd)) << "Cancel must not close the dialog";
    EXPECT_EQ(d.CheckCancel(), 1);
    EXPECT_EQ(d.CheckCancel(), 0);
    // Enter does not close it either.
    d.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(::IsWindow(d.m_hWnd));
    EXPECT_EQ(d.CheckCancel(), 0);

    // A click still waiting in the queue is seen by the next report.
    ::PostMessage(d.m_hWnd, WM_COMMAND, static_cast<WPARAM>(MAKELONG(IDCANCEL, BN_CLICKED)), reinterpret_cast<LPARAM>(cancel));
    // CheckCancel handles waiting messages before it reads the mark, so a posted click counts at
    // once.
    EXPECT_EQ(d.CheckCancel(), 1);

    d.DestroyWindow();
    EXPECT_TRUE(m_owner.IsWindowEnabled());
}

// TakeCancel reads and clears the same mark as CheckCancel but handles no messages, so it sees a
// press only after something else has dispatched it.
TEST_F(ProgressDialog, TakingTheCancelWithoutAPumpSeesOnlyADispatchedPress)
{
    COutputProgressDialog d;
    ASSERT_TRUE(d.Create(&m_owner));
    HWND cancel = ::GetDlgItem(d.m_hWnd, IDCANCEL);
    vel::ClickControl(cancel);
    EXPECT_EQ(d.TakeCancel(), 1);
    EXPECT_EQ(d.TakeCancel(), 0);
    // A click still in the queue waits for the next pump.
    ::PostMessage(d.m_hWnd, WM_COMMAND, static_cast<WPARAM>(MAKELONG(IDCANCEL, BN_CLICKED)), reinterpret_cast<LPARAM>(cancel));
    EXPECT_EQ(d.TakeCancel(), 0);
    // The click that TakeCancel left in the queue is not lost: the pump in CheckCancel delivers
    // it.
    EXPECT_EQ(d.CheckCancel(), 1);
    d.DestroyWindow();
    EXPECT_EQ(d.TakeCancel(), 0) << "without a window nothing is reported";
}

TEST_F(ProgressDialog, PackerReportsToItAndStopsOnCancel)
{
    TempFolder folder;
    std::string source = folder.Write("data.bin", std::string(64 * 1024, 'v'));
    COutputProgressDialog d;
    ASSERT_TRUE(d.Create(&m_owner));
    // The last two numbers are where the packer's share of the bar starts and how long it is, so a
    // finished run ends at 10 + 80 = 90.
    EXPECT_EQ(PackFile(source.c_str(), (folder / "all.pck").c_str(), 4096, &d, 10, 80), PACK_OK);
    EXPECT_EQ(d.m_Progress.SendMessage(PBM_GETPOS), 90);
    EXPECT_STREQ(Text(Percent(d)), "90%");

    // The press is marked before packing starts, and the packer finds it when it reports.
    vel::ClickControl(::GetDlgItem(d.m_hWnd, IDCANCEL));
    EXPECT_EQ(PackFile(source.c_str(), (folder / "cut.pck").c_str(), 4096, &d, 10, 80), PACK_CANCELLED);
}

TEST_F(ProgressDialog, OwnerDisabledBeforeStaysDisabled)
{
    m_owner.EnableWindow(FALSE);
    {
        // The inner block ends the dialog's life before the owner is checked. As m_bOwnerDisabled
        // is 0, the dialog must not enable an owner it did not disable.
        COutputProgressDialog d;
        ASSERT_TRUE(d.Create(&m_owner));
        EXPECT_EQ(d.m_bOwnerDisabled, 0);
    }
    EXPECT_FALSE(m_owner.IsWindowEnabled());
}

TEST_F(ProgressDialog, WithoutTemplateNothingIsReportedAndTheOwnerIsBack)
{
    // Made after m_res, so these resources are the ones in use when Create looks for its template.
    ProgramResources none{VEL_SHELL_TEST_RES};  // has no progress dialog
    COutputProgressDialog d;
    EXPECT_FALSE(d.Create(&m_owner));
    EXPECT_TRUE(m_owner.IsWindowEnabled());
    // Callers may go on reporting after a failed Create: without a window these calls return 0 and
    // do nothing visible.
    EXPECT_EQ(d.SetPos(50), 0);
    EXPECT_EQ(d.CheckCancel(), 0);
    d.SetStatus("x");
}

TEST_F(ProgressDialog, SaverBuildsItFromItsOwnResources)
{
    ProgramResources saver{VEL_SAVER_RES};
    ASSERT_TRUE(saver.Loaded());
    COutputProgressDialog::SetProgramIds(COutputProgressDialog::SaverIds);
    // The set of ids is taken when the object is constructed. Switching back to the editor's ids
    // before Create therefore does not affect this dialog, and later tests find the usual setting
    // even if an assertion ends this one early.
    COutputProgressDialog d;
    COutputProgressDialog::SetProgramIds(COutputProgressDialog::EditorIds);
    ASSERT_TRUE(d.Create(&m_owner));
    EXPECT_STREQ(Text(d.m_hWnd), "スクリ－ン セーバ起動");
    d.SetStatus("データ展開中");
    d.SetPos(12);
    EXPECT_STREQ(Text(::GetDlgItem(d.m_hWnd, IDC_STARTUP_PERCENT)), "12%");
    EXPECT_STREQ(Text(::GetDlgItem(d.m_hWnd, IDC_STARTUP_STATUS)), "データ展開中");
    EXPECT_EQ(::SendDlgItemMessage(d.m_hWnd, IDC_STARTUP_BAR, PBM_GETPOS, 0, 0), 12);
    SaveScreenshot(d.m_hWnd, "saver-progress.png");
}

} // namespace
