// Inside the display layer: the borderless full-screen window that shows the
// primary surface of a full-screen mode, scaled to the real screen. With the
// program's own top-level window (the one that took the display
// exclusively) the frames fill that window, which then covers the screen on
// top and gets the input; without one the layer opens a window of its own.
#pragma once

#include "platform/core/Types.h"

class FullScreenWindow {
public:
    // Null when the program has no window system (no application object).
    static FullScreenWindow* Open(int width, int height, HWND owner = nullptr);
    ~FullScreenWindow();

    // Shows the frame in that memory from the next paint on (it is read, not
    // copied, so it must stay until Forget or the next Show).
    void Show(const BYTE* bits, LONG pitch, int width, int height, int bitCount);
    // Lets go of the frame when it is in that memory; the window shows black.
    void Forget(const BYTE* bits);
    // Paints at once and waits until the window system has the picture;
    // false when the window is not shown.
    bool PaintNow();
    // Sends the shared image as it stands again and waits for it; false
    // without one.
    bool RecopyNow();
    // Whether the frames go through memory shared with the X server.
    bool PresentsShared() const;
    // For the test hook: shown, and the last frame's size and pixel.
    bool Describe(int* frameWidth, int* frameHeight, int x, int y, DWORD* rgb) const;
    static FullScreenWindow* Current();

private:
    FullScreenWindow() = default;
    struct Impl;
    Impl* m_impl = nullptr;
};
