// Glyph definitions of the product's own fonts: an SVG "font" element per font and style the text
// elements used, holding the outlines of the characters used (from the very fonts the editor lays
// out and paints with), so that a viewer that knows SVG fonts shows the right glyphs on a machine
// without the product's fonts. Fonts of the system (Times New Roman and the like) are left to the
// viewer.
#pragma once

#include <string>
#include <string_view>

#include "export/svg/svg_writer_state.h"

// Whether a family is one of the product's own faces.
bool svg_is_product_family(std::string_view family);

// "defs" with the definitions of every used product font whose outlines can be read, at depth 1;
// nothing when no used font is a product font.
void svg_append_glyph_defs(svg_writer_state& w);
