// The continuous BMP output, run in-process from the main frame's command
// on a copy of the sample project: the dialog's values and bounds, the
// files and their pixels, the last frame, the state after a cancel, and the
// stop at a write error.
#include "editor/editors/CFrameView.h"
#include "editor/editors/FrameViewGlobals.h"
#include "editor/editors/PlayRange.h"
#include "editor/export/COutputBmpDialog.h"
#include "editor/export/COutputProgressDialog.h"
#include "editor/export/OutputContinuousBmp.h"
#include "editor/shell/CVelmoriaView.h"
#include "editor/editors/CMaintainObjectsDialog.h"
#include "editor/editors/CFrameEditerDialog.h"
#include "editor/shell/ToolWindows.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"
#include "engine/database/KeyLine.h"
#include "engine/database/SceneLists.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CWorkSurface.h"
#include "resources/editor/resource.h"
#include "support/SurfacePng.h"
#include "support/ViewComposition.h"
#include "tests/editor/export/EditorExportFixture.h"
#include "tools/x11/XServer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>

namespace {

// Sends the export command to the main frame and fills in the settings dialog through a hook,
// because the command does not return until its modal dialogs are done. A second hook is called
// for the frames of a run and lets a test look at the editor, or press cancel, in the middle of
// it. Written files are compared with pictures that the test composes from the same view, and the
// message boxes with the expected texts. View, timeline, play range and running flag are globals
// shared by editor and tests, so what a test changes has to be put back.
const char kEnded[] = "連続BMP出力を、終了します。";

// The buffer starts zeroed, so an item that cannot be read gives an empty text.
std::string ItemText(CDialog* d, int id)
{
    char buf[MAX_PATH] = {};
    ::GetDlgItemText(d->m_hWnd, id, buf, sizeof buf);
    return buf;
}

// The casts to uint8_t keep bytes above 0x7F from being extended with their sign. The bytes 36 10
// 0E 00 give 0x0E1036 = 921654. The string must hold four bytes from the given place on.
uint32_t Le32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

// Each test works on its own copy of the sample project with a timeline of 1003. An output frame k
// is the view's position k + 1, so the frames that can be written run from 0 to 1001.
class ContinuousBmp : public EditorExportTest {
protected:
    void SetUp() override
    {
        EditorExportTest::SetUp();
        // A skip in the base class leaves only the base's SetUp; without this check the lines
        // below would run without an editor.
        if (IsSkipped())
            return;
        m_project = m_files.Write("Sky.vlm", TempFolder::Read(VEL_SAMPLE_PROJECT));
        ASSERT_TRUE(Start(m_project));
        // Room for frames past 1000.
        LONG frames = 1003;
        ASSERT_EQ(g_pEnvironmentSet->SetFrameCount(frames), 0);
        g_nFrameCount = 1003;
        ASSERT_EQ(g_nFrameCount, 1003);
        ASSERT_NE(g_pFrameView, nullptr);
        ASSERT_NE(g_pView, nullptr);
        std::filesystem::create_directory(m_files / "out");
        m_path = m_files / "out/b.bmp";
    }
    void TearDown() override
    {
        // The hook goes first: the tests' hooks refer to local variables of a test body that has
        // already returned.
        SetBmpOutputFrameHookForTest(nullptr);
        g_bAutoPlayRange = 1;
        g_nPlayEndFrame = -1;
        EditorExportTest::TearDown();
    }

    // Runs the command with the dialog filled in (nullptr: left as shown).
    void Run(const char* start, const char* end, int bitsButton, const char* width = nullptr,
             const char* height = nullptr)
    {
        // The hook copies its arguments and is needed only while SendMessage runs; it is taken out
        // again right after.
        vel::SetModalDialogHook([=](UINT id, CDialog* d) {
            // Any other modal dialog is cancelled, so that an unexpected one cannot hold up the
            // test.
            if (id != IDD_OUTPUT_BMP) {
                Click(d, IDCANCEL);
                return;
            }
            ::SetDlgItemText(d->m_hWnd, IDC_BMP_PATH, m_path.c_str());
            if (start)
                ::SetDlgItemText(d->m_hWnd, IDC_BMP_START, start);
            if (end)
                ::SetDlgItemText(d->m_hWnd, IDC_BMP_END, end);
            if (width)
                ::SetDlgItemText(d->m_hWnd, IDC_BMP_WIDTH, width);
            if (height)
                ::SetDlgItemText(d->m_hWnd, IDC_BMP_HEIGHT, height);
            // Zero leaves the colour depth as the dialog opened with it.
            if (bitsButton)
                Click(d, bitsButton);
            Click(d, IDOK);
        });
        ::SendMessage(Frame(), WM_COMMAND, ID_FILE_EXPORT_BMP, 0);
        vel::SetModalDialogHook(nullptr);
    }

    // The picture of frame k as the view composes it, width x height from
    // the canvas centre, in a bitmap of the given depth.
    std::string Composed(int k, int width, int height, int bits)
    {
        // The flag is up while the frame is set and drawn, as it is during a real run, so both
        // pictures are made under the same conditions. The view stays at position k + 1
        // afterwards; a test that checks the restored frame must do so before it composes
        // anything.
        g_bBmpOutputRunning = 1;
        g_pFrameView->SetCurrentFrame(k + 1, 0, 0);
        DrawViewScene();
        g_bBmpOutputRunning = 0;
        CDIBitmap bitmap;
        // On failure the empty string differs in size from the file's pixels, so the comparison
        // fails as well.
        if (!CopyCanvasCentre(bitmap, width, height, bits)) {
            ADD_FAILURE() << "no bitmap of " << width << " x " << height << " x " << bits;
            return std::string();
        }
        // The length is counted in whole rows with their padding, just as the rows stand in the
        // file.
        return std::string(reinterpret_cast<const char*>(bitmap.GetBits()), size_t(bitmap.GetStride()) * size_t(height));
    }

    // The file's pixels against frame k's composition, but for the clock,
    // which shows the time of the moment it is drawn.
    bool SameAsComposed(const std::string& pixels, int k, int width, int height, int bits)
    {
        const std::string composed = Composed(k, width, height, bits);
        // Equal sizes also keep the positions computed below inside both strings.
        if (pixels.size() != composed.size())
            return false;
        RECT clock = {0, 0, 0, 0};
        for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
            auto* p = static_cast<CProgramData*>(g_ProgramList[i]);
            // Placements without a material are passed over before the kind is read.
            if (p->m_pObject && p->m_pObject->m_nKindCode == CObjectData::kindClock)
                p->GetBoundingRect(clock);
        }
        // The row length is taken from the data and so includes the padding: 921600 / 480 = 1920
        // bytes for 640 pixels of 24 bits.
        const size_t stride = pixels.size() / size_t(height), bytes = size_t(bits / 8);
        for (int y = 0; y < height; ++y) {
            // The clock's rectangle is measured from the canvas centre, so the row is converted to
            // that origin. With 480 rows, y = 0 gives 239 at the bottom and y = 479 gives -240 at
            // the top.
            const int wy = height - 1 - y - height / 2; // rows run from the bottom up
            for (int x = 0; x < width; ++x) {
                const int wx = x - width / 2;
                // Leaves a margin of one pixel round the clock; on the right and at the bottom
                // that is the edge itself, which a RECT does not count as inside.
                if (wx >= clock.left - 1 && wx <= clock.right && wy >= clock.top - 1 && wy <= clock.bottom)
                    continue;
                const size_t at = size_t(y) * stride + size_t(x) * bytes;
                // Only the bytes of real pixels are compared, so the padding at the end of a row
                // may differ.
                if (pixels.compare(at, bytes, composed, at, bytes) != 0)
                    return false;
            }
        }
        return true;
    }

    // Three digits are the least, not the most: 10 gives b010.bmp and 1001 gives b1001.bmp.
    std::string Out(int k) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "out/b%03d.bmp", k);
        return m_files / name;
    }

    // The path typed into the dialog. The run puts the frame number before the extension, so b.bmp
    // itself is not written.
    std::string m_path;
};

TEST_F(ContinuousBmp, WritesEachFrameOfTheRangeAsTheViewComposesItEvenWhenHidden)
{
    // A hidden main window gets no paint: the frames are composed all the
    // same.
    ::ShowWindow(Frame(), SW_HIDE);
    vel::ProcessPendingEvents();
    const int before = g_pFrameView->GetCurrentFrame();
    Run("10", "12", IDC_BMP_24BITS);
    // A run that goes through announces its start and says nothing at the end.
    ASSERT_EQ(Said().size(), 1u);
    EXPECT_EQ(Said()[0], m_files / "out/b010.bmp" + "と言うファイル名\nから出力を開始します。");
    EXPECT_EQ(Names(m_files / "out"), (std::set<std::string>{"b010.bmp", "b011.bmp", "b012.bmp"}));
    std::vector<std::string> pixels;
    for (int k = 10; k <= 12; ++k) {
        const std::string file = TempFolder::Read(Out(k));
        // 54 bytes of headers and 640 x 480 x 3 = 921600 bytes of pixels.
        ASSERT_EQ(file.size(), 921654u) << k;
        EXPECT_EQ(file.substr(0, 2), "BM");
        // The places in the BMP headers: 2 the file's size, 10 the start of the pixels, 14 the
        // size of the info header, 18 the width, 22 the height, 28 the bits per pixel. A positive
        // height means that the bottom row comes first.
        EXPECT_EQ(Le32(file, 2), 921654u);
        EXPECT_EQ(Le32(file, 10), 54u);
        EXPECT_EQ(Le32(file, 14), 40u);
        EXPECT_EQ(Le32(file, 18), 640u);
        EXPECT_EQ(Le32(file, 22), 480u);
        EXPECT_EQ(uint8_t(file[28]), 24);
        EXPECT_EQ(Le32(file, 50), 0u) << "no important colours";
        pixels.push_back(file.substr(54));
    }
    // If the frames were alike, a run that wrote the same picture three times would pass the
    // comparison below.
    EXPECT_TRUE(pixels[0] != pixels[2]) << "the sample moves between these frames";
    // Checked before the comparisons, which move the view themselves.
    EXPECT_EQ(g_pFrameView->GetCurrentFrame(), before);
    for (int k = 10; k <= 12; ++k)
        EXPECT_TRUE(SameAsComposed(pixels[size_t(k - 10)], k, 640, 480, 24)) << k;
}

TEST_F(ContinuousBmp, NamesPastThreeDigitsAndTheLastFrameIsWritten)
{
    // Frame 1001 is the timeline's last frame (1002 of 1003): written, not
    // wrapped round to the first.
    Run("998", "1001", IDC_BMP_16BITS, "641", "1");
    EXPECT_EQ(Names(m_files / "out"), (std::set<std::string>{"b998.bmp", "b999.bmp", "b1000.bmp", "b1001.bmp"}));
    const std::string last = TempFolder::Read(Out(1001));
    // 641 x 2 = 1282 bytes, rounded up to the next multiple of four. The odd width is what brings
    // padding into the test.
    EXPECT_EQ(last.size(), 54u + 1284u) << "a 16-bit row of 641 pixels is 1284 bytes";
    EXPECT_EQ(uint8_t(last[28]), 16);
    // With a height of 1 the only row converts to 0, the line through the canvas centre.
    EXPECT_TRUE(SameAsComposed(last.substr(54), 1001, 641, 1, 16));
}

TEST_F(ContinuousBmp, TheDialogsEndStaysInsideTheTimeline)
{
    // A manual end at the frame count opens at the last frame there is.
    g_bAutoPlayRange = 0;
    g_nPlayEndFrame = g_nFrameCount;
    std::string shownEnd, shownWidth, shownStart, shownPath;
    std::vector<std::string> refused;
    // These start as the opposite of what is expected, so a hook that was not called would be
    // noticed.
    bool checked24 = true, checked16 = false;
    vel::SetModalDialogHook([&](UINT, CDialog* d) {
        shownEnd = ItemText(d, IDC_BMP_END);
        shownStart = ItemText(d, IDC_BMP_START);
        shownWidth = ItemText(d, IDC_BMP_WIDTH);
        shownPath = ItemText(d, IDC_BMP_PATH);
        checked16 = ::IsDlgButtonChecked(d->m_hWnd, IDC_BMP_16BITS) == BST_CHECKED;
        checked24 = ::IsDlgButtonChecked(d->m_hWnd, IDC_BMP_24BITS) == BST_CHECKED;
        // The timeline's last frame, 1002, would wrap to the first.
        for (const char* end : {"1002", "abc"}) {
            // The count from before the click tells a new message from an old one. An end that was
            // accepted without a message would leave an empty text in the list.
            const size_t n = m_boxes.Shown().size();
            ::SetDlgItemText(d->m_hWnd, IDC_BMP_END, end);
            Click(d, IDOK);
            refused.push_back(m_boxes.Shown().size() > n ? std::string(m_boxes.Shown().back().text) : "");
        }
        ::SetDlgItemText(d->m_hWnd, IDC_BMP_END, "5");
        ::SetDlgItemText(d->m_hWnd, IDC_BMP_WIDTH, "1281");
        // The end is valid again by now, so only the width, one above the limit of 1280, can be
        // refused.
        const size_t n = m_boxes.Shown().size();
        Click(d, IDOK);
        refused.push_back(m_boxes.Shown().size() > n ? std::string(m_boxes.Shown().back().text) : "");
        Click(d, IDCANCEL);
    });
    ::SendMessage(Frame(), WM_COMMAND, ID_FILE_EXPORT_BMP, 0);
    EXPECT_EQ(shownEnd, "1001");
    EXPECT_EQ(shownStart, "0");
    EXPECT_EQ(shownWidth, "640");
    EXPECT_EQ(shownPath, m_files / "Sky.bmp");
    EXPECT_TRUE(checked16);
    EXPECT_FALSE(checked24);
    EXPECT_EQ(refused, (std::vector<std::string>{"0 から 1001 までの整数を入力してください。", "整数を入力してください。",
                                                 "1 から 1280 までの整数を入力してください。"}));
    EXPECT_EQ(Said().back(), kEnded);
    EXPECT_EQ(g_nFrameCount, 1003);
    EXPECT_TRUE(Names(m_files / "out").empty());
}

TEST_F(ContinuousBmp, CancelStopsAfterTheCurrentFileAndPutsEverythingBack)
{
    // Lies outside the range 0 to 5 that is written, so a view left standing at an output frame
    // would be noticed.
    const int frame = 37;
    g_pFrameView->SetCurrentFrame(frame, 1, 0);
    const INT marks = g_SViewMarkID;
    const int grid = g_pView->m_GridLineVisibleFlag;
    const double zoom = g_pView->GetZoom();
    bool disabled = true, running = true;
    // The results are gathered with "and" over the frames, so one frame with an enabled window,
    // marks or a grid is enough to fail.
    SetBmpOutputFrameHookForTest([&](int k, COutputProgressDialog* p) {
        disabled = disabled && !::IsWindowEnabled(Frame()) && !::IsWindowEnabled(g_pMaintainObjectsDialog->m_hWnd);
        running = running && g_bBmpOutputRunning == 1 && g_SViewMarkID == 0 && g_pView->m_GridLineVisibleFlag == 0;
        // The click comes while frame 1 is in hand: its file still appears, and those of frames 2
        // to 5 do not.
        if (k == 1)
            Click(p, IDCANCEL);
    });
    Run("0", "5", 0);
    EXPECT_EQ(Names(m_files / "out"), (std::set<std::string>{"b000.bmp", "b001.bmp"}));
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(running);
    EXPECT_EQ(g_pFrameView->GetCurrentFrame(), frame);
    EXPECT_EQ(g_SViewMarkID, marks);
    EXPECT_EQ(g_pView->m_GridLineVisibleFlag, grid);
    // Compared exactly, since the old value should come back and not one that was worked out
    // again.
    EXPECT_EQ(g_pView->GetZoom(), zoom);
    EXPECT_EQ(g_bBmpOutputRunning, 0);
    EXPECT_TRUE(::IsWindowEnabled(Frame()));
    EXPECT_TRUE(::IsWindowEnabled(g_pMaintainObjectsDialog->m_hWnd));
    EXPECT_EQ(Said().size(), 1u) << "a cancel in the progress window says nothing more";
}

TEST_F(ContinuousBmp, TheFirstWriteErrorEndsTheRunAndLeavesNoCutFile)
{
    // Files may grow to 500,000 bytes: every 921,654-byte frame fails part
    // way through.
    rlimit old = {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process when a file passes the limit. Ignored, it lets the
    // write fail with an ordinary error, which is the case under test.
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. With the hard limit as it was, the process may raise the
    // soft one again.
    rlimit small = {500000, old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Run("0", "2", IDC_BMP_24BITS);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal are put back before the checks, because they hold for the whole process and
    // not just for the export.
    std::signal(SIGXFSZ, oldSignal);

    const std::vector<std::string> said = Said();
    // A single file error shows that frames 1 and 2 were not tried after frame 0 had failed.
    ASSERT_EQ(said.size(), 3u) << "the start, one file error, the end";
    EXPECT_NE(said[1].find("b000.bmp"), std::string::npos) << said[1];
    EXPECT_EQ(said[2], kEnded);
    EXPECT_TRUE(Names(m_files / "out").empty());
    EXPECT_EQ(g_bBmpOutputRunning, 0);
    EXPECT_TRUE(::IsWindowEnabled(Frame()));
}

TEST_F(ContinuousBmp, TheLastFileAndAFullBarAreShownAndTheTimeLabelIsGivenBack)
{
    ASSERT_NE(g_pFrameEditerDialog, nullptr);
    ASSERT_NE(g_pFrameEditerDialog->m_hWnd, nullptr);
    // With this at 0 the time label is expected to show plain frame numbers.
    g_pFrameEditerDialog->m_nSeconds = 0;
    std::string status, percent, label;
    int pos = -1;
    SetBmpOutputFrameHookForTest([&](int k, COutputProgressDialog* p) {
        // The window's texts are copied at the last frame of the range, since the progress window
        // is there only during the run.
        if (k != 7)
            return;
        status = ItemText(p, IDC_OUTPUT_STATUS);
        percent = ItemText(p, IDC_OUTPUT_PERCENT);
        pos = p->m_Progress.GetPos();
        label = ItemText(g_pFrameEditerDialog, IDC_FE_TIME);
    });
    Run("3", "7", 0);
    EXPECT_EQ(Names(m_files / "out").size(), 5u);
    EXPECT_EQ(status, "b007.bmp ファイル作成中");
    EXPECT_EQ(percent, "100%");
    // The bar counts files, not frame numbers: 3 to 7 are five files.
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(label, "7");
    // The label follows the timeline again after the run.
    g_pFrameView->SetCurrentFrame(21, 0, 0);
    // Position 21 is shown as 20, the same difference of one as between output frames and
    // positions.
    EXPECT_EQ(ItemText(g_pFrameEditerDialog, IDC_FE_TIME), "20");
}

TEST_F(ContinuousBmp, UnderTheDialogOnlyTheMainWindowIsDisabledAndACancelEnablesIt)
{
    // Both start as the opposite of what is expected. While the settings dialog is open the
    // materials window stays usable; during the run itself, as the cancel test checks, it is
    // disabled too.
    bool mainEnabled = true, materialsEnabled = false;
    vel::SetModalDialogHook([&](UINT, CDialog* d) {
        mainEnabled = ::IsWindowEnabled(Frame()) != FALSE;
        materialsEnabled = ::IsWindowEnabled(g_pMaintainObjectsDialog->m_hWnd) != FALSE;
        Click(d, IDCANCEL);
    });
    ::SendMessage(Frame(), WM_COMMAND, ID_FILE_EXPORT_BMP, 0);
    vel::SetModalDialogHook(nullptr);
    EXPECT_FALSE(mainEnabled);
    EXPECT_TRUE(materialsEnabled);
    EXPECT_EQ(Said().back(), kEnded);
    EXPECT_TRUE(::IsWindowEnabled(Frame()));
    EXPECT_TRUE(::IsWindowEnabled(g_pMaintainObjectsDialog->m_hWnd));
}

// The dialog's end when the play range ends at frame 0: the first frame.
TEST(OutputBmpDialog, AnAutomaticRangeEndingAtFrameZeroEndsAtTheStart)
{
    // This test has no fixture, so it saves the frame count here and puts it back at the end.
    const int count = g_nFrameCount;
    g_nFrameCount = 100;
    g_bAutoPlayRange = 1;
    // Without placements the automatic range is the whole timeline.
    {
        COutputBmpDialog whole;
        // Two less than the count of 100, by the same rule that makes 1001 the last for 1003.
        EXPECT_EQ(whole.m_nEndFrame, 98) << "the last frame there is";
    }
    // One placement with its only key at frame 0: the range's end is -1.
    CObjectData material;
    material.m_strName = "絵";
    CProgramData placement;
    CKeyTokens t;
    t.ShowHide = ",hide";
    placement.SetData(0, "", "絵", "", FormatKeyLine(keyLineImage, 0, t), CByteArray(), &material);
    // The list takes the bare address of a local object.
    g_ProgramList.Add(&placement);
    ASSERT_EQ(GetLastKeyFrame(), 0);
    {
        COutputBmpDialog first;
        EXPECT_EQ(first.m_nStartFrame, 0);
        EXPECT_EQ(first.m_nEndFrame, 0);
    }
    // Empties the list before the placement and its material go out of scope; otherwise the global
    // list would point at dead objects.
    g_ProgramList.RemoveAll();
    g_nFrameCount = count;
}

} // namespace

namespace {

// The settings dialog, and the progress window over the editor while the
// pictures are written.
TEST_F(ContinuousBmp, ScreenshotsOfTheDialogAndTheProgressWindow)
{
    // Without this variable the run still takes place and its files are counted; only the pictures
    // are left out.
    const char* dir = std::getenv("VEL_SCREENSHOT_DIR");
    vel::SetModalDialogHook([&](UINT, CDialog* d) {
        ::SetDlgItemText(d->m_hWnd, IDC_BMP_PATH, m_path.c_str());
        ::SetDlgItemText(d->m_hWnd, IDC_BMP_END, "3");
        if (dir)
            vel::SaveWindowImage(d->m_hWnd, (std::string(dir) + "/bmp-output-dialog.png").c_str());
        Click(d, IDOK);
    });
    SetBmpOutputFrameHookForTest([&](int k, COutputProgressDialog* p) {
        // Frame 2 of 0 to 3 shows the progress window in the middle of a run.
        if (k != 2 || !dir)
            return;
        ::RedrawWindow(p->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // The window is redrawn and the pending events are handled before the grab, so that the
        // picture shows its present state.
        vel::ProcessPendingEvents();
        vel::SaveWindowImage(p->m_hWnd, (std::string(dir) + "/bmp-output-progress.png").c_str());
        XServer x;
        if (x.IsOpen()) {
            const std::vector<uint32_t> screen = x.GrabScreen();
            WriteFileBytes(std::string(dir) + "/bmp-output-over-editor.png",
                           EncodePng(std::vector<DWORD>(screen.begin(), screen.end()), x.ScreenWidth(), x.ScreenHeight()));
        }
    });
    ::SendMessage(Frame(), WM_COMMAND, ID_FILE_EXPORT_BMP, 0);
    // The start is left as the dialog shows it, so frames 0 to 3 make four files.
    EXPECT_EQ(Names(m_files / "out").size(), 4u);
}

} // namespace
