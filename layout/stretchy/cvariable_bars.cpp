/*
 * Forwards sizing and painting of the three vertical bars to bar_stretch and bar_draw.
 */
#include "layout/stretchy/cvariable_bars.h"

#include "layout/stretchy/bars/bar_stretch.h"

void cvariable_vertical_bar::stretch(ceqn* eqn, ceq* node, ceq* fitted) const { bar_stretch(eqn, node, fitted); }

void cvariable_vertical_bar::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    bar_draw(dc, painter, node);
}
