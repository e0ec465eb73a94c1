// Keyboard state, mouse capture, cursors, icons, dialog fonts and the host
// application object.
#include "platform/window/WindowInternal.h"

#include "platform/gdi/Gdi.h"
#include "platform/resources/Resources.h"
#include "platform/window/Icons.h"

#include <xcb/xcb.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPointer>
#include <QListWidget>
#include <QSlider>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <thread>

#include <xcb/xcb.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace vel {
namespace win {

namespace {

// Keeps the process-wide state behind the keyboard, capture, cursor, icon and font calls and
// translates it to and from Qt. Icon and font handles are one-based positions in tables that grow
// but do not shrink, so null names no entry. Key changes are written to g_keys and read back by
// GetKeyState. EnsureApplication creates the QApplication; the cursor calls ask HaveApplication
// first and do without Qt until then. The functions for tests find a window's widget and send Qt
// events straight to it. The tables and counters have no lock of their own.
BYTE g_keys[256];  // bit 7 down, bit 0 toggled
HWND g_capture = nullptr;
HCURSOR g_cursor = nullptr;
// The pointer is shown while this is zero or more; ShowCursor moves it by one per call.
int g_cursorCount = 0;

// One icon or cursor. A system cursor has an empty image and is drawn from systemShape; the others
// have -1 there and are drawn from the image.
struct IconEntry {
    QImage image;
    POINT hotSpot;
    bool cursor;
    int systemShape;  // a Qt cursor shape for the system cursors, else -1
};
// Adding an entry may move the others, so a pointer from IconOf must not be kept across a
// push_back.
std::vector<IconEntry> g_icons;
std::vector<QFont> g_fonts;

// Index 0 becomes handle 1, which keeps null free to mean no icon.
HICON IconHandle(size_t index) { return reinterpret_cast<HICON>(static_cast<uintptr_t>(index + 1)); }
// Undoes IconHandle: handle 1 gives g_icons[0]. Null and values past the end give a null pointer,
// which callers must check.
IconEntry* IconOf(HICON h)
{
    uintptr_t i = reinterpret_cast<uintptr_t>(h);
    return (i >= 1 && i <= g_icons.size()) ? &g_icons[i - 1] : nullptr;
}

} // namespace

// Adds a new entry on each call, even for a picture already in the table, so the handle returned
// is not shared with an earlier one.
HICON IconFromImage(const QImage& image, POINT hotSpot, bool cursor)
{
    g_icons.push_back({image, hotSpot, cursor, -1});
    return IconHandle(g_icons.size() - 1);
}

// The result is a null QImage for an unknown handle, for a destroyed icon and also for a system
// cursor, which has no picture of its own.
QImage IconImage(HICON icon)
{
    IconEntry* e = IconOf(icon);
    return e ? e->image : QImage();
}

// On false the caller's point is left as it was.
bool IconHotSpot(HICON icon, POINT* hotSpot)
{
    IconEntry* e = IconOf(icon);
    if (!e)
        return false;
    *hotSpot = e->hotSpot;
    return true;
}

// An unknown or null handle gives Qt's default font, so callers need no check of their own.
QFont FontOf(HFONT font)
{
    uintptr_t i = reinterpret_cast<uintptr_t>(font);
    return (i >= 1 && i <= g_fonts.size()) ? g_fonts[i - 1] : QFont();
}

HFONT FontHandle(const QFont& font)
{
    // Equal fonts share one handle, so creating the same dialog font again does not lengthen the
    // table. Entries must not be reordered or removed, since a handle is a position.
    for (size_t i = 0; i < g_fonts.size(); ++i)
        if (g_fonts[i] == font)
            return reinterpret_cast<HFONT>(static_cast<uintptr_t>(i + 1));
    g_fonts.push_back(font);
    return reinterpret_cast<HFONT>(static_cast<uintptr_t>(g_fonts.size()));
}

// Records a key going down or up. The toggle bit flips on the change from up to down and not on
// auto-repeat: starting at 0x00, a press gives 0x81, a repeat leaves 0x81, the release gives 0x01
// and the next press 0x80.
void NoteKey(int vk, bool down)
{
    vk &= 0xFF;
    if (down) {
        if (!(g_keys[vk] & 0x80))
            g_keys[vk] ^= 0x01;
        g_keys[vk] |= 0x80;
    } else {
        g_keys[vk] &= static_cast<BYTE>(~0x80);
    }
}

// Sets both bits outright, without the flip NoteKey makes, for a state that is already known.
void SeedKey(int vk, bool down, bool toggled)
{
    vk &= 0xFF;
    g_keys[vk] = static_cast<BYTE>((down ? 0x80 : 0) | (toggled ? 0x01 : 0));
}

// Brings the down bits of the three modifier keys in line with a Qt modifier mask. The toggle bits
// stay as they are, since no key press is being counted here.
void SyncModifiers(unsigned modifiers)
{
    auto set = [](int vk, bool down) {
        if (down)
            g_keys[vk] |= 0x80;
        else
            g_keys[vk] &= static_cast<BYTE>(~0x80);
    };
    set(VK_SHIFT, modifiers & Qt::ShiftModifier);
    set(VK_CONTROL, modifiers & Qt::ControlModifier);
    set(VK_MENU, modifiers & Qt::AltModifier);
}

// Translates a Qt key to a Windows virtual key, or 0 where there is no counterpart. The extended
// flag is set for the keypad's Enter and for the navigation keys outside the keypad.
int VirtualKeyFromQt(int key, unsigned modifiers, bool* extended)
{
    *extended = false;
    bool keypad = (modifiers & Qt::KeypadModifier) != 0;
    // Qt's codes for letters and digits are the ASCII ones, and so are the virtual keys, so they
    // pass through unchanged: Key_A is 0x41 in both.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    // The same digit has two virtual keys: 5 on the main row stays 0x35, while 5 on the keypad
    // becomes VK_NUMPAD0 + 5.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return: return VK_RETURN;
    // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return. Both become
    // VK_RETURN, so the extended flag is what tells them apart.
    case Qt::Key_Enter: *extended = true; return VK_RETURN;
    case Qt::Key_Space: return VK_SPACE;
    // With the keypad modifier this is the keypad key doing navigation; without it, the separate
    // key, which Windows marks as extended.
    case Qt::Key_Insert: *extended = !keypad; return VK_INSERT;
    case Qt::Key_Delete: *extended = !keypad; return VK_DELETE;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Home: *extended = !keypad; return VK_HOME;
    case Qt::Key_End: *extended = !keypad; return VK_END;
    case Qt::Key_Left: *extended = !keypad; return VK_LEFT;
    case Qt::Key_Up: *extended = !keypad; return VK_UP;
    case Qt::Key_Right: *extended = !keypad; return VK_RIGHT;
    case Qt::Key_Down: *extended = !keypad; return VK_DOWN;
    case Qt::Key_PageUp: *extended = !keypad; return VK_PRIOR;
    case Qt::Key_PageDown: *extended = !keypad; return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    // Off the keypad, asterisk shares 0xBA with colon and plus shares 0xBB with semicolon, as
    // these pairs sit on one key of a Japanese keyboard.
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : 0xBA;
    case Qt::Key_Plus: return keypad ? VK_ADD : 0xBB;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : 0xBE;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : 0xBF;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Semicolon: return 0xBB;
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_At: return 0xC0;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_AsciiCircum: return 0xDE;
    }
    return 0;
}

// The window holding the capture may have gone since SetCapture. The stale handle is dropped here
// on the next question, so callers get a window that Find knows or null.
HWND CaptureWindow()
{
    if (g_capture && !Find(g_capture))
        g_capture = nullptr;
    return g_capture;
}

// Shows the current cursor on a widget. With no cursor set, or an unknown handle, the widget loses
// its own cursor and shows the one it inherits.
void ApplyCursor(QWidget* widget)
{
    IconEntry* e = IconOf(g_cursor);
    if (!e) {
        widget->unsetCursor();
        return;
    }
    if (e->systemShape >= 0)
        widget->setCursor(QCursor(static_cast<Qt::CursorShape>(e->systemShape)));
    else
        widget->setCursor(QCursor(QPixmap::fromImage(e->image), e->hotSpot.x, e->hotSpot.y));
}

} // namespace win

namespace {

// A connection to the X server, kept open while the host library makes its
// own: a server that loses its last client resets and refuses connections
// for a moment.
xcb_connection_t* ConnectDisplay()
{
    // Ten attempts with a pause of 100 ms after each failure, so the pauses add up to about one
    // second before giving up.
    for (int attempt = 0; attempt < 10; ++attempt) {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        // xcb_connect hands back an object even when connecting failed, so the error has to be
        // asked for, and the failed object still has to be released below.
        if (c && !xcb_connection_has_error(c))
            return c;
        if (c)
            xcb_disconnect(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

// An unset QT_QPA_PLATFORM counts as X, as does exactly "xcb"; another value, such as "offscreen",
// needs no X server.
bool NeedsX()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return !(platform && std::strcmp(platform, "xcb") != 0);
}

} // namespace

// Tells whether an application could be shown, without creating one. The connection made here is a
// probe and is closed again at once.
bool HaveDisplay()
{
    if (win::HaveApplication() || !NeedsX())
        return true;
    if (!std::getenv("DISPLAY"))
        return false;
    xcb_connection_t* c = ConnectDisplay();
    if (c)
        xcb_disconnect(c);
    return c != nullptr;
}

// Creates the QApplication once; later calls return true at the first check. The caller's argc and
// argv must outlive the application, because Qt keeps references to them.
bool EnsureApplication(int* argc, char** argv)
{
    if (win::HaveApplication())
        return true;
    // Qt allows one application object per process, so if another kind already exists, a second
    // one cannot be made.
    if (QCoreApplication::instance())
        return false;
    // Held across the QApplication constructor and released after it, so the server has a client
    // at every moment in between.
    xcb_connection_t* hold = nullptr;
    if (NeedsX()) {
        if (!std::getenv("DISPLAY") || !(hold = ConnectDisplay()))
            return false;
    }
    // Without a session bus the bus library would start one itself, forking
    // a helper from this process, which already runs threads: a child forked
    // while another thread holds the allocator's lock can hang before it
    // execs, and with it the first window shown (the accessibility bridge
    // waits for that bus). Without a session there is no one to talk to.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    // Static because QApplication keeps referring to these values after its constructor returns.
    static int s_argc = 1;
    static char s_name[] = "velmoria";
    static char* s_argv[] = {s_name, nullptr};
    new QApplication(argc ? *argc : s_argc, argv ? argv : s_argv);
    if (hold)
        xcb_disconnect(hold);
    // Qt takes the user's locale; numbers in files and scripts use a dot.
    std::setlocale(LC_NUMERIC, "C");
    // Closing the last window would otherwise end Qt's event loop; when to quit is left to the
    // program.
    QApplication::setQuitOnLastWindowClosed(false);
    // The screen device's size (HORZRES, VERTRES) is the real screen's.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        // A screen without a usable size leaves the earlier metrics in place.
        if (g.width() > 0 && g.height() > 0)
            SetScreenMetrics(g.width(), g.height(), ::GetDeviceCaps(nullptr, BITSPIXEL));
    }
    // Keys held while the program starts count as held.
    win::SeedKeyStateFromServer();
    return true;
}

// Presses a button as a user would, so its click handlers run. A disabled button, another kind of
// widget or an unknown window is passed over.
void ClickControl(HWND hWnd)
{
    win::Window* w = win::Find(hWnd);
    if (!w || !w->widget)
        return;
    if (auto* b = qobject_cast<QAbstractButton*>(w->widget.data()))
        if (b->isEnabled())
            b->click();
}

// Selects an entry in a combo box, list box or list view by index; other widgets are left alone.
void ChooseItem(HWND hWnd, int index)
{
    win::Window* w = win::Find(hWnd);
    if (!w || !w->widget)
        return;
    if (auto* c = qobject_cast<QComboBox*>(w->widget.data())) {
        // Setting the index from code does not raise activated, which Qt keeps for a choice by the
        // user, so it is emitted by hand for the handlers that wait for it.
        c->setCurrentIndex(index);
        emit c->activated(index);
    } else if (auto* l = qobject_cast<QListWidget*>(w->widget.data())) {
        l->setCurrentRow(index);
    } else if (QAbstractItemView* v = win::ListViewOf(hWnd)) {
        // The index is a row; column 0 stands for it, and the Rows flag extends the selection over
        // the whole row while the earlier selection is cleared.
        v->selectionModel()->setCurrentIndex(v->model()->index(index, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void MoveSlider(HWND hWnd, int pos)
{
    win::Window* w = win::Find(hWnd);
    if (!w || !w->widget)
        return;
    if (auto* s = qobject_cast<QSlider*>(w->widget.data())) {
        // Acts out a drag: the slider counts as held while the position changes and is then let
        // go, so handlers for press, move and release see the order a user would cause.
        s->setSliderDown(true);
        s->setSliderPosition(pos);
        s->triggerAction(QAbstractSlider::SliderMove);
        s->setSliderDown(false);
    }
}

namespace {

// The way back from VirtualKeyFromQt for a smaller set of keys: letters, digits, F1 to F12,
// navigation, editing and modifiers. For the rest it returns 0, and PressKeyForTest then sends
// nothing.
int QtKeyFromVirtualKey(int vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_RETURN: return Qt::Key_Return;
    case VK_TAB: return Qt::Key_Tab;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_SPACE: return Qt::Key_Space;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    }
    return 0;
}

// Timestamp for made-up events, raised before each use, so a later event carries a later time. The
// key, SendMouse and wheel functions share it.
ulong g_testTime = 1;

} // namespace

// Sends a key press and its release to the window's widget. The modifiers are MK_SHIFT, MK_CONTROL
// and 0x20 for Alt; they go into the Qt event, and g_keys is not written here.
void PressKeyForTest(HWND hWnd, int vk, UINT modifiers)
{
    win::Window* w = win::Find(hWnd);
    int key = QtKeyFromVirtualKey(vk);
    if (!w || !w->widget || !key)
        return;
    Qt::KeyboardModifiers mods;
    if (modifiers & MK_SHIFT) mods |= Qt::ShiftModifier;
    if (modifiers & MK_CONTROL) mods |= Qt::ControlModifier;
    if (modifiers & 0x20) mods |= Qt::AltModifier;
    QString text;
    // Letters carry text unless Ctrl or Alt is held. Virtual keys are capitals, so without Shift
    // 'A' becomes 65 - 65 + 97, which is 'a'.
    if (vk >= 'A' && vk <= 'Z' && !(mods & (Qt::ControlModifier | Qt::AltModifier)))
        text = QChar((mods & Qt::ShiftModifier) ? vk : vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9')
        text = QChar(vk);
    else if (vk == VK_SPACE)
        text = QStringLiteral(" ");
    QPointer<QWidget> target = w->widget.data();
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    press.setTimestamp(++g_testTime);
    QCoreApplication::sendEvent(target, &press);
    // Handling the press may delete the widget, for example when a key closes its dialog. The
    // QPointer is then null and the release has nowhere to go.
    if (!target)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    release.setTimestamp(++g_testTime);
    QCoreApplication::sendEvent(target, &release);
}

// A plain click, or a plain move when button is 0. Unlike SendMouse it keeps no button state,
// follows no grab and does not look for a list's viewport.
void MouseForTest(HWND hWnd, int button, int x, int y)
{
    win::Window* w = win::Find(hWnd);
    if (!w || !w->widget)
        return;
    QPointer<QWidget> target = w->widget.data();
    QPointF local(x, y);
    QPointF global = target->mapToGlobal(local);
    if (!button) {
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, QGuiApplication::mouseButtons(), Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        return;
    }
    // A nonzero button other than the right or middle one counts as left.
    Qt::MouseButton b = button == VK_RBUTTON ? Qt::RightButton : button == VK_MBUTTON ? Qt::MiddleButton : Qt::LeftButton;
    QMouseEvent press(QEvent::MouseButtonPress, local, global, b, b, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    if (!target)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, b, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

namespace {

// Buttons that SendMouse regards as down. They last from one call to the next, so a drag can be
// built from separate down, move and up calls.
Qt::MouseButtons g_testButtons;
// The widget that took the press: while a button is down the pointer's
// events go to it, wherever the pointer is (the host's implicit grab).
QPointer<QWidget> g_grab;

Qt::MouseButton HostButton(int button)
{
    return button == VK_RBUTTON ? Qt::RightButton : button == VK_MBUTTON ? Qt::MiddleButton : Qt::LeftButton;
}

// The same bits as PressKeyForTest takes: MK_SHIFT, MK_CONTROL and 0x20 for Alt.
Qt::KeyboardModifiers HostModifiers(UINT modifiers)
{
    Qt::KeyboardModifiers mods;
    if (modifiers & MK_SHIFT) mods |= Qt::ShiftModifier;
    if (modifiers & MK_CONTROL) mods |= Qt::ControlModifier;
    if (modifiers & 0x20) mods |= Qt::AltModifier;
    return mods;
}

// The modifier keys are down while one event is delivered.
class HeldModifiers {
public:
    // Saves the three key bytes whole, then sets the down bit for the requested modifiers. A
    // modifier already down stays down even when it was not asked for.
    explicit HeldModifiers(UINT modifiers)
    {
        static const int keys[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
        static const UINT bits[] = {MK_SHIFT, MK_CONTROL, 0x20};
        for (int i = 0; i < 3; ++i) {
            m_saved[i] = win::g_keys[keys[i]];
            if (modifiers & bits[i])
                win::g_keys[keys[i]] |= 0x80;
        }
    }
    // Puts the saved bytes back in the order of the keys array. A change made to these three keys
    // while the event was handled is overwritten.
    ~HeldModifiers()
    {
        win::g_keys[VK_SHIFT] = m_saved[0];
        win::g_keys[VK_CONTROL] = m_saved[1];
        win::g_keys[VK_MENU] = m_saved[2];
    }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

private:
    BYTE m_saved[3];
};

// Delivers one mouse event in fixed steps: find the widget, redirect it to the list's viewport or
// the grab, update the button state, then send. The state changes first, so a handler that asks
// GetKeyState sees the button as it is after the event.
void SendMouse(HWND hWnd, QEvent::Type type, Qt::MouseButton button, int x, int y, UINT modifiers)
{
    win::Window* w = win::Find(hWnd);
    if (!w || !w->widget)
        return;
    QPointer<QWidget> target = w->widget.data();
    QPointF local(x, y);
    QPointF global = target->mapToGlobal(local);
    // A list's items are on its viewport, where the user's mouse reaches them.
    if (QAbstractItemView* list = win::ListViewOf(hWnd)) {
        QPoint inside = list->viewport()->mapFrom(list, QPoint(x, y));
        // A point outside the viewport, such as on the list's frame, stays with the list itself
        // and keeps its coordinates.
        if (list->viewport()->rect().contains(inside)) {
            target = list->viewport();
            local = inside;
        }
    }
    // While a button is down the events go to the widget that took the
    // press, wherever the pointer is (the host's implicit grab).
    Qt::MouseButtons before = g_testButtons;
    // The first button to go down decides who has the grab.
    if (type == QEvent::MouseButtonPress && before == Qt::NoButton) {
        g_grab = target;
    } else if (type != QEvent::MouseButtonPress && before != Qt::NoButton && g_grab) {
        // The screen position was worked out from the original widget, so the same point can be
        // expressed in the grabbing widget's coordinates, even when it lies outside that widget.
        target = g_grab;
        local = g_grab->mapFromGlobal(global);
    }
    // The button's state as the user's press gives it, also where the
    // event reaches no window of ours (a list's items).
    int vk = button == Qt::RightButton ? VK_RBUTTON : button == Qt::MiddleButton ? VK_MBUTTON : VK_LBUTTON;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        // Changed before the event is built, because Qt's button set includes the button on its
        // press and leaves it out on its release.
        g_testButtons |= button;
        win::NoteKey(vk, true);
    } else if (type == QEvent::MouseButtonRelease) {
        g_testButtons &= ~Qt::MouseButtons(button);
        win::NoteKey(vk, false);
        // The grab ends with the last button. The target was already chosen above, so this release
        // still reaches the widget that took the press.
        if (g_testButtons == Qt::NoButton)
            g_grab = nullptr;
    }
    if (!target)
        return;
    // Must live until sendEvent returns, so that handlers reading the key table find the modifiers
    // down.
    HeldModifiers held(modifiers);
    QMouseEvent e(type, local, global, button, g_testButtons, HostModifiers(modifiers));
    e.setTimestamp(++g_testTime);
    QCoreApplication::sendEvent(target, &e);
}

} // namespace

void MouseDownForTest(HWND hWnd, int button, int x, int y, UINT modifiers)
{
    SendMouse(hWnd, QEvent::MouseButtonPress, HostButton(button), x, y, modifiers);
}

void MouseMoveForTest(HWND hWnd, int x, int y, UINT modifiers)
{
    // A move has no button of its own; the event still reports those in g_testButtons, which is
    // what makes it a drag.
    SendMouse(hWnd, QEvent::MouseMove, Qt::NoButton, x, y, modifiers);
}

void MouseUpForTest(HWND hWnd, int button, int x, int y, UINT modifiers)
{
    SendMouse(hWnd, QEvent::MouseButtonRelease, HostButton(button), x, y, modifiers);
}

// Follows Qt's order for a double click: press, release, double click, release. The double-click
// event takes the place of a second press.
void DoubleClickForTest(HWND hWnd, int button, int x, int y, UINT modifiers)
{
    Qt::MouseButton b = HostButton(button);
    SendMouse(hWnd, QEvent::MouseButtonPress, b, x, y, modifiers);
    SendMouse(hWnd, QEvent::MouseButtonRelease, b, x, y, modifiers);
    SendMouse(hWnd, QEvent::MouseButtonDblClick, b, x, y, modifiers);
    SendMouse(hWnd, QEvent::MouseButtonRelease, b, x, y, modifiers);
}

// Turns the wheel by delta, with 120 for one notch in both Windows and Qt. The event goes to the
// window's own widget, with no redirection to a viewport or grab.
void WheelForTest(HWND hWnd, int delta, int x, int y, UINT modifiers)
{
    win::Window* w = win::Find(hWnd);
    if (!w || !w->widget)
        return;
    QPointer<QWidget> target = w->widget.data();
    QPointF local(x, y);
    QPointF global = target->mapToGlobal(local);
    HeldModifiers held(modifiers);
    QWheelEvent e(local, global, QPoint(), QPoint(0, delta), g_testButtons, HostModifiers(modifiers),
                  Qt::NoScrollPhase, false);
    e.setTimestamp(++g_testTime);
    QCoreApplication::sendEvent(target, &e);
}

// Replaces the whole text of a single-line or multi-line edit field, since the old text is
// selected before the new is inserted. Other widgets are left alone.
void TypeText(HWND hWnd, const char* cp932Text)
{
    win::Window* w = win::Find(hWnd);
    if (!w || !w->widget)
        return;
    if (auto* e = qobject_cast<QLineEdit*>(w->widget.data())) {
        e->selectAll();
        e->insert(win::ToQ(cp932Text));
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w->widget.data())) {
        pe->selectAll();
        pe->insertPlainText(win::ToQ(cp932Text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
}

HFONT CreateDialogFont(const char* faceName, int pointSize, int weight, bool italic)
{
    // The platform's Japanese faces stand for Debian's IPA fonts.
    std::string face = faceName ? faceName : "";
    QString q = win::ToQ(face);
    // Used when the name fits neither test below, as with a null or empty one. Otherwise the
    // full-width P in the name picks the proportional face over the fixed-width one.
    QString family = QStringLiteral("IPAPGothic");
    if (q.contains(QString::fromUtf16(u"明朝")))
        family = q.contains(QString::fromUtf16(u"Ｐ")) ? QStringLiteral("IPAPMincho") : QStringLiteral("IPAMincho");
    else if (q.contains(QString::fromUtf16(u"ゴシック")))
        family = q.contains(QString::fromUtf16(u"Ｐ")) ? QStringLiteral("IPAPGothic") : QStringLiteral("IPAGothic");
    // The pixel size is rounded down: 9 points give 9 * 96 / 72 = 12 pixels and 10 points give 13.
    // A size of zero or less counts as 9 points.
    QFont font(family);
    // Points at 96 pixels per inch, as the platform's dialogs are laid out.
    font.setPixelSize(std::max(1, (pointSize > 0 ? pointSize : 9) * 96 / 72));
    // Weights collapse to two: 600 and above is bold, the rest normal.
    font.setWeight(weight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return win::FontHandle(font);
}

// Measures the average character a dialog is laid out by. Either output may be null, and neither
// result falls below 1.
void GetDialogBaseUnits(HFONT font, int* cxChar, int* cyChar)
{
    QFontMetrics metrics(win::FontOf(font));
    static const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The sample has 52 letters, so width / 26 is twice the average, and adding 1 before halving
    // rounds it: a width of 338 gives 13, then 14 / 2 = 7.
    int width = metrics.horizontalAdvance(sample);
    if (cxChar)
        *cxChar = std::max(1, (width / 26 + 1) / 2);
    if (cyChar)
        *cyChar = std::max(1, metrics.height());
}

} // namespace vel

using vel::win::g_keys;

// Reads the table that key events maintain. Down becomes the sign bit of the SHORT, so callers may
// test for a negative value; the toggle state stays in bit 0.
SHORT GetKeyState(int vk)
{
    BYTE s = g_keys[vk & 0xFF];
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
        // Either side counts.
        int left = vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        // The right-hand key's code follows the left-hand one's, so left + 1 covers the other
        // side.
        if ((g_keys[left] | g_keys[left + 1]) & 0x80)
            s |= 0x80;
    }
    return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

// Counts a key as down if the table or the host says so. The result is 0x8000 or 0; the toggle bit
// from GetKeyState is dropped.
SHORT GetAsyncKeyState(int vk)
{
    bool down = (GetKeyState(vk) & 0x8000) != 0;
    if (vel::win::HaveApplication()) {
        Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
        // Asks the window system for the modifiers now, where keyboardModifiers would give those
        // of the last event handled.
        Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
        switch (vk) {
        case VK_LBUTTON: down = down || (buttons & Qt::LeftButton); break;
        case VK_RBUTTON: down = down || (buttons & Qt::RightButton); break;
        case VK_MBUTTON: down = down || (buttons & Qt::MiddleButton); break;
        case VK_SHIFT: down = down || (mods & Qt::ShiftModifier); break;
        case VK_CONTROL: down = down || (mods & Qt::ControlModifier); break;
        case VK_MENU: down = down || (mods & Qt::AltModifier); break;
        }
    }
    return static_cast<SHORT>(down ? 0x8000 : 0);
}

HWND SetCapture(HWND hWnd)
{
    HWND old = vel::win::CaptureWindow();
    // An unknown or null window changes nothing; the present holder is returned and keeps the
    // capture.
    if (!vel::win::Find(hWnd))
        return old;
    // Set before the old holder is told, so a handler for WM_CAPTURECHANGED that calls GetCapture
    // sees the new window. Capturing again for the same window sends no message.
    vel::win::g_capture = hWnd;
    if (old && old != hWnd)
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = vel::win::CaptureWindow();
    // Cleared before the message goes out: a handler that calls ReleaseCapture again finds no
    // holder, so the two do not call each other endlessly.
    vel::win::g_capture = nullptr;
    if (old)
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return vel::win::CaptureWindow(); }

BOOL GetCursorPos(LPPOINT p)
{
    if (!p)
        return FALSE;
    // Without an application there is no pointer to ask, so the origin is reported as a success.
    if (!vel::win::HaveApplication()) {
        *p = {0, 0};
        return TRUE;
    }
    QPoint q = QCursor::pos();
    *p = {q.x(), q.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    if (!vel::win::HaveApplication())
        return FALSE;
    QCursor::setPos(x, y);
    return TRUE;
}

// Finds a system cursor by number when no instance is given; other names, and numbers missing from
// the switch, are looked up as cursor resources. Null means nothing was found.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR name)
{
    using vel::win::g_icons;
    if (!hInstance && IS_INTRESOURCE(name)) {
        int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
        int shape = -1;
        switch (id) {
        case 32512: shape = Qt::ArrowCursor; break;
        case 32513: shape = Qt::IBeamCursor; break;
        case 32514: shape = Qt::WaitCursor; break;
        case 32515: shape = Qt::CrossCursor; break;
        case 32516: shape = Qt::UpArrowCursor; break;
        case 32642: shape = Qt::SizeFDiagCursor; break;
        case 32643: shape = Qt::SizeBDiagCursor; break;
        case 32644: shape = Qt::SizeHorCursor; break;
        case 32645: shape = Qt::SizeVerCursor; break;
        case 32646: shape = Qt::SizeAllCursor; break;
        case 32648: shape = Qt::ForbiddenCursor; break;
        case 32649: shape = Qt::PointingHandCursor; break;
        case 32650: shape = Qt::BusyCursor; break;
        }
        if (shape >= 0) {
            // System cursors are shared: a second request for the arrow gets the same handle as
            // the first, so handles can be compared and the table gains one entry per shape.
            for (size_t i = 0; i < g_icons.size(); ++i)
                if (g_icons[i].systemShape == shape)
                    return vel::win::IconHandle(i);
            g_icons.push_back({QImage(), {0, 0}, true, shape});
            return vel::win::IconHandle(g_icons.size() - 1);
        }
    }
    IconImage image;
    if (!LoadCursorImage(hInstance, name, image) || image.width <= 0)
        return nullptr;
    // This QImage merely points at image.pixels, which ends with this function; the copy on the
    // next line gives the table entry pixels of its own.
    QImage q(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height, QImage::Format_ARGB32);
    return vel::win::IconFromImage(q.copy(), image.hotSpot, true);
}

// Remembers the cursor and returns the previous one. The widget under the pointer, if it belongs
// to this application, is changed at once; others change when ApplyCursor runs for them.
HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR old = vel::win::g_cursor;
    vel::win::g_cursor = hCursor;
    if (vel::win::HaveApplication()) {
        if (QWidget* under = QApplication::widgetAt(QCursor::pos()))
            vel::win::ApplyCursor(under);
    }
    return old;
}

HCURSOR GetCursor() { return vel::win::g_cursor; }

int ShowCursor(BOOL bShow)
{
    int before = vel::win::g_cursorCount;
    vel::win::g_cursorCount += bShow ? 1 : -1;
    if (vel::win::HaveApplication()) {
        // Qt stacks override cursors, so one is set on crossing below zero and taken off on
        // crossing back. Two hides and two shows go -1, -2, -1, 0 and cause one set and one
        // restore.
        if (before >= 0 && vel::win::g_cursorCount < 0)
            QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        else if (before < 0 && vel::win::g_cursorCount >= 0)
            QApplication::restoreOverrideCursor();
    }
    return vel::win::g_cursorCount;
}

HICON LoadIcon(HINSTANCE hInstance, LPCTSTR name)
{
    if (!hInstance && name == IDI_APPLICATION) {
        // The system's application icon is a plain dark blue square of 32 x 32, with its hot spot
        // in the centre.
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(QColor(0, 0, 128));
        return vel::win::IconFromImage(image, {16, 16}, false);
    }
    IconImage image;
    // Resource icons are asked for at 32 x 32, but the size that comes back sets the entry's size
    // and its hot spot, half the width and height.
    if (!LoadIconImage(hInstance, name, 32, 32, image) || image.width <= 0)
        return nullptr;
    QImage q(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height, QImage::Format_ARGB32);
    return vel::win::IconFromImage(q.copy(), {image.width / 2, image.height / 2}, false);
}

// Frees the picture but keeps the slot, since removing it would shift the handles that follow.
// Destroying a handle twice also succeeds, and a shared system cursor keeps working because its
// shape remains.
BOOL DestroyIcon(HICON hIcon)
{
    vel::win::IconEntry* e = vel::win::IconOf(hIcon);
    if (!e)
        return FALSE;
    e->image = QImage();
    vel::win::ForgetIconBits(hIcon);
    return TRUE;
}

// In milliseconds; 500 stands in until Qt can be asked for the user's setting.
UINT GetDoubleClickTime() { return vel::win::HaveApplication() ? static_cast<UINT>(QApplication::doubleClickInterval()) : 500; }

// The kind of beep is ignored, and without an application the call succeeds silently.
BOOL MessageBeep(UINT)
{
    if (vel::win::HaveApplication())
        QApplication::beep();
    return TRUE;
}
