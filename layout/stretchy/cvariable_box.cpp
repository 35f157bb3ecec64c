/*
 * Forwards the box template's frame to the frame functions for sizing, painting and background
 * fill. The cross is painted as a slash and a backslash over one box.
 */
#include "layout/stretchy/cvariable_box.h"

#include "layout/stretchy/delimiters/fence_draw.h"
#include "layout/stretchy/frames/frame_draw.h"
#include "layout/stretchy/frames/frame_shapes.h"

// The shared instance that new_node uses to make frame nodes.
const cvariable_box cvariable_box::instance;

void cvariable_box::stretch(ceqn* eqn, ceq* node, ceq* fitted) const { frame_stretch(eqn, node, fitted); }

void cvariable_box::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    frame_draw(dc, painter, node);
}

void cvariable_box::fill_background(qv::platform::draw_context* dc, glyph_painter* painter, ceq* box_template,
                                    ceq* frame) {
    frame_fill_background(dc, painter, box_template, frame);
}

void cvariable_crossing::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    // Both strokes use the same node box, the slash first and then the backslash.
    fence_draw_path(dc, painter, node, cvariable_code_slash);
    fence_draw_path(dc, painter, node, cvariable_code_backslash);
}
