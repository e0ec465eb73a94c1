// Inside the display layer: frames shown through memory shared with the X
// server. The presenter keeps an X window of its own over a part of a
// program window; the blitter stretches each frame straight into a shared
// image of that window's size, and the server copies the image onto the
// window. Nothing goes through the connection's socket but the request, and
// the image is no backing store of the window: the program window's own
// paints are clipped away where the presenter's window lies.
#pragma once

#include "platform/display/Blitter.h"

#include <cstdint>
#include <functional>

class ShmPresenter {
public:
    // A presenter over the rectangle of the X window `parent` (in its
    // coordinates). Null when the server has no shared memory for this
    // program (another machine's server, or no such extension), the
    // window's pixels are not 32-bit xRGB, or the rectangle is empty.
    // `exposed` is called when the server asks for the picture again.
    static ShmPresenter* Create(uint32_t parent, int x, int y, int width, int height,
                                std::function<void()> exposed);
    ~ShmPresenter();
    ShmPresenter(const ShmPresenter&) = delete;
    ShmPresenter& operator=(const ShmPresenter&) = delete;

    // Moves and sizes the window; false when the new image cannot be had
    // (the presenter is then of no further use).
    bool SetGeometry(int x, int y, int width, int height);
    void SetVisible(bool visible);

    // Stretches the frame over the whole window (null: the window shows
    // black) and hands it to the server without waiting for it. A present
    // after it waits until the server has read the image before writing.
    void Present(const BlitBuffer* frame);
    // Hands the image as the last present left it to the server again, in
    // one piece (the server's own share of a present); false when no frame
    // was presented since the image was made.
    bool Recopy();
    // Waits until the server has shown everything presented.
    void Finish();

private:
    ShmPresenter() = default;
    struct Impl;
    Impl* m_impl = nullptr;
};
