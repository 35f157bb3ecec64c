/*
 * Lays out, reads, writes and paints the four strut elements. Each layout asks measure_invisible
 * for the node's ascent, descent, point and font sizes and sets box, extent and baseline from
 * them. No strut's box takes any width: the full strut's extent reaches a point to either side,
 * and the horizontal strut's extent takes its width from its value. Write emits the keyword and
 * returns the next node, and setting the size level is a no-op for all four. Draw paints grey
 * marks only where invisible_mark_rect finds a rectangle.
 */
#include "layout/elements/spaces/elem_mathstrut.h"

#include "core/base/failure_codes.h"
#include "core/base/myclassarray.h"
#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "layout/elements/spaces/invisible_element.h"
#include "layout/glyphs/glyph_painter.h"
#include "platform/system/system.h"

using qv::platform::pixel_point;

namespace {

// Strut values 6-8 are half as wide as 3-5; others have no width.
constexpr unsigned k_full_width_first = 3, k_full_width_last = 5;
constexpr unsigned k_half_width_first = 6, k_half_width_last = 8;

// Box and extent coincide, since these struts have no ink outside their box.
void set_boxes(ceq* node, int right, int bottom, int baseline) {
    node->box.set(0, 0, right, bottom);
    node->extent = node->box;
    node->baseline = baseline;
}

void line(qv::platform::draw_context* dc, int x0, int y0, int x1, int y1) {
    dc->move_to({x0, y0});
    dc->line_to({x1, y1});
}

qv::platform::pen grey_pen() { return {qv::platform::pen_style::solid, 1, k_mark_invisible_color}; }

// A vertical line with a short bar across each end, at R's left edge.
void draw_bar_mark(qv::platform::draw_context* dc, glyph_painter* painter, const ceq* node) {
    myrect r;
    if (!invisible_mark_rect(dc, painter, node, r)) return;
    // pt is one point in layout units. The end bars run from x - pt to x + pt, each truncated to
    // an integer.
    const float pt = painter->equation()->to_layout(1.0f);
    const int x = r.left;
    const int x0 = qv::platform::trunc_to_int(static_cast<float>(x) - pt),
              x1 = qv::platform::trunc_to_int(static_cast<float>(x) + pt);
    qv::platform::scoped_pen p(*dc, grey_pen());
    line(dc, x0, r.top, x1, r.top);
    line(dc, x, r.top, x, r.bottom);
    line(dc, x0, r.bottom, x1, r.bottom);
}

// A null output string receives nothing.
void write_keyword(mystring* out, const char* keyword) {
    if (out != nullptr) out->append(keyword);
}

}  // namespace

const celem_mathstrut celem_mathstrut::instance;
const celem_mathstrut_ascent celem_mathstrut_ascent::instance;
const celem_mathstrut_descent celem_mathstrut_descent::instance;
const celem_mathstrut_h celem_mathstrut_h::instance;

ceq* celem_mathstrut::new_node() { return ceq_new(ceq_kind_mathstrut, 0, 0); }
ceq* celem_mathstrut_ascent::new_node() { return ceq_new(ceq_kind_mathstrut_ascent, 0, 0); }
ceq* celem_mathstrut_descent::new_node() { return ceq_new(ceq_kind_mathstrut_descent, 0, 0); }
ceq* celem_mathstrut_h::new_node(int value) { return ceq_new(ceq_kind_mathstrut_h, 0, value); }

int celem_mathstrut::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    const invisible_measure m = measure_invisible(eqn, node);
    // An ascent of 30 and a descent of 10 make a box 40 tall with its baseline at 30, so this
    // strut raises the row's ascent and descent together.
    const int bottom = m.ascent + m.descent;
    node->box.set(0, 0, 0, bottom);
    // The extent reaches a point past the zero-wide box on each side.
    node->extent.set(qv::platform::trunc_to_int(-m.point), 0, qv::platform::trunc_to_int(m.point), bottom);
    node->baseline = m.ascent;
    return 0;
}

int celem_mathstrut_ascent::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    const invisible_measure m = measure_invisible(eqn, node);
    // The baseline is at the bottom, so all the height lies above it and only the ascent grows.
    set_boxes(node, 0, m.ascent, m.ascent);
    return 0;
}

int celem_mathstrut_descent::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    const invisible_measure m = measure_invisible(eqn, node);
    // The baseline is 0, so all the height lies below it and only the descent grows.
    set_boxes(node, 0, m.descent, 0);
    return 0;
}

int celem_mathstrut_h::layout(ceqn* eqn, ceq* node) const {
    if (eqn == nullptr || node == nullptr) return 0;
    const invisible_measure m = measure_invisible(eqn, node);
    // The cast to unsigned makes a negative code fall outside both ranges and get width 0.
    const auto value = static_cast<unsigned>(node->code);
    int w = 0;
    // With a font size of 12.0, values 3-5 get w = 12 and values 6-8 get round(6.0) = 6.
    if (value >= k_full_width_first && value <= k_full_width_last) {
        w = qv::platform::trunc_to_int(m.font);
    } else if (value >= k_half_width_first && value <= k_half_width_last) {
        w = qv::platform::round_to_int(0.5f * m.font);
    }
    // The box is empty. The extent is w wide and runs from two points above the baseline down to
    // the baseline: with ascent 30 and point 2 it covers 26 to 30.
    node->box.set(0, 0, 0, 0);
    node->extent.set(0, qv::platform::trunc_to_int(static_cast<float>(m.ascent) - 2.0f * m.point), w, m.ascent);
    node->baseline = m.ascent;
    return 0;
}

// The keyword-only struts take the reader's size level and read nothing more.
ceq* celem_mathstrut::read_element(ceqn_import_mgr*, int level) const {
    ceq* node = new_node();
    node->size_level = level;
    return node;
}

ceq* celem_mathstrut_ascent::read_element(ceqn_import_mgr*, int level) const {
    ceq* node = new_node();
    node->size_level = level;
    return node;
}

ceq* celem_mathstrut_descent::read_element(ceqn_import_mgr*, int level) const {
    ceq* node = new_node();
    node->size_level = level;
    return node;
}

// "(value)" after an ignored attribute list; only the palette's values 3-5 are accepted. The strut
// keeps size level 0.
ceq* celem_mathstrut_h::read_element(ceqn_import_mgr* reader, int) const {
    if (reader == nullptr) return nullptr;
    // Any attributes are read into this throwaway value and dropped.
    ceq_attrib ignored;
    const ceqn_import_mgr::kept_list_use list(*reader);
    read_invisible_arguments(reader, ignored, 0, list, 1);
    const std::int32_t value = invisible_int_argument(list.arguments(), 0);
    // Any value outside 3-5 throws fail_malformed_qvf, so every strut read this way holds 3, 4 or
    // 5.
    if (value < k_mathstrut_h_first_value || value > k_mathstrut_h_last_value) throw fail_malformed_qvf;
    return new_node(value);
}

// None of the struts reacts to a size-level change; each returns 0.
int celem_mathstrut::set_size_level(ceq*, int) const { return 0; }
int celem_mathstrut_ascent::set_size_level(ceq*, int) const { return 0; }
int celem_mathstrut_descent::set_size_level(ceq*, int) const { return 0; }
int celem_mathstrut_h::set_size_level(ceq*, int) const { return 0; }

ceq* celem_mathstrut::write(ceqn*, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    write_keyword(out, "\\MS");
    return node->next;
}

ceq* celem_mathstrut_ascent::write(ceqn*, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    write_keyword(out, "\\MSA");
    return node->next;
}

ceq* celem_mathstrut_descent::write(ceqn*, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    write_keyword(out, "\\MSD");
    return node->next;
}

ceq* celem_mathstrut_h::write(ceqn*, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    if (out != nullptr) {
        out->append("\\MSH(");
        // Produces text such as "\MSH(4)", the form read_element parses back.
        out->append_uint(static_cast<unsigned>(node->code));
        out->append(")");
    }
    return node->next;
}

void celem_mathstrut::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    myrect r;
    if (!invisible_mark_rect(dc, painter, node, r)) return;
    qv::platform::scoped_pen p(*dc, grey_pen());
    // The grey pen stays selected while draw_ibeam_mark runs.
    draw_ibeam_mark(dc, r);
}

void celem_mathstrut_ascent::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    // The ascent and descent struts paint the same mark.
    draw_bar_mark(dc, painter, node);
}

void celem_mathstrut_descent::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    draw_bar_mark(dc, painter, node);
}

void celem_mathstrut_h::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    myrect r;
    if (!invisible_mark_rect(dc, painter, node, r)) return;
    const int h = r.height();
    qv::platform::scoped_pen p(*dc, grey_pen());
    // The side strokes run 2h down from the top, so they reach h below the rectangle's bottom.
    line(dc, r.left, r.top, r.left, r.top + 2 * h);
    line(dc, r.left, r.bottom, r.right, r.bottom);
    line(dc, r.right, r.top, r.right, r.top + 2 * h);
    // The value picks a tick of length h below the bottom: 3 drops straight down from the middle,
    // 4 slants right from the left edge, and 5 slants left from the right edge.
    switch (node->code) {
        case 3:
            line(dc, (r.left + r.right) / 2, r.bottom, (r.left + r.right) / 2, r.bottom + h);
            break;
        case 4:
            line(dc, r.left + 1, r.bottom, r.left + 1 + h, r.bottom + h);
            break;
        case 5:
            line(dc, r.right - 1, r.bottom, r.right - h - 1, r.bottom + h);
            break;
        // Any other value draws no tick.
        default:
            break;
    }
}
