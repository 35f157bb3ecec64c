#pragma once
// The vertical bars: single, double and triple, stretched like fences when they stand in a fence
// template; the mid and negation templates and the matrix rule lines size them themselves.

#include "layout/stretchy/cvariable_element.h"

// What the vertical bars share (bars/bar_stretch.h).
class cvariable_vertical_bar : public cvariable_element {
public:
    using cvariable_element::cvariable_element;
    void stretch(ceqn* eqn, ceq* node, ceq* fitted) const override;
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};

using cvariable_vertical_line = cvariable_class<cvariable_code_vertical_line, cvariable_vertical_bar>;
using cvariable_vertical_double_line = cvariable_class<cvariable_code_vertical_double_line, cvariable_vertical_bar>;
using cvariable_vertical_triple_line = cvariable_class<cvariable_code_vertical_triple_line, cvariable_vertical_bar>;
