#include "platform/display/FullScreenWindow.h"
#include "platform/display/Blitter.h"
#include "platform/display/DisplayState.h"
#include "platform/display/DisplayTestHooks.h"
#include "platform/display/ShmPresenter.h"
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
#include <memory>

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
// scaling of the blitter. Where the X server shares memory with the program
// the frame is stretched into the shared image of a presenter over the
// widget; elsewhere it is stretched straight into the window's backing store
// when the widget paints.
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

    // The frame changed: shown at the next pass of the event loop.
    void FrameChanged()
    {
        if (!UseShared()) {
            update();
            return;
        }
        m_dirty = true;
        if (m_posted)
            return;
        m_posted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_posted = false;
                if (m_dirty)
                    PresentShared();
            },
            Qt::QueuedConnection);
    }

    // Shows the frame at once and waits until the window system has it.
    void PaintNow()
    {
        if (UseShared() && PresentShared()) {
            m_presenter->Finish();
            return;
        }
        repaint();
        // A round trip: the window system has taken everything sent before.
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (xcb_connection_t* c = x11 ? x11->connection() : nullptr)
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    bool PresentsShared() const { return m_presenter != nullptr; }

    bool RecopyNow()
    {
        if (!m_presenter || !m_presenter->Recopy())
            return false;
        m_presenter->Finish();
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget()) {
            if (event->type() == QEvent::Resize)
                setGeometry(parentWidget()->rect());
            else if (event->type() == QEvent::WinIdChange)
                DropPresenter();
        }
        return false;
    }

    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::WinIdChange:
            DropPresenter();
            break;
        case QEvent::Resize:
        case QEvent::Move:
            if (m_presenter) {
                const QPoint at = mapTo(window(), QPoint(0, 0));
                if (!m_presenter->SetGeometry(at.x(), at.y(), width(), height()))
                    DropPresenter(true);
                FrameChanged();
            }
            break;
        case QEvent::Show:
        case QEvent::Hide:
            if (m_presenter)
                m_presenter->SetVisible(event->type() == QEvent::Show);
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        // The presenter's window covers the widget.
        if (m_presenter)
            return;
        if (!frame.Valid() || width() <= 0 || height() <= 0) {
            QPainter p(this);
            p.fillRect(rect(), Qt::black);
            return;
        }
        const BlitBuffer src = Source();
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
    BlitBuffer Source() const
    {
        return BlitBuffer{const_cast<BYTE*>(frame.bits), frame.pitch, frame.width, frame.height, frame.bitCount};
    }

    bool UseShared()
    {
        if (!ddstate::SharedPresentAllowed()) {
            if (m_presenter)
                DropPresenter();
            return false;
        }
        return m_presenter || (!m_sharedFailed && isVisible() && devicePixelRatio() == 1.0);
    }

    // Stretches the frame into the presenter's image (making the presenter
    // first); false when there is none, and the widget paints from then on.
    bool PresentShared()
    {
        m_dirty = false;
        if (!m_presenter) {
            const QPoint at = mapTo(window(), QPoint(0, 0));
            // An exposure is seen inside the presenter's event filter: the
            // frame is shown again from the event loop.
            auto exposed = [this] {
                QMetaObject::invokeMethod(this, [this] { FrameChanged(); }, Qt::QueuedConnection);
            };
            m_presenter.reset(
                ShmPresenter::Create(uint32_t(window()->winId()), at.x(), at.y(), width(), height(), exposed));
            if (!m_presenter) {
                m_sharedFailed = true;
                update();
                return false;
            }
        }
        const BlitBuffer src = Source();
        m_presenter->Present(frame.Valid() ? &src : nullptr);
        return true;
    }

    // The presenter's window went with the native window it lay in (or its
    // image could not follow the size): the next frame makes a new one, or
    // the widget paints.
    void DropPresenter(bool failed = false)
    {
        m_presenter.reset();
        m_sharedFailed = m_sharedFailed || failed;
        update();
    }

    QImage m_scaled;
    std::unique_ptr<ShmPresenter> m_presenter;
    bool m_sharedFailed = false;
    bool m_dirty = false;
    bool m_posted = false;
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
    m_impl->widget->FrameChanged();
}

void FullScreenWindow::Forget(const BYTE* bits)
{
    if (!m_impl->widget || m_impl->widget->frame.bits != bits)
        return;
    m_impl->widget->frame = FrameRef{};
    m_impl->widget->FrameChanged();
}

bool FullScreenWindow::PaintNow()
{
    FrameWidget* w = m_impl->widget.data();
    if (!w || !w->isVisible())
        return false;
    w->PaintNow();
    return true;
}

bool FullScreenWindow::PresentsShared() const
{
    return m_impl->widget && m_impl->widget->isVisible() && m_impl->widget->PresentsShared();
}

bool FullScreenWindow::RecopyNow()
{
    FrameWidget* w = m_impl->widget.data();
    return w && w->isVisible() && w->RecopyNow();
}

bool DDTestRecopyFullScreenNow()
{
    return s_current && s_current->RecopyNow();
}

bool DDTestFullScreenPresentsShared()
{
    return s_current && s_current->PresentsShared();
}

bool DDTestPaintFullScreenNow()
{
    return s_current && s_current->PaintNow();
}
