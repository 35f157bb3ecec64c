/*
 * Writes the shapes of an SVG picture: rectangles, paths filled or stroked, and single stroked
 * lines, with coordinates scaled by k_points and written with three decimals. svg_path_data turns
 * a draw_path into path data. The fill and stroke writers build that data in the writer state's
 * scratch string, which each call overwrites. write_stroke adds the round caps and joins that
 * stroked figures and lines share.
 */
#include "export/svg/svg_figures.h"

#include <algorithm>
#include <cmath>

#include "export/body/fixed_number.h"
#include "platform/draw/draw_path.h"

namespace {

constexpr double k = svg_writer_state::k_points;

void append_point(std::string& d, double x, double y) {
    // Room for both numbers and the space between them. The first number is formatted into `text`
    // and the second right after its space, and both are appended in one go.
    char text[2 * k_fixed3_room + 1];
    // svg_format_fixed returns null when a number does not fit its room; both numbers then go
    // through svg_append_fixed instead.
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
    // Closes the element by hand with the fixed attributes, rather than through end_empty.
    w.out.append(" stroke-linecap=\"round\" stroke-linejoin=\"round\" fill=\"none\"/>");
}

}  // namespace

void svg_path_data(const qv::platform::draw_path& path, std::string& d) {
    using qv::platform::draw_path;
    // Cleared first so the scratch string can be reused. A space separates each command after the
    // first, and close adds 'z' with no point.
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
    // min and abs let the corners come in either order: left 10 and right 4 give x 4 and width 6.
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
    // An empty figure writes no element at all, rather than a path with empty data.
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

void svg_stroke_line(svg_writer_state& w, double from_x, double from_y, double to_x, double to_y, double width,
                     std::int32_t color) {
    // The figure of one line, as svg_path_data writes it.
    std::string& d = w.scratch;
    d.assign("M ");
    append_point(d, from_x, from_y);
    d.append(" L ");
    append_point(d, to_x, to_y);
    write_stroke(w, d, width, color);
}
