// Sent and posted messages, the thread's queue, the quit state, timers and
// the default window procedure.
//
// SendMessage calls the window procedure at once. PostMessage appends to our
// own queue and wakes the host's event loop: when one of our loops runs
// (GetMessage, PeekMessage and the loops built on them) it takes the messages
// itself, so PeekMessage with a filter can look into the queue; otherwise the
// wake-up dispatches them.
#include "platform/window/WindowInternal.h"

#include "platform/window/EndSignals.h"
#include "platform/window/ForeignWindow.h"

#include "platform/core/CString.h"
#include "platform/kernel/Kernel.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <thread>

namespace vel {
namespace win {

namespace {

// Posted messages in order of arrival. WM_QUIT is never stored here; it is made from the quit
// state below.
std::deque<MSG> g_queue;
bool g_quit = false;
int g_quitCode = 0;
// Above 0 while one of our loops is running the host's events. DeliverAll then leaves the queue
// alone, so that the loop can take the messages.
int g_loopDepth = 0;
// True while a queued wake-up has not run yet.
bool g_wakePending = false;
// The message whose window procedure is running through SendMessage.
MSG g_current = {};

// Names a timer by window and id, so two windows can use the same id. Timers without a window have
// a null handle here.
struct TimerKey {
    HWND hwnd;
    UINT_PTR id;
    bool operator<(const TimerKey& o) const
    {
        // Orders by the handle's numeric value first and by id within one window.
        return hwnd != o.hwnd ? reinterpret_cast<uintptr_t>(hwnd) < reinterpret_cast<uintptr_t>(o.hwnd) : id < o.id;
    }
};
std::map<TimerKey, QTimer*> g_timers;
UINT_PTR g_nextThreadTimer = 0x7F00;

bool Matches(const MSG& m, HWND hWnd, UINT first, UINT last)
{
    // A handle of -1 asks for messages that have no window. A null handle takes any message, and
    // another one takes its window's and its children's.
    if (hWnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
        if (m.hwnd)
            return false;
    } else if (hWnd && m.hwnd != hWnd && !IsChild(hWnd, m.hwnd)) {
        return false;
    }
    // Two zeros mean no filter; otherwise both ends of the range are included.
    if (first == 0 && last == 0)
        return true;
    return m.message >= first && m.message <= last;
}

void DeliverAll()
{
    // Both conditions are checked again each time, since a handler may have emptied the queue with
    // a loop of its own.
    while (!g_queue.empty() && g_loopDepth == 0) {
        MSG m = g_queue.front();
        // Taken out before the dispatch, so a loop run by the handler does not find it a second
        // time.
        g_queue.pop_front();
        DispatchMessage(&m);
    }
}

void StampMessage(MSG& m)
{
    m.time = GetTickCount();
    POINT p = {0, 0};
    GetCursorPos(&p);
    m.pt = p;
}

// One round of the host's events, counted as one of our loops so that the
// wake-up leaves posted messages to the caller.
void RunHostEvents(bool wait)
{
    if (!QCoreApplication::instance()) {
        // Without a host loop to wait in, a short sleep keeps GetMessage from spinning.
        if (wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    // A counter and not a flag, because a handler run by these events may start another loop
    // inside this one.
    ++g_loopDepth;
    QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
    --g_loopDepth;
}

} // namespace

int LoopDepth() { return g_loopDepth; }

void WakeQueue()
{
    // Many posts in a row share one wake-up. Before the application exists none is scheduled, and
    // the messages wait in the queue.
    if (g_wakePending || !QCoreApplication::instance())
        return;
    g_wakePending = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        []() {
            // Cleared before the delivery, so that a message posted by a handler can ask for a new
            // wake-up.
            g_wakePending = false;
            DeliverAll();
        },
        Qt::QueuedConnection);
}

// Stops the timers only; WM_TIMER messages already waiting are taken out by RemoveWindowMessages.
void KillWindowTimers(HWND hWnd)
{
    for (auto it = g_timers.begin(); it != g_timers.end();) {
        if (it->first.hwnd == hWnd) {
            delete it->second;
            it = g_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void RemoveWindowMessages(HWND hWnd)
{
    // Erasing gives the iterator of the next message, so the walk goes on without skipping one.
    for (auto it = g_queue.begin(); it != g_queue.end();)
        it = it->hwnd == hWnd ? g_queue.erase(it) : it + 1;
}

} // namespace win

bool IsQuitPosted() { return win::g_quit; }
int GetQuitCode() { return win::g_quitCode; }

// The quit state lasts until this call, so it has to come before another message loop can run in
// the same process.
void ResetQuitState()
{
    win::g_quit = false;
    win::g_quitCode = 0;
}

void FreeDestroyedWindows()
{
    // Frees every object marked with deleteLater, not just those of one window.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ProcessPendingEvents()
{
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Processing events outside a running event loop does not carry out deferred deletions, so
    // they are flushed separately.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace vel

using vel::win::Find;
using vel::win::Window;

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hWnd);
    if (!w && hWnd) {
        // Copied data crosses to the other process, which delivers it.
        if (Msg == WM_COPYDATA)
            return vel::win::SendCopyDataToForeign(hWnd, wParam, reinterpret_cast<const void*>(lParam)) ? TRUE : FALSE;
        // A window of another process cannot be called: the request goes to
        // its process as a posted message.
        vel::win::PostToForeign(hWnd, Msg, wParam, lParam);
        return 0;
    }
    if (!w || !w->proc)
        return 0;
    // Saved and put back around the call, because a window procedure may send further messages
    // before it returns.
    MSG saved = vel::win::g_current;
    vel::win::g_current = {hWnd, Msg, wParam, lParam, 0, {0, 0}};
    // The procedure may destroy the window, so w must not be used after this.
    LRESULT result = w->proc(hWnd, Msg, wParam, lParam);
    vel::win::g_current = saved;
    return result;
}

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // A null handle stays here: such a message goes into our own queue without a window.
    if (hWnd && !Find(hWnd))
        return vel::win::PostToForeign(hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
    // Becomes the quit state instead of an entry, so it comes after the messages already waiting.
    if (Msg == WM_QUIT) {
        PostQuitMessage(static_cast<int>(wParam));
        return TRUE;
    }
    MSG m = {hWnd, Msg, wParam, lParam, 0, {0, 0}};
    vel::win::StampMessage(m);
    vel::win::g_queue.push_back(m);
    vel::win::WakeQueue();
    return TRUE;
}

// The thread id is ignored; the message goes into this queue without a window.
BOOL PostThreadMessage(DWORD, UINT Msg, WPARAM wParam, LPARAM lParam) { return PostMessage(nullptr, Msg, wParam, lParam); }

void PostQuitMessage(int nExitCode)
{
    vel::win::g_quit = true;
    vel::win::g_quitCode = nExitCode;
    // A loop waiting for host events must wake up to see the quit state.
    vel::win::WakeQueue();
}

BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT first, UINT last, UINT remove)
{
    // The host's events run first, so messages they post can be found by this same call.
    vel::win::RunHostEvents(false);
    vel::win::DeliverEndSignals();
    auto& queue = vel::win::g_queue;
    // Takes the oldest message that passes the filter; the ones skipped keep their places.
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!vel::win::Matches(*it, hWnd, first, last))
            continue;
        if (lpMsg)
            *lpMsg = *it;
        // Without PM_REMOVE the message stays and the next call finds it again.
        if (remove & PM_REMOVE)
            queue.erase(it);
        return TRUE;
    }
    // The quit state stays set: every loop that looks sees it.
    if (vel::win::g_quit && ((first == 0 && last == 0) || (WM_QUIT >= first && WM_QUIT <= last))) {
        if (lpMsg) {
            *lpMsg = {nullptr, WM_QUIT, static_cast<WPARAM>(vel::win::g_quitCode), 0, 0, {0, 0}};
            vel::win::StampMessage(*lpMsg);
        }
        return TRUE;
    }
    return FALSE;
}

// Returns FALSE for WM_QUIT, which ends the usual loop. With a filter that leaves WM_QUIT out, it
// goes on waiting.
BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT first, UINT last)
{
    MSG m;
    for (;;) {
        if (PeekMessage(&m, hWnd, first, last, PM_REMOVE)) {
            if (lpMsg)
                *lpMsg = m;
            return m.message == WM_QUIT ? FALSE : TRUE;
        }
        vel::win::RunHostEvents(true);
    }
}

BOOL WaitMessage()
{
    // Anything already queued ends the wait at once, even a message the caller has peeked at and
    // left there.
    if (vel::win::g_queue.empty() && !vel::win::g_quit)
        vel::win::RunHostEvents(true);
    return TRUE;
}

BOOL TranslateMessage(const MSG* m)
{
    if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN))
        return FALSE;
    int vk = static_cast<int>(m->wParam);
    char ch = 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    // The key codes of letters equal their capitals in ASCII: 0x41 with Shift is 'A', and without
    // it 0x41 - 0x41 + 0x61 gives 'a'.
    if (vk >= 'A' && vk <= 'Z')
        ch = static_cast<char>(shift ? vk : vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9')
        ch = static_cast<char>(vk);
    else if (vk == VK_RETURN)
        ch = '\r';
    else if (vk == VK_ESCAPE)
        ch = 0x1B;
    else if (vk == VK_BACK)
        ch = 0x08;
    else if (vk == VK_TAB)
        ch = '\t';
    else if (vk == VK_SPACE)
        ch = ' ';
    // Keys without a character, such as the arrows, post nothing.
    if (!ch)
        return FALSE;
    // Posted behind what is already queued, so the character arrives after its key message has
    // been dispatched.
    PostMessage(m->hwnd, m->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<BYTE>(ch), m->lParam);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* m)
{
    if (!m || !m->hwnd) {
        // A timer without a window has only its callback, carried in lParam; other messages
        // without a window are dropped here.
        if (m && m->message == WM_TIMER && m->lParam)
            reinterpret_cast<TIMERPROC>(m->lParam)(nullptr, WM_TIMER, m->wParam, GetTickCount());
        return 0;
    }
    // The window may have been destroyed since the message was posted.
    if (!Find(m->hwnd))
        return 0;
    // A timer with a callback calls it in place of the window procedure.
    if (m->message == WM_TIMER && m->lParam) {
        reinterpret_cast<TIMERPROC>(m->lParam)(m->hwnd, WM_TIMER, m->wParam, GetTickCount());
        return 0;
    }
    return SendMessage(m->hwnd, m->message, m->wParam, m->lParam);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hWnd, Msg, wParam, lParam) : 0;
}

DWORD GetMessageTime() { return vel::win::g_current.time ? vel::win::g_current.time : GetTickCount(); }

DWORD GetMessagePos()
{
    POINT p = {0, 0};
    GetCursorPos(&p);
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC proc)
{
    if (hWnd && !Find(hWnd))
        return 0;
    if (!QCoreApplication::instance())
        return 0;
    // Only timers without a window get an id made up; a window's timer with id 0 keeps that id.
    if (!hWnd && nIDEvent == 0)
        nIDEvent = vel::win::g_nextThreadTimer++;
    vel::win::TimerKey key = {hWnd, nIDEvent};
    auto found = vel::win::g_timers.find(key);
    // Setting a timer that exists restarts the same one with the new interval and callback.
    QTimer* timer = found != vel::win::g_timers.end() ? found->second : nullptr;
    if (!timer) {
        timer = new QTimer();
        timer->setTimerType(Qt::PreciseTimer);
        vel::win::g_timers[key] = timer;
    }
    // Without this the earlier connection would stay and its callback would still be used.
    timer->disconnect();
    QObject::connect(timer, &QTimer::timeout, [key, proc]() {
        // Like the platform's timers: at most one WM_TIMER of a timer waits.
        for (const MSG& m : vel::win::g_queue)
            if (m.message == WM_TIMER && m.hwnd == key.hwnd && m.wParam == key.id)
                return;
        // The callback travels in lParam, where DispatchMessage looks for it.
        MSG m = {key.hwnd, WM_TIMER, key.id, reinterpret_cast<LPARAM>(proc), 0, {0, 0}};
        vel::win::StampMessage(m);
        vel::win::g_queue.push_back(m);
        vel::win::WakeQueue();
    });
    // Intervals below 10 ms are raised to 10.
    timer->start(static_cast<int>(std::max<UINT>(uElapse, 10)));
    // 0 would mean failure, so a window's timer with id 0 reports 1; it is still killed with id 0.
    return nIDEvent ? nIDEvent : 1;
}

// Gives the interval in use, so a timer set to 1 ms reports 10; 0 means there is no such timer.
UINT vel::TimerIntervalForTest(HWND hWnd, UINT_PTR nIDEvent)
{
    auto found = vel::win::g_timers.find({hWnd, nIDEvent});
    return found == vel::win::g_timers.end() ? 0 : static_cast<UINT>(found->second->interval());
}

BOOL KillTimer(HWND hWnd, UINT_PTR id)
{
    auto found = vel::win::g_timers.find({hWnd, id});
    if (found == vel::win::g_timers.end())
        return FALSE;
    delete found->second;
    vel::win::g_timers.erase(found);
    auto& queue = vel::win::g_queue;
    // Its message may already be waiting; removing it ensures that no WM_TIMER arrives after the
    // timer was killed.
    for (auto it = queue.begin(); it != queue.end();)
        it = (it->message == WM_TIMER && it->hwnd == hWnd && it->wParam == id) ? queue.erase(it) : it + 1;
    return TRUE;
}

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hWnd);
    if (!w)
        return 0;
    // The mark is cleared when its message gets here, so a mark still standing shows that the
    // message has not reached the default handling.
    if (w->hostDefault == static_cast<int>(Msg))
        w->hostDefault = 0;
    switch (Msg) {
    case WM_NCCREATE: return TRUE;
    case WM_SETREDRAW:
        // Off: the window and its children paint nothing until it is on
        // again; then the whole window is drawn anew.
        w->redrawOff = wParam == FALSE;
        if (w->widget)
            w->widget->setUpdatesEnabled(wParam != FALSE);
        if (wParam)
            w->backCurrent = false;
        return 0;
    case WM_CLOSE:
        // A dialog is asked to cancel instead of being destroyed, so its own Cancel handling runs.
        // A disabled Cancel button blocks closing; without such a button the command is still
        // sent.
        if (w->kind == vel::win::Kind::Dialog) {
            HWND cancel = GetDlgItem(hWnd, IDCANCEL);
            if (!cancel || IsWindowEnabled(cancel))
                SendMessage(hWnd, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(cancel));
        } else {
            DestroyWindow(hWnd);
        }
        return 0;
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<LPCTSTR>(lParam) : "";
        // Only a top-level widget has a title bar to update; for the others the stored text is
        // enough.
        if (w->widget && w->widget->isWindow())
            w->widget->setWindowTitle(vel::win::ToQ(w->text));
        return TRUE;
    case WM_GETTEXT: {
        if (!wParam || !lParam)
            return 0;
        // The size in wParam includes the terminator, so 5 leaves room for 4 bytes.
        size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
        // Never end inside a double-byte character.
        if (n > 0 && n < w->text.size()) {
            // Walks whole characters from the start, since a trail byte cannot be told by itself.
            // For one single-byte and two double-byte characters and n = 2, i goes 0, 1, 3; that
            // is past n, so n becomes 1.
            size_t i = 0;
            while (i < n)
                i += (IsDBCSLeadByte(static_cast<BYTE>(w->text[i])) && i + 1 < w->text.size()) ? 2 : 1;
            if (i > n)
                n -= 1;
        }
        std::memcpy(reinterpret_cast<char*>(lParam), w->text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SYSCOMMAND:
        // The platform uses the low four bits of the command itself, so they are masked off:
        // 0xF063 is handled as 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hWnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hWnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hWnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hWnd, SW_RESTORE); break;
        }
        return 0;
    case WM_SETICON: {
        HICON old = w->icon;
        w->icon = reinterpret_cast<HICON>(lParam);
        // A null icon is stored, but the widget keeps the one it shows. The former icon is
        // returned and not freed.
        if (w->widget && w->icon)
            w->widget->setWindowIcon(QIcon(QPixmap::fromImage(vel::win::IconImage(w->icon))));
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        // As with the icon, a null font is stored without changing the widget.
        if (w->widget && w->font)
            w->widget->setFont(vel::win::FontOf(w->font));
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_SETCURSOR:
        // The class cursor, as the platform sets it for the client area.
        if (w->widget && w->classCursor)
            SetCursor(w->classCursor);
        else if (w->widget)
            vel::win::ApplyCursor(w->widget);
        return FALSE;
    case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(w->icon);
    case WM_MOUSEACTIVATE: return 1;
    case WM_NCACTIVATE: return TRUE;
    case WM_POWERBROADCAST: return TRUE;
    case WM_INITDIALOG: return TRUE;
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_DRAWITEM:
        return 0;
    }
    if (Msg >= WM_CTLCOLORMSGBOX && Msg <= WM_CTLCOLORSTATIC)
        return 0;
    return 0;
}

BOOL IsDialogMessage(HWND hDlg, LPMSG msg)
{
    // Keyboard navigation of dialogs is the widgets' own; Enter and Escape
    // reach the dialog as IDOK and IDCANCEL through the event bridge.
    return FALSE;
}
