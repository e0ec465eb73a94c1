// A small client of the X server for the tools and the end-to-end tests:
// reads the pixels of the screen or a window, finds the windows of a
// process, makes plain windows, and sends input through the XTest extension
// as a person's mouse and keyboard would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

struct XRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class XServer {
public:
    // display: a display name, or null for $DISPLAY.
    explicit XServer(const char* display = nullptr);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool IsOpen() const { return m_c != nullptr; }
    uint32_t Root() const { return m_root; }
    int ScreenWidth() const { return m_width; }
    int ScreenHeight() const { return m_height; }

    // Pixels as 0x00RRGGBB, row by row, of the rectangle in the window's
    // coordinates (what the screen shows there, children included); empty
    // when the window is gone or the rectangle lies outside it.
    std::vector<uint32_t> Grab(uint32_t window, const XRect& rect);
    std::vector<uint32_t> GrabScreen() { return Grab(m_root, {0, 0, m_width, m_height}); }

    // Window facts; false or empty when the window is gone.
    bool Exists(uint32_t window);
    bool IsViewable(uint32_t window);
    // The window's rectangle in root coordinates.
    bool Geometry(uint32_t window, XRect& rect);
    std::string Title(uint32_t window);
    uint32_t Parent(uint32_t window);
    std::vector<uint32_t> Children(uint32_t window);
    // Viewable windows of the tree below root whose _NET_WM_PID is pid, top-level
    // ones first.
    std::vector<uint32_t> WindowsOfProcess(uint32_t pid);

    // A plain top-level window filled with the colour (0x00RRGGBB), shown.
    uint32_t CreateWindow(const XRect& rect, uint32_t colour);
    void DestroyWindow(uint32_t window);
    // Gives the keyboard focus to the window (as a click on it in a desktop
    // without a window manager would).
    void Focus(uint32_t window);
    // The window that has the keyboard focus (0 for none).
    uint32_t FocusedWindow();
    // Asks a window to close as a window manager does (WM_DELETE_WINDOW).
    bool RequestClose(uint32_t window);
    // Gives the window a new size, its corner staying where it is.
    void Resize(uint32_t window, int width, int height);
    // Cuts the connection of the client that made the window, as xkill does.
    void KillClient(uint32_t window);

    // Input through XTest; false without the extension.
    bool HasXTest();
    bool MovePointer(int x, int y);
    bool Click(int button);
    // Presses and releases a key by its keysym (for example 0xFF1B Escape),
    // with Alt held when asked; false when no key of the keyboard gives it.
    bool PressKey(uint32_t keysym, bool alt = false);
    // Presses (down) or releases a key by its keysym and leaves it so.
    bool HoldKey(uint32_t keysym, bool down);

    // Waits until the server has handled every request sent so far.
    void Sync();

private:
    uint8_t KeycodeOf(uint32_t keysym);
    uint32_t Atom(const char* name);

    xcb_connection_t* m_c = nullptr;
    uint32_t m_root = 0;
    int m_width = 0, m_height = 0;
    int m_xtest = -1;
};
