#pragma once
// Painting of the vertical delimiters: a glyph delimiter as one glyph stretched over its box or as
// glyph pieces, following the choice its sizing left in cinfo_stretch; the angle brackets, the slash
// and the backslash as outlines whose stroke thickness the holding template stored in ceq::code.

#include <cstdint>
#include <vector>

#include "core/base/myrect.h"
#include "core/model/ceq.h"
#include "platform/draw/draw_path.h"
#include "platform/draw/pixel_rect.h"

class glyph_painter;
namespace qv::platform {
class draw_context;
}

// A glyph delimiter at its (absolute) box in the node's colour; the text colour is restored.
void fence_draw_glyphs(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node);

// The stroke thickness of a path-drawn symbol: what its template stored, at least 1; and the exact
// thickness the screen paints it with (cvariable_element::painted_stroke).
int fence_stroke_width(const ceq* node);
double fence_painted_stroke(const ceq* node);

// The figure of an angle bracket (codes 9, 10), slash (21) or backslash (36) in `box` (L, T, R, B),
// with arms `w` thick: for vector output the line the pen strokes, on screen the closed outline
// that is stroked and filled (the closing point left out). Empty for any other code.
std::vector<qv::platform::pixel_point> fence_path_points(std::int32_t code, const myrect& box, int w, bool vector);

// The figure the screen fills for an angle bracket, slash or backslash with arms `w` thick (a
// fraction of a pixel too), its coordinates the box's pixel edges; empty for any other code.
qv::platform::draw_path fence_screen_figure(std::int32_t code, const myrect& box, double w);

// An angle bracket, slash or backslash at its (absolute) box in the node's colour; the pen and
// the brush are restored.
void fence_draw_path(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node);
// The same with the figure of `figure_code` (a slash or backslash for the cross's two strokes).
void fence_draw_path(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node, std::int32_t figure_code);
