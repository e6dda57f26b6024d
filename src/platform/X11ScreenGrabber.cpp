/*
 * Captures root-window pixels on a worker thread over an xcb connection of its own. work() waits
 * under mutex_ for a request or quit_ and releases the lock while serving it. The connection opens
 * once, on the first request, and only for a server of this machine's byte order whose root visual
 * matches one of kLayouts. grab() clips the area, reads a Z-pixmap image and yields RGB32, giving
 * the reply's memory to the picture when no conversion is needed; after a failure, requests are
 * handed back.
 */
#include <QtEndian>
#include <cstdlib>

#include "platform/ScreenGrabber.h"

#include <xcb/xcb.h>

namespace quorvi {

namespace {

// xcb allocates its replies with malloc, so the unique_ptr frees them with std::free.
template <typename T>
struct FreeReply {
    void operator()(T* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

// How the server's pixels read as a QImage format: bits per pixel and the
// channel masks of the root window's visual.
struct PixelLayout {
    int bitsPerPixel;
    uint32_t red, green, blue;
    QImage::Format format;
};
// Matched exactly on bits per pixel and all three masks; a visual with any other layout makes
// open() fail.
constexpr PixelLayout kLayouts[] = {
    {32, 0xff0000, 0x00ff00, 0x0000ff, QImage::Format_RGB32},        // depth 24 and 32
    {32, 0x3ff00000, 0x000ffc00, 0x000003ff, QImage::Format_RGB30},  // depth 30
    {16, 0xf800, 0x07e0, 0x001f, QImage::Format_RGB16},              // depth 16
    {16, 0x7c00, 0x03e0, 0x001f, QImage::Format_RGB555},             // depth 15
};

}  // namespace

// The worker's own connection to the server, with the root window and the
// layout of its pixels.
struct X11ScreenGrabber::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    QImage::Format format = QImage::Format_Invalid;
    int bitsPerPixel = 0;
    int scanlinePad = 0;

    // xcb_connect returns an object even when it fails, and that object still needs
    // xcb_disconnect.
    ~Connection() {
        if (c) xcb_disconnect(c);
    }

    // Null when the server cannot be reached or its pixels are not in a layout read here.
    static std::unique_ptr<Connection> open(const QByteArray& display) {
        auto conn = std::make_unique<Connection>();
        int screenNumber = 0;
        conn->c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
        if (xcb_connection_has_error(conn->c)) return nullptr;
        const xcb_setup_t* setup = xcb_get_setup(conn->c);
        // Pixels are later read as native integers, so a server of the other byte order is
        // refused.
        const int serverOrder =
            setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST ? Q_LITTLE_ENDIAN : Q_BIG_ENDIAN;
        if (serverOrder != Q_BYTE_ORDER) return nullptr;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
        // Steps to the screen the display names; when there are fewer screens, rem ends at 0 and
        // open fails.
        for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
        if (!screens.rem) return nullptr;
        const xcb_screen_t* screen = screens.data;
        conn->root = screen->root;

        const xcb_visualtype_t* visual = nullptr;
        // Searches the depths equal to the root depth for the root visual, stopping after the
        // depth that held it.
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem && !visual;
             xcb_depth_next(&d)) {
            if (d.data->depth != screen->root_depth) continue;
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
                 xcb_visualtype_next(&v))
                if (v.data->visual_id == screen->root_visual) visual = v.data;
        }
        if (!visual || (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR &&
                        visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR))
            return nullptr;
        for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem;
             xcb_format_next(&f))
            if (f.data->depth == screen->root_depth) {
                conn->bitsPerPixel = f.data->bits_per_pixel;
                conn->scanlinePad = f.data->scanline_pad;
            }
        for (const PixelLayout& layout : kLayouts)
            if (layout.bitsPerPixel == conn->bitsPerPixel && layout.red == visual->red_mask &&
                layout.green == visual->green_mask && layout.blue == visual->blue_mask)
                conn->format = layout.format;
        // A pad of whole bytes makes each line's stride a whole number of bytes.
        if (conn->format == QImage::Format_Invalid || conn->scanlinePad % 8 != 0) return nullptr;
        return conn;
    }

    // The part of `area` (root window pixels) on the screen as Format_RGB32
    // (null when none of it is) and the pointer's position. False when the
    // connection is lost.
    bool grab(const QRect& area, QImage* picture, QPoint* pointer) {
        // Both requests go out before either reply is awaited, so they share one round trip.
        const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(c, root);
        const xcb_query_pointer_cookie_t pointerCookie = xcb_query_pointer(c, root);
        const Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, geometryCookie, nullptr));
        const Reply<xcb_query_pointer_reply_t> where(
            xcb_query_pointer_reply(c, pointerCookie, nullptr));
        // A missing reply on a live connection counts as success with the picture left null; only
        // a broken connection returns false.
        if (!geometry || !where) return !xcb_connection_has_error(c);
        *pointer = QPoint(where->root_x, where->root_y);
        // Clips to the root window's size: an area entirely off screen leaves the picture null but
        // the pointer set.
        const QRect inside = area & QRect(0, 0, geometry->width, geometry->height);
        if (inside.isEmpty()) return true;

        xcb_generic_error_t* error = nullptr;
        Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(inside.x()),
                          static_cast<int16_t>(inside.y()), static_cast<uint16_t>(inside.width()),
                          static_cast<uint16_t>(inside.height()), ~0u),
            &error));
        std::free(error);
        if (!image) return !xcb_connection_has_error(c);
        // Rounds each line up to the scanline pad: width 3 at 16 bits with pad 32 gives 48 bits,
        // rounded to 64, a stride of 8 bytes.
        const qsizetype lineBits =
            (static_cast<qsizetype>(inside.width()) * bitsPerPixel + scanlinePad - 1) /
            scanlinePad * scanlinePad;
        const qsizetype stride = lineBits / 8;
        // A reply shorter than the computed lines would be read past its end, so it yields a null
        // picture instead.
        if (xcb_get_image_data_length(image.get()) < stride * inside.height()) return true;
        uchar* data = xcb_get_image_data(image.get());
        if (format == QImage::Format_RGB32) {
            // The byte above the colour is padding: RGB32 wants it opaque.
            for (int y = 0; y < inside.height(); ++y) {
                auto* line = reinterpret_cast<quint32*>(data + y * stride);
                for (int x = 0; x < inside.width(); ++x) line[x] |= 0xff000000u;
            }
            // The picture keeps the reply until it goes.
            xcb_get_image_reply_t* owned = image.release();
            *picture = QImage(
                data, inside.width(), inside.height(), stride, QImage::Format_RGB32,
                [](void* reply) { std::free(reply); }, owned);
        } else {
            // Every other layout is converted into a new RGB32 image, so the reply is freed when
            // `image` leaves scope.
            if (format == QImage::Format_RGB30) {
                // Likewise the two bits above the colour.
                for (int y = 0; y < inside.height(); ++y) {
                    auto* line = reinterpret_cast<quint32*>(data + y * stride);
                    for (int x = 0; x < inside.width(); ++x) line[x] |= 0xc0000000u;
                }
            }
            *picture = QImage(data, inside.width(), inside.height(), stride, format)
                           .convertToFormat(QImage::Format_RGB32);
        }
        return true;
    }
};

void X11ScreenGrabber::work() {
    std::unique_ptr<Connection> connection;
    bool opened = false;
    std::unique_lock lock(mutex_);
    for (;;) {
        // The predicate covers spurious wake-ups and a request posted before the wait began.
        wake_.wait(lock, [this] { return quit_ || request_.has_value(); });
        // quit_ is checked first, so a request still pending at quit is left unserved.
        if (quit_) return;
        Request request = std::move(*request_);
        request_.reset();
        lock.unlock();
        // opened stays true even when open() returned null, so the connection is tried only once
        // and every later request takes the failure branch.
        if (!opened) {
            connection = Connection::open(display_);
            opened = true;
        }
        QImage picture;
        QPoint pointer;
        const bool ok =
            connection &&
            connection->grab(request.area.normalized().translated(origin_), &picture, &pointer);
        if (ok) {
            const QImage frame = request.finish ? request.finish(picture, pointer) : picture;
            deliver(frame, false, {});
        } else {
            // Lost or never usable: the owner grabs from here on.
            connection.reset();
            // The request goes back with the flag set, so it is not lost.
            deliver({}, true, request);
        }
        lock.lock();
    }
}

}  // namespace quorvi
