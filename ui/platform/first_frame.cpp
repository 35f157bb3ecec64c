#include "ui/platform/first_frame.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace qv::ui {

namespace {

struct free_reply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using reply_ptr = std::unique_ptr<T, free_reply>;

xcb_connection_t* x_connection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Whether the server takes the picture's rows as they are: 32 bits a pixel, least significant byte
// first, rows padded to 32 bits, and a true-colour visual of 8-bit red, green and blue.
bool takes_rgb32(xcb_connection_t* c, xcb_visualid_t visual, std::uint8_t depth) {
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    bool format_fits = false;
    const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
    for (int i = 0; i < xcb_setup_pixmap_formats_length(setup); ++i) {
        if (formats[i].depth == depth) format_fits = formats[i].bits_per_pixel == 32 && formats[i].scanline_pad == 32;
    }
    if (!format_fits) return false;
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem != 0; xcb_screen_next(&screen)) {
        for (auto d = xcb_screen_allowed_depths_iterator(screen.data); d.rem != 0; xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem != 0; xcb_visualtype_next(&v)) {
                if (v.data->visual_id != visual) continue;
                return d.data->depth == depth && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                       v.data->red_mask == 0xFF0000u && v.data->green_mask == 0xFF00u && v.data->blue_mask == 0xFFu;
            }
        }
    }
    return false;
}

// No background, as the toolkit made the window: the server paints nothing of its own over it.
void forget_background(xcb_connection_t* c, QWidget& window) {
    if (!window.testAttribute(Qt::WA_WState_Created)) return;
    const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(c, static_cast<xcb_window_t>(window.winId()), XCB_CW_BACK_PIXMAP, &none);
    xcb_flush(c);
}

// Lets the picture go once the window has been exposed: the exposed window paints itself as the
// event is handled.
class forget_after_expose final : public QObject {
public:
    forget_after_expose(QWidget& window, xcb_connection_t* c) : QObject(&window), m_window(window), m_c(c) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose && m_window.isVisible() && !m_done) {
            m_done = true;
            QTimer::singleShot(0, this, [this] {
                forget_background(m_c, m_window);
                deleteLater();
            });
        }
        return false;
    }

private:
    QWidget& m_window;
    xcb_connection_t* m_c;
    bool m_done = false;
};

// What the window system's window takes as its background: its depth, and the layout of the rows.
struct background_format {
    std::uint8_t depth = 0;
    QImage::Format format = QImage::Format_Invalid;
};

bool window_format(xcb_connection_t* c, const QWidget& window, background_format& out) {
    const auto id = static_cast<xcb_window_t>(window.winId());
    const reply_ptr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    const reply_ptr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    if (geometry == nullptr || attributes == nullptr) return false;
    const std::uint8_t depth = geometry->depth;
    if ((depth != 24 && depth != 32) || !takes_rgb32(c, attributes->visual, depth)) return false;
    out.depth = depth;
    out.format = depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return true;
}

// Makes `pixmap` the window's background and lets go of the name: the window holds on to it.
void use_as_background(xcb_connection_t* c, const QWidget& window, xcb_pixmap_t pixmap) {
    const std::uint32_t background = pixmap;
    xcb_change_window_attributes(c, static_cast<xcb_window_t>(window.winId()), XCB_CW_BACK_PIXMAP, &background);
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
}

// The window's picture, painted straight into memory the X server shares, which the server takes as
// a pixmap as it is: no copy of the picture (megabytes) goes through the connection, and the server
// makes no pixmap of its own to copy it into. Only where the server can share memory with this
// program (a local server whose pixmaps may live in shared memory); false otherwise, with nothing done.
bool set_background_shared(xcb_connection_t* c, QWidget& window, const background_format& f) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
    if (extension == nullptr || !extension->present) return false;
    const reply_ptr<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
    if (version == nullptr || !version->shared_pixmaps || version->pixmap_format != XCB_IMAGE_FORMAT_Z_PIXMAP)
        return false;
    const QSize size = window.size() * window.devicePixelRatio();
    if (size.isEmpty()) return false;
    const auto row_bytes = static_cast<std::size_t>(size.width()) * 4;
    const int segment_id = shmget(IPC_PRIVATE, row_bytes * static_cast<std::size_t>(size.height()), IPC_CREAT | 0600);
    if (segment_id < 0) return false;
    void* memory = shmat(segment_id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(segment_id, IPC_RMID, nullptr);
        return false;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    const reply_ptr<xcb_generic_error_t> refused(
        xcb_request_check(c, xcb_shm_attach_checked(c, segment, static_cast<std::uint32_t>(segment_id), 0)));
    // Both sides have it now (or the server never will): it goes away once both let go of it.
    shmctl(segment_id, IPC_RMID, nullptr);
    if (refused != nullptr) {
        shmdt(memory);
        return false;
    }
    // The segment's pages are made in one call, not one fault at a time as the picture is painted.
    madvise(memory, row_bytes * static_cast<std::size_t>(size.height()), MADV_POPULATE_WRITE);
    {
        // Fresh shared memory is all zeros: transparent, where the window has an alpha channel.
        QImage picture(static_cast<uchar*>(memory), size.width(), size.height(), static_cast<qsizetype>(row_bytes),
                       f.format);
        picture.setDevicePixelRatio(window.devicePixelRatio());
        window.render(&picture, QPoint(), QRegion(),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    }
    // Laying the window out to paint it may have given it another size: that picture would be tiled.
    if (window.size() * window.devicePixelRatio() != size) {
        xcb_shm_detach(c, segment);
        xcb_flush(c);
        shmdt(memory);
        return false;
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_shm_create_pixmap(c, pixmap, static_cast<xcb_window_t>(window.winId()),
                          static_cast<std::uint16_t>(size.width()), static_cast<std::uint16_t>(size.height()), f.depth,
                          segment, 0);
    use_as_background(c, window, pixmap);
    // The server keeps the memory while its pixmap lives; this side is done with it.
    xcb_shm_detach(c, segment);
    xcb_flush(c);
    shmdt(memory);
    return true;
}

// The window's picture sent to the server in requests over the connection.
bool set_background(xcb_connection_t* c, QWidget& window, const background_format& f, const QImage& picture) {
    const auto id = static_cast<xcb_window_t>(window.winId());
    // A picture of another size would be tiled over the window. The window system's window takes
    // the widget's size as it is shown.
    if (picture.size() != window.size() * window.devicePixelRatio()) return false;
    const QImage rows = picture.convertToFormat(f.format);
    const std::uint8_t depth = f.depth;

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, depth, pixmap, id, static_cast<std::uint16_t>(rows.width()),
                      static_cast<std::uint16_t>(rows.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // The rows go in bands that each fit one request.
    const std::size_t request_bytes = std::size_t{xcb_get_maximum_request_length(c)} * 4;
    const auto row_bytes = static_cast<std::size_t>(rows.bytesPerLine());
    const std::size_t header = sizeof(xcb_put_image_request_t) + 64;
    const int band = static_cast<int>(std::max<std::size_t>(1, (request_bytes - header) / row_bytes));
    for (int top = 0; top < rows.height(); top += band) {
        const int count = std::min(band, rows.height() - top);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<std::uint16_t>(rows.width()),
                      static_cast<std::uint16_t>(count), 0, static_cast<std::int16_t>(top), 0, depth,
                      static_cast<std::uint32_t>(row_bytes * static_cast<std::size_t>(count)), rows.constScanLine(top));
    }
    xcb_free_gc(c, gc);
    use_as_background(c, window, pixmap);
    return true;
}

}  // namespace

bool show_painted_at_once(QWidget& window) {
    xcb_connection_t* c = x_connection();
    if (c == nullptr || !window.isWindow() || window.isVisible()) return false;
    // The native window first, so that the picture is made at the size it is shown at.
    window.winId();
    background_format format;
    if (!window_format(c, window, format)) return false;
    if (!set_background_shared(c, window, format) && !set_background(c, window, format, window.grab().toImage()))
        return false;
    if (QWindow* native = window.windowHandle()) native->installEventFilter(new forget_after_expose(window, c));
    return true;
}

shown_together::shown_together() : m_connection(x_connection()) {
    if (m_connection != nullptr) xcb_grab_server(m_connection);
}

shown_together::~shown_together() {
    if (m_connection == nullptr) return;
    xcb_ungrab_server(m_connection);
    xcb_flush(m_connection);
}

}  // namespace qv::ui
