#include "platform/display/FullScreenWindow.h"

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

FullScreenWindow* FullScreenWindow::Open(int width, int height)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    FullScreenWindow* w = new FullScreenWindow;
    w->m_impl = new Impl;
    w->m_impl->widget.resize(width, height);
    w->m_impl->widget.showFullScreen();
    return w;
}

FullScreenWindow::~FullScreenWindow() { delete m_impl; }

void FullScreenWindow::Show(const BYTE* bits, LONG pitch, int width, int height, int bitCount)
{
    QImage::Format format = bitCount == 16 ? QImage::Format_RGB16
                          : bitCount == 24 ? QImage::Format_BGR888
                                           : QImage::Format_RGB32;
    m_impl->widget.frame = QImage(bits, width, height, pitch, format).copy();
    m_impl->widget.update();
}
