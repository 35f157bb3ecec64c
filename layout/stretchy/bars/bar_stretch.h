#pragma once
// The vertical bars (single, double and triple: codes 22, 24, 57) as fences beside a box: their
// height and baseline follow the fence template's mode and height level like the delimiters', with
// the bars' own overhang ("Line height adjustment") and arithmetic; their width is their strokes
// and the gaps between. Painting draws every bar node of a tree, however it was sized (the mid and
// negation templates and matrix rules size theirs themselves).

#include <cstdint>

#include "core/model/ceq.h"

class ceqn;
class glyph_painter;
namespace qv::platform {
class draw_context;
}

bool bar_is_vertical(std::int32_t code);

// Sizes `node` (a bar whose parent is a fence template) beside `fenced`: box (0, 0, width, height),
// extent and baseline; in the centred and axis-centred modes the fenced box's baseline too.
// Nothing when a pointer is null, the node has no parent or is no vertical bar.
void bar_stretch(ceqn* eqn, ceq* node, ceq* fenced);

// The strokes of a bar at its (absolute) box in the node's colour, each ceq::code thick (at least
// 1); the pen and the brush are restored.
void bar_draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node);
