// The text a picture carries for copying, search and screen readers (the SVG's text layer, the PDF's marked
// text): the character each glyph shows; a symbol's own character where its glyph is another's (the straight
// phi's glyph for the curly phi); the one character of a symbol drawn with lines, from pieces or as several signs
// (an arrow, a tall bracket, a triple bar, a double integral); all in the order the equation is read
// (reading_order.h). The writers ask here what each glyph and symbol reads as, so that the SVG and the PDF say the
// same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "export/body/picture_records.h"

class ceq;
class ceqn;

// Whether a character may stand in a text: no control character, surrogate or non-character.
bool picture_text_character(std::uint32_t c);

// The character a code of a font stands for when no table says what it shows: ASCII is the same in every face; a
// product face's other codes are its own (a code below 32, which text cannot carry, at U+F000 + the code, as symbol
// fonts have it); other faces hold the code page's characters (128-159 become their Unicode values).
std::uint32_t picture_code_character(bool product_face, unsigned code);

// The character a glyph of a font shows: what a product face's code shows (product_chars.h), else as above.
std::uint32_t picture_glyph_character(std::string_view font_name, unsigned code);

// How a typed character is drawn: a widened dash as the hyphen stretched over its ink, an en or em dash of a face
// other than the editor's own at the code page's code, any other at its own code.
struct picture_typed_glyph {
    bool widened_dash = false;
    unsigned code = 0;
};
picture_typed_glyph picture_typed_glyph_of(ceqn& eqn, const ceq& node);

// The text of a character of two bytes: its own code, U+FFFD for a code no text can hold.
std::uint32_t picture_two_byte_character(const ceq& node);

// The one character a node drawn as a whole stands for, which its lines or glyphs then carry instead of their
// own: a stretchy symbol's (an integral's by its signs and contour, ∬ or ∯; the triple bar ⦀; a double or triple
// bar between a template's parts, =  or ≡, as the relation MathML writes for it) and an integral element's signs
// (∬, ∯). 0 for a node whose glyphs carry their own text, and for the rules nobody reads (a fraction's bar, an
// overline).
std::uint32_t picture_symbol_character(const ceq& node);

// The picture's text in reading order, as the SVG's text layer holds it with the glyphs drawn from outlines.
std::u32string picture_reading_text(ceqn& eqn, const picture_records& records);
