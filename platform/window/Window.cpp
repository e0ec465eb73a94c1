// The window table and the calls on one window: creation and destruction,
// styles, texts, geometry, visibility, painting and the back image.
#include "platform/window/WindowInternal.h"

#include "platform/window/ForeignWindow.h"
#include "platform/window/Menus.h"

#include "platform/core/CString.h"
#include "platform/core/Cp932.h"
#include "platform/gdi/Gdi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <memory>
#include <unordered_map>

namespace vel {
namespace win {

namespace {

// Puts Win32-style window calls on top of Qt widgets: each handle is a key into this table, and
// the Window found there holds the styles, text, links and widget. Calls start with Find, act on
// the Window or its widget, and send messages where the window procedure has a say. A handler may
// destroy its window, so the code looks the handle up again after such a send. DestroyWindow marks
// an entry as destroyed and leaves it in the table, so a Window pointer outlives the destruction
// while Find no longer returns it.
std::unordered_map<uintptr_t, std::unique_ptr<Window>> g_windows;

// A registered window class. The name and menu strings are the entry's own copies, taken from the
// caller's WNDCLASS at registration.
struct ClassEntry {
    WNDCLASS wc;
    std::string name;
    std::string menu;
};
std::vector<ClassEntry> g_classes;

// Compares names without case. The result points into g_classes, so it holds only until a class is
// registered or unregistered; CreateWindowEx is done with it before it sends the first message.
ClassEntry* FindClass(const std::string& name)
{
    for (ClassEntry& c : g_classes)
        if (strcasecmp(c.name.c_str(), name.c_str()) == 0)
            return &c;
    return nullptr;
}
// Counts up by one for each window and is never set back, so a stale handle does not come to name
// a newer window, and null is not a handle of ours.
uintptr_t g_nextHandle = 0x10000;
// The procedure and object for the next window only. CreateWindowEx takes both and clears them.
WNDPROC g_hookProc = nullptr;
void* g_hookObject = nullptr;

// Control kinds get ControlProc as their class procedure; Generic and Dialog windows start from
// DefWindowProc.
bool IsControlKind(Kind k) { return k != Kind::Generic && k != Kind::Dialog; }

// Built-in names win: only a name that matches none of them becomes Generic, and only Generic
// windows are looked up among the registered classes.
Kind KindOfClass(const std::string& name)
{
    auto is = [&](const char* n) { return strcasecmp(name.c_str(), n) == 0; };
    if (is(WC_BUTTON)) return Kind::Button;
    if (is(WC_EDIT)) return Kind::Edit;
    if (is(WC_STATIC)) return Kind::Static;
    if (is(WC_COMBOBOX)) return Kind::ComboBox;
    if (is(WC_LISTBOX)) return Kind::ListBox;
    if (is(WC_LISTVIEW)) return Kind::ListView;
    if (is(TRACKBAR_CLASS)) return Kind::Trackbar;
    if (is(PROGRESS_CLASS)) return Kind::Progress;
    if (is(TOOLTIPS_CLASS)) return Kind::Tooltip;
    if (is(WC_DIALOG)) return Kind::Dialog;
    return Kind::Generic;
}

// The style bit is the source and the widget follows it, so this has to run after each change of
// WS_DISABLED.
void ApplyEnabled(Window* w)
{
    if (w->widget)
        w->widget->setEnabled(!(w->style & WS_DISABLED));
}

} // namespace

// The host's frame of a top-level window with these styles.
Qt::WindowFlags FrameFlags(DWORD style, DWORD exStyle)
{
    Qt::WindowFlags flags = Qt::Window;
    // The system menu, the two boxes and the tool frame count only together with a caption.
    // WS_CAPTION with WS_SYSMENU gives title, system menu and close button; WS_SYSMENU alone gives
    // a frameless window. Topmost is added in either case.
    if (style & WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
        if (style & WS_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (style & WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
        if (exStyle & WS_EX_TOOLWINDOW)
            flags |= Qt::Tool;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    if (exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

namespace {

// A live top-level window takes the frame of its new styles; it keeps its
// place, its size and whether it is shown.
void ApplyFrame(Window* w)
{
    QWidget* widget = w->widget;
    if (!widget || (w->style & WS_CHILD) || !widget->isWindow())
        return;
    Qt::WindowFlags flags = FrameFlags(w->style, w->exStyle);
    // Setting equal flags again would still hide the window and renew it, so unchanged flags end
    // here.
    if (widget->windowFlags() == flags)
        return;
    // Place, size and visibility are read first because setWindowFlags hides the widget and may
    // lose its position.
    const bool visible = widget->isVisible();
    const QPoint pos = widget->pos();
    const QSize size = widget->size();
    widget->setWindowFlags(flags);
    widget->move(pos);
    widget->resize(size);
    if (visible)
        widget->show();
    // The host made a new native window: it carries the properties again.
    RestampProperties(w->hwnd);
}

} // namespace

// Returns null for null, for unknown handles and for destroyed windows. The destroyed mark is set
// late in DestroyWindow, so handlers of WM_DESTROY and WM_NCDESTROY can still find their window.
Window* Find(HWND hWnd)
{
    auto it = g_windows.find(reinterpret_cast<uintptr_t>(hWnd));
    if (it == g_windows.end() || it->second->destroyed)
        return nullptr;
    return it->second.get();
}

// Walks the whole table. The widget must not be null, since a live window that has lost its widget
// would match it.
Window* FindByWidget(const QWidget* widget)
{
    for (auto& entry : g_windows)
        if (!entry.second->destroyed && entry.second->widget == widget)
            return entry.second.get();
    return nullptr;
}

// A copy of the handles in no particular order. The caller may create or destroy windows while
// going through it, but must then look each handle up again.
std::vector<HWND> AllWindows()
{
    std::vector<HWND> out;
    for (auto& entry : g_windows)
        if (!entry.second->destroyed)
            out.push_back(entry.second->hwnd);
    return out;
}

QString ToQ(const char* cp932, int length)
{
    if (!cp932)
        return QString();
    // A negative length means the text ends at its NUL; otherwise exactly that many bytes are
    // taken, NULs included.
    std::string bytes = length < 0 ? std::string(cp932) : std::string(cp932, static_cast<size_t>(length));
    return ToQ(bytes);
}

QString ToQ(const std::string& cp932)
{
    std::string utf8;
    if (Cp932ToUtf8(cp932, utf8))
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // When the bytes do not convert, each one becomes the Latin-1 character of the same value, so
    // the text stays visible instead of coming out empty.
    return QString::fromLatin1(cp932.data(), static_cast<qsizetype>(cp932.size()));
}

std::string FromQ(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    std::string out;
    // The usual way is one conversion of the whole string. Only when that fails is the text
    // converted piece by piece, so that one odd character does not cost the rest.
    if (Utf8ToCp932(std::string(utf8.constData(), static_cast<size_t>(utf8.size())), out))
        return out;
    // Characters without a code-page-932 form become '?', one per character.
    out.clear();
    for (QChar c : text) {
        std::string one;
        QByteArray u = QString(c).toUtf8();
        if (Utf8ToCp932(std::string(u.constData(), static_cast<size_t>(u.size())), one))
            out += one;
        else
            out += '?';
    }
    return out;
}

QString MnemonicText(const std::string& cp932)
{
    // Qt understands '&' the same way; a plain label shows it literally, so
    // for labels the marker is dropped and "&&" becomes one ampersand.
    std::string plain;
    // "Save && E&xit" becomes "Save & Exit": the pair gives one ampersand, the single marker is
    // dropped. A lone '&' at the end is dropped too.
    for (size_t i = 0; i < cp932.size(); ++i) {
        BYTE b = static_cast<BYTE>(cp932[i]);
        // A double-byte character is copied whole, so its second byte is not looked at as a
        // character of its own. A lead byte at the very end has no partner and is copied as a
        // single byte.
        if (IsDBCSLeadByte(b) && i + 1 < cp932.size()) {
            plain += cp932[i];
            plain += cp932[++i];
            continue;
        }
        if (cp932[i] == '&') {
            if (i + 1 < cp932.size() && cp932[i + 1] == '&') {
                plain += '&';
                ++i;
            }
            continue;
        }
        plain += cp932[i];
    }
    return ToQ(plain);
}

// The cast fails for a QCoreApplication or QGuiApplication as well as for none at all; widgets
// need a full QApplication.
bool HaveApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

} // namespace win

// Holds for one creation. A second call before that creation replaces the first.
void HookNextWindowCreation(WNDPROC proc, void* object)
{
    win::g_hookProc = proc;
    win::g_hookObject = object;
}

// Null means either that no object was set or that the window is gone; DestroyWindow clears the
// object.
void* GetWindowObject(HWND hWnd)
{
    win::Window* w = win::Find(hWnd);
    return w ? w->object : nullptr;
}

void SetWindowObject(HWND hWnd, void* object)
{
    if (win::Window* w = win::Find(hWnd))
        w->object = object;
}

// The procedure of the class, which stays the same when a creation hook or GWLP_WNDPROC replaces
// the current one.
WNDPROC GetClassWindowProc(HWND hWnd)
{
    win::Window* w = win::Find(hWnd);
    return w ? w->classProc : nullptr;
}

// Hands out the window's own pixels, not a copy. The image is replaced when the client size
// changes, so a caller must ask again after a resize and not keep the old pointer.
bool GetWindowBackImage(HWND hWnd, DWORD** bits, int* width, int* height, int* pitchBytes)
{
    win::Window* w = win::Find(hWnd);
    if (!w || !w->widget)
        return false;
    // A client area of zero width or height still gets one pixel, because an empty QImage has no
    // bits to point to.
    QSize size = vel::win::ClientSize(w).expandedTo(QSize(1, 1));
    if (w->back.size() != size) {
        QImage image(size, QImage::Format_RGB32);
        // The new image starts in the window's background colour and the old picture is drawn over
        // its top left corner, so growing keeps the contents and shrinking cuts them.
        image.fill(w->widget->palette().color(QPalette::Window));
        if (!w->back.isNull()) {
            QPainter p(&image);
            p.drawImage(0, 0, w->back);
        }
        w->back = image;
    }
    if (bits)
        *bits = reinterpret_cast<DWORD*>(w->back.bits());
    if (width)
        *width = w->back.width();
    if (height)
        *height = w->back.height();
    // The format has four bytes per pixel, so a width of 100 gives a pitch of 400.
    if (pitchBytes)
        *pitchBytes = static_cast<int>(w->back.bytesPerLine());
    return true;
}

bool SetWindowToolTips(HWND hWnd, bool enable)
{
    win::Window* w = win::Find(hWnd);
    if (!w)
        return false;
    w->toolTips = enable;
    return true;
}

// Asks the live widget and not the style bits, so it tells whether a style change has really
// reached the frame.
bool HasCaptionForTest(HWND hWnd)
{
    win::Window* w = win::Find(hWnd);
    if (!w || !w->widget || !w->widget->isWindow())
        return false;
    Qt::WindowFlags flags = w->widget->windowFlags();
    return !flags.testFlag(Qt::FramelessWindowHint) && flags.testFlag(Qt::WindowTitleHint);
}

int LiveWindowCount() { return static_cast<int>(win::AllWindows().size()); }

bool SaveWindowImage(HWND hWnd, const char* pngPath)
{
    win::Window* w = win::Find(hWnd);
    if (!w || !w->widget)
        return false;
    QImage image = w->widget->grab().toImage();
    // Windows are opaque: what GDI drew carries no alpha, and the picture
    // shows it as drawn rather than as transparent.
    if (image.depth() == 32) {
        image.detach();
        // Sets the alpha byte and keeps the colour: 0x00336699 becomes 0xFF336699. The format
        // change after the loop only relabels the pixels, and Format_RGB32 expects that byte to be
        // 0xFF.
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] |= 0xFF000000u;
        }
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    // The path is in the host's local 8-bit encoding, unlike the window texts, which are code page
    // 932.
    return image.save(QString::fromLocal8Bit(pngPath), "PNG");
}

unsigned long GetNativeWindowId(HWND hWnd)
{
    // The handle of a foreign window is its native id, so it is returned unchanged.
    win::Window* w = win::Find(hWnd);
    if (!w && win::IsForeignWindow(hWnd))
        return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hWnd));
    if (!w || !w->widget)
        return 0;
    // The id may leave the process: close requests must reach us, and the
    // window tells whose it is.
    win::WatchForeignEvents();
    // winId makes the native window if the widget has none yet, so asking for the id has a lasting
    // effect on the widget.
    unsigned long id = static_cast<unsigned long>(w->widget->winId());
    win::StampProcessId(id);
    return id;
}

// The way back from GetNativeWindowId. Our own windows are tried first, so an id of ours gives our
// handle and not a foreign one.
HWND FromNativeWindowId(unsigned long id)
{
    for (HWND h : win::AllWindows()) {
        win::Window* w = win::Find(h);
        // Uses internalWinId because winId would create a native window for each widget it was
        // asked about. The handles are fresh and nothing is destroyed during the loop, so w is not
        // null here.
        if (w->widget && w->widget->internalWinId() && static_cast<unsigned long>(w->widget->internalWinId()) == id)
            return h;
    }
    HWND foreign = reinterpret_cast<HWND>(static_cast<uintptr_t>(id));
    return win::IsForeignWindow(foreign) ? foreign : nullptr;
}

} // namespace vel

using vel::win::Find;
using vel::win::Window;

HWND CreateWindowEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    // The hook is taken before the first return, so a refused creation uses it up as well, and
    // windows created by the handlers of this one do not inherit it.
    WNDPROC hookProc = vel::win::g_hookProc;
    void* hookObject = vel::win::g_hookObject;
    vel::win::g_hookProc = nullptr;
    vel::win::g_hookObject = nullptr;
    if (!vel::win::HaveApplication())
        return nullptr;
    Window* parent = hWndParent ? Find(hWndParent) : nullptr;
    // A child window can live inside a window of another process.
    const bool foreignParent = hWndParent && !parent && (dwStyle & WS_CHILD) && vel::win::IsForeignWindow(hWndParent);
    // A parent handle that is neither ours nor foreign is refused. A foreign window is accepted
    // only as the parent of a child, not as an owner.
    if (hWndParent && !parent && !foreignParent)
        return nullptr;
    // A child needs a parent; a window without WS_CHILD may have a null one.
    if ((dwStyle & WS_CHILD) && !parent && !foreignParent)
        return nullptr;
    vel::win::WatchForeignEvents();

    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->hwnd = reinterpret_cast<HWND>(vel::win::g_nextHandle++);
    w->className = lpClassName ? lpClassName : "";
    w->kind = vel::win::KindOfClass(w->className);
    // Class names compare without case; the canonical spelling is kept.
    static const char* const canonical[] = {"", "#32770", WC_BUTTON, WC_EDIT, WC_STATIC, WC_COMBOBOX, WC_LISTBOX,
                                            WC_LISTVIEW, TRACKBAR_CLASS, PROGRESS_CLASS, TOOLTIPS_CLASS};
    if (w->kind != vel::win::Kind::Generic)
        w->className = canonical[static_cast<int>(w->kind)];
    w->style = dwStyle;
    w->exStyle = dwExStyle;
    w->text = lpWindowName ? lpWindowName : "";
    // For a child, hMenu carries the control id that GetDlgItem searches for. The same parent
    // handle is stored as parent for a child and as owner otherwise, and GetParent chooses between
    // them in the same way.
    if (dwStyle & WS_CHILD) {
        w->parent = hWndParent;
        w->id = static_cast<int>(reinterpret_cast<intptr_t>(hMenu));
    } else {
        w->owner = hWndParent;
    }
    // The class procedure is ControlProc for controls, the registered procedure for a registered
    // class, and DefWindowProc for the rest.
    w->classProc = vel::win::IsControlKind(w->kind) ? vel::win::ControlProc : DefWindowProc;
    const vel::win::ClassEntry* registered = w->kind == vel::win::Kind::Generic ? vel::win::FindClass(w->className) : nullptr;
    if (registered && registered->wc.lpfnWndProc)
        w->classProc = registered->wc.lpfnWndProc;
    if (registered)
        w->icon = registered->wc.hIcon;
    // The hook goes in before any message is sent, so it is already the window's procedure when
    // WM_NCCREATE arrives.
    w->proc = hookProc ? hookProc : w->classProc;
    w->object = hookObject;
    // The table owns the Window from here on. Moving the unique_ptr does not move the object, so w
    // stays valid.
    vel::win::g_windows[reinterpret_cast<uintptr_t>(w->hwnd)] = std::move(owned);

    QWidget* parentWidget = nullptr;
    // A child goes into the parent's client widget; an owned window hangs on the owner's outer
    // widget.
    if (parent)
        parentWidget = (dwStyle & WS_CHILD) ? vel::win::ClientWidget(parent) : parent->widget.data();
    // A top-level widget is made without a parent and attached just below with Qt::Window; with a
    // plain parent Qt would place it inside the owner.
    QWidget* widget = vel::win::CreateClassWidget(w, (dwStyle & WS_CHILD) ? parentWidget : nullptr);
    if (!(dwStyle & WS_CHILD) && parentWidget) {
        // An owned top-level window stays above its owner.
        widget->setParent(parentWidget, widget->windowFlags() | Qt::Window);
    }
    w->widget = widget;
    if (!(dwStyle & WS_CHILD)) {
        widget->setWindowFlags(vel::win::FrameFlags(dwStyle, dwExStyle));
        widget->setWindowTitle(vel::win::ToQ(w->text));
    }
    // Negative sizes count as zero.
    widget->setGeometry(x, y, std::max(0, nWidth), std::max(0, nHeight));
    vel::win::SyncScrollBars(w);
    if (registered) {
        if (registered->wc.hCursor)
            w->classCursor = registered->wc.hCursor;
        LOGBRUSH brush = {};
        // The colour is taken only if GetObject fills a whole LOGBRUSH; with anything else the
        // widget keeps its palette. GetWindowBackImage fills new areas from the same palette
        // entry.
        if (registered->wc.hbrBackground && GetObject(registered->wc.hbrBackground, sizeof brush, &brush) == sizeof brush) {
            QPalette pal = widget->palette();
            pal.setColor(QPalette::Window, QColor(GetRValue(brush.lbColor), GetGValue(brush.lbColor), GetBValue(brush.lbColor)));
            widget->setPalette(pal);
            widget->setAutoFillBackground(true);
        }
        if (w->icon)
            widget->setWindowIcon(QIcon(QPixmap::fromImage(vel::win::IconImage(w->icon))));
    }
    if (foreignParent)
        vel::win::EmbedInForeign(w->hwnd, widget, hWndParent);
    vel::win::ApplyEnabled(w);
    if (dwExStyle & WS_EX_ACCEPTFILES)
        widget->setAcceptDrops(true);
    vel::win::InstallEventBridge(w, widget);
    // Children stand in creation order, which is the order GetWindow reports and DestroyWindow
    // follows. A foreign parent has no Window and so no list.
    if (parent)
        parent->children.push_back(w->hwnd);
    // Qt deletes a widget along with its parent widget, possibly before DestroyWindow runs. The
    // callback keeps the handle and not the pointer, and does nothing for a window already marked
    // destroyed.
    QObject::connect(widget, &QObject::destroyed, [h = w->hwnd]() {
        if (Window* gone = Find(h))
            gone->widget = nullptr;
    });

    // The fields are filled by position: height comes before width, and y before x.
    CREATESTRUCT cs = {lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, y, x, static_cast<LONG>(dwStyle),
                       lpWindowName, lpClassName, dwExStyle};
    HWND h = w->hwnd;
    // A zero answer refuses the window. If the handler has already destroyed it, the next check
    // ends the creation instead.
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) && Find(h)) {
        DestroyWindow(h);
        return nullptr;
    }
    // Only -1 from WM_CREATE refuses the window; other values, 0 among them, let it live.
    if (!Find(h) || SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (Find(h))
            DestroyWindow(h);
        return nullptr;
    }
    // The handler of WM_CREATE may have destroyed the window and still returned something other
    // than -1.
    w = Find(h);
    if (!w)
        return nullptr;
    // Shown only after both creation messages, so the handlers can build children and set sizes
    // before anything appears.
    if (dwStyle & WS_VISIBLE)
        w->widget->show();
    else if (dwStyle & WS_CHILD)
        // A child that is not hidden outright would appear with its parent.
        w->widget->hide();
    return h;
}

ATOM RegisterClass(const WNDCLASS* wc)
{
    // Null and empty names are refused, and so is a name already registered in any mix of case.
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || vel::win::FindClass(wc->lpszClassName))
        return 0;
    vel::win::ClassEntry entry;
    entry.wc = *wc;
    entry.name = wc->lpszClassName;
    // The menu name may be a resource number in place of a pointer. It must not be read as text,
    // so only real strings are copied.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName))
        entry.menu = wc->lpszMenuName;
    vel::win::g_classes.push_back(entry);
    vel::win::ClassEntry& stored = vel::win::g_classes.back();
    stored.wc.lpszClassName = stored.name.c_str();
    if (!stored.menu.empty())
        stored.wc.lpszMenuName = stored.menu.c_str();
    return static_cast<ATOM>(0xC000 + vel::win::g_classes.size());
}

// Windows already made from the class hold their own procedure, icon and cursor values, so they do
// not need the entry any more.
BOOL UnregisterClass(LPCTSTR name, HINSTANCE)
{
    auto& list = vel::win::g_classes;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (name && strcasecmp(it->name.c_str(), name) == 0) {
            list.erase(it);
            return TRUE;
        }
    return FALSE;
}

// Knows only classes that went through RegisterClass; a built-in name that was not registered
// gives FALSE.
BOOL GetClassInfo(HINSTANCE, LPCTSTR name, WNDCLASS* out)
{
    const vel::win::ClassEntry* c = name ? vel::win::FindClass(name) : nullptr;
    if (!c || !out)
        return FALSE;
    *out = c->wc;
    return TRUE;
}

namespace {
bool s_leaveWidgets = false;
} // namespace

// Cannot be taken back: from this call on, DestroyWindow treats a window with a widget as if the
// display were lost.
void vel::LeaveWidgetsAtExit() { s_leaveWidgets = true; }

// Order matters here: WM_DESTROY to the window, then its children, then WM_NCDESTROY, and only
// then the cleanup. The handle keeps working until the destroyed mark is set. Calls for a window
// already gone return FALSE.
BOOL DestroyWindow(HWND hWnd)
{
    Window* w = Find(hWnd);
    if (!w)
        return FALSE;
    if (vel::win::CaptureWindow() == hWnd)
        ReleaseCapture();
    // Without a display, or from the exit handlers, the widgets are left as
    // they are: the program is ending, and the host library can no longer
    // hide or delete them.
    const bool displayLost = w->widget && (s_leaveWidgets || vel::win::DisplayConnectionLost());
    // A top-level window disappears first, so its children are not seen going one by one.
    if (w->widget && !(w->style & WS_CHILD) && !displayLost)
        w->widget->hide();
    SendMessage(hWnd, WM_DESTROY, 0, 0);
    // Children after their parent, as the platform does.
    if ((w = Find(hWnd))) {
        // A copy, because each child takes itself out of this list while it is being destroyed.
        std::vector<HWND> kids = w->children;
        for (HWND child : kids)
            DestroyWindow(child);
    }
    // A handler or a child may have finished the destruction already; then nothing is left to
    // clean up.
    if (!(w = Find(hWnd)))
        return TRUE;
    SendMessage(hWnd, WM_NCDESTROY, 0, 0);
    if (!(w = Find(hWnd)))
        return TRUE;
    // Timers, waiting messages, scroll bars and properties are kept by handle outside the Window,
    // so each has to be told that the handle is finished.
    vel::win::KillWindowTimers(hWnd);
    vel::win::RemoveWindowMessages(hWnd);
    vel::win::ForgetScrollBars(hWnd);
    vel::win::ForgetProperties(hWnd);
    if (Window* parent = Find(w->parent)) {
        auto& list = parent->children;
        list.erase(std::remove(list.begin(), list.end(), hWnd), list.end());
    }
    // From here Find returns null for the handle. The entry stays in the table, so w can still be
    // used below.
    w->destroyed = true;
    w->object = nullptr;
    // The window's menu goes with it.
    if (HMENU menu = w->menu) {
        // Cleared before the call, so the window no longer refers to the menu while it is
        // destroyed.
        w->menu = nullptr;
        DestroyMenu(menu);
    }
    if (w->widget && displayLost) {
        // The list is allocated and never freed, so no destructor touches these widgets during
        // exit.
        static auto* s_leftWidgets = new std::vector<QWidget*>;
        s_leftWidgets->push_back(w->widget.data());
        w->widget = nullptr;
    } else if (w->widget) {
        w->widget->hide();
        w->widget->removeEventFilter(nullptr);
        // The call may come from inside an event of this very widget, so the deletion waits for
        // the event loop.
        w->widget->deleteLater();
        w->widget = nullptr;
    }
    if (GetFocus() == hWnd)
        vel::win::NoteFocus(nullptr);
    return TRUE;
}

// Windows of other processes count as windows too.
BOOL IsWindow(HWND hWnd) { return Find(hWnd) != nullptr || vel::win::IsForeignWindow(hWnd); }

// Climbs from the window through its parents, so grandchildren count, while a window is not its
// own child. The climb stops at the first window without WS_CHILD; owners are not followed.
BOOL IsChild(HWND hWndParent, HWND hWnd)
{
    Window* w = Find(hWnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == hWndParent)
            return TRUE;
        w = Find(w->parent);
    }
    return FALSE;
}

HWND GetParent(HWND hWnd)
{
    Window* w = Find(hWnd);
    if (!w)
        return vel::win::ForeignParent(hWnd);
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent)
{
    Window* w = Find(hWndChild);
    Window* p = Find(hWndNewParent);
    if (!w || (hWndNewParent && !p))
        return nullptr;
    HWND old = GetParent(hWndChild);
    if (Window* oldParent = Find(w->parent)) {
        // Leaving the old list first keeps the child from standing in two lists. Setting the same
        // parent again moves it to the end.
        auto& list = oldParent->children;
        list.erase(std::remove(list.begin(), list.end(), hWndChild), list.end());
    }
    w->parent = hWndNewParent;
    if (p) {
        p->children.push_back(hWndChild);
        // QWidget::setParent hides the widget, so one that was visible has to be shown again.
        bool visible = w->widget->isVisible();
        w->widget->setParent(vel::win::ClientWidget(p));
        if (visible)
            w->widget->show();
    }
    return old;
}

// Searches direct children only. With duplicate ids the earliest in the list wins. The dialog item
// calls below rest on this lookup.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    Window* w = Find(hDlg);
    if (!w)
        return nullptr;
    for (HWND child : w->children)
        if (Window* c = Find(child); c && c->id == nIDDlgItem)
            return child;
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd)
{
    Window* w = Find(hWnd);
    return w ? w->id : 0;
}

HWND GetWindow(HWND hWnd, UINT uCmd)
{
    // The desktop's top-level windows, ours and other processes'.
    bool topLevel = false;
    // Null can be a real answer for a top-level window, so the flag and not the handle tells
    // whether the question was settled here.
    HWND relative = vel::win::TopLevelRelative(hWnd, uCmd, &topLevel);
    if (topLevel)
        return relative;
    Window* w = Find(hWnd);
    if (!w || (uCmd == GW_CHILD && w->children.empty()))
        // Foreign windows, and windows of another process inside ours.
        return vel::win::NativeRelative(hWnd, uCmd);
    if (uCmd == GW_CHILD)
        return w->children.front();
    if (uCmd == GW_OWNER)
        return w->owner;
    // Siblings come from the parent's list. With children A, B, C the next of B is C and the
    // previous is A; the next of C and the previous of A are null.
    if (uCmd == GW_HWNDNEXT || uCmd == GW_HWNDPREV) {
        Window* p = Find(w->parent);
        if (!p)
            return nullptr;
        auto it = std::find(p->children.begin(), p->children.end(), hWnd);
        if (uCmd == GW_HWNDNEXT)
            return (it + 1) < p->children.end() ? *(it + 1) : nullptr;
        return it != p->children.begin() ? *(it - 1) : nullptr;
    }
    return nullptr;
}

int GetClassName(HWND hWnd, LPTSTR name, int nMaxCount)
{
    Window* w = Find(hWnd);
    if (!w || !name || nMaxCount <= 0)
        return 0;
    // One place is kept for the closing NUL. "#32770" with nMaxCount 4 gives n = 3, the text "#32"
    // and the result 3.
    size_t n = std::min(w->className.size(), static_cast<size_t>(nMaxCount - 1));
    std::memcpy(name, w->className.data(), n);
    name[n] = 0;
    return static_cast<int>(n);
}

HWND GetTopWindow(HWND hWnd) { return GetWindow(hWnd, GW_CHILD); }

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex)
{
    Window* w = Find(hWnd);
    if (!w)
        return 0;
    switch (nIndex) {
    case GWL_STYLE: {
        // The two state bits are not taken from the stored style but worked out from the live
        // widget, so a window without a widget reports neither.
        DWORD style = w->style & ~(WS_VISIBLE | WS_DISABLED);
        if (w->widget && w->widget->isVisible())
            style |= WS_VISIBLE;
        else if (w->widget && !w->widget->isHidden() && (w->style & WS_CHILD))
            style |= WS_VISIBLE;
        // Qt also reports a widget as disabled when its parent is. The stored bit is tested as
        // well, so only a window disabled in its own right shows WS_DISABLED.
        if (w->widget && !w->widget->isEnabled() && (w->style & WS_DISABLED))
            style |= WS_DISABLED;
        return static_cast<LONG_PTR>(style);
    }
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWL_ID: return w->id;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA: return w->userData;
    }
    return 0;
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR value)
{
    Window* w = Find(hWnd);
    if (!w)
        return 0;
    // Read before the change; this is the return value, and an unknown index gives 0 and changes
    // nothing.
    LONG_PTR old = GetWindowLongPtr(hWnd, nIndex);
    switch (nIndex) {
    case GWL_STYLE: {
        DWORD style = static_cast<DWORD>(value);
        const DWORD previous = w->style;
        const DWORD frameBits = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        // The exclusive or leaves the bits that differ. Going from WS_CAPTION with WS_SYSMENU to
        // WS_CAPTION alone leaves WS_SYSMENU, so the frame is renewed.
        const bool frameChanged = ((w->style ^ style) & frameBits) != 0;
        const bool barsChanged = ((w->style ^ style) & (WS_HSCROLL | WS_VSCROLL)) != 0;
        // Stored before the calls below, because they read the new style from the Window. The list
        // view also gets the previous one.
        w->style = style;
        if (w->kind == vel::win::Kind::ListView)
            vel::win::ListViewStyleChanged(w, previous);
        vel::win::ApplyEnabled(w);
        if (frameChanged)
            vel::win::ApplyFrame(w);
        if (barsChanged)
            vel::win::SyncScrollBars(w);
        // Comes after ApplyFrame, which puts back the former visibility; here the new style
        // decides.
        if (w->widget)
            w->widget->setVisible((style & WS_VISIBLE) != 0);
        break;
    }
    case GWL_EXSTYLE: {
        // Of the extended bits, only these two have a part in FrameFlags.
        const bool frameChanged = ((w->exStyle ^ static_cast<DWORD>(value)) & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) != 0;
        w->exStyle = static_cast<DWORD>(value);
        if (frameChanged)
            vel::win::ApplyFrame(w);
        break;
    }
    case GWL_ID: w->id = static_cast<int>(value); break;
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_USERDATA: w->userData = value; break;
    }
    return old;
}

LONG GetWindowLong(HWND hWnd, int nIndex) { return static_cast<LONG>(GetWindowLongPtr(hWnd, nIndex)); }
LONG SetWindowLong(HWND hWnd, int nIndex, LONG value) { return static_cast<LONG>(SetWindowLongPtr(hWnd, nIndex, value)); }

BOOL SetWindowText(HWND hWnd, LPCTSTR lpString)
{
    if (!Find(hWnd))
        return FALSE;
    // Text goes through the window procedure, so controls and subclassed windows can keep it in
    // their own way. A null string is sent as an empty one.
    return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hWnd, LPTSTR lpString, int nMaxCount)
{
    if (!Find(hWnd) || !lpString || nMaxCount <= 0)
        return 0;
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLength(HWND hWnd)
{
    if (!Find(hWnd))
        return 0;
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetDlgItemText(HWND hDlg, int id, LPCTSTR text)
{
    HWND item = GetDlgItem(hDlg, id);
    return item ? SetWindowText(item, text) : FALSE;
}

UINT GetDlgItemText(HWND hDlg, int id, LPTSTR text, int nMaxCount)
{
    HWND item = GetDlgItem(hDlg, id);
    // A missing item leaves an empty string in the buffer, so the caller does not read old
    // contents.
    if (!item) {
        if (text && nMaxCount > 0)
            text[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowText(item, text, nMaxCount));
}

BOOL SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL bSigned)
{
    char buffer[32];
    // The same bits read two ways: 0xFFFFFFFF gives "-1" when signed and "4294967295" otherwise.
    if (bSigned)
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    else
        std::snprintf(buffer, sizeof buffer, "%u", value);
    return SetDlgItemText(hDlg, id, buffer);
}

UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL bSigned)
{
    // Set to FALSE first, so each early return below reports failure. The caller needs it, because
    // 0 is also a valid number.
    if (translated)
        *translated = FALSE;
    HWND item = GetDlgItem(hDlg, id);
    if (!item)
        return 0;
    int length = GetWindowTextLength(item);
    // One byte more than the reported length for the NUL; the resize then cuts the string at the
    // text really delivered.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowText(item, &text[0], length + 1);
    text.resize(std::strlen(text.c_str()));
    // Leading and trailing blanks are allowed, nothing else.
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    // A minus sign counts only for signed reading. Otherwise it is left for the digit loop, which
    // finds no digit, and the result is a failure.
    if (bSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    size_t digits = i;
    unsigned long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // Tested after each digit, so value stays below 2^32 before the next multiplication and
        // the 64-bit number cannot overflow, however long the text is.
        if (value > 0xFFFFFFFFull)
            return 0;
        ++i;
    }
    // No digit was read, as with an empty text or a lone "-".
    if (i == digits)
        return 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i != text.size())
        return 0;
    if (bSigned) {
        // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
        if ((!negative && value > 0x7FFFFFFFull) || (negative && value > 0x80000000ull))
            return 0;
    }
    if (translated)
        *translated = TRUE;
    // A negative result comes back as its 32-bit pattern, so "-5" gives 0xFFFFFFFB and the caller
    // casts it to int.
    return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND hDlg, int id, UINT check)
{
    HWND item = GetDlgItem(hDlg, id);
    if (!item)
        return FALSE;
    SendMessage(item, BM_SETCHECK, check, 0);
    return TRUE;
}

// A missing item gives 0, the same as an unchecked button.
UINT IsDlgButtonChecked(HWND hDlg, int id)
{
    HWND item = GetDlgItem(hDlg, id);
    return item ? static_cast<UINT>(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND hDlg, int first, int last, int check)
{
    // Both ends belong to the group and ids without a control are skipped. If check lies outside
    // the range, the whole group is cleared.
    for (int id = first; id <= last; ++id)
        if (HWND item = GetDlgItem(hDlg, id))
            SendMessage(item, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(hDlg, id);
    return item ? SendMessage(item, msg, wParam, lParam) : 0;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    Window* w = Find(hWnd);
    if (!w) {
        // Another process's window: its process is asked to show it.
        vel::win::ShowForeignWindow(hWnd, nCmdShow);
        return FALSE;
    }
    if (!w || !w->widget)
        return FALSE;
    // Same rule as in GetWindowLongPtr: a child that only its parent keeps out of sight counts as
    // shown.
    BOOL wasVisible = w->widget->isVisible() || (!w->widget->isHidden() && (w->style & WS_CHILD));
    bool show = nCmdShow != SW_HIDE;
    // Sent only when the state changes, and before the widget does. The handler may destroy the
    // window, hence the new lookup below.
    if (show != static_cast<bool>(wasVisible))
        SendMessage(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!(w = Find(hWnd)) || !w->widget)
        return wasVisible;
    QWidget* widget = w->widget;
    switch (nCmdShow) {
    case SW_HIDE: widget->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: widget->showMinimized(); break;
    case SW_SHOWMAXIMIZED: widget->showMaximized(); break;
    case SW_RESTORE: widget->showNormal(); break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        // The attribute is set for this one show and taken back, so a later show can activate the
        // window again.
        widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
        widget->show();
        widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    default:
        widget->show();
        if (!(w->style & WS_CHILD)) {
            widget->raise();
            widget->activateWindow();
        }
        break;
    }
    // Keeps the stored bit in step with the widget.
    w->style = show ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
    return wasVisible;
}

// Stricter than the WS_VISIBLE bit: a child inside a hidden parent is not visible here.
BOOL IsWindowVisible(HWND hWnd)
{
    Window* w = Find(hWnd);
    return (w && w->widget && w->widget->isVisible()) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd)
{
    Window* w = Find(hWnd);
    if (!w)
        return vel::win::IsForeignIconic(hWnd) ? TRUE : FALSE;
    return (w && w->widget && w->widget->isMinimized()) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd)
{
    Window* w = Find(hWnd);
    return (w && w->widget && w->widget->isMaximized()) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    Window* w = Find(hWnd);
    if (!w)
        return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (bEnable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    vel::win::ApplyEnabled(w);
    // !bEnable is the new disabled state, so WM_ENABLE goes out only when the state really
    // changes.
    if (wasDisabled != !bEnable)
        SendMessage(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// Looks at the window's own style only; a disabled parent does not count.
BOOL IsWindowEnabled(HWND hWnd)
{
    Window* w = Find(hWnd);
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    Window* w = Find(hWnd);
    if (!w || !w->widget)
        return FALSE;
    QWidget* widget = w->widget;
    // Positions of top-level windows are those of the frame, as on the
    // platform; sizes are the outer size too.
    if (!(uFlags & SWP_NOMOVE)) {
        if (widget->isWindow())
            widget->move(X, Y);
        else
            widget->move(X, Y);
    }
    if (!(uFlags & SWP_NOSIZE)) {
        // Qt's resize means the inside of the frame, so the frame is taken off. With a frame 8
        // wide and 30 high, 400 x 300 becomes 392 x 270. Before a window is shown its frame size
        // is not known, so nothing is taken off.
        QSize frameExtra = widget->isWindow() && widget->isVisible() ? widget->frameGeometry().size() - widget->size()
                                                                    : QSize(0, 0);
        widget->resize(std::max(0, cx - frameExtra.width()), std::max(0, cy - frameExtra.height()));
    }
    if (!(uFlags & SWP_NOZORDER)) {
        if (hWndInsertAfter == HWND_BOTTOM)
            widget->lower();
        else
            widget->raise();
        if (widget->isWindow() && (hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST)) {
            // Changing the flag hides the window, so a visible one is shown again.
            bool visible = widget->isVisible();
            widget->setWindowFlag(Qt::WindowStaysOnTopHint, hWndInsertAfter == HWND_TOPMOST);
            if (visible)
                widget->show();
        }
    }
    // Done after moving and sizing, so the window appears in its final place.
    if (uFlags & SWP_SHOWWINDOW)
        ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (uFlags & SWP_HIDEWINDOW)
        ShowWindow(hWnd, SW_HIDE);
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    Window* w = Find(hWnd);
    if (!w)
        return vel::win::ForeignWindowRect(hWnd, lpRect);
    if (!w->widget || !lpRect)
        return FALSE;
    QWidget* widget = w->widget;
    QRect r;
    // Top-level windows are measured with their frame, children by their widget; both in screen
    // coordinates.
    if (widget->isWindow())
        r = widget->frameGeometry();
    else
        r = QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    *lpRect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    Window* w = Find(hWnd);
    if (!w)
        return vel::win::ForeignClientRect(hWnd, lpRect);
    if (!w->widget || !lpRect)
        return FALSE;
    QSize client = vel::win::ClientSize(w);
    *lpRect = {0, 0, client.width(), client.height()};
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT p)
{
    Window* w = Find(hWnd);
    if (!w || !w->widget || !p)
        return FALSE;
    // Goes by the client widget, which need not be the window's outer widget.
    QPoint q = vel::win::ClientWidget(w)->mapFromGlobal(QPoint(p->x, p->y));
    *p = {q.x(), q.y()};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT p)
{
    Window* w = Find(hWnd);
    if (!w || !w->widget || !p)
        return FALSE;
    QPoint q = vel::win::ClientWidget(w)->mapToGlobal(QPoint(p->x, p->y));
    *p = {q.x(), q.y()};
    return TRUE;
}

// Converts in place by way of the screen, where a null handle stands for the screen itself. With
// client origins at (100, 50) and (30, 20), the point (5, 5) becomes (105, 55) and then (75, 35).
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    for (UINT i = 0; i < count; ++i) {
        if (from)
            ClientToScreen(from, &points[i]);
        if (to)
            ScreenToClient(to, &points[i]);
    }
    return 0;
}

BOOL InvalidateRect(HWND hWnd, const RECT* r, BOOL)
{
    Window* w = Find(hWnd);
    if (!w || !w->widget)
        return FALSE;
    // Marks the back image as out of date. The update below only schedules a paint, and Qt merges
    // several requests; UpdateWindow paints at once.
    w->backCurrent = false;
    if (r)
        w->widget->update(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top));
    else
        w->widget->update();
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT*) { return Find(hWnd) ? TRUE : FALSE; }

BOOL UpdateWindow(HWND hWnd)
{
    Window* w = Find(hWnd);
    if (!w || !w->widget)
        return FALSE;
    // A hidden window, or one with redrawing turned off, has nothing to paint now, and that counts
    // as success.
    if (!w->widget->isVisible() || w->redrawOff)
        return TRUE;
    if (w->kind == vel::win::Kind::Generic || w->kind == vel::win::Kind::Dialog)
        vel::win::PaintNow(w);
    else
        w->widget->repaint();
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* r, void*, UINT flags)
{
    Window* w = Find(hWnd);
    if (!w || !w->widget)
        return FALSE;
    // Invalidation comes first, so that an immediate update already sees the window as out of
    // date.
    if (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE))
        InvalidateRect(hWnd, r, (flags & RDW_ERASE) != 0);
    if (flags & RDW_UPDATENOW)
        UpdateWindow(hWnd);
    return TRUE;
}

BOOL BringWindowToTop(HWND hWnd)
{
    Window* w = Find(hWnd);
    if (!w || !w->widget)
        return FALSE;
    w->widget->raise();
    return TRUE;
}

BOOL SetForegroundWindow(HWND hWnd)
{
    Window* w = Find(hWnd);
    if (!w)
        return vel::win::ForegroundForeignWindow(hWnd) ? TRUE : FALSE;
    if (!w || !w->widget)
        return FALSE;
    // Works on the top-level widget, so a child brings the whole window around it to the front.
    w->widget->window()->raise();
    w->widget->window()->activateWindow();
    return TRUE;
}

// Null when no window of this application is active, or when the active one is not in the table.
HWND GetActiveWindow()
{
    QWidget* active = QApplication::activeWindow();
    Window* w = active ? vel::win::FindByWidget(active) : nullptr;
    return w ? w->hwnd : nullptr;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetActiveWindow(HWND hWnd)
{
    HWND old = GetActiveWindow();
    SetForegroundWindow(hWnd);
    return old;
}

BOOL FlashWindow(HWND hWnd, BOOL)
{
    Window* w = Find(hWnd);
    if (w && w->widget)
        QApplication::alert(w->widget);
    return FALSE;
}

HWND WindowFromPoint(POINT pt)
{
    QWidget* widget = QApplication::widgetAt(QPoint(pt.x, pt.y));
    // The widget under the point may be an inner part of a control that is not in the table, so
    // the search climbs until it meets one that is.
    while (widget) {
        if (Window* w = vel::win::FindByWidget(widget))
            return w->hwnd;
        widget = widget->parentWidget();
    }
    return nullptr;
}

// Takes the colours from the host's palette, with Qt's default palette when there is no
// application yet. Indexes not listed give the window background.
COLORREF GetSysColor(int nIndex)
{
    QPalette pal = vel::win::HaveApplication() ? QApplication::palette() : QPalette();
    QColor c;
    switch (nIndex) {
    case COLOR_WINDOW: c = pal.color(QPalette::Base); break;
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT: c = pal.color(QPalette::WindowText); break;
    case COLOR_HIGHLIGHT: c = pal.color(QPalette::Highlight); break;
    case COLOR_HIGHLIGHTTEXT: c = pal.color(QPalette::HighlightedText); break;
    case COLOR_BTNFACE: c = pal.color(QPalette::Button); break;
    case COLOR_BTNSHADOW: c = pal.color(QPalette::Dark); break;
    case COLOR_GRAYTEXT: c = pal.color(QPalette::Disabled, QPalette::Text); break;
    case COLOR_BTNHIGHLIGHT: c = pal.color(QPalette::Light); break;
    case COLOR_3DDKSHADOW: c = pal.color(QPalette::Shadow); break;
    case COLOR_3DLIGHT: c = pal.color(QPalette::Midlight); break;
    case COLOR_WINDOWFRAME: c = pal.color(QPalette::Shadow); break;
    default: c = pal.color(QPalette::Window); break;
    }
    return RGB(c.red(), c.green(), c.blue());
}

int GetSystemMetrics(int nIndex)
{
    // Without an application there is no screen to ask, so the fixed sizes below stand in.
    QScreen* screen = vel::win::HaveApplication() ? QGuiApplication::primaryScreen() : nullptr;
    switch (nIndex) {
    case SM_CXSCREEN: return screen ? screen->geometry().width() : 1024;
    case SM_CYSCREEN: return screen ? screen->geometry().height() : 768;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_SWAPBUTTON: return 0;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;   // the drag starts once the pointer leaves this box around the press
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return vel::win::HaveApplication() ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    }
    return 0;
}
