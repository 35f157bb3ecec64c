// The font and glyph lines of an EPS body: the PostScript name a font goes by, the selection of a
// node's font, a glyph stretched into a box, and the shows of runs of typed characters, as strings
// or as arrays of glyph names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/myrect.h"
#include "export/eps/eps_writer_state.h"

class ceq;

// The PostScript name to select a font and face (1 bold, 2 italic) by: an installed font's, else
// one composed from the name without blanks and a face suffix ("-Bold", "-Italic", "-BoldItalic"),
// kept in the composed-font list for the writer's warning. Either way the name goes into the
// document-font list, and it never holds a byte that would end a PostScript name.
std::string eps_postscript_font_name(eps_writer_state& w, std::string_view font_name, int face);

// Makes the font and face current: w.current_font becomes eps_postscript_font_name's answer for
// them, found again only when the family or the face differ from the current ones (the entries of a
// body mostly keep them). Returns w.current_font.
const std::string& eps_select_font(eps_writer_state& w, std::string_view font_name, int face);

// "size /Name BUZ0sf" for a node of a kind that shows glyphs (characters, accents, large operators,
// wide symbols, integrals); nothing for any other node.
void eps_write_setfont(eps_writer_state& w, const ceq* node);

// The glyph `code` of a font stretched so that its ink fills the box (layout units): "size sx sy
// /Name BUZ0vsf" and one show. The font stays selected afterwards.
void eps_write_glyph_scaled(eps_writer_state& w, const myrect& box, std::string_view font_name, int face, float size_pt,
                            std::uint8_t code);

// The shows of the run of typed characters from `first`.
void eps_write_char(eps_writer_state& w, const epsf_t* first);

// The glyph name a character code shows by in a glyph-name show; empty when it has none.
std::string_view eps_typed_glyph_name(int code, bool editor_face);
