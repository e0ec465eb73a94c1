// Host events become window messages: mouse, keys (virtual key codes and the
// platform's lParam bits), focus, activation, size, move, close, tooltips and
// the colour request of a control that paints. A message made from a host
// event lets the widget do its own handling only when the window procedure
// passes the message on to the default procedure.
#include "platform/window/WindowInternal.h"

#include "platform/gdi/SurfaceDC.h"
#include "platform/resources/Resources.h"
#include "platform/window/Menus.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>
#include <QWheelEvent>

#include <cstring>
#include <string>

namespace vel {
namespace win {

// Folds buttons and modifiers into one MK_ mask, so left button plus Ctrl gives 0x0001 | 0x0008 =
// 0x0009. Buttons beyond the three tested here add no bit.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM k = 0;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
    if (mods & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

namespace {

// Null means no hook. Deliver offers it key and mouse messages only, before the window procedure
// sees them.
PreTranslateHook g_preTranslate = nullptr;
// Screen coordinates, recorded by ApplicationFilter for every widget, including those that have no
// window of their own.
POINT g_lastMouse = {0, 0};

// Climbs from the receiver to the nearest widget that has a window, so events of a control's inner
// widgets count as the control's own. An object that is not a widget gives null.
HWND OwnWindowOf(QObject* object)
{
    for (QWidget* widget = qobject_cast<QWidget*>(object); widget; widget = widget->parentWidget())
        if (Window* w = FindByWidget(widget))
            return w->hwnd;
    return nullptr;
}

// Climbs while the window is a child and its parent still exists. A child whose parent is gone
// therefore counts as its own top level.
HWND TopLevelOf(HWND h)
{
    Window* w = Find(h);
    while (w && (w->style & WS_CHILD) && Find(w->parent))
        w = Find(w->parent);
    return w ? w->hwnd : nullptr;
}

// Dispatches a message made from a host event; true when the widget should
// not do its own handling.
bool Deliver(HWND target, UINT msg, WPARAM wParam, LPARAM lParam, bool* preTranslated = nullptr)
{
    if (preTranslated)
        *preTranslated = false;
    MSG m = {target, msg, wParam, lParam, 0, {0, 0}};
    POINT p = {0, 0};
    GetCursorPos(&p);
    m.pt = p;
    m.time = GetMessageTime();
    // The hook gets the message by pointer and may change it, so everything below reads target,
    // number and parameters from m and not from the arguments.
    if (g_preTranslate && ((msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST)))
        if (g_preTranslate(&m)) {
            if (preTranslated)
                *preTranslated = true;
            return true;
        }
    // Looked up only after the hook, which may have destroyed the window. With no window left the
    // answer is true, which keeps the host from handling the event on a dead widget.
    Window* w = Find(m.hwnd);
    if (!w)
        return true;
    // The message number serves as a mark: if it is still non-zero after the send, nothing passed
    // the message to the default processing and the event counts as eaten. The mark is cleared
    // afterwards so that it cannot leak into a later message.
    w->hostDefault = static_cast<int>(m.message);
    SendMessage(m.hwnd, m.message, m.wParam, m.lParam);
    // The window procedure may have destroyed the window, so the old pointer must not be used
    // again.
    w = Find(m.hwnd);
    if (!w || !w->widget)
        return true;
    bool eaten = w->hostDefault != 0;
    w->hostDefault = 0;
    return eaten;
}


// Each coordinate is cut to a signed 16-bit half, because positions can be negative during a
// capture or on a screen to the left. The point (-5, 10) becomes 0x000AFFFB.
LPARAM PointParam(QPoint p) { return MAKELONG(static_cast<SHORT>(p.x()), static_cast<SHORT>(p.y())); }

// Edits and combo boxes report focus changes unconditionally, buttons only with BS_NOTIFY, and
// other kinds not at all.
void NotifyFocus(HWND h, bool gained)
{
    Window* w = Find(h);
    if (!w)
        return;
    if (w->kind == Kind::Edit)
        NotifyCommand(w, gained ? EN_SETFOCUS : EN_KILLFOCUS);
    else if (w->kind == Kind::ComboBox)
        NotifyCommand(w, gained ? CBN_SETFOCUS : CBN_KILLFOCUS);
    else if (w->kind == Kind::Button && (w->style & BS_NOTIFY))
        NotifyCommand(w, gained ? BN_SETFOCUS : BN_KILLFOCUS);
}

// Focus as the window messages know it. The handle can outlive its window, so it is checked with
// Find before use.
HWND g_focus = nullptr;

// Sends the loss before the gain, each message followed by its notification. The early return
// makes repeated calls harmless: SetFocus may get here twice, once through the host's FocusIn and
// once directly.
void MoveFocus(HWND to)
{
    if (to == g_focus)
        return;
    HWND from = g_focus;
    // Set before any message goes out, so a handler that asks for the focus already sees the new
    // window.
    g_focus = to;
    if (from && Find(from)) {
        SendMessage(from, WM_KILLFOCUS, reinterpret_cast<WPARAM>(to), 0);
        NotifyFocus(from, false);
    }
    // The handler of WM_KILLFOCUS may move the focus again or destroy the new window; in both
    // cases the gain must not be announced.
    if (to && Find(to) && g_focus == to) {
        SendMessage(to, WM_SETFOCUS, reinterpret_cast<WPARAM>(from), 0);
        NotifyFocus(to, true);
    }
}

// Looks through the direct children only, and the first default push button wins. Without one the
// answer is IDOK, even if the dialog has no such button.
int DialogDefaultId(HWND dialog)
{
    Window* d = Find(dialog);
    if (!d)
        return IDOK;
    for (HWND child : d->children)
        if (Window* c = Find(child); c && c->kind == Kind::Button && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return c->id;
    return IDOK;
}

// Enter and Escape in a dialog, as the platform's dialog manager does it.
bool DialogKey(HWND focus, int vk)
{
    HWND top = TopLevelOf(focus);
    Window* d = Find(top);
    if (!d || d->kind != Kind::Dialog)
        return false;
    Window* f = Find(focus);
    if (vk == VK_ESCAPE) {
        // While the list of a combo box is open, Escape belongs to the list and must not cancel
        // the dialog.
        if (f && f->kind == Kind::ComboBox) {
            auto* c = qobject_cast<QComboBox*>(f->widget.data());
            if (c && c->view() && c->view()->isVisible())
                return false;
        }
        HWND cancel = GetDlgItem(top, IDCANCEL);
        // A disabled Cancel button swallows the key. A dialog without that button still gets the
        // IDCANCEL command, with a null control handle.
        if (cancel && !IsWindowEnabled(cancel))
            return true;
        SendMessage(top, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return true;
    }
    // Such an edit takes Enter as a line break, so the dialog must leave the key alone.
    if (f && f->kind == Kind::Edit && (f->style & ES_MULTILINE) && (f->style & ES_WANTRETURN))
        return false;
    // The two lowest button types are the plain and the default push button; a focused one is
    // clicked itself. Check boxes and radio buttons fall through to the dialog's default button.
    if (f && f->kind == Kind::Button && ((f->style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON)) {
        SendMessage(focus, BM_CLICK, 0, 0);
        return true;
    }
    int id = DialogDefaultId(top);
    HWND button = GetDlgItem(top, id);
    if (button && !IsWindowEnabled(button))
        return true;
    SendMessage(top, WM_COMMAND, MAKELONG(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return true;
}

// Turns one host key event into a key message and, for a press, the character messages after it.
// True stops the event, false lets the widget handle it. The steps run in order: pre-translate
// hook and window procedure, system menu, dialog keys, characters.
bool KeyEvent(QObject* receiver, QKeyEvent* e, bool down)
{
    // The address alone does not identify an event, since a later one may be built in the same
    // place; time stamp and key are compared as well.
    static const QKeyEvent* s_last = nullptr;
    static quint64 s_lastTime = 0;
    static int s_lastKey = 0;
    if (e == s_last && e->timestamp() == s_lastTime && e->key() == s_lastKey)
        return false;  // the same event on its way up to the parents
    s_last = e;
    s_lastTime = e->timestamp();
    s_lastKey = e->key();

    HWND target = OwnWindowOf(receiver);
    if (!target)
        return false;
    bool extended = false;
    int vk = VirtualKeyFromQt(e->key(), static_cast<unsigned>(e->modifiers()), &extended);
    if (!vk)
        return false;
    // The key state is brought up to date before delivery, so that a handler asking for it finds
    // this key already counted.
    SyncModifiers(static_cast<unsigned>(e->modifiers()));
    NoteKey(vk, down);
    bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    // Native codes on X11 lie 8 above the kernel's scan codes. The A key arrives as 38 and gives
    // 30, or 0x1E, so its first press has an lParam of 0x001E0001. Codes up to 8 give 0.
    DWORD scan = e->nativeScanCode() > 8 ? (e->nativeScanCode() - 8) & 0xFF : 0;
    DWORD lp = 1u | (scan << 16) | (extended ? (1u << 24) : 0) | (alt ? (1u << 29) : 0);
    // Bit 30 says the key was down before, bit 31 that it is being released. A release carries
    // both (0xC01E0001 for the A key), a repeated press only bit 30.
    if (!down)
        lp |= (1u << 30) | (1u << 31);
    else if (e->isAutoRepeat())
        lp |= (1u << 30);
    bool sys = alt || vk == VK_F10 || vk == VK_MENU;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    bool preTranslated = false;
    bool eaten = Deliver(target, msg, static_cast<WPARAM>(vk), static_cast<LPARAM>(lp), &preTranslated);
    // A key taken by the hook, or one whose handler destroyed the target, yields neither dialog
    // handling nor characters.
    if (preTranslated || !Find(target))
        return true;
    if (!eaten && down && vk == VK_SPACE && alt) {
        // Alt+Space opens the system menu of the top-level window.
        HWND top = TopLevelOf(target);
        if (Window* t = Find(top); t && (t->style & WS_SYSMENU)) {
            vel::OpenSystemMenu(top);
            return true;
        }
    }
    // Only a key that the window procedure let through reaches the dialog handling, and when the
    // dialog uses it no character message follows.
    if (!eaten && down && (vk == VK_RETURN || vk == VK_ESCAPE) && !alt)
        if (DialogKey(target, vk))
            return true;
    // The characters follow the key as the message loop's translation gives
    // them, whether or not the key went on to the default processing.
    if (down && !e->text().isEmpty()) {
        // One message goes out per byte, so a character that takes several bytes arrives as
        // several messages.
        std::string bytes = FromQ(e->text());
        bool charEaten = false;
        for (char c : bytes) {
            if (!Find(target))
                return true;
            // The cast to BYTE keeps bytes from 0x80 up from being sign-extended: 0xE9 stays 0xE9.
            // The |= has no short circuit, so every byte is delivered even after one was eaten.
            charEaten |= Deliver(target, sys ? WM_SYSCHAR : WM_CHAR, static_cast<BYTE>(c), static_cast<LPARAM>(lp));
        }
        return eaten || charEaten;
    }
    return eaten;
}

// Sits on the application and so sees events for all widgets before their own filters do. Keys and
// focus are handled here because they often go to an inner widget without a window; mouse events
// are only noted and passed on.
class ApplicationFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: return KeyEvent(watched, static_cast<QKeyEvent*>(event), true);
        case QEvent::KeyRelease: return KeyEvent(watched, static_cast<QKeyEvent*>(event), false);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            g_lastMouse = {global.x(), global.y()};
            return false;
        }
        case QEvent::FocusIn:
            if (HWND h = OwnWindowOf(watched))
                MoveFocus(h);
            return false;
        default: return false;
        }
    }
};

// Called for each new window but installs a single filter. Before the application object exists it
// does nothing and leaves s_filter null, so that a later call can still succeed.
void InstallApplicationFilter()
{
    static ApplicationFilter* s_filter = nullptr;
    if (s_filter || !QCoreApplication::instance())
        return;
    s_filter = new ApplicationFilter();
    QCoreApplication::instance()->installEventFilter(s_filter);
}

// Picks the request by how the control looks: a read-only or disabled edit asks as a static, and
// so do check boxes, radio buttons and group boxes. Zero means the kind makes no request.
UINT CtlColorMessage(Window* w)
{
    switch (w->kind) {
    case Kind::Edit:
        return ((w->style & ES_READONLY) || (w->style & WS_DISABLED)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    case Kind::ComboBox: return WM_CTLCOLOREDIT;
    case Kind::ListBox: return WM_CTLCOLORLISTBOX;
    case Kind::Button: {
        UINT t = w->style & BS_TYPEMASK;
        return (t <= BS_DEFPUSHBUTTON || t == BS_OWNERDRAW) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
    }
    case Kind::Static:
    case Kind::Trackbar: return WM_CTLCOLORSTATIC;
    default: return 0;
    }
}

// Asks the window that shows tooltips for its controls for the text of w;
// false when no window does.
bool ToolTipText(Window* w, std::string& text)
{
    HWND owner = nullptr;
    // Starts at the parent and takes the nearest window with tooltips. The top-level window is
    // still tested before the climb ends, but its owner is not.
    for (Window* p = Find(w->parent); p; p = Find(p->parent)) {
        if (p->toolTips) {
            owner = p->hwnd;
            break;
        }
        if (!(p->style & WS_CHILD))
            break;
    }
    if (!owner)
        return false;
    NMTTDISPINFOA info = {};
    info.hdr.hwndFrom = nullptr;
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(w->hwnd);
    info.hdr.code = TTN_NEEDTEXTA;
    info.uFlags = TTF_IDISHWND;
    SendMessage(owner, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    text.clear();
    // The answer comes in one of three forms: a string resource number in place of a pointer, a
    // pointer to text, or text written into szText.
    if (info.lpszText && IS_INTRESOURCE(info.lpszText))
        LoadStringText(info.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(info.lpszText)), text);
    else if (info.lpszText)
        text = info.lpszText;
    else
        text.assign(info.szText, strnlen(info.szText, sizeof info.szText));
    return true;
}

void ToolTipRequest(Window* w, QHelpEvent* e)
{
    // Asking for the text runs a window procedure that may destroy the control, so the handle is
    // kept and looked up again.
    HWND self = w->hwnd;
    std::string text;
    if (!ToolTipText(w, text)) {
        e->ignore();
        return;
    }
    Window* again = Find(self);
    if (!again || !again->widget)
        return;
    if (text.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(e->globalPos(), ToQ(text), again->widget);
}

// Asks the parent for the colours of a control that is about to paint: the
// brush it returns becomes the control's background.
void CtlColor(Window* w, UINT msg)
{
    // The request needs a device context, but only the returned brush counts. This one-pixel
    // surface is thrown away with whatever the handler set or drew on it.
    DWORD pixel = 0xFFFFFF;
    HDC dc = vel::CreateSurfaceDC(&pixel, 1, 1, 4, 32, 0, 0, 0);
    if (!dc)
        return;
    HWND self = w->hwnd;
    auto brush = reinterpret_cast<HBRUSH>(SendMessage(w->parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(self)));
    LOGBRUSH log = {};
    // The size check tells a real brush from a null or unsuitable handle. The brush remains the
    // property of whoever returned it and is not deleted here.
    bool haveColour = brush && GetObject(brush, sizeof log, &log) == sizeof log;
    DeleteDC(dc);
    w = Find(self);
    if (!w || !w->widget)
        return;
    QWidget* widget = w->widget;
    if (haveColour) {
        QColor colour(GetRValue(log.lbColor), GetGValue(log.lbColor), GetBValue(log.lbColor));
        // This runs on every paint, and a new palette itself causes a repaint, so it is set only
        // on a change. The flag is tested too, because the first colour may equal the field's
        // initial value.
        if (w->ctlColour != log.lbColor || !w->ctlColourSet) {
            QPalette pal = widget->palette();
            pal.setColor(QPalette::Window, colour);
            pal.setColor(QPalette::Base, colour);
            pal.setColor(QPalette::Button, colour);
            // Disabled text keeps the platform's grey, which stays readable
            // on a grey background (the style's own disabled grey would
            // all but vanish on it).
            const QColor greyText(128, 128, 128);
            pal.setColor(QPalette::Disabled, QPalette::WindowText, greyText);
            pal.setColor(QPalette::Disabled, QPalette::Text, greyText);
            pal.setColor(QPalette::Disabled, QPalette::ButtonText, greyText);
            w->ctlColour = log.lbColor;
            w->ctlColourSet = true;
            widget->setAutoFillBackground(true);
            widget->setPalette(pal);
        }
    } else if (w->ctlColourSet) {
        // The parent stopped supplying a brush, so the control goes back to its inherited look,
        // once.
        w->ctlColourSet = false;
        widget->setAutoFillBackground(false);
        widget->setPalette(QPalette());
    }
}

// One filter per window, holding the handle and not the pointer, so that each event finds out
// afresh whether the window still exists.
class WindowFilter : public QObject {
public:
    explicit WindowFilter(HWND h, QObject* parent) : QObject(parent), m_hwnd(h) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Window* w = Find(m_hwnd);
        if (!w || watched != w->widget)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: return Mouse(w, static_cast<QMouseEvent*>(event));
        case QEvent::Wheel: {
            auto* e = static_cast<QWheelEvent*>(event);
            QPoint g = e->globalPosition().toPoint();
            // Keys go in the low half, the signed wheel delta in the high half: one notch up (120)
            // with Ctrl gives 0x00780008. The position stays in screen coordinates, unlike that of
            // the other mouse messages.
            WPARAM wp = MAKELONG(MouseKeys(e->buttons(), e->modifiers()), static_cast<SHORT>(e->angleDelta().y()));
            return Deliver(m_hwnd, WM_MOUSEWHEEL, wp, PointParam(g));
        }
        case QEvent::Resize: {
            // Menu bar and scroll bars are placed first, because the size reported by WM_SIZE is
            // what they leave over.
            if (w->client)
                LayoutMenuBar(w);  // the client area below the menu bar
            LayoutScrollBars(w);
            QSize s = ClientSize(w);
            (void)static_cast<QResizeEvent*>(event);
            WPARAM kind = w->widget->isMinimized() ? SIZE_MINIMIZED : w->widget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
            SendMessage(m_hwnd, WM_SIZE, kind, MAKELONG(s.width(), s.height()));
            return false;
        }
        case QEvent::Move: {
            // A top-level window reports its position on the screen, a child its position within
            // its parent.
            QPoint p = w->widget->isWindow() ? w->widget->mapToGlobal(QPoint(0, 0)) : w->widget->pos();
            SendMessage(m_hwnd, WM_MOVE, 0, PointParam(p));
            return false;
        }
        case QEvent::Close:
            // The window procedure decides; the default destroys the window
            // (a dialog's default is IDCANCEL).
            event->ignore();
            SendMessage(m_hwnd, WM_CLOSE, 0, 0);
            return true;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: {
            // The host tells child widgets about activation too; only the top-level window passes
            // it on.
            if (!w->widget->isWindow())
                return false;
            bool active = event->type() == QEvent::WindowActivate;
            SendMessage(m_hwnd, WM_NCACTIVATE, active, 0);
            // The handler of the first message may have destroyed the window.
            if (Find(m_hwnd))
                SendMessage(m_hwnd, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
            return false;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            if (!(w->exStyle & WS_EX_ACCEPTFILES) || !e->mimeData() || !e->mimeData()->hasUrls())
                return false;
            e->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            if (!DropFiles(w, e->mimeData(), e->position().toPoint()))
                return false;
            e->acceptProposedAction();
            return true;
        }
        case QEvent::ToolTip:
            // The request of a child is consumed even when no text is found, so the widget never
            // shows a tip of its own.
            if (w->style & WS_CHILD) {
                ToolTipRequest(w, static_cast<QHelpEvent*>(event));
                return true;
            }
            return false;
        case QEvent::Paint:
            // The colours are settled before the paint goes on, so the control is drawn with the
            // new palette at once.
            if ((w->style & WS_CHILD) && w->parent)
                if (UINT msg = CtlColorMessage(w))
                    CtlColor(w, msg);
            return false;
        default: return false;
        }
    }

private:
    bool Mouse(Window* w, QMouseEvent* e)
    {
        HWND target = m_hwnd;
        QPoint local = e->position().toPoint();
        // Measures from the client area: with a menu bar 20 pixels high, y = 50 becomes 30.
        if (w->client)
            local -= w->client->pos();
        HWND capture = CaptureWindow();
        // Another window holds the capture, so it gets the message, with the point converted by
        // way of the screen into its own coordinates.
        if (capture && capture != m_hwnd) {
            Window* c = Find(capture);
            if (c && c->widget) {
                target = capture;
                local = c->widget->mapFromGlobal(e->globalPosition().toPoint());
            }
        }
        UINT msg = 0;
        Qt::MouseButton b = e->button();
        int vk = 0;
        switch (e->type()) {
        case QEvent::MouseMove: msg = WM_MOUSEMOVE; break;
        case QEvent::MouseButtonPress:
            msg = b == Qt::LeftButton ? WM_LBUTTONDOWN : b == Qt::RightButton ? WM_RBUTTONDOWN : b == Qt::MiddleButton ? WM_MBUTTONDOWN : 0;
            break;
        case QEvent::MouseButtonRelease:
            msg = b == Qt::LeftButton ? WM_LBUTTONUP : b == Qt::RightButton ? WM_RBUTTONUP : b == Qt::MiddleButton ? WM_MBUTTONUP : 0;
            break;
        case QEvent::MouseButtonDblClick:
            msg = b == Qt::LeftButton ? WM_LBUTTONDBLCLK : b == Qt::RightButton ? WM_RBUTTONDBLCLK : b == Qt::MiddleButton ? WM_MBUTTONDBLCLK : 0;
            break;
        default: break;
        }
        // A move reports no button, so vk stays 0 and the key state is left alone.
        vk = b == Qt::LeftButton ? VK_LBUTTON : b == Qt::RightButton ? VK_RBUTTON : b == Qt::MiddleButton ? VK_MBUTTON : 0;
        if (vk && e->type() == QEvent::MouseButtonPress)
            NoteKey(vk, true);
        if (vk && e->type() == QEvent::MouseButtonRelease)
            NoteKey(vk, false);
        // Buttons beyond the three have no message here and are left to the widget.
        if (!msg)
            return false;
        if (msg == WM_MOUSEMOVE) {
            // The cursor request comes before the move itself, with 1 as the hit code for the
            // client area. Its handler may destroy the target, hence the check that follows.
            SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELONG(1, WM_MOUSEMOVE));
            if (!Find(target))
                return true;
        }
        (void)w;
        return Deliver(target, msg, MouseKeys(e->buttons(), e->modifiers()), PointParam(local));
    }

    HWND m_hwnd;
};

} // namespace

// Call once per widget, since a second filter would deliver every event twice. The widget owns its
// filter, which goes when the widget does.
void InstallEventBridge(Window* w, QWidget* widget)
{
    InstallApplicationFilter();
    widget->installEventFilter(new WindowFilter(w->hwnd, widget));
}

// Changes the record only; unlike MoveFocus it sends no messages.
void NoteFocus(HWND hWnd) { g_focus = hWnd; }

POINT LastMousePoint() { return g_lastMouse; }

} // namespace win

// There is one hook at a time: a new one replaces the old, and null removes it.
void SetPreTranslateHook(PreTranslateHook hook) { win::g_preTranslate = hook; }

bool ToolTipTextForTest(HWND control, std::string& text)
{
    win::Window* w = win::Find(control);
    return w && win::ToolTipText(w, text);
}

} // namespace vel

// Returns the previous holder. An unknown handle gives null and leaves the focus unchanged, while
// a null handle takes the focus away from the current window.
HWND SetFocus(HWND hWnd)
{
    HWND old = vel::win::g_focus;
    if (hWnd && !vel::win::Find(hWnd))
        return nullptr;
    if (vel::win::Window* w = vel::win::Find(hWnd); w && w->widget)
        w->widget->setFocus(Qt::OtherFocusReason);
    // The host may not report a focus change at once, for instance for a hidden widget, so the
    // messages are sent from here. If it already did, this call does nothing.
    vel::win::MoveFocus(hWnd);
    return old;
}

HWND GetFocus()
{
    // A holder that was destroyed is forgotten here, so callers never get a dead handle.
    if (vel::win::g_focus && !vel::win::Find(vel::win::g_focus))
        vel::win::g_focus = nullptr;
    return vel::win::g_focus;
}
