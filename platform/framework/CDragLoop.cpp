// The drag loop of COleDataSource::DoDragDrop. While it runs it takes every
// keyboard and mouse event from the host, whatever widget it is for (the
// button's release reaches the widget that was pressed, which need not be a
// window of ours, such as a list's viewport): the pointer's moves find the
// drop target under it and tell it, the button's release drops, Escape
// cancels. Timers and posted messages go on being dispatched, and the
// target under a resting pointer hears of it again every 50 ms (so a view
// scrolls while the pointer rests at its edge).
#include "platform/core/Exceptions.h"
#include "platform/framework/COleDataSource.h"
#include "platform/framework/COleDropTarget.h"
#include "platform/framework/CWnd.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/WindowInternal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <deque>

namespace {

std::deque<vel::DragStep> g_script;
bool g_scripted = false;

constexpr DWORD kOverInterval = 50;

// The effect that the source allows of what the target asked for: copy and
// move stand in for each other, a link for nothing else.
DROPEFFECT FilterEffect(DROPEFFECT asked, DWORD allowed)
{
    DROPEFFECT scroll = asked & DROPEFFECT_SCROLL;
    asked &= ~DROPEFFECT_SCROLL;
    if (asked & allowed)
        return (asked & allowed) | scroll;
    if (asked == DROPEFFECT_COPY && (allowed & DROPEFFECT_MOVE))
        return DROPEFFECT_MOVE | scroll;
    if (asked == DROPEFFECT_MOVE && (allowed & DROPEFFECT_COPY))
        return DROPEFFECT_COPY | scroll;
    if ((asked == DROPEFFECT_COPY || asked == DROPEFFECT_MOVE) && (allowed & DROPEFFECT_LINK))
        return DROPEFFECT_LINK | scroll;
    return DROPEFFECT_NONE | scroll;
}

} // namespace

class CDragLoop {
public:
    CDragLoop(const COleDataSource& source, DWORD allowed, const RECT& start, int button)
        : m_allowed(allowed), m_start(start), m_button(button)
    {
        m_data.AttachSource(&source);
    }

    DROPEFFECT Run()
    {
        if (s_active)
            return DROPEFFECT_NONE;
        s_active = this;
        InputFilter filter(this);
        qApp->installEventFilter(&filter);
        m_script = g_scripted;
        g_scripted = false;
        UINT_PTR timer = SetTimer(nullptr, 0, m_script ? 10 : kOverInterval, nullptr);
        HCURSOR cursor = GetCursor();
        while (!m_done) {
            MSG msg;
            if (!GetMessage(&msg, nullptr, 0, 0)) {
                Cancel();   // a quit ends the drag and stays set
                break;
            }
            if (msg.message == WM_TIMER && !msg.hwnd && msg.wParam == timer) {
                Guarded([this] { Tick(); });
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        KillTimer(nullptr, timer);
        SetCursor(cursor);
        qApp->removeEventFilter(&filter);
        s_active = nullptr;
        return m_result;
    }

private:
    // Every input event of the host while the drag runs.
    class InputFilter : public QObject {
    public:
        explicit InputFilter(CDragLoop* loop) : m_loop(loop) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // At the widget that the host's window hands the event to, so
            // that the window's own bookkeeping (the pressed widget's grab)
            // goes on as usual.
            if (!watched->isWidgetType())
                return false;
            switch (event->type()) {
            case QEvent::MouseMove:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                if (!m_loop->m_done)
                    m_loop->Guarded([&] { m_loop->Mouse(static_cast<QMouseEvent*>(event)); });
                return true;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                if (!m_loop->m_done)
                    m_loop->Guarded([&] { m_loop->Key(static_cast<QKeyEvent*>(event)); });
                return true;
            case QEvent::Wheel:
            case QEvent::ShortcutOverride:
                return true;
            default:
                return false;
            }
        }

    private:
        CDragLoop* m_loop;
    };

    // A framework exception that a drop target lets out must not cross the
    // host's event delivery: it is reported and ends the drag.
    template <class F> void Guarded(F f)
    {
        try {
            f();
        } catch (CException* e) {
            e->ReportError();
            e->Delete();
            m_target = nullptr;
            m_targetWnd = nullptr;
            m_done = true;
            m_result = DROPEFFECT_NONE;
        }
    }

    // A drag also tells of the Alt key.
    static DWORD KeysOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
    {
        DWORD keys = static_cast<DWORD>(vel::win::MouseKeys(buttons, mods));
        if (mods & Qt::AltModifier) keys |= MK_ALT;
        return keys;
    }

    void Mouse(QMouseEvent* e)
    {
        QPoint g = e->globalPosition().toPoint();
        POINT pt = {g.x(), g.y()};
        DWORD keys = KeysOf(e->buttons(), e->modifiers());
        Qt::MouseButton ours = m_button == VK_RBUTTON ? Qt::RightButton : Qt::LeftButton;
        // The key state goes on following the buttons that the drag takes.
        int vk = e->button() == Qt::RightButton ? VK_RBUTTON : e->button() == Qt::MiddleButton ? VK_MBUTTON : VK_LBUTTON;
        if (e->type() == QEvent::MouseButtonRelease)
            vel::win::NoteKey(vk, false);
        else if (e->type() == QEvent::MouseButtonPress)
            vel::win::NoteKey(vk, true);
        if (e->type() == QEvent::MouseMove)
            Move(pt, keys);
        else if (e->type() == QEvent::MouseButtonRelease && e->button() == ours)
            Drop(pt, keys);
        else if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
            Cancel();   // another button ends the drag
    }

    void Key(QKeyEvent* e)
    {
        // The key state goes on following the keys that the drag takes.
        bool extended = false;
        if (int vk = vel::win::VirtualKeyFromQt(e->key(), static_cast<unsigned>(e->modifiers()), &extended))
            vel::win::NoteKey(vk, e->type() == QEvent::KeyPress);
        if (e->type() == QEvent::KeyPress && e->key() == Qt::Key_Escape) {
            Cancel();
            return;
        }
        DWORD keys = KeysOf(Qt::NoButton, e->modifiers());
        bool down = e->type() == QEvent::KeyPress;
        DWORD bit = e->key() == Qt::Key_Shift ? MK_SHIFT : e->key() == Qt::Key_Control ? MK_CONTROL
                                                         : e->key() == Qt::Key_Alt ? MK_ALT : 0;
        keys = down ? (keys | bit) : (keys & ~bit);
        m_keys = (m_keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) | keys;
        if (m_started && m_target)
            Over();
    }

    CPoint ClientPoint() const
    {
        POINT p = m_last;
        ScreenToClient(m_targetWnd, &p);
        return CPoint(p.x, p.y);
    }

    CWnd* TargetWindow() const { return ::IsWindow(m_targetWnd) ? CWnd::FromHandle(m_targetWnd) : nullptr; }

    void Feedback()
    {
        LPCTSTR shape = (m_effect & ~DROPEFFECT_SCROLL) != DROPEFFECT_NONE ? IDC_ARROW : MAKEINTRESOURCE(32648);
        SetCursor(LoadCursor(nullptr, shape));
    }

    // The target under the pointer: the registered window of ours there or
    // the nearest of its parents that is registered. (Only our own windows
    // count: the drag's data never leaves the process.)
    void FindTarget(COleDropTarget** target, HWND* window) const
    {
        *target = nullptr;
        *window = nullptr;
        for (HWND h = vel::win::OwnWindowFromPoint(m_last); h; h = GetParent(h))
            if (COleDropTarget* t = COleDropTarget::FromWindow(h)) {
                *target = t;
                *window = h;
                return;
            }
    }

    void Move(POINT pt, DWORD keys)
    {
        m_last = pt;
        m_keys = keys;
        if (!m_started) {
            if (pt.x >= m_start.left && pt.x < m_start.right && pt.y >= m_start.top && pt.y < m_start.bottom)
                return;
            m_started = true;
        }
        COleDropTarget* target;
        HWND window;
        FindTarget(&target, &window);
        if (target != m_target || window != m_targetWnd) {
            Leave();
            if (target)
                Enter(target, window);
        } else if (m_target) {
            Over();
        }
        Feedback();
    }

    void Enter(COleDropTarget* target, HWND window)
    {
        m_target = target;
        m_targetWnd = window;
        target->m_pDataObject = &m_data;
        target->m_nTimerID = 0xFFFF;
        CWnd* wnd = TargetWindow();
        CPoint point = ClientPoint();
        DROPEFFECT e = target->OnDragScroll(wnd, m_keys, point);
        if (m_target == target && !(e & DROPEFFECT_SCROLL))
            e = target->OnDragEnter(wnd, &m_data, m_keys, point);
        m_effect = FilterEffect(e, m_allowed);
        m_lastOver = GetTickCount();
    }

    void Over()
    {
        CWnd* wnd = TargetWindow();
        if (!wnd) {
            Leave();
            return;
        }
        CPoint point = ClientPoint();
        DROPEFFECT e = m_target->OnDragScroll(wnd, m_keys, point);
        if (m_target && !(e & DROPEFFECT_SCROLL))
            e = m_target->OnDragOver(wnd, &m_data, m_keys, point);
        m_effect = FilterEffect(e, m_allowed);
        m_lastOver = GetTickCount();
    }

    void Leave()
    {
        COleDropTarget* target = m_target;
        m_target = nullptr;
        if (target) {
            target->m_nTimerID = 0xFFFF;
            if (CWnd* wnd = ::IsWindow(m_targetWnd) ? CWnd::FromHandle(m_targetWnd) : nullptr)
                target->OnDragLeave(wnd);
            target->m_pDataObject = nullptr;
        }
        m_targetWnd = nullptr;
        m_effect = DROPEFFECT_NONE;
    }

    void Drop(POINT pt, DWORD keys)
    {
        if (m_started && (pt.x != m_last.x || pt.y != m_last.y))
            Move(pt, keys | (m_button == VK_RBUTTON ? MK_RBUTTON : MK_LBUTTON));
        m_keys = keys;
        m_done = true;
        m_result = DROPEFFECT_NONE;
        COleDropTarget* target = m_target;
        CWnd* wnd = TargetWindow();
        if (!m_started || !target || !wnd) {
            Leave();
            return;
        }
        // As the target sees it at the drop: one more OnDragOver decides
        // the effect, then OnDropEx or OnDrop.
        target->m_nTimerID = 0xFFFF;
        CPoint point = ClientPoint();
        DROPEFFECT effect = FilterEffect(target->OnDragOver(wnd, &m_data, keys, point), m_allowed) & ~DROPEFFECT_SCROLL;
        DROPEFFECT ex = target->OnDropEx(wnd, &m_data, effect, m_allowed, point);
        if (ex != static_cast<DROPEFFECT>(-1))
            effect = ex & ~DROPEFFECT_SCROLL;
        else if (effect != DROPEFFECT_NONE && !target->OnDrop(wnd, &m_data, effect, point))
            effect = DROPEFFECT_NONE;
        else if (effect == DROPEFFECT_NONE)
            target->OnDragLeave(wnd);
        target->m_pDataObject = nullptr;
        m_target = nullptr;
        m_targetWnd = nullptr;
        m_result = effect;
    }

    void Cancel()
    {
        if (m_done)
            return;
        Leave();
        m_done = true;
        m_result = DROPEFFECT_NONE;
    }

    void Tick()
    {
        DWORD now = GetTickCount();
        if (m_script && now >= m_waitUntil) {
            if (g_script.empty()) {
                Cancel();
                return;
            }
            vel::DragStep step = g_script.front();
            g_script.pop_front();
            switch (step.kind) {
            case vel::DragStep::Move: vel::MouseMoveForTest(step.hWnd, step.x, step.y, step.modifiers); break;
            case vel::DragStep::Drop: vel::MouseUpForTest(step.hWnd, m_button, step.x, step.y, step.modifiers); break;
            case vel::DragStep::Escape: vel::PressKeyForTest(step.hWnd, VK_ESCAPE); break;
            case vel::DragStep::Wait: m_waitUntil = now + static_cast<DWORD>(step.ms); break;
            }
        }
        if (!m_done && m_started && m_target && now - m_lastOver >= kOverInterval)
            Over();
    }

    static CDragLoop* s_active;

    COleDataObject m_data;
    DWORD m_allowed;
    RECT m_start;
    int m_button;
    bool m_script = false;
    DWORD m_waitUntil = 0;
    bool m_started = false;
    bool m_done = false;
    DROPEFFECT m_result = DROPEFFECT_NONE;
    DROPEFFECT m_effect = DROPEFFECT_NONE;
    POINT m_last = {0, 0};
    DWORD m_keys = 0;
    COleDropTarget* m_target = nullptr;
    HWND m_targetWnd = nullptr;
    DWORD m_lastOver = 0;
};

CDragLoop* CDragLoop::s_active = nullptr;

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT lpRectStartDrag, void*)
{
    // The drag belongs to the button that is down; with none there is none.
    if (!vel::win::HaveApplication()) {
        g_script.clear();
        g_scripted = false;
        return DROPEFFECT_NONE;
    }
    Qt::MouseButtons held = QGuiApplication::mouseButtons();
    int button = (GetKeyState(VK_LBUTTON) < 0 || (held & Qt::LeftButton))    ? VK_LBUTTON
                 : (GetKeyState(VK_RBUTTON) < 0 || (held & Qt::RightButton)) ? VK_RBUTTON
                                                                              : 0;
    if (!button) {
        g_script.clear();
        g_scripted = false;
        return DROPEFFECT_NONE;
    }
    RECT start;
    if (lpRectStartDrag) {
        start = *lpRectStartDrag;
    } else {
        POINT p = vel::win::LastMousePoint();
        int dx = GetSystemMetrics(SM_CXDRAG) / 2, dy = GetSystemMetrics(SM_CYDRAG) / 2;
        start = {p.x - dx, p.y - dy, p.x + dx + 1, p.y + dy + 1};
    }
    CDragLoop loop(*this, dwEffects, start, button);
    return loop.Run();
}

vel::DragStep vel::DragStep::MoveTo(HWND hWnd, int x, int y, UINT modifiers)
{
    DragStep s;
    s.kind = Move, s.hWnd = hWnd, s.x = x, s.y = y, s.modifiers = modifiers;
    return s;
}

vel::DragStep vel::DragStep::DropAt(HWND hWnd, int x, int y, UINT modifiers)
{
    DragStep s = MoveTo(hWnd, x, y, modifiers);
    s.kind = Drop;
    return s;
}

vel::DragStep vel::DragStep::PressEscape(HWND hWnd)
{
    DragStep s;
    s.kind = Escape, s.hWnd = hWnd;
    return s;
}

vel::DragStep vel::DragStep::WaitFor(int ms)
{
    DragStep s;
    s.kind = Wait, s.ms = ms;
    return s;
}

void vel::ScriptDragForTest(std::vector<DragStep> steps)
{
    g_script.assign(steps.begin(), steps.end());
    g_scripted = true;
}
