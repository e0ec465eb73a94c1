#include "platform/display/FullScreenWindow.h"
#include "platform/display/DisplayTestHooks.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

class FrameWidget : public QWidget {
public:
    FrameWidget() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::BlankCursor);
    }
    QImage frame;

protected:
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
    FrameWidget widget;
};

namespace {
FullScreenWindow* s_current = nullptr;
}

FullScreenWindow* FullScreenWindow::Current() { return s_current; }

bool FullScreenWindow::Describe(int* frameWidth, int* frameHeight, int x, int y, DWORD* rgb) const
{
    const QImage& f = m_impl->widget.frame;
    if (frameWidth)
        *frameWidth = f.width();
    if (frameHeight)
        *frameHeight = f.height();
    if (rgb)
        *rgb = f.valid(x, y) ? DWORD(f.pixel(x, y) & 0xFFFFFF) : 0;
    return m_impl->widget.isVisible() && m_impl->widget.isFullScreen();
}

bool DDTestFullScreenWindow(int* frameWidth, int* frameHeight, int x, int y, DWORD* rgb)
{
    return s_current && s_current->Describe(frameWidth, frameHeight, x, y, rgb);
}

FullScreenWindow* FullScreenWindow::Open(int width, int height)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    FullScreenWindow* w = new FullScreenWindow;
    w->m_impl = new Impl;
    w->m_impl->widget.resize(width, height);
    w->m_impl->widget.showFullScreen();
    s_current = w;
    return w;
}

FullScreenWindow::~FullScreenWindow()
{
    if (s_current == this)
        s_current = nullptr;
    delete m_impl;
}

void FullScreenWindow::Show(const BYTE* bits, LONG pitch, int width, int height, int bitCount)
{
    QImage::Format format = bitCount == 16 ? QImage::Format_RGB16
                          : bitCount == 24 ? QImage::Format_BGR888
                                           : QImage::Format_RGB32;
    m_impl->widget.frame = QImage(bits, width, height, pitch, format).copy();
    m_impl->widget.update();
}
