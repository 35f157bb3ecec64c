/*
 * Builds the palettes' keyed pictures and their 3-D edges and hot frames. keyed_picture copies a
 * part of a picture into a platform bitmap, marks key-coloured pixels in a one-bit mask, and has
 * the platform blits stretch both to the target size. It then merges the two into an ARGB image
 * that is clear where the mask left white. CTransparentBitmap::Draw maps scale-100 source
 * coordinates into the picture's own pixels, clips them and sizes the target from m_scale over
 * m_made_at. The edge and frame helpers draw lines in colours taken from the application palette
 * or in fixed colours.
 */
#include "ui/palettes/palette_drawing.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <cstdint>

#include "platform/draw/bitmap.h"
#include "platform/draw/masked_blit.h"

namespace qv::ui {

namespace {

// Antialiasing is off so that 1-pixel lines land on whole pixels. The top-right and bottom-left
// corners are drawn twice, and right_bottom, drawn last, wins there. An invalid rectangle draws
// nothing, and save/restore gives the caller back its pen.
void edges(QPainter& p, const QRect& r, const QColor& left_top, const QColor& right_bottom) {
    if (!r.isValid()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(left_top);
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.drawLine(r.topLeft(), r.topRight());
    p.setPen(right_bottom);
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.restore();
}

// Read on every call, so a palette change shows at the next draw.
QColor system(QPalette::ColorRole role) { return QApplication::palette().color(role); }

void outlines(QPainter& p, const QRect& r, const QPen& pen) {
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // i = -1 gives r shrunk by one pixel, i = 0 gives r itself, and i = 1 and 2 give two outlines
    // outside it: four rectangles in all.
    for (int i = -1; i <= 2; ++i) p.drawRect(r.adjusted(-i, -i, i, i));
    p.restore();
}

}  // namespace

QImage keyed_picture(const QImage& picture, const QRect& part, const QSize& to, QColor transparent) {
    // RGB32 makes every scanline 32-bit pixels, which is what the QRgb casts below read.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const qv::platform::rgb_color key{static_cast<std::uint8_t>(transparent.red()),
                                      static_cast<std::uint8_t>(transparent.green()),
                                      static_cast<std::uint8_t>(transparent.blue())};
    qv::platform::bitmap source(part.width(), part.height());
    qv::platform::mono_mask mask(part.width(), part.height());
    if (!source.is_valid() || !mask.is_valid()) return {};
    for (int y = 0; y < part.height(); ++y) {
        // Reads rows part.top() + y from column part.left(), so part must lie inside the picture;
        // Draw clips it before calling.
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(part.top() + y)) + part.left();
        std::uint32_t* out = source.row(y);
        for (int x = 0; x < part.width(); ++x) {
            // The alpha byte is dropped so that only the colour decides the mask bit.
            out[x] = in[x] & 0xFFFFFFu;
            mask.set_bit(x, y, out[x] == key.pixel());
        }
    }
    source.mark_dirty();
    // The colours: the picture over black with its key colour left out...
    qv::platform::bitmap colours(to.width(), to.height());
    // ...and where the key colour was: black (nothing) over white, the mask keeping the white.
    qv::platform::bitmap holes(to.width(), to.height());
    const qv::platform::bitmap nothing(part.width(), part.height());
    if (!colours.is_valid() || !holes.is_valid() || !nothing.is_valid()) return {};
    holes.fill(qv::platform::rgb_white);
    const qv::platform::pixel_rect into{0, 0, to.width(), to.height()};
    // Both blits must answer 1; any other answer makes the whole result a null image.
    if (qv::platform::draw_transparent_bitmap(colours, source, key, into, part.width(), part.height()) != 1 ||
        qv::platform::stretch_masked(holes, mask, into, nothing, {0, 0, part.width(), part.height()}) != 1)
        return {};
    colours.flush();
    holes.flush();
    QImage keyed(to, QImage::Format_ARGB32);
    for (int y = 0; y < to.height(); ++y) {
        const std::uint32_t* colour = colours.row(y);
        const std::uint32_t* hole = holes.row(y);
        auto* out = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        // A hole pixel that is not black becomes fully transparent (0). Otherwise the colour is
        // made opaque by setting alpha 0xFF.
        for (int x = 0; x < to.width(); ++x) out[x] = (hole[x] & 0xFFFFFFu) != 0 ? 0u : 0xFF000000u | colour[x];
    }
    return keyed;
}

void CTransparentBitmap::Draw(QPainter& p, int src_x, int src_y, int width, int height, int dst_x, int dst_y,
                              QColor transparent) const {
    if (m_picture.isNull()) return;
    // Source coordinates are at scale 100; the picture may have been made at another one.
    const double made = m_made_at / 100.0;
    // With m_made_at 150, a source of (30, 0, 30, 30) becomes (45, 0, 45, 45) in the picture's
    // pixels.
    QRect source(static_cast<int>(src_x * made), static_cast<int>(src_y * made), static_cast<int>(width * made),
                 static_cast<int>(height * made));
    source = source.intersected(m_picture.rect());
    if (source.isEmpty()) return;
    // With m_scale 150 and m_made_at 150, s is 1 and 45 pixels stay 45. With m_scale 200, s is
    // 1.33 and they become 60.
    const double s = static_cast<double>(m_scale) / m_made_at;
    const QSize to(static_cast<int>(source.width() * s), static_cast<int>(source.height() * s));
    if (to.isEmpty()) return;
    const QImage keyed = keyed_picture(m_picture, source, to, transparent);
    if (!keyed.isNull()) p.drawImage(QPoint(dst_x, dst_y), keyed);
}

void CTransparentBitmap::Draw(QPainter& p, int dst_x, int dst_y, QColor transparent) const {
    const double made = m_made_at / 100.0;
    // The picture's size is turned back into scale-100 units and rounded. A 45-pixel width made at
    // 150 gives 30, which the other Draw multiplies back to 45.
    Draw(p, 0, 0, static_cast<int>(GetWidth() / made + 0.5), static_cast<int>(GetHeight() / made + 0.5), dst_x, dst_y,
         transparent);
}

// Sunken puts the dark colour on the top and left sides, raised puts it on the bottom and right,
// and flat paints over both with the button colours.
void draw_sunken_edge(QPainter& p, const QRect& r) { edges(p, r, system(QPalette::Dark), system(QPalette::Light)); }

void draw_raised_edge(QPainter& p, const QRect& r) { edges(p, r, system(QPalette::Light), system(QPalette::Dark)); }

void draw_flat_edge(QPainter& p, const QRect& r) { edges(p, r, system(QPalette::Button), system(QPalette::Midlight)); }

void draw_hot_frame(QPainter& p, const QRect& r) { outlines(p, r, QPen(QColor(190, 190, 190), 1)); }

// A white 3-pixel pen over the same four rectangles covers the 1-pixel grey lines of
// draw_hot_frame.
void erase_hot_frame(QPainter& p, const QRect& r) { outlines(p, r, QPen(Qt::white, 3)); }

}  // namespace qv::ui
