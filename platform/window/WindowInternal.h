// Internal to the layer: the window object behind an HWND and the helpers the
// window and framework sources share. Only platform/ .cpp files include this
// header; it is the one place where Qt types meet the window table.
#pragma once

#include "platform/window/CommCtrl.h"
#include "platform/window/WinUser.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QAbstractItemView;
class QStandardItemModel;
class QMimeData;
class QDialog;

namespace vel {
namespace win {

enum class Kind { Generic, Dialog, Button, Edit, Static, ComboBox, ListBox, ListView, Trackbar, Progress, Tooltip };

struct Window {
    HWND hwnd = nullptr;
    Kind kind = Kind::Generic;
    std::string className;
    QPointer<QWidget> widget;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children;  // in creation order (the tab and group order)
    WNDPROC proc = nullptr;
    WNDPROC classProc = nullptr;
    void* object = nullptr;
    LONG_PTR userData = 0;
    std::string text;            // caption of windows, buttons and statics
    QImage back;
    HFONT font = nullptr;
    bool destroyed = false;
    bool redrawOff = false;      // WM_SETREDRAW FALSE: nothing is painted
    bool backCurrent = false;    // the back image was painted since the last invalidation

    bool toolTips = false;       // the window answers TTN_NEEDTEXT for its controls
    // Set while a message made from a host event is dispatched; the default
    // procedure clears it, which lets the widget do its own handling.
    int hostDefault = 0;
    // Control state.
    int checkState = 0;
    std::vector<LONG_PTR> itemData;
    int rangeMin = 0, rangeMax = 100, pos = 0, step = 10;
    int limitText = 0;
    int pendingScroll = -1;
    int suppress = 0;            // >0: changes come from the program, no notifications
    HICON icon = nullptr;
    HCURSOR classCursor = nullptr;  // the cursor of the window's class
    COLORREF ctlColour = 0;      // the background the parent gave (WM_CTLCOLOR)
    bool ctlColourSet = false;
    QStandardItemModel* model = nullptr;  // list views
    // A top-level window with a menu bar: the bar and the widget below it
    // that holds the client area (its children and its client rectangle).
    HMENU menu = nullptr;
    QPointer<QWidget> menuBar;
    QPointer<QWidget> client;
};

Window* Find(HWND hWnd);
// The widget of the window's client area: the window's own widget, or the
// part below its menu bar.
inline QWidget* ClientWidget(const Window* w) { return w->client ? w->client.data() : w->widget.data(); }
// Places the menu bar and the client area of a window that has a menu.
void LayoutMenuBar(Window* w);
Window* FindByWidget(const QWidget* widget);
std::vector<HWND> AllWindows();

QString ToQ(const char* cp932, int length = -1);
QString ToQ(const std::string& cp932);
std::string FromQ(const QString& text);
// '&' mnemonics of the platform ("&&" a literal ampersand) for Qt's label.
QString MnemonicText(const std::string& cp932);

// The host's window flags for a top-level window of these styles.
Qt::WindowFlags FrameFlags(DWORD style, DWORD exStyle);
// Sends WM_PAINT at once, so the window's procedure draws into its back
// image, then schedules the widget to show it (the widget's own paint then
// only shows the image). Works from inside another window's paint.
void PaintNow(Window* w);
// Creates the widget of a window class (controls and plain windows).
QWidget* CreateClassWidget(Window* w, QWidget* parent);
// The control's class procedure.
LRESULT ControlProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Sends a control notification (WM_COMMAND) to the control's parent.
void NotifyCommand(Window* w, WORD code);
// Sends WM_NOTIFY to the control's parent.
LRESULT NotifyParent(Window* w, NMHDR* header);
void InstallEventBridge(Window* w, QWidget* widget);
// Groups of auto radio buttons follow WS_GROUP in creation order.
void CheckRadioInGroup(Window* w);

// Icons and cursors (HICON and HCURSOR).
HICON IconFromImage(const QImage& image, POINT hotSpot, bool cursor);
QImage IconImage(HICON icon);
bool IconHotSpot(HICON icon, POINT* hotSpot);
// An image of an image list as top-down 0xAARRGGBB pixels of the list's
// size, with the list's flags and background colour.
bool ImageListPicture(HIMAGELIST himl, int index, const DWORD** argb, int* cx, int* cy, UINT* flags, COLORREF* bk);
QFont FontOf(HFONT font);
HFONT FontHandle(const QFont& font);

// Tracked input state.
void NoteKey(int vk, bool down);
// Sets a key's state outright (bit 7 down, bit 0 toggled).
void SeedKey(int vk, bool down, bool toggled);
// Reads the keys held down and the lock keys' lights from the X server.
void SeedKeyStateFromServer();
// Shift, Control and Alt as the host reports them with an event.
void SyncModifiers(unsigned modifiers);
void NoteFocus(HWND hWnd);
int VirtualKeyFromQt(int qtKey, unsigned modifiers, bool* extended);
HWND CaptureWindow();
void ApplyCursor(QWidget* widget);

// Depth of our own loops (GetMessage and PeekMessage) and of dispatches.
int LoopDepth();
void WakeQueue();
void KillWindowTimers(HWND hWnd);
void RemoveWindowMessages(HWND hWnd);
bool HaveApplication();

// Files dropped by the user (WM_DROPFILES); false when the window does not
// take files.
bool DropFiles(Window* w, const QMimeData* mime, QPoint pos);

// Standard scroll bars: created and shown after the style's WS_HSCROLL and
// WS_VSCROLL, laid out along the right and bottom edges; the client area is
// the widget less the shown bars.
void SyncScrollBars(Window* w);
void LayoutScrollBars(Window* w);
QSize ClientSize(const Window* w);
void ForgetScrollBars(HWND hWnd);

// List views.
QAbstractItemView* ListViewOf(HWND hWnd);
// A list view's style changed (SetWindowLong): its view type follows, with
// its items, columns, selection and image lists.
void ListViewStyleChanged(Window* w, DWORD oldStyle);

// The MK_ flags of the host's mouse buttons, Shift and Ctrl.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
// The screen position of the last mouse event from the host (on any widget).
POINT LastMousePoint();
// The window of this process under a screen point (the deepest child), or
// null; the windows of other processes do not count.
HWND OwnWindowFromPoint(POINT pt);

// The host library's texts in Japanese from here on (its common dialogs).
void LoadHostTranslations();
// Every host dialog passes here before it runs (the image test hook).
void PrepareHostDialog(QDialog* dialog);

} // namespace win
} // namespace vel
