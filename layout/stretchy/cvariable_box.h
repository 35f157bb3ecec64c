#pragma once
// The frame of the box template (stretchy code 38), whose node carries its frame type in a
// cinfo_boxstyle record, and the cross of the negation template (code 37), which that template sizes.
// The frame types, their sizing rules and figures are in frames/; the box template's class calls
// stretch from its layout and fill_background from its draw_under_children.

#include <cstdint>

#include "core/model/ceq.h"
#include "layout/stretchy/cvariable_element.h"
#include "platform/draw/draw_context.h"

class glyph_painter;

class cvariable_box : public cvariable_element {
public:
    constexpr cvariable_box() : cvariable_element(cvariable_code_box) {}
    static const cvariable_box instance;
    // A frame node of a frame type (0-36).
    static ceq* new_node(std::int32_t frame_type) { return instance.make_node(frame_type); }

    // Sizes the frame around the laid-out content (`fitted`) and moves the frame or the content right
    // so that the content sits in it; the frame's code becomes its line thickness. The template then
    // aligns the two baselines.
    void stretch(ceqn* eqn, ceq* node, ceq* fitted) const override;
    // Strokes the figure of the frame's type; nothing for a thickness of 0 or a type outside 0-36.
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;

    // Fills the inside of the frame node's figure (the frame is the box template's second child, its
    // box relative to the template's absolute one) with its background colour. Nothing when a
    // pointer is null, the colour id is 0 or 1 (no fill) or not in the equation's colour table, or
    // the frame type is outside 0-36.
    static void fill_background(qv::platform::draw_context* dc, glyph_painter* painter, ceq* box_template, ceq* frame);
};

// The cross: the slash and the backslash over the same box.
class cvariable_crossing : public cvariable_element {
public:
    using cvariable_element::cvariable_element;
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};

using cvariable_cross = cvariable_class<cvariable_code_cross, cvariable_crossing>;
