// The "text" elements of an SVG picture: every glyph is one element holding one character, placed
// with its origin where the screen painter puts it. Characters above 127 and below 32 are written as
// decimal character references, so that the document is ASCII and well-formed whatever the codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base/myrect.h"
#include "export/svg/svg_writer_state.h"

// The fonts and sizes whose start of the "text" element a thread keeps for the glyphs and writers
// after, and how many it keeps now.
inline constexpr std::size_t k_svg_glyph_fonts_kept = 16;
std::size_t svg_glyph_fonts_kept_count();

// One glyph with its origin at (x, y), layout units; size in points; face bits 1 bold, 2 italic.
// Its text is `meaning` when that is not 0 (the character a symbol stands for), else the character of
// its code.
void svg_write_glyph(svg_writer_state& w, double x, double y, unsigned code, std::string_view font_name, double size_pt,
                     int face, std::int32_t color, std::uint32_t meaning = 0);
// The invisible text of a symbol drawn with lines or from pieces (an arrow, a tall bracket, a root
// sign): `character` in a transparent "text" element at the symbol's box (layout units), for copying
// and search.
void svg_write_symbol_text(svg_writer_state& w, const myrect& box, std::string_view font_name, double size_pt,
                           std::int32_t color, std::uint32_t character);
// The character a built-in symbol stands for (as the converters write it), 0 when it names none.
std::uint32_t svg_symbol_meaning(std::int32_t symbol);
// One glyph scaled horizontally and vertically so that its ink fills `box` (layout units).
void svg_write_glyph_in_box(svg_writer_state& w, const myrect& box, std::string_view font_name, int face, float size_pt,
                            std::uint8_t code, std::int32_t color);

void svg_write_typed_chars(svg_writer_state& w, const epsf_t* first);    // character class 0
void svg_write_symbol_chars(svg_writer_state& w, const epsf_t* first);   // character class 2
void svg_write_twobyte_chars(svg_writer_state& w, const epsf_t* first);  // character class 3
