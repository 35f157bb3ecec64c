#pragma once
// The horizontal symbols over and under a box: braces, brackets and parentheses, the wide tilde and
// hat, drawn from glyphs or pieces.
//
// A symbol spans its content's width with one glyph of a series of ten growing widths (the
// series' glyph and the nine codes after it) while the content is narrow, or while the pieces would
// leave no room for an extension; otherwise the braces, brackets and parentheses are assembled from
// end pieces, extensions and (braces) a middle piece. The hat and the tilde are always one glyph.
// The glyph is stretched to the box when drawn, so beyond the widest variant it is drawn wider.

#include <cstdint>

#include "layout/stretchy/cvariable_element.h"

// What one wide symbol is made of: symbol-table entries.
struct wide_member {
    std::int32_t code;
    int series;  // the glyph of variant 0
    // The pieces, -1 for none: left end, middle (braces), right end, extension.
    int left, middle, right, extension;
    bool under;  // set under its content: its baseline is the glyph's own
};

// The member of a code; null for codes that are not wide symbols.
const wide_member* wide_member_of(std::int32_t code);

class cvariable_wide : public cvariable_element {
public:
    using cvariable_element::cvariable_element;

    // Sizes the node to the width of `content`: chooses a glyph (and its variant) or pieces, keeps
    // the choice in the node's cinfo_stretch, measures the glyph drawn (or the piece that gives the
    // height) into the node's cell and sets the height and baseline. Nothing unless the equation,
    // the node and the content are present, the node is a stretchy node of this class's code with a
    // parent and a cinfo_stretch.
    void stretch(ceqn* eqn, ceq* node, ceq* content) const override;

    // Paints the glyph stretched into the node's box, or the pieces along its baseline, in the
    // node's colour (black when the colour is unknown).
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};

using cvariable_overbrace = cvariable_class<cvariable_code_overbrace, cvariable_wide>;
using cvariable_underbrace = cvariable_class<cvariable_code_underbrace, cvariable_wide>;
using cvariable_overbracket = cvariable_class<cvariable_code_overbracket, cvariable_wide>;
using cvariable_underbracket = cvariable_class<cvariable_code_underbracket, cvariable_wide>;
using cvariable_overparen = cvariable_class<cvariable_code_overparen, cvariable_wide>;
using cvariable_underparen = cvariable_class<cvariable_code_underparen, cvariable_wide>;
using cvariable_overtilde = cvariable_class<cvariable_code_overtilde, cvariable_wide>;
using cvariable_overhat = cvariable_class<cvariable_code_overhat, cvariable_wide>;
