// The background editor's live preview of another screen saver: the sample
// saver, a real process, runs in its preview mode as a child window of the
// page's preview box, and whatever ends the page ends it.
#include "editor/editors/BackgroundEditorFixture.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Mutex.h"
#include "support/EnvVariable.h"
#include "support/SurfacePng.h"
#include "tools/x11/XServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

using namespace bkedit;
using recordfile::U32;

namespace {

bool ProcessGone(DWORD pid) { return pid != 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

// Polls with the editor's events running.
bool WaitPumping(const std::function<bool()>& condition, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        vel::ProcessPendingEvents();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

class BackgroundPreview : public BackgroundEditorTest {
protected:
    void SetUp() override
    {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (platform && std::strcmp(platform, "xcb") != 0)
            GTEST_SKIP() << "needs X11";
        BackgroundEditorTest::SetUp();
        if (IsSkipped())
            return;
        m_x = std::make_unique<XServer>(std::getenv("DISPLAY"));
        ASSERT_TRUE(m_x->IsOpen());
        // The saver's own folders, and names of its own.
        std::filesystem::create_directories(m_saverHome / "tmp");
        std::filesystem::create_directories(m_saverHome / "config");
        m_env.emplace_back(std::make_unique<EnvVariable>("TMPDIR", m_saverHome / "tmp"));
        m_env.emplace_back(std::make_unique<EnvVariable>("XDG_CONFIG_HOME", m_saverHome / "config"));
        m_env.emplace_back(
            std::make_unique<EnvVariable>("VEL_KERNEL_NAMESPACE", "b" + std::to_string(::getpid())));
        std::filesystem::create_directories(m_folder / "my savers");
        m_saver = m_folder / "my savers/Sample Saver.scr";
        std::filesystem::copy_file(VEL_SAMPLE_SAVER, m_saver);
        std::filesystem::permissions(m_saver, std::filesystem::perms::owner_all);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            m_editor.reset();
            vel::ProcessPendingEvents();
            EXPECT_TRUE(vel::ListNamedKernelObjects().empty()) << "a named object was left behind";
            m_env.clear();
        }
        BackgroundEditorTest::TearDown();
    }

    // The box's pixels as the screen shows them, the saver's window in it.
    std::vector<uint32_t> BoxPixels(CBKGraphicDialog& page)
    {
        RECT rc;
        ::GetClientRect(page.m_PreviewBox.m_hWnd, &rc);
        return m_x->Grab(uint32_t(vel::GetNativeWindowId(page.m_PreviewBox.m_hWnd)),
                         {0, 0, rc.right - rc.left, rc.bottom - rc.top});
    }
    // A picture of the editor as the screen shows it, the live preview in it.
    void ScreenShot(CWnd& dlg, const char* name)
    {
        const char* dir = std::getenv("VEL_SCREENSHOT_DIR");
        if (!dir)
            return;
        RECT rc;
        ::GetWindowRect(dlg.m_hWnd, &rc);
        std::vector<uint32_t> px = m_x->Grab(m_x->Root(), {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top});
        std::vector<DWORD> rgb(px.begin(), px.end());
        WriteFileBytes(std::string(dir) + "/" + name, EncodePng(rgb, rc.right - rc.left, rc.bottom - rc.top));
    }

    // Opens the editor on the file page and types the saver's path: the
    // preview runs once the page returns. The saver's process id.
    DWORD StartPreview()
    {
        CBKEditorDialog& dlg = OpenEditor();
        ChooseKind(dlg, CBKEditorDialog::itemFile);
        CBKGraphicDialog& page = *dlg.m_pGraphicPage;
        SetText(page, IDC_BK_PATH, m_saver.c_str());
        vel::ProcessPendingEvents();
        EXPECT_EQ(page.m_nPreviewKind, CBKGraphicDialog::previewSaver);
        EXPECT_NE(page.m_PreviewProcess.hProcess, nullptr);
        // The placement buttons rest while the saver runs.
        EXPECT_FALSE(::IsWindowEnabled(Item(page, IDC_BK_FIT)));
        return page.m_PreviewProcess.dwProcessId;
    }

public:
    std::unique_ptr<XServer> m_x;

protected:
    TempFolder m_saverHome;
    std::string m_saver;
    std::vector<std::unique_ptr<EnvVariable>> m_env;
};

} // namespace

TEST_F(BackgroundPreview, SaverRunsLiveInsideTheBoxAndOKTakesIt)
{
    OpenTable(U32(0), CBKObjectData::kKindColour);
    const DWORD pid = StartPreview();
    ASSERT_NE(pid, 0u);
    CBKGraphicDialog& page = *m_editor->m_pGraphicPage;

    // A window of the saver's process under the box.
    HWND box = page.m_PreviewBox.m_hWnd;
    ASSERT_TRUE(WaitPumping([&] { return ::GetWindow(box, GW_CHILD) != nullptr; }, 30000));
    DWORD owner = 0;
    ::GetWindowThreadProcessId(::GetWindow(box, GW_CHILD), &owner);
    EXPECT_EQ(owner, pid);
    std::vector<uint32_t> children = m_x->Children(uint32_t(vel::GetNativeWindowId(box)));
    ASSERT_EQ(children.size(), 1u);
    std::vector<uint32_t> own = m_x->WindowsOfProcess(pid);
    EXPECT_NE(std::find(own.begin(), own.end(), children[0]), own.end());

    // Its frames move: the box shows something else a little later.
    std::vector<uint32_t> first;
    ASSERT_TRUE(WaitPumping(
        [&] {
            first = BoxPixels(page);
            return std::any_of(first.begin(), first.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
        },
        30000))
        << "the saver drew nothing";
    EXPECT_TRUE(WaitPumping([&] { return BoxPixels(page) != first; }, 10000)) << "the preview stands still";
    ScreenShot(*m_editor, "bkedit-file-saver.png");

    // OK: the path (with its blank) in the row, and the saver gone.
    Click(page, IDOK);
    EXPECT_TRUE(Closed(*m_editor));
    EXPECT_TRUE(ProcessGone(pid));
    std::string data, kind;
    ASSERT_TRUE(Row(data, kind));
    EXPECT_EQ(data, PathForm(m_saver, CBKObjectData::placeCentre, 0));
    EXPECT_EQ(kind, CBKObjectData::kKindSaver);

    // The next editor opens on it and previews it at once; Cancel ends it.
    m_editor.reset();
    CBKEditorDialog& again = OpenEditor();
    ASSERT_NE(again.m_pGraphicPage, nullptr);
    EXPECT_EQ(again.m_pGraphicPage->m_nPreviewKind, CBKGraphicDialog::previewSaver);
    const DWORD next = again.m_pGraphicPage->m_PreviewProcess.dwProcessId;
    ASSERT_NE(next, 0u);
    EXPECT_FALSE(ProcessGone(next));
    Click(*again.m_pGraphicPage, IDCANCEL);
    EXPECT_TRUE(ProcessGone(next));
}

TEST_F(BackgroundPreview, EveryEndOfThePageEndsTheSaver)
{
    OpenTable(U32(0), CBKObjectData::kKindColour);
    const std::string before = FileBytes();
    struct Ending {
        const char* what;
        std::function<void(BackgroundPreview&, CBKEditorDialog&)> end;
        bool closes;
    } endings[] = {
        {"Cancel", [](BackgroundPreview&, CBKEditorDialog& dlg) { Click(*dlg.m_pGraphicPage, IDCANCEL); }, true},
        {"Escape",
         [](BackgroundPreview&, CBKEditorDialog& dlg) {
             vel::PressKeyForTest(Item(*dlg.m_pGraphicPage, IDC_BK_PATH), VK_ESCAPE);
         },
         true},
        {"the close box",
         [](BackgroundPreview& t, CBKEditorDialog& dlg) {
             ASSERT_TRUE(t.m_x->RequestClose(uint32_t(vel::GetNativeWindowId(dlg.m_hWnd))));
             WaitPumping([&] { return Closed(dlg); }, 10000);
         },
         true},
        {"a page switch", [](BackgroundPreview&, CBKEditorDialog& dlg) { ChooseKind(dlg, CBKEditorDialog::itemColour); },
         false},
    };
    for (const Ending& e : endings) {
        const DWORD pid = StartPreview();
        ASSERT_NE(pid, 0u) << e.what;
        ASSERT_FALSE(ProcessGone(pid)) << e.what;
        e.end(*this, *m_editor);
        vel::ProcessPendingEvents();
        EXPECT_EQ(Closed(*m_editor), e.closes) << e.what;
        EXPECT_TRUE(ProcessGone(pid)) << e.what;
        m_editor.reset();
    }
    EXPECT_EQ(FileBytes(), before);
}
