// The desktop's top-level windows and window properties as another process
// sees them (through the X server), within one process.
#include "platform/window/WinUser.h"
#include "support/WindowTest.h"

#include <cstdint>
#include <string>

namespace {

class DesktopWindows : public WindowTest {};

TEST_F(DesktopWindows, APropertyOfATopLevelWindowIsReadableFromOutside)
{
    HWND h = CreateWindowEx(0, "VelTest", "property owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 120, 60,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    const std::string name = "/opt/velmoria test/" + std::to_string(reinterpret_cast<uintptr_t>(h)) + "/Velmoria";
    HANDLE value = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x123456789ull));
    ASSERT_TRUE(SetProp(h, name.c_str(), value));
    EXPECT_EQ(GetProp(h, name.c_str()), value);

    // Its native id is what another process holds: the property is on it.
    HWND outside = reinterpret_cast<HWND>(static_cast<uintptr_t>(vel::GetNativeWindowId(h)));
    EXPECT_EQ(GetProp(outside, name.c_str()), value);
    EXPECT_EQ(GetProp(outside, (name + "x").c_str()), nullptr);

    // The walk over the desktop's top-level windows meets it.
    HWND found = nullptr;
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetProp(w, name.c_str())) {
            found = w;
            break;
        }
    EXPECT_EQ(found, h);

    // A new frame (the caption goes) keeps the property on the new native window.
    SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) & ~WS_CAPTION);
    outside = reinterpret_cast<HWND>(static_cast<uintptr_t>(vel::GetNativeWindowId(h)));
    EXPECT_EQ(GetProp(outside, name.c_str()), value);

    EXPECT_EQ(RemoveProp(h, name.c_str()), value);
    EXPECT_EQ(GetProp(h, name.c_str()), nullptr);
    EXPECT_EQ(GetProp(outside, name.c_str()), nullptr);
    DestroyWindow(h);
}

TEST_F(DesktopWindows, FindWindowAndTheLastActivePopup)
{
    HWND main = CreateWindowEx(0, "VelTest", "finder main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 120, 60,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(FindWindow(nullptr, "finder main"), main);
    EXPECT_EQ(FindWindow("veltest", "finder main"), main);
    EXPECT_EQ(FindWindow("Other", "finder main"), nullptr);
    EXPECT_EQ(FindWindow(nullptr, "no such window anywhere"), nullptr);

    EXPECT_EQ(GetLastActivePopup(main), main);
    HWND popup = CreateWindowEx(0, "VelTest", "finder popup", WS_POPUP | WS_VISIBLE, 30, 30, 60, 30, main, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetLastActivePopup(main), popup);
    ShowWindow(popup, SW_HIDE);
    EXPECT_EQ(GetLastActivePopup(main), main);
    DestroyWindow(popup);
    DestroyWindow(main);
}

} // namespace
