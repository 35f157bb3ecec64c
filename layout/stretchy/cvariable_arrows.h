#pragma once
// Arrows and harpoons stretched along the boxes of the arrow templates; the three vertical arrows
// have neither sizing nor drawing, only their node and text.

#include <cstdint>

#include "layout/stretchy/cvariable_element.h"

// The thirteen horizontal arrows and harpoons: sized from a length and the equation's arrowheads
// (arrows/arrow_geometry.h), painted as filled outlines.
class cvariable_arrow : public cvariable_element {
public:
    using cvariable_element::cvariable_element;

    // Sizes the node to `length` (layout units) or the least width its heads need, at the size of
    // its template's level. Nothing unless the equation and the node are present, the node is a
    // stretchy node of this class's code and it has a parent.
    void stretch(ceqn* eqn, ceq* node, std::uint32_t length) const;
    using cvariable_element::stretch;

    // Fills the outlines of heads, barbs and shafts in the node's box as its template left it, in
    // the node's colour (black when the colour is unknown); nothing for a node without a parent.
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};

using cvariable_uparrow = cvariable_class<cvariable_code_uparrow>;
using cvariable_downarrow = cvariable_class<cvariable_code_downarrow>;
using cvariable_updownarrow = cvariable_class<cvariable_code_updownarrow>;
using cvariable_leftarrow = cvariable_class<cvariable_code_leftarrow, cvariable_arrow>;
using cvariable_rightarrow = cvariable_class<cvariable_code_rightarrow, cvariable_arrow>;
using cvariable_leftrightarrow = cvariable_class<cvariable_code_leftrightarrow, cvariable_arrow>;
using cvariable_sright_lleft_arrows = cvariable_class<cvariable_code_sright_lleft_arrows, cvariable_arrow>;
using cvariable_lright_sleft_arrows = cvariable_class<cvariable_code_lright_sleft_arrows, cvariable_arrow>;
using cvariable_lright_lleft_arrows = cvariable_class<cvariable_code_lright_lleft_arrows, cvariable_arrow>;
using cvariable_sright_lleft_harpoons = cvariable_class<cvariable_code_sright_lleft_harpoons, cvariable_arrow>;
using cvariable_lright_sleft_harpoons = cvariable_class<cvariable_code_lright_sleft_harpoons, cvariable_arrow>;
using cvariable_lright_lleft_harpoons = cvariable_class<cvariable_code_lright_lleft_harpoons, cvariable_arrow>;
using cvariable_left_harpoon_up = cvariable_class<cvariable_code_left_harpoon_up, cvariable_arrow>;
using cvariable_left_harpoon_down = cvariable_class<cvariable_code_left_harpoon_down, cvariable_arrow>;
using cvariable_right_harpoon_up = cvariable_class<cvariable_code_right_harpoon_up, cvariable_arrow>;
using cvariable_right_harpoon_down = cvariable_class<cvariable_code_right_harpoon_down, cvariable_arrow>;
