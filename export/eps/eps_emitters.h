// The glyph shows of an EPS body: one glyph by its code, and the runs of symbols and of characters
// of two bytes the picture sink writes for an entry (a chain of equal records). The font and the
// colour are already set; each marks the procedure blocks it calls.
#pragma once

#include <string_view>

#include "export/eps/eps_writer_state.h"

// "(\ooo) x y BUZ0sh" with x and y in layout units. A code beyond one byte is shown by its glyph
// name in the font selected last ("[/name] x y BUZ0gsh"): a string holds one byte per character.
void eps_write_show(eps_writer_state& w, double x, double y, unsigned code);

void eps_write_char_run(eps_writer_state& w, const epsf_t* first);  // symbols (character class 2)

// The picture's text (picture_text.h) around its drawing, which the glyphs' own codes do not say in reading
// order (the drawing goes font by font; a symbol drawn with lines or from pieces, a glyph shown for another
// character than its code's): comment lines that interpreters skip and the PDF converter makes one span of that
// text, "%QVActualText x y XXXX XXXX ..." (the left and baseline of the drawing in points, then the text's
// UTF-16 code units in hexadecimal), "%QVActualText+ XXXX ..." lines with more of the text, so that no line is
// longer than a document comment may be, and after the drawing "%QVActualTextEnd". Nothing for an empty text.
void eps_begin_actual_text(eps_writer_state& w, std::u32string_view text, double x, double y);
void eps_end_actual_text(eps_writer_state& w);
void eps_write_twobyte_chars(eps_writer_state& w, const epsf_t* first);  // characters of two bytes (class 3)
