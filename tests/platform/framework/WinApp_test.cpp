/*
 * Exercises the application object, a message-mapped window, and window-class registration through
 * the framework's public calls. Settings go to a temporary folder, so two application objects
 * living one after the other can show that values outlast the object that wrote them. The window
 * tests build on one fixture, create small windows and read pixels directly from the back image to
 * see what painting produced. Windows, brushes and registered classes are released by hand, while
 * objects with a limited life are bounded by inner scopes.
 */
#include "platform/framework/CPaintDC.h"
#include "platform/framework/CWinApp.h"
#include "platform/gdi/Gdi.h"
#include "platform/registry/Registry.h"
#include "support/TempFolder.h"
#include "support/WindowTest.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("Velmoria") {}
    int m_exitCalls = 0;
    int ExitInstance() override
    {
        // Counts the call, then hands the base class's result on unchanged, so the override cannot
        // alter an exit code.
        ++m_exitCalls;
        return CWinApp::ExitInstance();
    }
};

TEST(WinApp, ProfileValuesRoundTripUnderTheRegistryKey)
{
    TempFolder folder;
    vel_registry_test::SetFolder(folder.Path().c_str());
    {
        // The inner scope ends this object's life before the check that no application is current
        // any more.
        CTestApp app;
        EXPECT_EQ(AfxGetApp(), &app);
        app.SetRegistryKey("Vudare Dozav");
        EXPECT_STREQ(app.m_pszProfileName, "Velmoria");
        EXPECT_EQ(app.GetProfileInt("Config", "App Flag", 3), 3u);             // missing: the default
        EXPECT_EQ(app.GetProfileString("Config", "Edit Exe Movie", "none"), CString("none"));
        EXPECT_TRUE(app.WriteProfileInt("Config", "MainFrame left", -200));
        EXPECT_TRUE(app.WriteProfileString("Config", "Edit Exe Movie", "/usr/bin/動画"));
        // GetProfileInt returns an unsigned value, so a stored -200 has to be cast back to int
        // before it compares equal.
        EXPECT_EQ(static_cast<int>(app.GetProfileInt("Config", "MainFrame left", 0)), -200);
        EXPECT_EQ(app.GetProfileString("Config", "Edit Exe Movie"), CString("/usr/bin/動画"));
        EXPECT_TRUE(app.WriteProfileString("Config", "Edit Exe Movie", nullptr));  // deletes the entry
        EXPECT_EQ(app.GetProfileString("Config", "Edit Exe Movie", "x"), CString("x"));
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    {
        // Another run of the program finds what the first one stored.
        CTestApp again;
        again.SetRegistryKey("Vudare Dozav");
        EXPECT_EQ(static_cast<int>(again.GetProfileInt("Config", "MainFrame left", 0)), -200);
    }
    vel_registry_test::SetFolder(nullptr);
}

class WinAppWindows : public WindowTest {};

TEST_F(WinAppWindows, RunEndsWithTheQuitCodeOfAQuitPostedBeforeIt)
{
    CTestApp app;
    // The quit message is already queued when the loop starts, so Run must still fetch it and hand
    // back its code, 2.
    PostQuitMessage(2);
    EXPECT_EQ(app.Run(), 2);
    EXPECT_EQ(app.m_exitCalls, 1);
    // The host application keeps numbers in the C locale.
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", 1.5);
    EXPECT_STREQ(text, "1.500");
    EXPECT_EQ(std::atof("2.25"), 2.25);
}

class CPaintedWnd : public CWnd {
public:
    int m_paints = 0;
    void OnPaint()
    {
        ++m_paints;
        CPaintDC dc(this);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT r = {2, 2, 6, 6};
        FillRect(dc.m_hDC, &r, red);
        DeleteObject(red);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(WinAppWindows, PaintAndClientContextsDrawIntoTheBackImage)
{
    CPaintedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "VelTest", "paint", WS_POPUP | WS_VISIBLE, 10, 10, 20, 20, nullptr, nullptr));
    // A paint may take several rounds of events to arrive. The loop stops at the first one, and
    // the limit of 200 keeps a failure from hanging the test.
    for (int i = 0; i < 200 && wnd.m_paints == 0; ++i) {
        vel::ProcessPendingEvents();
        wnd.UpdateWindow();
    }
    ASSERT_GT(wnd.m_paints, 0);
    DWORD* bits = nullptr;
    int w = 0, h = 0, pitch = 0;
    ASSERT_TRUE(vel::GetWindowBackImage(wnd.m_hWnd, &bits, &w, &h, &pitch));
    EXPECT_EQ(w, 20);
    // The pitch is in bytes and the pointer steps in 4-byte pixels, hence the division. Pixel (3,
    // 3) lies inside the red square, which covers 2 to 5, and (10, 10) lies outside. The mask
    // drops the unused top byte.
    EXPECT_EQ(bits[3 * (pitch / 4) + 3] & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(bits[10 * (pitch / 4) + 10] & 0xFFFFFF, 0xFF0000u);

    CDC* dc = wnd.GetDC();
    ASSERT_NE(dc, nullptr);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT r = {10, 10, 12, 12};
    FillRect(dc->m_hDC, &r, blue);
    DeleteObject(blue);
    wnd.ReleaseDC(dc);
    // Reads through the pointer obtained before the drawing: the client context writes to the same
    // pixels, without another paint message.
    EXPECT_EQ(bits[10 * (pitch / 4) + 10] & 0xFFFFFF, 0x0000FFu);
    wnd.DestroyWindow();
}

} // namespace

namespace {

int g_classCreates = 0;
LRESULT CountingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CREATE)
        ++g_classCreates;
    return DefWindowProc(h, msg, wp, lp);
}

TEST_F(WinAppWindows, RegisteredClassesGiveTheirProcedureCursorAndBackground)
{
    WNDCLASS wc = {};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "VelCountingClass";
    wc.hCursor = LoadCursor(nullptr, IDC_CROSS);
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(&wc), 0);  // once only
    // The name is spelled in lower case on purpose: class names are matched without regard to
    // case.
    HWND h = CreateWindowEx(0, "velcountingclass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    EXPECT_EQ(g_classCreates, 1);
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClass("VelCountingClass", nullptr));

    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    LPCTSTR name = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW), black);
    // Equal style, cursor and background must yield the same name again, so repeated registration
    // does no harm.
    EXPECT_STREQ(name, AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW), black));
    WNDCLASS info = {};
    ASSERT_TRUE(GetClassInfo(nullptr, name, &info));
    EXPECT_EQ(info.hbrBackground, black);
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, name, "saver", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    wnd.DestroyWindow();
}

} // namespace
