// The menclose element of a frame, a strike or a division sign, written so that every browser draws it: MathML
// Core has no enclosures and draws an menclose as a plain row, so the element carries, beside its notation, the
// CSS that draws the same lines (borders, rounded corners, a line across for each strike).
#pragma once

#include "convert/xml/ml_mathml_document.h"

#include <string>
#include <string_view>

// The CSS that draws the notations (a list separated by blanks, as the notation attribute holds them); empty when
// none of them is known.
std::string cml_enclosure_css(std::string_view notations);

// An menclose appended to the parent, with its notation and the CSS that draws it.
CMlMathMLElement cml_append_enclosure(CMlMathMLDocument& document, CMlMathMLElement parent, std::string_view notations);
