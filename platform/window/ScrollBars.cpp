// The standard scroll bars of plain windows (WS_HSCROLL, WS_VSCROLL): the
// range, page and position of each bar, WM_HSCROLL and WM_VSCROLL with the
// platform's codes when the user works a bar, and the client area that the
// shown bars leave. As on the platform a bar does not move by itself: the
// window answers a scroll message by setting the position it wants.
#include "platform/window/WindowInternal.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <unordered_map>

namespace vel {
namespace win {

namespace {

// One bar's numbers, kept apart from its widget so that they can be set before the widget exists.
// The range min..max includes both ends. pos is the position the window has set; track is where
// the user holds the thumb and counts only while dragging is true.
struct BarState {
    int min = 0, max = 100, page = 0, pos = 0, track = 0;
    bool disabled = false;
    bool dragging = false;
    // The widget is a child of the window's widget and goes with it; the pointer then reads as
    // null.
    QPointer<QScrollBar> bar;
};

struct ScrollState {
    BarState bars[2];  // SB_HORZ, SB_VERT
    // A count, not a flag, so that nested updates of either bar keep the handlers quiet until the
    // outermost one ends.
    int updating = 0;  // >0: the bar changes because of a call, not the user
};

// Entries appear on first use through operator[] and stay until ForgetScrollBars. A sent message
// can run window code that erases the entry, so code that goes on after a send looks the handle up
// again.
std::unordered_map<HWND, ScrollState> g_scroll;

bool HasStandardBars(const Window* w) { return w->kind == Kind::Generic || w->kind == Kind::Dialog; }

DWORD StyleBit(int nBar) { return nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

bool Shown(const Window* w, int nBar) { return HasStandardBars(w) && (w->style & StyleBit(nBar)) != 0; }

// The highest position the thumb can take.
int Limit(const BarState& b)
{
    // With a page, the thumb stops where the last page is in full view: range 0..100 and page 10
    // give 91, which shows 91 to 100. A page larger than the range would give less than min, so
    // min is the floor.
    int limit = b.page > 0 ? b.max - b.page + 1 : b.max;
    return std::max(b.min, limit);
}

// False when everything fits on one page: range 0..9 with page 10 has the limit 0, equal to min.
bool Scrollable(const BarState& b) { return Limit(b) > b.min; }

// Layout and client size both take the bar's thickness from here, so they agree under whatever
// style the widget has.
int Extent(const QWidget* widget)
{
    return widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
}

// The position travels in the high word, so just its low 16 bits arrive: 70000 is received as
// 4464. A window with a larger range reads the full thumb position through GetScrollInfo with
// SIF_TRACKPOS.
void SendScroll(HWND h, int nBar, int code, int pos)
{
    SendMessage(h, nBar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
}

// Shows the state in the bar's widget without a message to the window.
void ApplyToBar(HWND h, int nBar)
{
    ScrollState& s = g_scroll[h];
    BarState& b = s.bars[nBar];
    if (!b.bar)
        return;
    // Setting range or value can make the bar emit its slider signals; the raised count makes the
    // handlers ignore them.
    ++s.updating;
    // The widget's maximum is the highest thumb position, not max. Qt sizes the thumb by page step
    // against range plus page step, so 0..100 with page 10 gives 10 parts of 101.
    b.bar->setRange(b.min, Limit(b));
    // Without a page a trough click still needs a step: a tenth of the range, at least 1.
    b.bar->setPageStep(b.page > 0 ? b.page : std::max(1, (b.max - b.min) / 10));
    b.bar->setSingleStep(1);
    // During a drag the thumb stays under the mouse, even if the window sets another position
    // meanwhile.
    if (!b.dragging)
        b.bar->setValue(b.pos);
    b.bar->setEnabled(!b.disabled && Scrollable(b));
    // Looked up afresh, since s would dangle if the bar's signals led to the entry being erased.
    auto it = g_scroll.find(h);
    if (it != g_scroll.end())
        --it->second.updating;
}

// The user's end of an action on the bar (a button released).
void EndScroll(HWND h, int nBar)
{
    // A drag ends with SB_THUMBPOSITION and then SB_ENDSCROLL; an arrow or trough click has just
    // the latter.
    auto it = g_scroll.find(h);
    if (it == g_scroll.end())
        return;
    BarState& b = it->second.bars[nBar];
    if (b.dragging) {
        // Cleared before the message, so that a position the window sets in its answer reaches the
        // widget in ApplyToBar.
        b.dragging = false;
        SendScroll(h, nBar, SB_THUMBPOSITION, b.track);
        it = g_scroll.find(h);
        if (it == g_scroll.end())
            return;
        // A thumb that the window did not move goes back.
        ApplyToBar(h, nBar);
    }
    SendScroll(h, nBar, SB_ENDSCROLL, 0);
}

// Watches one bar's mouse events. The bar is its parent, so the filter lives exactly as long as
// the bar needs it; it keeps the handle rather than a Window pointer, which could dangle.
class ScrollBarFilter : public QObject {
public:
    ScrollBarFilter(HWND h, int nBar, QObject* parent) : QObject(parent), m_hwnd(h), m_bar(nBar) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // The bar ends its own press first (the thumb's release).
                QMetaObject::invokeMethod(
                    this, [h = m_hwnd, n = m_bar]() { EndScroll(h, n); }, Qt::QueuedConnection);
            }
            return false;
        case QEvent::Wheel: {
            // The wheel over a bar is the window's.
            auto* e = static_cast<QWheelEvent*>(event);
            // The position is in screen coordinates. The delta passes through SHORT to keep its
            // sign in the high word: -120 becomes 0xFF88. Returning true keeps the bar from
            // scrolling itself.
            QPoint g = e->globalPosition().toPoint();
            SendMessage(m_hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<SHORT>(e->angleDelta().y()))),
                        MAKELPARAM(static_cast<WORD>(g.x()), static_cast<WORD>(g.y())));
            return true;
        }
        default: return false;
        }
    }

private:
    HWND m_hwnd;
    int m_bar;
};

// Does nothing if the bar exists, so SyncScrollBars can call it on every pass.
void CreateBar(Window* w, int nBar)
{
    ScrollState& s = g_scroll[w->hwnd];
    BarState& b = s.bars[nBar];
    if (b.bar || !w->widget)
        return;
    auto* bar = new QScrollBar(nBar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, w->widget);
    // A click on the bar must not take the keyboard focus from the window.
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setContextMenuPolicy(Qt::NoContextMenu);
    // With tracking off, dragging moves the thumb but leaves the bar's value at the window's
    // position.
    bar->setTracking(false);
    bar->hide();
    HWND h = w->hwnd;
    bar->installEventFilter(new ScrollBarFilter(h, nBar, bar));
    // Qt emits this after moving the thumb but before it takes the new value over, which is why
    // the handler can still turn the move down.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [h, nBar, bar](int action) {
        auto it = g_scroll.find(h);
        if (it == g_scroll.end() || it->second.updating)
            return;
        // Stays -1 for actions without a message of their own, such as the slider move Qt triggers
        // when a dragged thumb is released; EndScroll reports that one.
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        default: break;
        }
        // The bar has moved its thumb already; it stays where the window's
        // state says until the window sets a new position.
        ++it->second.updating;
        // Must come before the send, or it would undo the window's answer. With pos 20 and page
        // 10, a page down puts the thumb at 30, this returns it to 20, and it goes to 30 again
        // only if the window sets 30.
        bar->setSliderPosition(it->second.bars[nBar].pos);
        --it->second.updating;
        if (code >= 0)
            SendScroll(h, nBar, code, 0);
    });
    QObject::connect(bar, &QAbstractSlider::sliderPressed, bar, [h, nBar, bar]() {
        auto it = g_scroll.find(h);
        if (it == g_scroll.end())
            return;
        it->second.bars[nBar].dragging = true;
        // Gives a press and release without movement a valid position to report.
        it->second.bars[nBar].track = bar->sliderPosition();
    });
    QObject::connect(bar, &QAbstractSlider::sliderMoved, bar, [h, nBar](int pos) {
        auto it = g_scroll.find(h);
        if (it == g_scroll.end() || it->second.updating || !it->second.bars[nBar].dragging)
            return;
        // Stored before the message, so that the window can read it with SIF_TRACKPOS while it
        // handles SB_THUMBTRACK.
        it->second.bars[nBar].track = pos;
        SendScroll(h, nBar, SB_THUMBTRACK, pos);
    });
    // ApplyToBar returns early without a widget, so the pointer is set first. The new bar then
    // takes on numbers that were set before it existed.
    b.bar = bar;
    ApplyToBar(h, nBar);
}

} // namespace

// Brings the widgets in line with the window's style bits. A bar is made when first shown and
// afterwards only hidden, so its numbers outlast a hide.
void SyncScrollBars(Window* w)
{
    if (!w || !HasStandardBars(w) || !w->widget)
        return;
    for (int n = SB_HORZ; n <= SB_VERT; ++n) {
        if (Shown(w, n))
            CreateBar(w, n);
        auto it = g_scroll.find(w->hwnd);
        if (it != g_scroll.end() && it->second.bars[n].bar)
            it->second.bars[n].bar->setVisible(Shown(w, n));
    }
    // Both bars are placed anew, because showing or hiding one changes the length of the other.
    LayoutScrollBars(w);
}

// In a 200 by 100 window with bars 16 thick, both shown, the vertical bar takes x 184, height 84,
// and the horizontal one y 84, width 184; the 16 by 16 corner stays free. Shown bars are raised
// above the window's child widgets.
void LayoutScrollBars(Window* w)
{
    auto it = g_scroll.find(w->hwnd);
    if (it == g_scroll.end() || !w->widget)
        return;
    const int width = w->widget->width(), height = w->widget->height();
    const bool h = Shown(w, SB_HORZ), v = Shown(w, SB_VERT);
    const int e = Extent(w->widget);
    if (QScrollBar* bar = it->second.bars[SB_VERT].bar) {
        bar->setGeometry(width - e, 0, e, std::max(0, height - (h ? e : 0)));
        if (v)
            bar->raise();
    }
    if (QScrollBar* bar = it->second.bars[SB_HORZ].bar) {
        bar->setGeometry(0, height - e, std::max(0, width - (v ? e : 0)), e);
        if (h)
            bar->raise();
    }
}

// Goes by the style bits, not by the bar widgets, so the answer holds before the bars are created.
// Without a client widget, 200 by 100 with two bars 16 thick leaves 184 by 84.
QSize ClientSize(const Window* w)
{
    if (!w->widget)
        return QSize(0, 0);
    if (w->client)
        return w->client->size();  // below the menu bar
    QSize size = w->widget->size();
    if (!HasStandardBars(w) || !(w->style & (WS_HSCROLL | WS_VSCROLL)))
        return size;
    const int e = Extent(w->widget);
    if (Shown(w, SB_VERT))
        size.setWidth(std::max(0, size.width() - e));
    if (Shown(w, SB_HORZ))
        size.setHeight(std::max(0, size.height() - e));
    return size;
}

// Afterwards the bars' handlers find no entry for the handle and return without sending anything.
void ForgetScrollBars(HWND hWnd) { g_scroll.erase(hWnd); }

namespace {

// Shows or hides bars; the window hears of a new client size.
void SetBarsShown(Window* w, DWORD bits, bool show)
{
    // Measured before the style changes, since ClientSize reads the style.
    const QSize before = ClientSize(w);
    const DWORD old = w->style;
    w->style = show ? (w->style | bits) : (w->style & ~bits);
    // Repeated calls with the same outcome end here, without a new layout or WM_SIZE.
    if (w->style == old)
        return;
    SyncScrollBars(w);
    const QSize after = ClientSize(w);
    if (after != before && w->widget)
        SendMessage(w->hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(after.width()), static_cast<WORD>(after.height())));
}

// Null for an unknown handle or an unsuitable window. Checking nBar also protects the index into
// the two-element bars array.
Window* BarWindow(HWND hWnd, int nBar)
{
    Window* w = Find(hWnd);
    if (!w || !HasStandardBars(w) || (nBar != SB_HORZ && nBar != SB_VERT))
        return nullptr;
    return w;
}

} // namespace

} // namespace win

// Works a bar as the user would, so the messages come through the same handlers. False means the
// bar is absent, hidden or disabled, the code is not handled, or the part has no area to click.
bool ScrollForTest(HWND hWnd, int nBar, int code, int trackPos)
{
    using namespace win;
    Window* w = BarWindow(hWnd, nBar);
    auto it = w ? g_scroll.find(hWnd) : g_scroll.end();
    if (it == g_scroll.end() || !it->second.bars[nBar].bar || !it->second.bars[nBar].bar->isVisible())
        return false;
    QScrollBar* bar = it->second.bars[nBar].bar;
    if (!bar->isEnabled())
        return false;
    QStyle::SubControl part = QStyle::SC_None;
    switch (code) {
    case SB_LINEUP: part = QStyle::SC_ScrollBarSubLine; break;
    case SB_LINEDOWN: part = QStyle::SC_ScrollBarAddLine; break;
    case SB_PAGEUP: part = QStyle::SC_ScrollBarSubPage; break;
    case SB_PAGEDOWN: part = QStyle::SC_ScrollBarAddPage; break;
    case SB_TOP:
    case SB_BOTTOM:
        // No mouse release passes the filter here, so EndScroll is called directly.
        bar->triggerAction(code == SB_TOP ? QAbstractSlider::SliderToMinimum : QAbstractSlider::SliderToMaximum);
        EndScroll(hWnd, nBar);
        return true;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // SB_THUMBTRACK leaves the slider down, so several calls followed by SB_THUMBPOSITION make
        // up one drag.
        if (!bar->isSliderDown())
            bar->setSliderDown(true);
        bar->setSliderPosition(trackPos);
        if (code == SB_THUMBPOSITION) {
            bar->setSliderDown(false);
            EndScroll(hWnd, nBar);
        }
        return true;
    default: return false;
    }
    // A click on the arrow or the trough, pressed and released by the mouse.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    option.upsideDown = false;
    option.subControls = QStyle::SC_All;
    QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
    if (r.isEmpty())
        return false;
    QPointF at = r.center();
    QPointF global = bar->mapToGlobal(at.toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    // The press may have led the window to destroy itself, and the bar with it; the action still
    // counts as done.
    if (!Find(hWnd))
        return true;
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    // The end of the scroll follows the release.
    QApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return true;
}

} // namespace vel

using vel::win::Find;
using vel::win::Window;

// Returns the position after clamping. Range comes first, then page, then position, as each is
// limited by the one before: range 0..99, page 20 and position 95 end at 80.
int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO lpsi, BOOL bRedraw)
{
    Window* w = vel::win::BarWindow(hWnd, nBar);
    if (!w || !lpsi)
        return 0;
    vel::win::BarState& b = vel::win::g_scroll[hWnd].bars[nBar];
    const UINT mask = lpsi->fMask;
    if (mask & SIF_RANGE) {
        b.min = lpsi->nMin;
        // An inverted range collapses to the single value nMin.
        b.max = std::max(lpsi->nMin, lpsi->nMax);
    }
    // Computed in long long, because the size of a wide range can overflow int. Range 0..9 with
    // page 50 keeps page 10.
    if (mask & SIF_PAGE)
        b.page = static_cast<int>(std::min<long long>(lpsi->nPage, static_cast<long long>(b.max) - b.min + 1));
    if (b.page < 0)
        b.page = 0;
    if (mask & SIF_POS)
        b.pos = lpsi->nPos;
    // Done even without SIF_POS, since a new range or page can leave the old position outside.
    b.pos = std::clamp(b.pos, b.min, vel::win::Limit(b));
    if (mask & (SIF_RANGE | SIF_PAGE)) {
        // A bar that has nothing to scroll goes, unless it should stay
        // disabled.
        if (vel::win::Scrollable(b)) {
            // Having something to scroll again also lifts an earlier EnableScrollBar disable.
            b.disabled = false;
            vel::win::SetBarsShown(w, vel::win::StyleBit(nBar), true);
        } else if (mask & SIF_DISABLENOSCROLL) {
            vel::win::SetBarsShown(w, vel::win::StyleBit(nBar), true);
        } else {
            vel::win::SetBarsShown(w, vel::win::StyleBit(nBar), false);
        }
    }
    // Changing the bars may have sent WM_SIZE, whose handler can destroy the window, so b is not
    // used from here on.
    if (Find(hWnd)) {
        vel::win::ApplyToBar(hWnd, nBar);
        (void)bRedraw;
    }
    return vel::win::g_scroll[hWnd].bars[nBar].pos;
}

BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO lpsi)
{
    Window* w = vel::win::BarWindow(hWnd, nBar);
    // A window with a bar style but no entry yet passes and gets the defaults, range 0..100 at
    // position 0.
    if (!w || !lpsi || (!(w->style & (WS_HSCROLL | WS_VSCROLL)) && !vel::win::g_scroll.count(hWnd)))
        return FALSE;
    const vel::win::BarState& b = vel::win::g_scroll[hWnd].bars[nBar];
    if (lpsi->fMask & SIF_RANGE) {
        lpsi->nMin = b.min;
        lpsi->nMax = b.max;
    }
    if (lpsi->fMask & SIF_PAGE)
        lpsi->nPage = static_cast<UINT>(b.page);
    if (lpsi->fMask & SIF_POS)
        lpsi->nPos = b.pos;
    if (lpsi->fMask & SIF_TRACKPOS)
        lpsi->nTrackPos = b.dragging ? b.track : b.pos;
    return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw)
{
    if (!vel::win::BarWindow(hWnd, nBar))
        return 0;
    // Read before the change, because SetScrollInfo returns the new position, not the previous
    // one.
    int old = vel::win::g_scroll[hWnd].bars[nBar].pos;
    SCROLLINFO si = {sizeof si, SIF_POS, 0, 0, 0, nPos, 0};
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return old;
}

int GetScrollPos(HWND hWnd, int nBar)
{
    SCROLLINFO si = {sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    // 0 can mean failure as well as position 0.
    return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    if (!vel::win::BarWindow(hWnd, nBar))
        return FALSE;
    // Page and position are kept, though the position is clamped to the new range. Equal ends
    // leave nothing to scroll and hide the bar.
    SCROLLINFO si = {sizeof si, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos)
{
    SCROLLINFO si = {sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hWnd, nBar, &si))
        return FALSE;
    // Either pointer may be null; on failure neither target is written.
    if (lpMinPos)
        *lpMinPos = si.nMin;
    if (lpMaxPos)
        *lpMaxPos = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow)
{
    Window* w = Find(hWnd);
    if (!w || !vel::win::HasStandardBars(w))
        return FALSE;
    DWORD bits = wBar == SB_HORZ ? WS_HSCROLL : wBar == SB_VERT ? WS_VSCROLL : wBar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : 0;
    if (!bits)
        return FALSE;
    // Makes the entry, so that GetScrollInfo still succeeds after both bars are hidden.
    vel::win::g_scroll[hWnd];
    vel::win::SetBarsShown(w, bits, bShow != FALSE);
    return TRUE;
}

BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows)
{
    Window* w = Find(hWnd);
    if (!w || !vel::win::HasStandardBars(w))
        return FALSE;
    for (int n = SB_HORZ; n <= SB_VERT; ++n) {
        if (!(wSBflags == SB_BOTH || static_cast<int>(wSBflags) == n))
            continue;
        // Only ESB_DISABLE_BOTH disables; other values enable the bar, though ApplyToBar keeps it
        // disabled while there is nothing to scroll.
        vel::win::g_scroll[hWnd].bars[n].disabled = wArrows == ESB_DISABLE_BOTH;
        vel::win::ApplyToBar(hWnd, n);
    }
    return TRUE;
}
