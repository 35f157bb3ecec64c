#pragma once
// Horizontal rules of a given length and thickness: single, double and triple lines and the
// transparent line, which takes the room of a single one and paints nothing. They are the bars of
// the over and under templates and of the fractions, and the lines that negation, matrices, copying
// and the Plain TeX reader make. The strokes of the double and triple lines stand one point apart
// whatever their thickness; the baseline runs through the middle of the single line, of the lower
// stroke of the double line and of the middle stroke of the triple line.

#include <cstdint>

#include "layout/stretchy/cvariable_element.h"

class cvariable_hline : public cvariable_element {
public:
    // strokes: how many rules the class paints (0 for the transparent line, sized like one).
    constexpr cvariable_hline(std::int32_t code, int strokes) : cvariable_element(code), strokes_(strokes) {}

    // The line a node is, when it is one; null otherwise.
    static const cvariable_hline* of(const ceq* node);

    // Sizes the node to `length` (a negative one taken as 0) and keeps the thickness in ceq::code;
    // both in layout units, from the template that holds the line. Nothing unless the equation and
    // the node are present and the node is a stretchy node of this class's code.
    void stretch(ceqn* eqn, ceq* node, int length, int thickness) const;
    using cvariable_element::stretch;

    // Paints the strokes into the node's box as its template left it: filled on screen, lines of the
    // stroke's width for vector output; a thickness below 1 is drawn one unit thick. A colour id
    // missing from the equation's table paints black.
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;

    int strokes() const { return strokes_; }

private:
    int strokes_;
};

// One class per line code.
template <std::int32_t Code, int Strokes>
class cvariable_hline_class : public cvariable_hline {
public:
    constexpr cvariable_hline_class() : cvariable_hline(Code, Strokes) {}
    static const cvariable_hline_class instance;
    static ceq* new_node() { return instance.make_node(0); }
};

template <std::int32_t Code, int Strokes>
const cvariable_hline_class<Code, Strokes> cvariable_hline_class<Code, Strokes>::instance;

using cvariable_horizontal_line = cvariable_hline_class<cvariable_code_horizontal_line, 1>;
using cvariable_horizontal_double_line = cvariable_hline_class<cvariable_code_horizontal_double_line, 2>;
using cvariable_horizontal_triple_line = cvariable_hline_class<cvariable_code_horizontal_triple_line, 3>;
using cvariable_horizontal_transparent_line = cvariable_hline_class<cvariable_code_horizontal_transparent_line, 0>;
