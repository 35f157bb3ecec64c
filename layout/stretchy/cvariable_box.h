#pragma once
// The frame of the box template (stretchy code 38): the part of it that painting needs before the
// box's contents are drawn, the fill of the inside of the frame with the frame node's background.
// Sizing and stroking the frame belong to the stretchy symbols' frame class, which completes this.
// The box template's class calls this from its draw_under_children; until that class is built
// nothing calls it.

#include <cstdint>

#include "core/model/ceq.h"
#include "platform/draw/draw_context.h"

class ceqn_draw;
class ceqn_editor;

class cvariable_box {
public:
    // Fills the inside of the frame node (the box template's second child, at its absolute box)
    // with its background colour. Nothing when a pointer is null or the colour id is 0 or 1 (no
    // fill) or not in the equation's colour table.
    static void fill_background(qv::platform::draw_context* dc, ceqn_draw* painter, ceqn_editor* editor,
                                ceq* box_template, ceq* frame);
};
