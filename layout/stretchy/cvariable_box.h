#pragma once
// The frame of the box template (stretchy code 38), whose node carries its frame type in a
// cinfo_boxstyle record, and the cross of the negation template (code 37), which that template sizes.
// Of the frame, what painting needs before the box's contents are drawn is here: the fill of the
// inside of the frame with the frame node's background. Sizing and stroking the frame come with the
// frame types; the box template's class calls fill_background from its draw_under_children.

#include <cstdint>

#include "core/model/ceq.h"
#include "layout/stretchy/cvariable_element.h"
#include "platform/draw/draw_context.h"

class ceqn_draw;
class ceqn_editor;

class cvariable_box : public cvariable_element {
public:
    constexpr cvariable_box() : cvariable_element(cvariable_code_box) {}
    static const cvariable_box instance;
    // A frame node of a frame type (0-36).
    static ceq* new_node(std::int32_t frame_type) { return instance.make_node(frame_type); }

    // Fills the inside of the frame node (the box template's second child, at its absolute box)
    // with its background colour. Nothing when a pointer is null or the colour id is 0 or 1 (no
    // fill) or not in the equation's colour table.
    static void fill_background(qv::platform::draw_context* dc, ceqn_draw* painter, ceqn_editor* editor,
                                ceq* box_template, ceq* frame);
};

using cvariable_cross = cvariable_class<cvariable_code_cross>;
