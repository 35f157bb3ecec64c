#include "export/svg/svg_figures.h"

#include <algorithm>
#include <vector>

#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_vocabulary.h"
#include "export/body/fixed_number.h"
#include "layout/elements/boxes/elem_multibox.h"
#include "layout/stretchy/cvariable_divisions.h"
#include "layout/stretchy/cvariable_element.h"
#include "layout/stretchy/cvariable_radicals.h"
#include "layout/stretchy/delimiters/fence_draw.h"
#include "platform/draw/draw_path.h"
#include "platform/system/system.h"

namespace {

constexpr double k = svg_writer_state::k_points;

// The stretchy-symbol thickness of a node, at least one unit.
int thickness_of(const ceq* n) { return std::max(n->code, 1); }

void append_point(std::string& d, double x, double y) {
    char text[2 * k_fixed3_room + 1];
    if (char* at = svg_format_fixed(text, x * k)) {
        *at++ = ' ';
        if (const char* end = svg_format_fixed(at, y * k)) {
            d.append(text, static_cast<std::size_t>(end - text));
            return;
        }
    }
    // Beyond what the room holds (no picture of a sane size has such coordinates).
    svg_append_fixed(d, x * k);
    d.push_back(' ');
    svg_append_fixed(d, y * k);
}

// A "path" of data `d` stroked `width` layout units wide with round ends and joins, not filled.
void write_stroke(svg_writer_state& w, std::string_view d, double width, std::int32_t color) {
    w.open("path", 1);
    w.attr_plain("d", d);
    w.attr_units("stroke-width", width);
    w.attr_color("stroke", color);
    w.out.append(" stroke-linecap=\"round\" stroke-linejoin=\"round\" fill=\"none\"/>");
}

// The angle brackets, the slash and the backslash: the figure the screen fills, its arms as thick
// as the layout's exact stroke.
void draw_fence_figure(svg_writer_state& w, const epsf_t* first, std::int32_t code) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        svg_fill_figure(w, fence_screen_figure(code, r.rect, fence_painted_stroke(&n)), n.color);
    });
}

}  // namespace

void svg_path_data(const qv::platform::draw_path& path, std::string& d) {
    using qv::platform::draw_path;
    d.clear();
    for (const draw_path::segment& s : path.segments()) {
        if (!d.empty()) d.push_back(' ');
        switch (s.kind) {
            case draw_path::step::move:
                d.append("M ");
                append_point(d, s.p[0][0], s.p[0][1]);
                break;
            case draw_path::step::line:
                d.append("L ");
                append_point(d, s.p[0][0], s.p[0][1]);
                break;
            case draw_path::step::cubic:
                d.append("C ");
                append_point(d, s.p[0][0], s.p[0][1]);
                d.push_back(' ');
                append_point(d, s.p[1][0], s.p[1][1]);
                d.push_back(' ');
                append_point(d, s.p[2][0], s.p[2][1]);
                break;
            case draw_path::step::close:
                d.push_back('z');
                break;
        }
    }
}

void svg_fill_rect(svg_writer_state& w, double left, double top, double right, double bottom, std::int32_t color) {
    w.open("rect", 1);
    w.attr_units("x", std::min(left, right));
    w.attr_units("y", std::min(top, bottom));
    w.attr_units("width", std::abs(right - left));
    w.attr_units("height", std::abs(bottom - top));
    w.attr_plain("stroke-width", "0");
    w.attr_color("stroke", color);
    w.attr_color("fill", color);
    w.end_empty();
}

void svg_fill_figure(svg_writer_state& w, const qv::platform::draw_path& path, std::int32_t color) {
    if (path.is_empty()) return;
    w.open("path", 1);
    // Path data is made of digits, signs, points, spaces and command letters: nothing to escape.
    svg_path_data(path, w.scratch);
    w.attr_plain("d", w.scratch);
    w.attr_plain("stroke", "none");
    w.attr_color("fill", color);
    w.end_empty();
}

void svg_stroke_figure(svg_writer_state& w, const qv::platform::draw_path& path, double width, std::int32_t color) {
    if (path.is_empty()) return;
    svg_path_data(path, w.scratch);
    write_stroke(w, w.scratch, width, color);
}

void svg_draw_langle(svg_writer_state& w, const epsf_t* first) { draw_fence_figure(w, first, cvariable_code_langle); }
void svg_draw_rangle(svg_writer_state& w, const epsf_t* first) { draw_fence_figure(w, first, cvariable_code_rangle); }
void svg_draw_slash(svg_writer_state& w, const epsf_t* first) { draw_fence_figure(w, first, cvariable_code_slash); }
void svg_draw_backslash(svg_writer_state& w, const epsf_t* first) {
    draw_fence_figure(w, first, cvariable_code_backslash);
}
void svg_draw_cross(svg_writer_state& w, const epsf_t* first) {
    draw_fence_figure(w, first, cvariable_code_slash);
    draw_fence_figure(w, first, cvariable_code_backslash);
}

void svg_draw_line(svg_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        // The transparent line takes its room and shows nothing.
        if (n.subkind == cvariable_code_horizontal_transparent_line) return;
        svg_fill_rect(w, r.rect.left, r.rect.top, r.rect.right, r.rect.bottom, n.color);
    });
}

void svg_draw_vertical_double_line(svg_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        svg_fill_rect(w, b.left, b.top, b.left + t, b.bottom, n.color);
        svg_fill_rect(w, b.right - t, b.top, b.right, b.bottom, n.color);
    });
}

void svg_draw_vertical_triple_line(svg_writer_state& w, const epsf_t* first) {
    const double point = w.eqn.to_layout(1.0f);
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        const int g = qv::platform::trunc_to_int(b.left + t + point);
        svg_fill_rect(w, b.left, b.top, b.left + t, b.bottom, n.color);
        svg_fill_rect(w, g, b.top, g + t, b.bottom, n.color);
        svg_fill_rect(w, b.right - t, b.top, b.right, b.bottom, n.color);
    });
}

void svg_draw_horizontal_double_line(svg_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        svg_fill_rect(w, b.left, b.top, b.right, b.top + t, n.color);
        svg_fill_rect(w, b.left, b.bottom - t, b.right, b.bottom, n.color);
    });
}

void svg_draw_horizontal_triple_line(svg_writer_state& w, const epsf_t* first) {
    const double point = w.eqn.to_layout(1.0f);
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        const int g = qv::platform::trunc_to_int(b.top + t + point);
        svg_fill_rect(w, b.left, b.top, b.right, b.top + t, n.color);
        svg_fill_rect(w, b.left, g, b.right, g + t, n.color);
        svg_fill_rect(w, b.left, b.bottom - t, b.right, b.bottom, n.color);
    });
}

void svg_draw_angle_division(svg_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        svg_fill_figure(w, cvariable_division_sign::angle_figure(w.eqn, &n, r.rect, thickness_of(&n)), n.color);
    });
}

// The radical sign as the screen strokes it: each stroke of the sign's figure from the centre of the
// pixel it starts at to that of the pixel it ends at, with round ends, the slope and the bar at the
// exact thickness of the layout. One path per stroke, since the strokes differ in width.
void svg_draw_radical(svg_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const auto* sign = dynamic_cast<const cvariable_radical*>(cvariable_element::of(&n));
        if (sign == nullptr) return;
        const std::vector<radical_stroke> strokes = sign->strokes(w.eqn, &n);
        // The strokes are placed in the node's box; the record's is absolute.
        const double dx = r.rect.left - n.box.left + 0.5, dy = r.rect.top - n.box.top + 0.5;
        const int h = std::max(n.code, 1);
        const double exact = cvariable_element::painted_stroke(&n);
        std::string& d = w.scratch;
        for (const radical_stroke& s : strokes) {
            // The figure of one line, as svg_path_data writes it.
            d.assign("M ");
            append_point(d, s.from.x + dx, s.from.y + dy);
            d.append(" L ");
            append_point(d, s.to.x + dx, s.to.y + dy);
            write_stroke(w, d, s.pen == h ? exact : static_cast<double>(s.pen), n.color);
        }
    });
}

void svg_write_box_rules(svg_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        if (static_cast<std::uint32_t>(n.back_color) > 1 && w.has_color(n.back_color))
            svg_fill_rect(w, b.left, b.top, b.right, b.bottom, n.back_color);
        box_rule_rect rule;
        if (epsf_box_rule(w.eqn, r, rule)) svg_fill_rect(w, rule.left, rule.top, rule.right, rule.bottom, n.color);
    });
}
