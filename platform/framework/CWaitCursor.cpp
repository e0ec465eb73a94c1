// The wait cursor: the widgets of the program's top-level windows that are
// shown when the wait begins get the host's wait cursor until it ends.
// Windows that open meanwhile (a modal dialog, a message box) keep theirs.
#include "platform/framework/CWaitCursor.h"

#include "platform/framework/CWinApp.h"
#include "platform/window/WindowInternal.h"

#include <QCursor>

#include <vector>

namespace {

struct Saved {
    QPointer<QWidget> widget;
    bool hadCursor;
    QCursor cursor;
};
std::vector<Saved> g_saved;

void Cover(QWidget* widget)
{
    g_saved.push_back({widget, widget->testAttribute(Qt::WA_SetCursor), widget->cursor()});
    widget->setCursor(Qt::WaitCursor);
}

} // namespace

namespace vel {

void ShowWaitCursor(bool show)
{
    if (!win::HaveApplication())
        return;
    if (!show) {
        for (auto it = g_saved.rbegin(); it != g_saved.rend(); ++it) {
            if (!it->widget)
                continue;
            if (it->hadCursor)
                it->widget->setCursor(it->cursor);
            else
                it->widget->unsetCursor();
        }
        g_saved.clear();
        return;
    }
    if (!g_saved.empty()) {
        // Again over what a window set meanwhile.
        for (Saved& s : g_saved)
            if (s.widget)
                s.widget->setCursor(Qt::WaitCursor);
        return;
    }
    for (HWND h : win::AllWindows()) {
        win::Window* w = win::Find(h);
        if (!w || (w->style & WS_CHILD) || !w->widget || !w->widget->isVisible())
            continue;
        Cover(w->widget);
        // Widgets with a cursor of their own inside it, not other windows.
        for (QWidget* inner : w->widget->findChildren<QWidget*>())
            if (!inner->isWindow() && inner->testAttribute(Qt::WA_SetCursor) && inner->window() == w->widget)
                Cover(inner);
    }
}

bool ShowsWaitCursorForTest(HWND hWnd)
{
    win::Window* w = win::Find(hWnd);
    return w && w->widget && w->widget->cursor().shape() == Qt::WaitCursor;
}

} // namespace vel

void CCmdTarget::BeginWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}

CWaitCursor::CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

CWaitCursor::~CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CWaitCursor::Restore()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}
