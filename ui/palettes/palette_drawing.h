// The small drawing pieces the palettes share: a picture drawn with one colour left transparent and
// at a scale, the 3-D edges around buttons and cells, and the hot frame.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace qv::ui {

// The transparent colour of every palette picture.
inline const QColor k_transparent_color{255, 0, 255};

// The `part` of a picture stretched to `to` (the nearest pixel, no blending) with the transparent
// colour left out, drawn by the platform's masked blits (platform/draw/masked_blit.h): the result
// is opaque where the picture has another colour and clear where it has that one. Null when a
// size cannot be made.
QImage keyed_picture(const QImage& picture, const QRect& part, const QSize& to, QColor transparent);

// A picture with a scale. Palette pictures are made at the scale they are shown at, so drawing
// copies them pixel for pixel; a picture made at scale 100 is stretched.
class CTransparentBitmap {
public:
    CTransparentBitmap() = default;
    // `made_at`: the scale the picture was made at.
    explicit CTransparentBitmap(QImage picture, int made_at = 100)
        : m_picture(std::move(picture)), m_made_at(made_at) {}

    int GetWidth() const { return m_picture.width(); }
    int GetHeight() const { return m_picture.height(); }
    void SetScale(int percent) { m_scale = percent; }
    int Scale() const { return m_scale; }
    const QImage& Picture() const { return m_picture; }
    // Part of the picture: source and size in the picture's pixels at scale 100, cut to the picture;
    // drawn at the destination to size x scale / 100, the transparent colour letting the target show
    // (keyed_picture).
    void Draw(QPainter& p, int src_x, int src_y, int width, int height, int dst_x, int dst_y,
              QColor transparent = k_transparent_color) const;
    // The whole picture.
    void Draw(QPainter& p, int dst_x, int dst_y, QColor transparent = k_transparent_color) const;

private:
    QImage m_picture;
    int m_made_at = 100;
    int m_scale = 100;
};

// Edges along a rectangle's four sides (1-pixel lines on its outermost pixels).
void draw_sunken_edge(QPainter& p, const QRect& r);  // a pressed button or cell
void draw_raised_edge(QPainter& p, const QRect& r);  // the button or cell under the mouse
void draw_flat_edge(QPainter& p, const QRect& r);    // the normal state, removing the other two
// Four nested outlines in light grey around a rectangle, and their removal in white.
void draw_hot_frame(QPainter& p, const QRect& r);
void erase_hot_frame(QPainter& p, const QRect& r);

}  // namespace qv::ui
