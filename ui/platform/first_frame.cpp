#include "ui/platform/first_frame.h"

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

bool set_background(xcb_connection_t* c, QWidget& window, const QImage& picture) {
    const auto id = static_cast<xcb_window_t>(window.winId());
    const reply_ptr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    const reply_ptr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    if (geometry == nullptr || attributes == nullptr) return false;
    // A picture of another size would be tiled over the window. The window system's window takes
    // the widget's size as it is shown.
    if (picture.size() != window.size() * window.devicePixelRatio()) return false;
    const std::uint8_t depth = geometry->depth;
    if ((depth != 24 && depth != 32) || !takes_rgb32(c, attributes->visual, depth)) return false;
    const QImage rows =
        picture.convertToFormat(depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);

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
    const std::uint32_t background = pixmap;
    xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXMAP, &background);
    // The window holds on to its background; the name is not needed any more.
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    return true;
}

}  // namespace

bool show_painted_at_once(QWidget& window) {
    xcb_connection_t* c = x_connection();
    if (c == nullptr || !window.isWindow() || window.isVisible()) return false;
    // The native window first, so that the picture is made at the size it is shown at.
    window.winId();
    if (!set_background(c, window, window.grab().toImage())) return false;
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
