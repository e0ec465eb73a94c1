#include "platform/display/FullScreenWindow.h"
#include "platform/display/DisplayTestHooks.h"
#include "platform/window/WindowInternal.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

// Shows the frames: a window of its own, or the whole client area of the
// program's full-screen window, which then gets the input.
class FrameWidget : public QWidget {
public:
    explicit FrameWidget(QWidget* host)
        : QWidget(host, host ? Qt::WindowFlags() : (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::BlankCursor);
        if (host) {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setFocusPolicy(Qt::NoFocus);
            setGeometry(host->rect());
            host->installEventFilter(this);
        }
    }
    QImage frame;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (frame.isNull()) {
            p.fillRect(rect(), Qt::black);
            return;
        }
        p.drawImage(rect(), frame);
    }
};

} // namespace

struct FullScreenWindow::Impl {
    // A child of the program's window goes with that window.
    QPointer<FrameWidget> widget;
};

namespace {
FullScreenWindow* s_current = nullptr;
}

FullScreenWindow* FullScreenWindow::Current() { return s_current; }

bool FullScreenWindow::Describe(int* frameWidth, int* frameHeight, int x, int y, DWORD* rgb) const
{
    if (!m_impl->widget)
        return false;
    const QImage& f = m_impl->widget->frame;
    if (frameWidth)
        *frameWidth = f.width();
    if (frameHeight)
        *frameHeight = f.height();
    if (rgb)
        *rgb = f.valid(x, y) ? DWORD(f.pixel(x, y) & 0xFFFFFF) : 0;
    return m_impl->widget->isVisible() && m_impl->widget->window()->isFullScreen();
}

bool DDTestFullScreenWindow(int* frameWidth, int* frameHeight, int x, int y, DWORD* rgb)
{
    return s_current && s_current->Describe(frameWidth, frameHeight, x, y, rgb);
}

FullScreenWindow* FullScreenWindow::Open(int width, int height, HWND owner)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    vel::win::Window* host = owner ? vel::win::Find(owner) : nullptr;
    if (host && (!host->widget || (host->style & WS_CHILD)))
        host = nullptr;
    FullScreenWindow* w = new FullScreenWindow;
    w->m_impl = new Impl;
    if (host) {
        // The program's window covers the screen on top, and shows once the
        // program makes it visible.
        QWidget* top = host->widget;
        top->setWindowFlags(top->windowFlags() | Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        top->setWindowState(top->windowState() | Qt::WindowFullScreen);
        w->m_impl->widget = new FrameWidget(top);
        w->m_impl->widget->show();
        if (host->style & WS_VISIBLE)
            top->show();
    } else {
        w->m_impl->widget = new FrameWidget(nullptr);
        w->m_impl->widget->resize(width, height);
        w->m_impl->widget->showFullScreen();
    }
    s_current = w;
    return w;
}

FullScreenWindow::~FullScreenWindow()
{
    if (s_current == this)
        s_current = nullptr;
    delete m_impl->widget.data();
    delete m_impl;
}

void FullScreenWindow::Show(const BYTE* bits, LONG pitch, int width, int height, int bitCount)
{
    QImage::Format format = bitCount == 16 ? QImage::Format_RGB16
                          : bitCount == 24 ? QImage::Format_BGR888
                                           : QImage::Format_RGB32;
    if (!m_impl->widget)
        return;
    m_impl->widget->frame = QImage(bits, width, height, pitch, format).copy();
    m_impl->widget->update();
}
