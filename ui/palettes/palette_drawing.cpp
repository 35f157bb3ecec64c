#include "ui/palettes/palette_drawing.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>

namespace qv::ui {

namespace {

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

QColor system(QPalette::ColorRole role) { return QApplication::palette().color(role); }

void outlines(QPainter& p, const QRect& r, const QPen& pen) {
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (int i = -1; i <= 2; ++i) p.drawRect(r.adjusted(-i, -i, i, i));
    p.restore();
}

}  // namespace

void CTransparentBitmap::Draw(QPainter& p, int src_x, int src_y, int width, int height, int dst_x, int dst_y,
                              QColor transparent) const {
    if (m_picture.isNull()) return;
    // Source coordinates are at scale 100; the picture may have been made at another one.
    const double made = m_made_at / 100.0;
    QRect source(static_cast<int>(src_x * made), static_cast<int>(src_y * made), static_cast<int>(width * made),
                 static_cast<int>(height * made));
    source = source.intersected(m_picture.rect());
    if (source.isEmpty()) return;
    QImage part = m_picture.copy(source).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = transparent.rgb() & 0x00ffffffu;
    for (int y = 0; y < part.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            if ((row[x] & 0x00ffffffu) == key) row[x] = 0;
        }
    }
    const double s = static_cast<double>(m_scale) / m_made_at;
    const QSize to(static_cast<int>(part.width() * s), static_cast<int>(part.height() * s));
    if (to == part.size()) {
        p.drawImage(QPoint(dst_x, dst_y), part);
    } else if (!to.isEmpty()) {
        p.drawImage(QRect(QPoint(dst_x, dst_y), to), part);
    }
}

void CTransparentBitmap::Draw(QPainter& p, int dst_x, int dst_y, QColor transparent) const {
    const double made = m_made_at / 100.0;
    Draw(p, 0, 0, static_cast<int>(GetWidth() / made + 0.5), static_cast<int>(GetHeight() / made + 0.5), dst_x, dst_y,
         transparent);
}

void draw_sunken_edge(QPainter& p, const QRect& r) { edges(p, r, system(QPalette::Dark), system(QPalette::Light)); }

void draw_raised_edge(QPainter& p, const QRect& r) { edges(p, r, system(QPalette::Light), system(QPalette::Dark)); }

void draw_flat_edge(QPainter& p, const QRect& r) { edges(p, r, system(QPalette::Button), system(QPalette::Midlight)); }

void draw_hot_frame(QPainter& p, const QRect& r) { outlines(p, r, QPen(QColor(190, 190, 190), 1)); }

void erase_hot_frame(QPainter& p, const QRect& r) { outlines(p, r, QPen(Qt::white, 3)); }

}  // namespace qv::ui
