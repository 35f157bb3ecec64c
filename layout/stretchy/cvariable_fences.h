#pragma once
// The vertical fences: parentheses, brackets, braces, floors, ceilings, double and open brackets
// (drawn from glyphs: one glyph of a series of sizes, or pieces) and the angle brackets (drawn as
// paths), stretched beside the box of the fence template that holds them; and the slash and
// backslash, which their fraction and negation templates size and which are drawn like fences.

#include "layout/stretchy/cvariable_element.h"

// What the vertical fences share: sized by the fence mode of their template
// (delimiters/fence_stretch.h), painted from glyphs or as outlines (delimiters/fence_draw.h).
class cvariable_fence : public cvariable_element {
public:
    using cvariable_element::cvariable_element;
    void stretch(ceqn* eqn, ceq* node, ceq* fitted) const override;
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};

// The slash and backslash: a parallelogram (on screen) or a line (vector output) across their box.
class cvariable_diagonal : public cvariable_element {
public:
    using cvariable_element::cvariable_element;
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};

using cvariable_lparen = cvariable_class<cvariable_code_lparen, cvariable_fence>;
using cvariable_rparen = cvariable_class<cvariable_code_rparen, cvariable_fence>;
using cvariable_lbracket = cvariable_class<cvariable_code_lbracket, cvariable_fence>;
using cvariable_rbracket = cvariable_class<cvariable_code_rbracket, cvariable_fence>;
using cvariable_lbrace = cvariable_class<cvariable_code_lbrace, cvariable_fence>;
using cvariable_rbrace = cvariable_class<cvariable_code_rbrace, cvariable_fence>;
using cvariable_langle = cvariable_class<cvariable_code_langle, cvariable_fence>;
using cvariable_rangle = cvariable_class<cvariable_code_rangle, cvariable_fence>;
using cvariable_lfloor = cvariable_class<cvariable_code_lfloor, cvariable_fence>;
using cvariable_rfloor = cvariable_class<cvariable_code_rfloor, cvariable_fence>;
using cvariable_lceil = cvariable_class<cvariable_code_lceil, cvariable_fence>;
using cvariable_rceil = cvariable_class<cvariable_code_rceil, cvariable_fence>;
using cvariable_lbbracket = cvariable_class<cvariable_code_lbbracket, cvariable_fence>;
using cvariable_rbbracket = cvariable_class<cvariable_code_rbbracket, cvariable_fence>;
using cvariable_lopenbracket = cvariable_class<cvariable_code_lopenbracket, cvariable_fence>;
using cvariable_ropenbracket = cvariable_class<cvariable_code_ropenbracket, cvariable_fence>;

// Sized by their templates, which write the box and the stroke thickness (ceq::code).
using cvariable_slash = cvariable_class<cvariable_code_slash, cvariable_diagonal>;
using cvariable_backslash = cvariable_class<cvariable_code_backslash, cvariable_diagonal>;
