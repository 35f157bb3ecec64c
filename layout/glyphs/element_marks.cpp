// The marks an element draws of itself (its bounds, its nudge, its baseline and centre line), an
// equation colour as painted, and whether the drawing goes to a vector output.
#include "core/model/ceqn.h"
#include "core/model/ceqn_color.h"
#include "layout/glyphs/glyph_painter.h"

using qv::platform::pen;
using qv::platform::pen_style;
using qv::platform::pixel_point;
using qv::platform::rgb_color;

namespace {

// Draws with whatever pen the caller's scoped_pen has put on the context; the pen returns when
// that scope ends.
void line(qv::platform::draw_context* dc, int x0, int y0, int x1, int y1) {
    dc->move_to({x0, y0});
    dc->line_to({x1, y1});
}

// Either side of at least 2 is enough, so an extent 5 wide and 0 high still gets an outline, drawn
// as a flat line.
bool mark_is_wide_enough(const myrect& ext) { return ext.width() >= 2 || ext.height() >= 2; }
// Both sides must be at least 2: a 5 by 1 extent gets no baseline or centre line.
bool mark_is_large_enough(const myrect& ext) { return ext.width() >= 2 && ext.height() >= 2; }

// One switch for the whole program, not for each equation: every painter reads the same value.
bool vector_output = false;

}  // namespace

bool is_vector_output() { return vector_output; }
void set_vector_output(bool on) { vector_output = on; }

// On a null equation or an id missing from its colour table, the answer is false and out is left
// unchanged.
bool ceqn_paint_color(const ceqn* eqn, std::int32_t id, rgb_color& out) {
    if (eqn == nullptr) return false;
    color_unit_t entry{};
    if (!eqn->find_color(id, &entry)) return false;
    out = rgb_color::from_ref(display_color(entry.rgb));
    return true;
}

void draw_box_outline(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, const ceq* node) {
    if (dc == nullptr || node == nullptr || !mark_is_wide_enough(ext)) return;
    const int x0 = pos.left + ext.left, x1 = pos.left + ext.right;
    const int y0 = pos.top + ext.top, y1 = pos.top + ext.bottom;
    // The root node (no parent) gets a solid outline and every nested node a dotted one.
    qv::platform::scoped_pen p(*dc,
                               pen{node->parent != nullptr ? pen_style::dot : pen_style::solid, 1, k_mark_bound_color});
    // Five points, the last repeating the first, so that the polyline closes the rectangle.
    const pixel_point corners[] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    dc->polyline(corners);
}

void draw_nudge_outline(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, const ceq* node,
                        bool solid) {
    if (dc == nullptr || node == nullptr || !mark_is_wide_enough(ext)) return;
    const int x0 = pos.left + ext.left, x1 = pos.left + ext.right;
    const int y0 = pos.top + ext.top, y1 = pos.top + ext.bottom;
    // The style comes from the caller's flag, not from the node's nesting as in the other marks.
    qv::platform::scoped_pen p(*dc, pen{solid ? pen_style::solid : pen_style::dot, 1, k_mark_nudge_color});
    line(dc, x0, y0, x1, y0);
    line(dc, x1, y0, x1, y1);
    line(dc, x1, y1, x0, y1);
    line(dc, x0, y1, x0, y0);
}

void draw_baseline_mark(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, int baseline,
                        const ceq* node) {
    if (dc == nullptr || node == nullptr) return;
    // Only box and multibox nodes have a baseline mark.
    if (node->kind != ceq_kind_box && node->kind != ceq_kind_multibox) return;
    if (!mark_is_large_enough(ext)) return;
    qv::platform::scoped_pen p(
        *dc, pen{node->parent != nullptr ? pen_style::dot : pen_style::solid, 1, k_mark_baseline_color});
    line(dc, pos.left + ext.left, pos.top + baseline, pos.left + ext.right, pos.top + baseline);
}

void draw_center_line_mark(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, const ceq* node) {
    if (dc == nullptr || node == nullptr || !mark_is_large_enough(ext)) return;
    // The integer halving truncates toward zero: with ext.top = -7 and ext.bottom = 4 the line
    // lies at pos.top - 1.
    const int y = pos.top + (ext.top + ext.bottom) / 2;
    qv::platform::scoped_pen p(
        *dc, pen{node->parent != nullptr ? pen_style::dot : pen_style::solid, 1, k_mark_center_color});
    line(dc, pos.left + ext.left, y, pos.left + ext.right, y);
}
