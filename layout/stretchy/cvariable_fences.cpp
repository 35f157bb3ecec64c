/*
 * Connects the fence classes to the shared fence sizing and painting. Vertical fences forward
 * their stretch to fence_stretch and choose a painter for each node by its code, while slashes and
 * backslashes always take the path painter.
 */
#include "layout/stretchy/cvariable_fences.h"

#include "layout/stretchy/delimiters/fence_draw.h"
#include "layout/stretchy/delimiters/fence_stretch.h"

void cvariable_fence::stretch(ceqn* eqn, ceq* node, ceq* fitted) const { fence_stretch(eqn, node, fitted); }

void cvariable_fence::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    if (node == nullptr) return;
    // Angle-bracket codes are painted as outlines; every other fence code is painted from glyphs.
    if (fence_is_angle(node->subkind))
        fence_draw_path(dc, painter, node);
    else
        fence_draw_glyphs(dc, painter, node);
}

void cvariable_diagonal::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    fence_draw_path(dc, painter, node);
}
