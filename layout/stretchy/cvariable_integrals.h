#pragma once
// The stretchy integral signs: one to three signs side by side (their count is in ceq::code and in
// their text), sized to the integrand by the integral templates. The plain sign, the contour
// integral (an ellipse across the signs) and the two contour integrals whose ellipse is a circling
// arrow share one sizing; they differ only in what they paint over the signs.
//
// A sign is one glyph of the sized integral series of the equation's own INT shape, stretched over
// the sign's height, or, when it is taller than that series reaches, three glyph pieces. The shape
// is asked of the equation each time (ceqn_symbol_with_choices): laying out or painting one
// equation never changes the glyphs another equation shows.

#include "layout/stretchy/cvariable_element.h"

class cvariable_integral_sign : public cvariable_element {
public:
    using cvariable_element::cvariable_element;

    // Sizes `node` (of any of the four integral codes, whichever class is asked) beside the
    // integrand, at the size of the template that holds it: height symmetric about the integrand's
    // centre and at least two font sizes less a unit, width that of one sign plus one glyph advance
    // for each further sign, baseline below the middle by the "Baseline displacement" share; sets
    // the cell and the one-glyph-or-pieces choice. A multi-line integrand is re-centred on the sign.
    // Nothing unless the equation, node, parent and integrand are present.
    void stretch(ceqn* eqn, ceq* node, ceq* integrand) const override;

    // The signs in the node's colour; the contour integral adds its ellipse (one device pixel on
    // screen, the bar thickness for vector output), the arrow classes their circling arrow set a
    // little off the centre. A count outside 1-3 paints as the nearest of them.
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};

using cvariable_integral = cvariable_valued_class<cvariable_code_integral, cvariable_integral_sign>;
using cvariable_ointegral = cvariable_valued_class<cvariable_code_ointegral, cvariable_integral_sign>;
using cvariable_oint_arrow_r = cvariable_valued_class<cvariable_code_oint_arrow_r, cvariable_integral_sign>;
using cvariable_oint_arrow_l = cvariable_valued_class<cvariable_code_oint_arrow_l, cvariable_integral_sign>;
