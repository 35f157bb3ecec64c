// The pictures of the Equation Preferences pages: an equation that shows what a length, an atom
// class or a shape is about, laid out and painted by our own painter, as the palettes draw theirs.
#pragma once

#include <QImage>
#include <QSize>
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

}  // namespace qv::ui
