#include "platform/display/Blitter.h"
#include "platform/display/DisplayTestHooks.h"
#include "platform/display/FullScreenWindow.h"
#include "platform/window/WinUser.h"
#include "support/EnvVariable.h"
#include "support/PrivateXServer.h"
#include "support/SelfProcess.h"
#include "tools/x11/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A frame of w x h pixels of the bit count, each pixel its own colour.
struct Frame {
    Frame(int w, int h, int bits) : width(w), height(h), bitCount(bits), pitch(LONG((w * bits / 8 + 3) & ~3))
    {
        data.assign(size_t(pitch) * size_t(h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const DWORD rgb =
                    (DWORD(x * 7 + y * 3) & 0xFF) << 16 | (DWORD(y * 5) & 0xFF) << 8 | (DWORD(x ^ y) & 0xFF);
                const DWORD v = BlitRgbToPixel(bits, rgb);
                std::memcpy(data.data() + LONG(y) * pitch + x * (bits / 8), &v, size_t(bits / 8));
            }
    }
    DWORD Rgb(int x, int y) const
    {
        DWORD v = 0;
        std::memcpy(&v, data.data() + LONG(y) * pitch + x * (bitCount / 8), size_t(bitCount / 8));
        return BlitPixelToRgb(bitCount, v);
    }
    int width, height, bitCount;
    LONG pitch;
    std::vector<BYTE> data;
};

// The checks run in a helper process on an X server of its own, so that no
// window of a test running beside them lies on the screen they read. The
// helper's role argument chooses the path: "shared" or "paint".
class FullScreenWindowCheck {
public:
    explicit FullScreenWindowCheck(bool shared) : m_shared(shared) {}
    ~FullScreenWindowCheck() { TearDown(); }

    void SetUp()
    {
        ASSERT_TRUE(vel::EnsureApplication());
        DDTestReset();
        DDTestSetSharedPresent(m_shared);
        m_x = std::make_unique<XServer>();
        ASSERT_TRUE(m_x->IsOpen());
        m_window.reset(FullScreenWindow::Open(640, 480));
        ASSERT_NE(m_window, nullptr);
        // Shown once the server has mapped it.
        ASSERT_TRUE(Until([&] { return m_window->PaintNow(); }));
    }
    void TearDown()
    {
        m_window.reset();
        vel::ProcessPendingEvents();
        DDTestReset();
    }

    static bool Until(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            vel::ProcessPendingEvents();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    }

    // The first screen pixel that is not the frame's nearest pick (pixel
    // centres: column floor((2x + 1) fw / 2W), the same for rows), or -1.
    long FirstWrongPixel(const Frame* frame)
    {
        const std::vector<uint32_t> screen = m_x->GrabScreen();
        const int sw = m_x->ScreenWidth(), sh = m_x->ScreenHeight();
        if (screen.size() != size_t(sw) * size_t(sh))
            return 0;
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                const DWORD want = frame ? frame->Rgb(int((2LL * x + 1) * frame->width / (2LL * sw)),
                                                      int((2LL * y + 1) * frame->height / (2LL * sh)))
                                         : 0;
                if ((screen[size_t(y) * size_t(sw) + size_t(x)] & 0xFFFFFF) != want)
                    return long(y) * sw + x;
            }
        return -1;
    }

    void Show(const Frame& f)
    {
        m_window->Show(f.data.data(), f.pitch, f.width, f.height, f.bitCount);
    }

    void ShowsTheNearestPixelStretch();
    void TheFrameComesBack();

    bool m_shared;
    std::unique_ptr<XServer> m_x;
    std::unique_ptr<FullScreenWindow> m_window;
};

void FullScreenWindowCheck::ShowsTheNearestPixelStretch()
{
    EXPECT_EQ(m_window->PresentsShared(), m_shared) << "shared memory on Xvfb";
    struct Case {
        int w, h, bits;
    };
    const Case cases[] = {{640, 480, 32}, {500, 300, 32}, {1280, 1024, 32}, {333, 250, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << ", " << c.bits << " bits");
        Frame f(c.w, c.h, c.bits);
        Show(f);
        ASSERT_TRUE(m_window->PaintNow());
        EXPECT_EQ(FirstWrongPixel(&f), -1);
        // The shared image sent again as it stands shows the same picture.
        EXPECT_EQ(m_window->RecopyNow(), m_shared);
        EXPECT_EQ(FirstWrongPixel(&f), -1) << "after the image was sent again";
    }
    // Presented several times before the event loop runs: the last one is
    // shown when it does.
    Frame a(320, 240, 32), b(400, 300, 32);
    Show(a);
    Show(b);
    EXPECT_TRUE(Until([&] { return FirstWrongPixel(&b) == -1; }));
    m_window->Forget(b.data.data());
    EXPECT_TRUE(Until([&] { return FirstWrongPixel(nullptr) == -1; }));
    EXPECT_FALSE(m_window->RecopyNow()) << "no frame in the image";
}

void FullScreenWindowCheck::TheFrameComesBack()
{
    Frame f(640, 480, 32);
    Show(f);
    ASSERT_TRUE(m_window->PaintNow());
    const uint32_t other = m_x->CreateWindow({100, 80, 300, 200}, 0x00FF00);
    m_x->Sync();
    EXPECT_TRUE(Until([&] { return FirstWrongPixel(&f) == 100 + 80L * m_x->ScreenWidth(); })) << "covered";
    m_x->DestroyWindow(other);
    m_x->Sync();
    EXPECT_TRUE(Until([&] { return FirstWrongPixel(&f) == -1; }));
}

TEST(FullScreenWindowChild, Role)
{
    if (std::getenv("VEL_FULLSCREEN_CHILD") == nullptr)
        GTEST_SKIP() << "runs only as a helper process";
    const std::vector<std::string> role = RoleArguments();
    ASSERT_EQ(role.size(), 2u);
    FullScreenWindowCheck check(role[0] == "shared");
    check.SetUp();
    if (::testing::Test::HasFatalFailure())
        return;
    if (role[1] == "stretch")
        check.ShowsTheNearestPixelStretch();
    else
        check.TheFrameComesBack();
}

class FullScreenWindowTest : public ::testing::TestWithParam<bool> {
protected:
    // Runs the check in a helper process on a 1280 x 1024 screen of its own.
    void RunCheck(const char* check)
    {
        PrivateXServer server(1280, 1024);
        if (server.Display().empty())
            GTEST_SKIP() << "no Xvfb";
        EnvVariable display("DISPLAY", server.Display());
        EnvVariable platform("QT_QPA_PLATFORM", "xcb");
        EnvVariable child("VEL_FULLSCREEN_CHILD", "1");
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(StartRole("FullScreenWindowChild.Role", {GetParam() ? "shared" : "paint", check}, &pi));
        EXPECT_EQ(FinishProcess(pi, 120000), 0u) << "the helper's checks failed (its output is above)";
    }
};

// What the screen shows of a presented frame is the frame stretched to the
// screen with nearest-pixel picks, through shared memory and through the
// window's paint alike: whole factors, other scales, the screen's own size,
// 16-bit frames; a forgotten frame leaves the screen black. The shared image
// sent again unchanged shows the same.
TEST_P(FullScreenWindowTest, TheScreenShowsTheNearestPixelStretch) { RunCheck("stretch"); }

// A window that covered the frame and went leaves the frame whole again.
TEST_P(FullScreenWindowTest, TheFrameComesBackWhereAnotherWindowLay) { RunCheck("expose"); }

INSTANTIATE_TEST_SUITE_P(Paths, FullScreenWindowTest, ::testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "SharedMemory" : "WindowPaint";
                         });

} // namespace
