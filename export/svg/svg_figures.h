// The shapes an SVG picture draws with: filled rectangles, figures (the screen's own paths) filled or
// stroked and stroked lines, in points with three decimals.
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

// One straight "path" from (from_x, from_y) to (to_x, to_y) stroked `width` layout units wide with
// round ends, not filled.
void svg_stroke_line(svg_writer_state& w, double from_x, double from_y, double to_x, double to_y, double width,
                     std::int32_t color);
