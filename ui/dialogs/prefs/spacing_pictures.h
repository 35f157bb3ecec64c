// The pictures of the Equation Preferences pages: an equation that shows what a length, an atom
// class or a shape is about, laid out and painted by our own painter, as the palettes draw theirs.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

namespace qv::ui {

// The picture of the spacing pages (a length's row, an atom class).
inline constexpr QSize k_spacing_picture_size{120, 179};
// The picture of a SUM or integral shape on the shape page.
inline constexpr QSize k_shape_picture_size{38, 38};

// The equation `source` (Plain TeX "$$ ... $$", or QVF text) painted
// to fit `size` pixels (times `pixel_ratio`) on white, centred; `sum_shape` and `integral_shape`
// (0: the built-in choice) pick the glyph sets of its large operators. A null picture for a
// source that reads as no equation.
QImage equation_picture(std::string_view source, QSize size, double pixel_ratio = 1.0, int sum_shape = 0,
                        int integral_shape = 0);

// QVF text of an equation, given as the items of its content: items of colour 1 are drawn red, to
// mark the part of the equation a field measures, items of colour 2 light grey.
std::string marked_picture(std::string_view content);

// The picture of a page's field: the equation `source` above and, below it, the caption that names
// what the field measures, written in `font` and `ink`; without a caption the equation takes the
// whole k_spacing_picture_size.
QImage captioned_picture(std::string_view source, const QString& caption, const QFont& font, const QColor& ink,
                         double pixel_ratio = 1.0);

// The place of a page's picture, k_spacing_picture_size, framed: it draws the picture of the
// equation and caption it is told to show (nothing until then), made when it is first painted.
class CPictureFrame final : public QWidget {
    Q_OBJECT
public:
    explicit CPictureFrame(QWidget* parent = nullptr);

    void Show(std::string_view source, const QString& caption = QString());
    const std::string& Source() const { return m_source; }
    const QString& Caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_source;
    QString m_caption;
    QImage m_picture;
};

}  // namespace qv::ui
