#pragma once
// Painting of the frames: the outline of each frame type stroked at the frame's box, and the inside
// of the frame filled with its background before the box's contents are painted.

#include <cstdint>
#include <vector>

#include "core/base/myrect.h"
#include "core/model/ceq.h"
#include "platform/draw/draw_path.h"
#include "platform/draw/pixel_rect.h"

class ceqn;
class glyph_painter;
namespace qv::platform {
class draw_context;
}

// The inner rectangle and the corner and slant sizes a figure is built from.
struct frame_frame {
    int left = 0, top = 0, right = 0, bottom = 0;  // the inner rectangle
    int mid_x = 0, mid_y = 0;
    double corner_w = 0, corner_h = 0;
    double slant = 0;          // k: grows with the frame's height
    double slant_limited = 0;  // k': at most half the width less the thickness
};

// The figure of the types drawn as one closed outline (12-28, 31-34) through the points of the
// frame's inner rectangle; empty for any other type.
std::vector<qv::platform::pixel_point> frame_outline_points(std::int32_t frame_type, const frame_frame& f);

// The inner rectangle of a frame box (l, t, r, b) stroked `thickness` wide, with corners of the
// corner size (at least 1 pt, at most half of `limit`'s width and height) and the slant for a point
// size of `em` layout units.
frame_frame frame_frame_of(const myrect& box, int thickness, float corner_w, float corner_h, float point, float em,
                           const myrect& limit);

// A frame's figure as the screen paints it, for writers that draw it with paths of their own: the
// sides as bands to fill, every other figure as the outline through the centres of the pixels its
// points name, to stroke `width` wide (the exact thickness). Nothing (an empty path) for a
// thickness of 0 or below or a type outside 0-36.
struct frame_figure_path {
    bool bands = false;
    qv::platform::draw_path path;
    double width = 0;
};
frame_figure_path frame_outline_figure(ceqn& eqn, const ceq* frame, const myrect& box);

// The inside of a frame as its background is filled (`box` the frame's absolute box, `outer` its
// box template's), and the width of the outline the fill is also stroked with (0: none). An empty
// path for a type outside 0-36.
struct frame_fill_path {
    qv::platform::draw_path path;
    double outline = 0;
};
frame_fill_path frame_fill_figure(ceqn& eqn, const ceq* frame, const myrect& box, const myrect& outer);

// Strokes the frame node at its (absolute) box in its colour (black when the colour is not in the
// equation's table); nothing for a null node, a thickness of 0 or below or a type outside 0-36.
// The context's pen, brush and mix mode are as they were afterwards.
void frame_draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* frame);

// Fills the inside of the frame (its box relative to the box template's absolute one) with its
// background colour; nothing when a pointer is null, the colour id is 0 or 1 or not in the
// equation's table, or the type is outside 0-36.
void frame_fill_background(qv::platform::draw_context* dc, glyph_painter* painter, ceq* box_template, ceq* frame);
