#include "platform/display/FullScreenWindow.h"
#include "platform/display/Blitter.h"
#include "platform/display/DisplayTestHooks.h"
#include "platform/window/WindowInternal.h"

#include <QApplication>
#include <QBackingStore>
#include <QGuiApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// The frame on show: the primary's own memory, which the window reads when
// it paints (the primary tells the window before that memory goes).
struct FrameRef {
    const BYTE* bits = nullptr;
    LONG pitch = 0;
    int width = 0;
    int height = 0;
    int bitCount = 0;
    bool Valid() const { return bits && width > 0 && height > 0; }
};

// Shows the frames: a window of its own, or the whole client area of the
// program's full-screen window, which then gets the input. The frame is
// stretched over the whole widget (the aspect of the mode is not kept, as
// a screen would show a mode of another size) with the nearest-pixel
// scaling of the blitter, straight into the window's backing store.
class FrameWidget : public QWidget {
public:
    explicit FrameWidget(QWidget* host)
        : QWidget(host, host ? Qt::WindowFlags() : (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setCursor(Qt::BlankCursor);
        if (host) {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setFocusPolicy(Qt::NoFocus);
            setGeometry(host->rect());
            host->installEventFilter(this);
        }
    }
    FrameRef frame;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!frame.Valid() || width() <= 0 || height() <= 0) {
            QPainter p(this);
            p.fillRect(rect(), Qt::black);
            return;
        }
        const BlitBuffer src{const_cast<BYTE*>(frame.bits), frame.pitch, frame.width, frame.height, frame.bitCount};
        const BlitRect whole{0, 0, frame.width, frame.height};
        // The backing store of a raster window is an image: the frame is
        // scaled into it where this widget lies.
        QBackingStore* store = backingStore();
        QPaintDevice* device = store ? store->paintDevice() : nullptr;
        if (device && device->devType() == QInternal::Image && devicePixelRatio() == 1.0) {
            QImage* image = static_cast<QImage*>(device);
            const QPoint at = mapTo(window(), QPoint(0, 0));
            const QImage::Format format = image->format();
            if ((format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                 format == QImage::Format_ARGB32_Premultiplied) &&
                at.x() >= 0 && at.y() >= 0 && at.x() + width() <= image->width() &&
                at.y() + height() <= image->height()) {
                const BlitBuffer dst{image->bits(), LONG(image->bytesPerLine()), image->width(), image->height(), 32};
                BlitStretchOpaque(dst, BlitRect{at.x(), at.y(), at.x() + width(), at.y() + height()}, src, whole);
                return;
            }
        }
        // Any other backing store: the scaled frame is drawn unscaled.
        if (m_scaled.size() != size())
            m_scaled = QImage(size(), QImage::Format_RGB32);
        const BlitBuffer dst{m_scaled.bits(), LONG(m_scaled.bytesPerLine()), width(), height(), 32};
        BlitStretchOpaque(dst, BlitRect{0, 0, width(), height()}, src, whole);
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_scaled);
    }

private:
    QImage m_scaled;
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
    const FrameRef& f = m_impl->widget->frame;
    if (frameWidth)
        *frameWidth = f.Valid() ? f.width : 0;
    if (frameHeight)
        *frameHeight = f.Valid() ? f.height : 0;
    if (rgb) {
        *rgb = 0;
        if (f.Valid() && x >= 0 && y >= 0 && x < f.width && y < f.height) {
            const int bytes = f.bitCount / 8;
            DWORD v = 0;
            std::memcpy(&v, f.bits + LONG(y) * f.pitch + x * bytes, size_t(bytes));
            *rgb = BlitPixelToRgb(f.bitCount, v);
        }
    }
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
        // The whole screen, also where no window manager makes it so.
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen)
            w->m_impl->widget->setGeometry(screen->geometry());
        else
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
    if (!m_impl->widget)
        return;
    // The frame is read when the window paints, not copied now: a frame
    // presented several times before a paint costs nothing more.
    FrameRef& f = m_impl->widget->frame;
    f = FrameRef{bits, pitch, width, height, bitCount == 16 || bitCount == 24 ? bitCount : 32};
    m_impl->widget->update();
}

void FullScreenWindow::Forget(const BYTE* bits)
{
    if (!m_impl->widget || m_impl->widget->frame.bits != bits)
        return;
    m_impl->widget->frame = FrameRef{};
    m_impl->widget->update();
}

bool FullScreenWindow::PaintNow()
{
    FrameWidget* w = m_impl->widget.data();
    if (!w || !w->isVisible())
        return false;
    w->repaint();
    // A round trip: the window system has taken everything sent before.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr)
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
}

bool DDTestPaintFullScreenNow()
{
    return s_current && s_current->PaintNow();
}
