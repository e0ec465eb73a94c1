/*
 * Shows blitter frames in an X child window through a System V segment that the server maps as
 * well. Create builds the image first, then the window, its graphics context and a filter that
 * picks the window's exposures out of Qt's event stream. Present stretches a frame into the image
 * in bands and Recopy sends the image again unchanged. Both end with an input-focus request that
 * serves as a fence: Wait collects its reply before the image is written again or unmapped. All
 * requests go over Qt's own connection.
 */
#include "platform/display/ShmPresenter.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <utility>

namespace {

// Bands of a frame sent one by one.
const int kBands = 8;

// Null without a QGuiApplication or when Qt does not run on X11. The connection stays Qt's, so it
// is never closed here.
xcb_connection_t* Connection()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The visual's depth when its pixels are 32-bit xRGB in the order of this
// machine's memory (the blitter's 32-bit format); 0 otherwise.
int XrgbDepth(xcb_connection_t* c, xcb_visualid_t visual)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return 0;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id != visual)
                    continue;
                const bool xrgb = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
                                  v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
                if (!xrgb || (d.data->depth != 24 && d.data->depth != 32))
                    return 0;
                // The image format of that depth: 32 bits a pixel, rows
                // padded to 32 bits.
                const xcb_format_t* f = xcb_setup_pixmap_formats(setup);
                // The image rows are width * 4 bytes, so a depth of 24 counts only where the
                // server stores it in 32 bits; packed into 24 bits a pixel it gives 0.
                for (int i = 0, n = xcb_setup_pixmap_formats_length(setup); i < n; ++i)
                    if (f[i].depth == d.data->depth)
                        return f[i].bits_per_pixel == 32 && f[i].scanline_pad == 32 ? d.data->depth : 0;
                return 0;
            }
        }
    }
    return 0;
}

// Exposures of the presenters' windows reach the program's connection,
// where the window system's own code does not know the windows.
class ExposureFilter : public QAbstractNativeEventFilter {
public:
    ExposureFilter(xcb_window_t window, std::function<void()> exposed)
        : m_window(window), m_exposed(std::move(exposed))
    {
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client; masking it lets those match too.
        if ((event->response_type & 0x7F) != XCB_EXPOSE)
            return false;
        auto* expose = reinterpret_cast<xcb_expose_event_t*>(event);
        if (expose->window != m_window)
            return false;
        // The count tells how many exposures are still to follow. A window uncovered in three
        // pieces reports 2, 1, 0 and the callback runs once, at 0.
        if (expose->count == 0 && m_exposed)
            m_exposed();
        return true;
    }

private:
    xcb_window_t m_window;
    std::function<void()> m_exposed;
};

} // namespace

struct ShmPresenter::Impl {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    int depth = 0;
    int width = 0;
    int height = 0;
    // The shared image, width x height 32-bit pixels.
    xcb_shm_seg_t seg = 0;
    BYTE* bits = nullptr;
    // Bytes in the segment, which may be more than the present width and height need.
    size_t capacity = 0;
    // A request sent after the last image: its reply says the server is done
    // with the image.
    bool pending = false;
    // The image holds a stretched frame.
    bool filled = false;
    xcb_get_input_focus_cookie_t done{};
    ExposureFilter* filter = nullptr;

    // The server works through a connection's requests in order, so once this reply is here the
    // image requests before it have been carried out. Returns at once when nothing is pending.
    void Wait()
    {
        if (pending)
            std::free(xcb_get_input_focus_reply(c, done, nullptr));
        pending = false;
    }

    void Release()
    {
        Wait();
        if (bits) {
            // Checked and then discarded, so that an error from the detach is dropped and does not
            // turn up in Qt's event loop.
            xcb_discard_reply(c, xcb_shm_detach_checked(c, seg).sequence);
            ::shmdt(bits);
        }
        bits = nullptr;
        capacity = 0;
        filled = false;
    }

    // An image of at least width x height pixels.
    bool Reserve()
    {
        // Widened before multiplying: the largest size allowed, 32767 x 32767, needs 4294705156
        // bytes, too many for an int.
        const size_t need = size_t(width) * size_t(height) * 4;
        // A smaller image reuses the segment: after 800 x 600 (1920000 bytes), 640 x 480 needs
        // 1228800 and fits.
        if (bits && capacity >= need)
            return true;
        Release();
        const int id = ::shmget(IPC_PRIVATE, need, IPC_CREAT | 0600);
        if (id < 0)
            return false;
        void* mem = ::shmat(id, nullptr, 0);
        if (mem == reinterpret_cast<void*>(-1)) {
            ::shmctl(id, IPC_RMID, nullptr);
            return false;
        }
        seg = xcb_generate_id(c);
        // The check waits for the server's answer, so the removal below comes after the server has
        // attached. The final 1 attaches it read-only for the server. A server that cannot reach
        // the segment fails here.
        xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, seg, uint32_t(id), 1));
        // The segment goes once both sides have let go of it.
        ::shmctl(id, IPC_RMID, nullptr);
        if (error) {
            std::free(error);
            ::shmdt(mem);
            return false;
        }
        // Set only when both sides are attached, so a non-null pointer also means that seg is
        // valid; Release and Present rely on this.
        bits = static_cast<BYTE*>(mem);
        capacity = need;
        return true;
    }
};

ShmPresenter* ShmPresenter::Create(uint32_t parent, int x, int y, int width, int height,
                                   std::function<void()> exposed)
{
    xcb_connection_t* c = Connection();
    // The upper limit keeps sizes and band offsets within the signed 16-bit coordinates of the X
    // protocol.
    if (!c || !parent || width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return nullptr;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
    if (!ext || !ext->present)
        return nullptr;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, parent), nullptr);
    if (!attributes)
        return nullptr;
    const xcb_visualid_t visual = attributes->visual;
    std::free(attributes);
    const int depth = XrgbDepth(c, visual);
    if (!depth)
        return nullptr;

    ShmPresenter* p = new ShmPresenter;
    Impl* d = p->m_impl = new Impl;
    d->c = c;
    d->depth = depth;
    d->width = width;
    d->height = height;
    // Deleting works at this stage because the filter, context and window are still null or 0 and
    // the destructor skips them.
    if (!d->Reserve()) {
        delete p;
        return nullptr;
    }
    // Black where no frame is shown yet; input goes on to the program's
    // window below, which selects it.
    d->window = xcb_generate_id(c);
    // The values must stand in the order of their mask bits: background, border, events. At depth
    // 32 the top byte is set to make the black opaque.
    const uint32_t values[] = {depth == 32 ? 0xFF000000u : 0u, 0u, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, uint8_t(depth), d->window, parent, int16_t(x), int16_t(y), uint16_t(width),
                      uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK, values);
    d->gc = xcb_generate_id(c);
    const uint32_t noExposures = 0;
    xcb_create_gc(c, d->gc, d->window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    // Installed before the window is mapped, so the first exposure already finds its filter.
    d->filter = new ExposureFilter(d->window, std::move(exposed));
    QCoreApplication::instance()->installNativeEventFilter(d->filter);
    xcb_map_window(c, d->window);
    xcb_flush(c);
    return p;
}

ShmPresenter::~ShmPresenter()
{
    Impl* d = m_impl;
    // The filter goes first, so no exposure can call back while the rest is taken down.
    if (d->filter) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(d->filter);
        delete d->filter;
    }
    d->Release();
    // The window went already when the program's window did.
    if (d->gc)
        xcb_discard_reply(d->c, xcb_free_gc_checked(d->c, d->gc).sequence);
    if (d->window)
        xcb_discard_reply(d->c, xcb_destroy_window_checked(d->c, d->window).sequence);
    if (d->c)
        xcb_flush(d->c);
    delete d;
}

bool ShmPresenter::SetGeometry(int x, int y, int width, int height)
{
    Impl* d = m_impl;
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return false;
    // A negative position survives the cast: -5 becomes 0xFFFFFFFB, and the server reads the low
    // 16 bits as -5 again.
    const uint32_t values[] = {uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)};
    xcb_configure_window(d->c, d->window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    d->width = width;
    d->height = height;
    // The old pixels were laid out for the old width, so Recopy refuses until the next frame is
    // presented.
    d->filled = false;
    const bool ok = d->Reserve();
    xcb_flush(d->c);
    return ok;
}

void ShmPresenter::SetVisible(bool visible)
{
    if (visible)
        xcb_map_window(m_impl->c, m_impl->window);
    else
        xcb_unmap_window(m_impl->c, m_impl->window);
    xcb_flush(m_impl->c);
}

void ShmPresenter::Present(const BlitBuffer* frame)
{
    Impl* d = m_impl;
    if (!d->bits)
        return;
    if (!frame || frame->width <= 0 || frame->height <= 0) {
        // A width and height of 0 clear the whole window to its black background.
        xcb_clear_area(d->c, 0, d->window, 0, 0, 0, 0);
        d->filled = false;
    } else {
        // The server may still be reading the last image.
        d->Wait();
        const BlitBuffer dst{d->bits, LONG(d->width) * 4, d->width, d->height, 32};
        const BlitRect whole{0, 0, d->width, d->height};
        const BlitRect from{0, 0, frame->width, frame->height};
        // Band by band: the server copies one band onto the screen while
        // the next is stretched.
        for (int b = 0; b < kBands; ++b) {
            // Each band starts where the one before ended, so no row is missed or doubled. A
            // height of 601 gives 0-75 first and 525-601 last; a height of 5 leaves some bands
            // empty, and they are skipped.
            const int y0 = d->height * b / kBands, y1 = d->height * (b + 1) / kBands;
            if (y1 <= y0)
                continue;
            BlitStretchOpaqueRows(dst, whole, *frame, from, y0, y1);
            // Source and target row are both y0, since the image has the window's size. No
            // completion event is requested; the fence after the loop takes that part.
            xcb_shm_put_image(d->c, d->window, d->gc, uint16_t(d->width), uint16_t(d->height), 0, uint16_t(y0),
                              uint16_t(d->width), uint16_t(y1 - y0), 0, int16_t(y0), uint8_t(d->depth),
                              XCB_IMAGE_FORMAT_Z_PIXMAP, 0, d->seg, 0);
            xcb_flush(d->c);
        }
        d->filled = true;
    }
    d->done = xcb_get_input_focus(d->c);
    d->pending = true;
    xcb_flush(d->c);
}

bool ShmPresenter::Recopy()
{
    Impl* d = m_impl;
    // Also false after a black present, as the image then no longer matches what the window shows.
    if (!d->bits || !d->filled)
        return false;
    d->Wait();
    xcb_shm_put_image(d->c, d->window, d->gc, uint16_t(d->width), uint16_t(d->height), 0, 0, uint16_t(d->width),
                      uint16_t(d->height), 0, 0, uint8_t(d->depth), XCB_IMAGE_FORMAT_Z_PIXMAP, 0, d->seg, 0);
    d->done = xcb_get_input_focus(d->c);
    d->pending = true;
    xcb_flush(d->c);
    return true;
}

void ShmPresenter::Finish() { m_impl->Wait(); }
