// The shapes an SVG picture draws with: filled rectangles, figures (the screen's own paths) filled or
// stroked, in points with three decimals; and the stretchy symbols and box lines drawn as such
// shapes: angle brackets, slashes, bars, angle divisions, radical signs, the rules and backgrounds
// of boxed lines.
#pragma once

#include <cstdint>
#include <string>

#include "export/svg/svg_writer_state.h"

namespace qv::platform {
class draw_path;
}

// "M x y L x y C x1 y1 x2 y2 x y z" of a figure in layout units, as points with three decimals, into
// `d` (cleared first).
void svg_path_data(const qv::platform::draw_path& path, std::string& d);

// "rect" filled in a colour (layout units).
void svg_fill_rect(svg_writer_state& w, double left, double top, double right, double bottom, std::int32_t color);
// "path" filled in a colour.
void svg_fill_figure(svg_writer_state& w, const qv::platform::draw_path& path, std::int32_t color);
// "path" stroked `width` layout units wide with round ends and joins, not filled.
void svg_stroke_figure(svg_writer_state& w, const qv::platform::draw_path& path, double width, std::int32_t color);

void svg_draw_langle(svg_writer_state& w, const epsf_t* first);
void svg_draw_rangle(svg_writer_state& w, const epsf_t* first);
void svg_draw_slash(svg_writer_state& w, const epsf_t* first);
void svg_draw_backslash(svg_writer_state& w, const epsf_t* first);
void svg_draw_cross(svg_writer_state& w, const epsf_t* first);
void svg_draw_line(svg_writer_state& w, const epsf_t* first);
void svg_draw_vertical_double_line(svg_writer_state& w, const epsf_t* first);
void svg_draw_vertical_triple_line(svg_writer_state& w, const epsf_t* first);
void svg_draw_horizontal_double_line(svg_writer_state& w, const epsf_t* first);
void svg_draw_horizontal_triple_line(svg_writer_state& w, const epsf_t* first);
void svg_draw_angle_division(svg_writer_state& w, const epsf_t* first);
void svg_draw_radical(svg_writer_state& w, const epsf_t* first);  // sqrt and rsqrt
// Boxes (lines of content): background and rule.
void svg_write_box_rules(svg_writer_state& w, const epsf_t* first);
