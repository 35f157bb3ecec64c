#pragma once
// The geometry of the horizontal arrows and harpoons: the box an arrow takes for a length, and the
// outlines of its heads, barbs and shafts in that box. Both come from the equation's two arrowhead
// outlines (ceqn::arrow_left, ceqn::arrow_right), scaled to the size level of the template that
// holds the arrow: a head is its outline's length / scale points long at the equation's full size
// and grows and shrinks with the level's size.
//
// An arrowhead outline that cannot size or draw an arrow (no scale, too few points; see
// ceqn_glyph::usable_arrowhead) is replaced by the built-in head wherever it came from.

#include <cstdint>
#include <vector>

#include "core/base/myrect.h"
#include "platform/draw/pixel_rect.h"

class ceq;
class ceqn;
class ceqn_glyph;

// Whether a stretchy code is one of the thirteen horizontal arrows and harpoons.
bool arrow_is_horizontal(std::int32_t code);

// The equation's left or right arrowhead, or the built-in one when the equation's is unusable.
const ceqn_glyph& arrow_left_head(const ceqn& eqn);
const ceqn_glyph& arrow_right_head(const ceqn& eqn);

// Layout units per glyph unit of an outline of scale `head_scale` for an arrow whose template stands
// at `level` (a size index): the level's size in layout units over (scale x the full size in
// points). 0 when the scale or the full size is not above 0.
float arrow_glyph_scale(const ceqn& eqn, std::int32_t level, std::int32_t head_scale);

struct arrow_box {
    int width = 0;
    int height = 0;
    int baseline = 0;
};

// The box of an arrow of `code` stretched to `length` under a template at size index `level`;
// false (and nothing set) for codes other than the thirteen.
bool arrow_box_for(const ceqn& eqn, std::int32_t code, std::int32_t level, std::uint32_t length, arrow_box& out);

// The outlines of an arrow of `code` drawn into `box` under a template at size index `level`, each
// a closed figure in drawing order; empty for other codes.
using arrow_outline = std::vector<qv::platform::pixel_point>;
std::vector<arrow_outline> arrow_outlines(const ceqn& eqn, std::int32_t code, std::int32_t level, const myrect& box);
