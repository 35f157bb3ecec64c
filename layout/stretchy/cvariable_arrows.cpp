/*
 * Sizes and paints the horizontal arrows and harpoons through arrow_geometry. stretch asks
 * arrow_box_for for the box at the parent template's size index and stores it with
 * set_stretched_box. draw rebuilds the outlines from the node's current box at the same size index
 * and fills each one in the node's colour. Nothing is cached between the two calls.
 */
#include "layout/stretchy/cvariable_arrows.h"

#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "layout/glyphs/glyph_painter.h"
#include "layout/stretchy/arrows/arrow_geometry.h"
#include "platform/draw/draw_path.h"

void cvariable_arrow::stretch(ceqn* eqn, ceq* node, std::uint32_t length) const {
    if (eqn == nullptr || node == nullptr || node->kind != ceq_kind_stretchy || node->subkind != code()) return;
    if (node->parent == nullptr) return;
    arrow_box b;
    // Codes outside the thirteen arrows leave the node as it was.
    if (!arrow_box_for(*eqn, code(), node->parent->size_index(), length, b)) return;
    set_stretched_box(node, b.width, b.height, b.baseline);
}

void cvariable_arrow::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    if (dc == nullptr || painter == nullptr || node == nullptr || node->parent == nullptr) return;
    const ceqn* eqn = painter->equation();
    if (eqn == nullptr) return;
    // The outlines are recomputed at each paint from the box that the template left.
    const auto outlines = arrow_outlines(*eqn, code(), node->parent->size_index(), node->box);
    qv::platform::rgb_color color = qv::platform::rgb_black;
    ceqn_paint_color(eqn, node->color, color);
    qv::platform::scoped_brush brush(*dc, qv::platform::brush{qv::platform::brush_style::solid, color});
    const bool vector = is_vector_output();
    // A one-unit pen outlines vector polygons; otherwise the path is stroked explicitly below.
    qv::platform::scoped_pen pen(*dc, qv::platform::pen{qv::platform::pen_style::solid, vector ? 1 : 0, color});
    for (const arrow_outline& outline : outlines) {
        // Fewer than three points enclose no area.
        if (outline.size() < 3) continue;
        if (vector) {
            dc->polygon(outline, qv::platform::fill_mode::alternate);
        } else {
            // The outline through the centres of the pixels it names, one pixel wide, and what it
            // holds, smooth as the glyphs beside it.
            qv::platform::draw_path figure;
            for (std::size_t i = 0; i < outline.size(); ++i) {
                // Adding a half moves from the pixel's corner to its centre, so the one-unit
                // stroke covers the named pixels.
                const double x = outline[i].x + 0.5, y = outline[i].y + 0.5;
                if (i == 0) {
                    figure.move_to(x, y);
                } else {
                    figure.line_to(x, y);
                }
            }
            figure.close();
            dc->fill_path_smooth(figure, qv::platform::fill_mode::alternate);
            dc->stroke_path_smooth(figure, 1.0);
        }
    }
}
