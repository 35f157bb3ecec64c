/*
 * Sizes and paints the long division signs. The over and under bars set the node's box from the
 * dividend, the overhang and the sign's width. They keep the stroke thickness in the node's code,
 * which draw then reads. draw picks the figure by subkind: a bar on top with a parenthesis glyph
 * curving down the left, a bar below with the curve above it, or an angle. Every figure is painted
 * in the node's colour, with the text colour set for the glyph and restored afterwards.
 */
#include "layout/stretchy/cvariable_divisions.h"

#include <algorithm>

#include "core/base/mychar.h"
#include "core/base/myfont.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_tables.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/glyphs/glyph_painter.h"
#include "platform/draw/draw_context.h"
#include "platform/draw/draw_path.h"
#include "platform/system/system.h"

using qv::platform::round_to_int;
using qv::platform::trunc_to_int;

namespace {

// Spacing adjustments are percentages.
constexpr float k_percent = 100.0f;
// How far the curve reaches into the bar: a share of the layout scale, at least a few units.
constexpr std::uint32_t k_division_overlap_share = 1000;
constexpr int k_division_least_overlap = 1;
// With a scale of 4000 the division overlaps by 4 units and the reversed division by 5.
constexpr std::uint32_t k_rdivision_overlap_share = 800;
constexpr int k_rdivision_least_overlap = 2;

// The point size of the size level of the template that holds the node.
float parent_points(ceqn& eqn, const ceq* node) {
    // A missing size unit falls back to the equation's base size.
    const cunit* size = eqn.size_unit(node->parent->size_index());
    return size != nullptr ? cunit_in_points(*size, eqn.base_size_pt()) : eqn.base_size_pt();
}

// Requires a parent, because the sizes are taken from the parent's level, and a stretchy node of
// exactly this code.
bool ready(const ceqn* eqn, const ceq* node, const ceq* dividend, std::int32_t code) {
    return eqn != nullptr && node != nullptr && dividend != nullptr && node->parent != nullptr &&
           node->kind == ceq_kind_stretchy && node->subkind == code;
}

// The box from its edges, the extent the same size from the origin, the thickness kept for the
// painting.
void set_division_box(ceq* node, int left, int top, int right, int bottom, int thickness) {
    node->box.set(left, top, right, bottom);
    node->extent.set(0, 0, node->box.width(), node->box.height());
    // The code field carries the thickness from sizing to painting.
    node->code = thickness;
}

// The closing parenthesis that curves down the sign's left side, in the font of `font_symbol`'s
// slot, measured at the equation's scale.
mychar curve_cell(ceqn& eqn, const ceq* node, int font_symbol) {
    mychar c;
    // Only the font slot follows font_symbol; the glyph code is always the closing parenthesis's.
    // Without a named slot the name stays the default.
    if (const mystring* name = eqn.font_name_slot(ceqn_symbol_at(font_symbol)->font_slot)) c.name = *name;
    c.face = node->cell.face;
    const float size = eqn.font_size_pt_for_node(node);
    // A non-positive size keeps the cell's default size.
    if (size > 0) c.size = size;
    c.code = static_cast<std::uint16_t>(ceqn_symbol_at(ceqn_symbol_rparen)->code & 0xFFFF);
    // Measured here so that glyph_box gives the width the target rectangle needs.
    c.measure(static_cast<float>(eqn.scale));
    return c;
}

void paint_curve(qv::platform::draw_context* dc, glyph_painter* painter, const mychar& c, const myrect& target) {
    // The cell's point size converted to layout units for the font.
    const myfont font(c.name, c.face, painter->equation()->to_layout(c.size));
    painter->draw_glyph_in_rect_by_height(dc, font, target, c.code);
}

void fill_band(qv::platform::draw_context* dc, int left, int top, int right, int bottom) {
    dc->fill_path_smooth(qv::platform::draw_path::rectangle(left, top, right, bottom),
                         qv::platform::fill_mode::alternate);
}

// A bar of thickness t along the top (or bottom) of `r`: a stroke through its middle for vector
// output, a filled band on screen, smooth as the glyphs beside it.
void paint_bar(qv::platform::draw_context* dc, const myrect& r, int t, bool at_top) {
    // The pen is t wide, so its centre line lies t / 2 inside: with top 10 and t = 3 the line runs
    // at y = 11.
    if (is_vector_output()) {
        const int y = at_top ? r.top + t / 2 : r.bottom - t / 2;
        dc->move_to({r.left, y});
        dc->line_to({r.right, y});
    } else if (at_top) {
        fill_band(dc, r.left, r.top, r.right, r.top + t);
    } else {
        fill_band(dc, r.left, r.bottom - t, r.right, r.bottom);
    }
}

void paint_division(qv::platform::draw_context* dc, glyph_painter* painter, const ceq* node, int t) {
    ceqn& eqn = *painter->equation();
    const myrect& r = node->box;
    paint_bar(dc, r, t, true);
    const mychar c = curve_cell(eqn, node, ceqn_symbol_rparen);
    // A share of the equation's scale, never less than the least overlap.
    const int overlap = std::max(static_cast<int>(eqn.scale / k_division_overlap_share), k_division_least_overlap);
    myrect target;
    // The curve starts overlap units above the bar's lower edge so that the two join: with top
    // 100, t = 3 and overlap 1 it starts at 102. It is as wide as the glyph and reaches the box's
    // bottom.
    target.set(r.left, r.top + t - overlap, r.left + c.glyph_box().width() - 1, r.bottom);
    paint_curve(dc, painter, c, target);
}

void paint_rdivision(qv::platform::draw_context* dc, glyph_painter* painter, const ceq* node, int t) {
    ceqn& eqn = *painter->equation();
    const myrect& r = node->box;
    paint_bar(dc, r, t, false);
    const mychar c = curve_cell(eqn, node, ceqn_symbol_lparen);
    const int overlap = std::max(static_cast<int>(eqn.scale / k_rdivision_overlap_share), k_rdivision_least_overlap);
    myrect target;
    // The bar sits at the bottom here, so the curve ends overlap units below the bar's upper edge.
    target.set(r.left, r.top, r.left + c.glyph_box().width() - 1, r.bottom - t + overlap);
    paint_curve(dc, painter, c, target);
}

void paint_angle(qv::platform::draw_context* dc, glyph_painter* painter, const ceq* node, int t) {
    ceqn& eqn = *painter->equation();
    const myrect& r = node->box;
    if (is_vector_output()) {
        // The angle takes its size from the node's own size index, not from the parent's.
        const cunit* size = ceqn_default_size(node->size_index());
        const float points = size != nullptr ? cunit_in_points(*size, eqn.base_size_pt()) : eqn.base_size_pt();
        const int o = trunc_to_int(eqn.cunit_to_layout(eqn.spacings[spacing_angle_division_width], points));
        // An open line from the top at the slant offset down to the bottom left, then along the
        // middle of the bar.
        const qv::platform::pixel_point line[] = {
            {r.left + o, r.top}, {r.left, r.bottom - t / 2}, {r.right, r.bottom - t / 2}};
        dc->polyline(line);
        return;
    }
    dc->fill_path_smooth(cvariable_division_sign::angle_figure(eqn, node, r, t), qv::platform::fill_mode::winding);
}

}  // namespace

// Builds a closed outline of the bar's full thickness and a slanted stroke t wide: along the
// bottom, up the bar's right end and back along its top to left + t. From there it rises to the
// top at offset o + t, returns to o and comes down to the bar's top edge at the left.
qv::platform::draw_path cvariable_division_sign::angle_figure(ceqn& eqn, const ceq* node, const myrect& r, int t) {
    const cunit* size = ceqn_default_size(node->size_index());
    const float points = size != nullptr ? cunit_in_points(*size, eqn.base_size_pt()) : eqn.base_size_pt();
    const int o = trunc_to_int(eqn.cunit_to_layout(eqn.spacings[spacing_angle_division_width], points));
    qv::platform::draw_path angle;
    angle.move_to(r.left, r.bottom);
    angle.line_to(r.right, r.bottom);
    angle.line_to(r.right, r.bottom - t);
    angle.line_to(r.left + t, r.bottom - t);
    angle.line_to(r.left + o + t, r.top);
    angle.line_to(r.left + o, r.top);
    angle.line_to(r.left, r.bottom - t);
    angle.close();
    return angle;
}

int cvariable_division_sign::bar_thickness(ceqn* eqn, const ceq* node) {
    // One unit when the equation, the node or its parent is missing.
    if (eqn == nullptr || node == nullptr || node->parent == nullptr) return 1;
    const float points = parent_points(*eqn, node);
    // Truncated to whole units before the bold factor is applied.
    float t = static_cast<float>(trunc_to_int(eqn->cunit_to_layout(eqn->spacings[spacing_bar_thickness], points)));
    if ((eqn->face_for_node(node) & myfont_bold) != 0)
        t *= 1.0f + eqn->spacings[spacing_bold_line_adjustment].value / k_percent;
    // Rounded, never below 1.
    return std::max(round_to_int(t), 1);
}

void cvariable_division_bar_over::stretch(ceqn* eqn, ceq* node, ceq* dividend, int top, int sign_width) const {
    if (!ready(eqn, node, dividend, code())) return;
    const float points = parent_points(*eqn, node);
    const int t = bar_thickness(eqn, node);
    // The overhang is truncated here, while the under bar rounds it.
    const int g = trunc_to_int(eqn->cunit_to_layout(eqn->spacings[spacing_bar_overhang], points));
    // One point in layout units, used for the gap before the sign and the gaps above and below the
    // content.
    const int p = trunc_to_int(eqn->to_layout(1.0f));
    const myrect& d = dividend->box;
    // Over several lines the bar and the curve take in the first line only.
    const ceq* first_line = dividend->kind == ceq_kind_multibox ? dividend->first_child : nullptr;
    const int h = first_line != nullptr ? first_line->box.height() : d.height();
    // With d.left = 50, g = 3, sign_width = 10 and p = 1, the left edge is 36; the height is t,
    // the line's height and two points.
    set_division_box(node, d.left - g - sign_width - p, top, d.right + g, top + t + h + 2 * p, t);
}

void cvariable_division_bar_under::stretch(ceqn* eqn, ceq* node, ceq* dividend, int top, int bottom,
                                           int sign_width) const {
    if (!ready(eqn, node, dividend, code())) return;
    const float points = parent_points(*eqn, node);
    const int t = bar_thickness(eqn, node);
    const int g = round_to_int(eqn->cunit_to_layout(eqn->spacings[spacing_bar_overhang], points));
    const int p = trunc_to_int(eqn->to_layout(1.0f));
    const myrect& d = dividend->box;
    // Content over several lines uses the bottom the caller gives; otherwise the bottom is the
    // dividend's height.
    const int b = dividend->kind == ceq_kind_multibox ? bottom : d.height();
    // The bottom lies one point plus the thickness below that.
    set_division_box(node, d.left - p - g - sign_width, top, d.right + g,
                     trunc_to_int(static_cast<float>(b) + eqn->to_layout(1.0f) + static_cast<float>(t)), t);
}

void cvariable_division_sign::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    if (dc == nullptr || painter == nullptr || painter->equation() == nullptr || node == nullptr) return;
    // The thickness is the one that stretch stored in the code, never below 1.
    const int t = std::max(node->code, 1);
    qv::platform::rgb_color color = qv::platform::rgb_black;
    ceqn_paint_color(painter->equation(), node->color, color);
    qv::platform::scoped_brush brush(*dc, qv::platform::brush{qv::platform::brush_style::solid, color});
    qv::platform::scoped_pen pen(*dc,
                                 qv::platform::pen{qv::platform::pen_style::solid, is_vector_output() ? t : 0, color});
    // The curves are font glyphs, so the text colour must match the bars; the previous colour is
    // put back after painting.
    const qv::platform::rgb_color previous = dc->set_text_color(color);
    switch (node->subkind) {
        case cvariable_code_division:
            paint_division(dc, painter, node, t);
            break;
        case cvariable_code_rdivision:
            paint_rdivision(dc, painter, node, t);
            break;
        case cvariable_code_angle_division:
        case cvariable_code_angle_division_variable:
            paint_angle(dc, painter, node, t);
            break;
        default:
            // Any other subkind paints nothing, but the text colour is still restored.
            break;
    }
    dc->set_text_color(previous);
}
