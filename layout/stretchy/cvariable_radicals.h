#pragma once
// The radical signs: the square root's and the right-to-left root's. Neither is a glyph: the sign
// is a stroked polyline (tail end, tail, slope, bar) whose runs and pens come from the equation's
// radical settings, so that it can grow to any height and follow the settings exactly.

#include <cstdint>
#include <vector>

#include "layout/stretchy/cvariable_element.h"
#include "platform/draw/pixel_rect.h"

// One stroke of the sign: a line from `from` to `to` drawn with a pen `pen` units wide.
struct radical_stroke {
    int pen = 1;
    qv::platform::pixel_point from;
    qv::platform::pixel_point to;
    bool operator==(const radical_stroke&) const = default;
};

class cvariable_radical : public cvariable_element {
public:
    using cvariable_element::cvariable_element;

    // The right-to-left root has its bar on the left and its tail on the right.
    bool mirrored() const { return code() == cvariable_code_rsqrt; }

    // Sizes the sign around the radicand box at its template's size: widens an empty radicand to
    // the least field width or centres a narrow one in that field, sets the sign's box, baseline and
    // stroke thickness (ceq::code), moves the radicand beside the sign and puts the two on one
    // baseline. Nothing unless all three are present and the node has a parent.
    void stretch(ceqn* eqn, ceq* node, ceq* radicand) const override;

    // Strokes the sign into its box as the template left it, in the node's colour (black when the
    // colour is unknown).
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;

    // The strokes draw paints, in order, each starting where the one before ended.
    std::vector<radical_stroke> strokes(const ceqn& eqn, const ceq* node) const;
};

using cvariable_sqrt = cvariable_class<cvariable_code_sqrt, cvariable_radical>;
using cvariable_rsqrt = cvariable_class<cvariable_code_rsqrt, cvariable_radical>;
