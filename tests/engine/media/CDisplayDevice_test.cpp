/*
 * Checks how the display device lists modes, enters and leaves full screen, creates surfaces and
 * reports errors, with DDTest calls steering the DirectDraw underneath. Offered modes, screen size
 * and driver count must be set before RecreateDevice, because the device reads them while it is
 * being set up. DDTestFail arms a failure that the next matching call uses up. The tests share the
 * global device, the error log and the quit state, so those that post a quit and check for it
 * reset that state around their work.
 */
#include "engine/media/CRetainedScene.h"
#include "platform/window/WinUser.h"
#include "support/DisplayFixture.h"

#include <string>
#include <vector>

namespace {

class DisplayDeviceTest : public DisplayFixture {
protected:
    // Copies the recorded modes as width, height and depth triples so that a list can be compared
    // in one step. Entries from m_ModeCount onwards are not read.
    std::vector<std::vector<DWORD>> Modes() const
    {
        std::vector<std::vector<DWORD>> out;
        for (int i = 0; i < g_pDisplayDevice->m_ModeCount; ++i) {
            const DDSURFACEDESC& m = g_pDisplayDevice->m_ModeDescs[i];
            out.push_back({m.dwWidth, m.dwHeight, m.ddpfPixelFormat.dwRGBBitCount});
        }
        return out;
    }
};

TEST_F(DisplayDeviceTest, ModesAreSortedByWidthHeightAndDepth)
{
    // A flat list of width, height and depth; the count passed next is the number of modes, 3, not
    // the number of values, 9.
    const DWORD offered[] = {800, 600, 16, 640, 480, 32, 640, 480, 8};
    DDTestSetOfferedModes(offered, 3);
    RecreateDevice();
    EXPECT_EQ(Modes(), (std::vector<std::vector<DWORD>>{{640, 480, 8}, {640, 480, 32}, {800, 600, 16}}));
}

TEST_F(DisplayDeviceTest, OnlyTheFirst128ModesAreKept)
{
    std::vector<DWORD> offered;
    // Offered from the widest down, so the first 128 are widths 130 to 3. The limit must apply
    // before sorting; sorting first would keep 1 to 128 and make entry 0 one pixel wide.
    for (DWORD w = 130; w >= 1; --w)
        offered.insert(offered.end(), {w, 100, 32});
    DDTestSetOfferedModes(offered.data(), 130);
    RecreateDevice();
    ASSERT_EQ(g_pDisplayDevice->m_ModeCount, 128);
    EXPECT_EQ(g_pDisplayDevice->m_ModeDescs[0].dwWidth, 3u); // 1 and 2 came too late
    EXPECT_EQ(g_pDisplayDevice->m_ModeDescs[127].dwWidth, 130u);
}

TEST_F(DisplayDeviceTest, TheRealScreenIsOfferedAtEveryDepth)
{
    // A size that is no common display mode, so finding it in the list shows that it came from the
    // screen.
    DDTestSetScreenSize(1000, 700);
    RecreateDevice();
    auto modes = Modes();
    for (DWORD depth : {16u, 24u, 32u}) {
        EXPECT_NE(std::find(modes.begin(), modes.end(), std::vector<DWORD>{1000, 700, depth}), modes.end());
        EXPECT_NE(std::find(modes.begin(), modes.end(), std::vector<DWORD>{640, 480, depth}), modes.end());
    }
}

TEST_F(DisplayDeviceTest, ANinthDriverIsNotRecorded)
{
    DDTestSetDriverCount(9);
    RecreateDevice();
    // The ninth driver is dropped without stopping the set-up, which still produces a DirectDraw
    // object.
    EXPECT_EQ(g_pDisplayDevice->m_DriverCount, 8);
    EXPECT_STREQ(g_pDisplayDevice->m_DriverName[0], "display");
    EXPECT_NE(g_pDisplayDevice->m_pDirectDraw, nullptr);
}

TEST_F(DisplayDeviceTest, FailedSetUpLeavesAnEmptyDevice)
{
    DDTestFail(DDTEST_CREATE, DDERR_NODIRECTDRAWHW);
    RecreateDevice();
    EXPECT_EQ(g_pDisplayDevice->m_pDirectDraw, nullptr);
    EXPECT_EQ(g_pDisplayDevice->m_ModeCount, 0);
    // This failure comes after DirectDraw has been created, so the object exists, but the modes
    // are not listed.
    DDTestFail(DDTEST_COOPERATIVE_NORMAL, DDERR_NOCOOPERATIVELEVELSET);
    RecreateDevice();
    EXPECT_NE(g_pDisplayDevice->m_pDirectDraw, nullptr);
    EXPECT_EQ(g_pDisplayDevice->m_ModeCount, 0);
    // Full screen on a device without DirectDraw reports instead of crashing.
    DDTestFail(DDTEST_CREATE, DDERR_NODIRECTDRAWHW);
    RecreateDevice();
    EXPECT_EQ(g_pDisplayDevice->SetFullScreen(640, 480, 32, nullptr, 1), DDERR_NOTINITIALIZED);
    EXPECT_EQ(ReadLog(), "ＤｉｒｅｃｔＸエラー:DDERR_NOTINITIALIZED\n");
}

TEST_F(DisplayDeviceTest, RetainedSceneChoosesTheMonoDevice)
{
    CRetainedScene* scene = g_pDisplayDevice->m_pRetainedScene;
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->m_DeviceCount, 2);
    EXPECT_EQ(scene->m_ChosenDevice, 1);
    ASSERT_EQ(scene->m_FrameCount, 2);
    // The second frame hangs below the first, so the two form a parent and child.
    EXPECT_EQ(scene->m_pFrames[1]->m_pParent, scene->m_pFrames[0]);
}

TEST_F(DisplayDeviceTest, FullScreenWithAndWithoutBackBuffer)
{
    // The last argument asks for a back buffer: with 0 there is a primary surface alone, with 1
    // both are created.
    ASSERT_EQ(g_pDisplayDevice->SetFullScreen(640, 480, 16, nullptr, 0), 0);
    ASSERT_NE(g_pDisplayDevice->m_pPrimary, nullptr);
    EXPECT_EQ(g_pDisplayDevice->m_pBackBuffer, nullptr);
    EXPECT_EQ(DDTestCallCount(DDTEST_FILL), 1); // only the primary is cleared
    EXPECT_EQ(g_pDisplayDevice->m_CurrentMode.dwWidth, 640u);
    EXPECT_EQ(g_pDisplayDevice->RestoreWindowed(), 0);
    EXPECT_EQ(g_pDisplayDevice->m_pPrimary, nullptr);

    ASSERT_EQ(g_pDisplayDevice->SetFullScreen(800, 600, 32, nullptr, 1), 0);
    ASSERT_NE(g_pDisplayDevice->m_pBackBuffer, nullptr);
    // The count runs on from the 1 above: clearing the new primary and its back buffer adds two.
    EXPECT_EQ(DDTestCallCount(DDTEST_FILL), 3);
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    // DirectDraw tells the structure's version by dwSize, so it must be set before the call.
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(g_pDisplayDevice->m_pBackBuffer->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, 800u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 32u);
    const int shown = DDTestPresentCount();
    EXPECT_EQ(g_pDisplayDevice->m_pPrimary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(DDTestPresentCount(), shown + 1);
    // Calling it again replaces the chain.
    EXPECT_EQ(g_pDisplayDevice->SetFullScreen(640, 480, 32, nullptr, 1), 0);
}

TEST_F(DisplayDeviceTest, FullScreenIsShownInAWindowOfTheModeSize)
{
    ASSERT_TRUE(vel::EnsureApplication());
    ASSERT_EQ(g_pDisplayDevice->SetFullScreen(800, 600, 16, nullptr, 1), 0);
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = 0xF800; // red in RGB565
    // Left 10, top 20, right 30, bottom 40, so the point 15, 25 read back below lies inside. The
    // 16-bit value 0xF800 has its five red bits set and must appear as 0xFF0000.
    RECT r{10, 20, 30, 40};
    ASSERT_EQ(g_pDisplayDevice->m_pBackBuffer->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    ASSERT_EQ(g_pDisplayDevice->m_pPrimary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    // The window paints when its events are handled, so they must run after the flip and before
    // the pixel is read.
    vel::ProcessPendingEvents();
    int w = 0, h = 0;
    DWORD rgb = 0;
    EXPECT_TRUE(DDTestFullScreenWindow(&w, &h, 15, 25, &rgb));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(rgb, 0xFF0000u);
    EXPECT_EQ(g_pDisplayDevice->RestoreWindowed(), 0);
    // The null pointers ask just whether the window still exists.
    EXPECT_FALSE(DDTestFullScreenWindow(nullptr, nullptr));
}

TEST_F(DisplayDeviceTest, SetUpFailuresAreLoggedAndQuit)
{
    vel::ResetQuitState();
    DDTestFail(DDTEST_COOPERATIVE_EXCLUSIVE, DDERR_HWNDALREADYSET);
    EXPECT_EQ(g_pDisplayDevice->SetFullScreen(640, 480, 32, nullptr, 1), DDERR_HWNDALREADYSET);
    // 641 x 480 is not an offered mode. The armed failure was used up by the call before, so this
    // one gets as far as the mode and fails there.
    EXPECT_EQ(g_pDisplayDevice->SetFullScreen(641, 480, 32, nullptr, 1), DDERR_INVALIDMODE);
    EXPECT_EQ(ReadLog(), "ＤｉｒｅｃｔＸエラー:DDERR_HWNDALREADYSET\n"
                         "ＤｉｒｅｃｔＸエラー:DDERR_INVALIDMODE\n");
    EXPECT_TRUE(vel::IsQuitPosted());
    EXPECT_EQ(vel::GetQuitCode(), 0);
    vel::ResetQuitState();
}

TEST_F(DisplayDeviceTest, FailedPrimaryReturns67AndTheModeIsRestored)
{
    // A width other than 640 is needed to tell the restored mode from the full-screen one.
    DDTestSetScreenSize(1024, 768);
    RecreateDevice();
    DDTestFail(DDTEST_CREATEPRIMARY, DDERR_NOEXCLUSIVEMODE);
    // The mode has already changed when the primary fails, so the caller gets 67 with the display
    // still at 640 x 480. Deleting the device or calling RestoreWindowed must bring the old mode
    // back; both are tried here.
    EXPECT_EQ(g_pDisplayDevice->SetFullScreen(640, 480, 16, nullptr, 1), 67);
    EXPECT_EQ(ReadLog(), "ＤｉｒｅｃｔＸエラー:DDERR_NOEXCLUSIVEMODE\n");

    IDirectDraw* dd = g_pDisplayDevice->m_pDirectDraw;
    // The extra reference keeps DirectDraw alive after the device is deleted, so that the mode can
    // still be read.
    dd->AddRef();
    DDSURFACEDESC mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.dwSize = sizeof(mode);
    dd->GetDisplayMode(&mode);
    EXPECT_EQ(mode.dwWidth, 640u);
    delete g_pDisplayDevice;
    g_pDisplayDevice = nullptr;
    dd->GetDisplayMode(&mode);
    EXPECT_EQ(mode.dwWidth, 1024u);
    EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, 32u);
    dd->Release();

    // Replaces the device deleted above, so the second half and whatever runs after the test have
    // one to work with.
    g_pDisplayDevice = new CDisplayDevice;
    DDTestFail(DDTEST_CREATEPRIMARY, DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(g_pDisplayDevice->SetFullScreen(640, 480, 16, nullptr, 0), 67);
    EXPECT_EQ(g_pDisplayDevice->RestoreWindowed(), 0);
    g_pDisplayDevice->m_pDirectDraw->GetDisplayMode(&mode);
    EXPECT_EQ(mode.dwWidth, 1024u);
}

TEST_F(DisplayDeviceTest, MissingBackBufferReturns68Silently)
{
    DDTestFail(DDTEST_ATTACHED, DDERR_NOTFOUND);
    // The primary was created before the back buffer lookup failed, and it is kept. Unlike the
    // failed primary, which returns 67, this writes nothing to the log.
    EXPECT_EQ(g_pDisplayDevice->SetFullScreen(640, 480, 32, nullptr, 1), 68);
    EXPECT_EQ(ReadLog(), "");
    EXPECT_NE(g_pDisplayDevice->m_pPrimary, nullptr);
    EXPECT_EQ(g_pDisplayDevice->m_pBackBuffer, nullptr);
}

TEST_F(DisplayDeviceTest, DestructionReleasesOnlyTheDevicesReferences)
{
    ASSERT_EQ(g_pDisplayDevice->SetFullScreen(640, 480, 32, nullptr, 1), 0);
    IDirectDrawSurface* primary = g_pDisplayDevice->m_pPrimary;
    primary->AddRef(); // someone else holds the primary too
    delete g_pDisplayDevice;
    g_pDisplayDevice = nullptr;
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    EXPECT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
    // A count of 0 here means the device gave back its own references and left the test's one as
    // the last.
    EXPECT_EQ(primary->Release(), 0u);
}

TEST_F(DisplayDeviceTest, RestoreWindowedOnAWindowedDeviceDoesNothing)
{
    // Comparing call counts shows that no cooperative level is set when there is no full-screen
    // mode to leave.
    const int normal = DDTestCallCount(DDTEST_COOPERATIVE_NORMAL);
    EXPECT_EQ(g_pDisplayDevice->RestoreWindowed(), 0);
    EXPECT_EQ(DDTestCallCount(DDTEST_COOPERATIVE_NORMAL), normal);
}

TEST_F(DisplayDeviceTest, OffscreenSurfaces)
{
    IDirectDrawSurface* s = nullptr;
    ASSERT_EQ(g_pDisplayDevice->CreateOffscreenSurface(&s, 3, 2), 0);
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    s->GetSurfaceDesc(&desc);
    EXPECT_EQ(desc.dwWidth, 3u);
    EXPECT_EQ(desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY, DWORD(DDSCAPS_SYSTEMMEMORY));
    s->Release();
    DDTestFail(DDTEST_CREATESURFACE, DDERR_OUTOFMEMORY);
    // The caller gets the fixed value 10, not the DirectDraw error code.
    EXPECT_EQ(g_pDisplayDevice->CreateOffscreenSurface(&s, 3, 2), 10);
}

TEST_F(DisplayDeviceTest, ErrorLogLines)
{
    vel::ResetQuitState();
    // Success is logged like an error but posts no quit. The function returns the code it was
    // given, so callers can pass it straight on.
    EXPECT_EQ(ReportDirectXError(DD_OK), DD_OK);
    EXPECT_FALSE(vel::IsQuitPosted());
    EXPECT_EQ(ReportDirectXError(1), 1);
    EXPECT_TRUE(vel::IsQuitPosted());
    vel::ResetQuitState();
    // The quit state is checked once for these three codes together, so it shows that at least one
    // of them posted a quit.
    EXPECT_EQ(ReportDirectXError(D3DRMERR_BADALLOC), D3DRMERR_BADALLOC);
    EXPECT_EQ(ReportDirectXError(DDERR_WRONGMODE), DDERR_WRONGMODE);
    EXPECT_EQ(ReportDirectXError(DDERR_INVALIDPARAMS), DDERR_INVALIDPARAMS);
    EXPECT_TRUE(vel::IsQuitPosted());
    vel::ResetQuitState();
    // Codes without a known name are printed in hexadecimal with at least four digits: 1 becomes
    // $0001, while 0x88760001 keeps its eight. Some names are followed by a tab or an explanation,
    // so the text must match byte for byte.
    EXPECT_EQ(ReadLog(), "ＤｉｒｅｃｔＸエラー:DD_OK = ＯＫ！\n"
                         "ＤｉｒｅｃｔＸエラー:$0001  未定義のエラーです！\n"
                         "ＤｉｒｅｃｔＸエラー:D3DRMERR_BADALLOC\t\n"
                         "ＤｉｒｅｃｔＸエラー:DDERR_WRONGMODE = 異なったモードで作られたため、\n"
                         "このサーフェスはリストアすることが出来ない！\n"
                         "ＤｉｒｅｃｔＸエラー:DDERR_INVALIDPARAMS\n");
    EXPECT_EQ(std::string(DirectXErrorText(DDERR_SURFACELOST)), "DDERR_SURFACELOST");
    EXPECT_EQ(std::string(DirectXErrorText(D3DRMERR_BADPMDATA)), "D3DRMERR_BADPMDATA");
    EXPECT_EQ(std::string(DirectXErrorText(HRESULT(0x88760001u))), "$88760001  未定義のエラーです！");
}

} // namespace
