// The product's faces carried inside the EPS as Type 42 fonts (the TrueType file in hex strings with
// the dictionaries a PostScript interpreter needs to draw from it). The faces are generated at build
// time and installed nowhere else: an interpreter that does not have them would draw another font's
// glyphs at the codes the equation shows, so every product face an EPS names is defined in it.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/eps/eps_sfnt.h"

// The largest piece of the font one string of the sfnts array holds (strings hold at most 65535
// bytes, and each carries one byte of padding).
inline constexpr std::size_t k_type42_max_string = 65532;

// Appends the font at `font_offset` of `file` as a Type 42 font named `name`, framed as a DSC font
// resource ("%%BeginResource: font NAME" ... "%%EndResource"), lines ending with a carriage return.
// Its codes 0-255 are encoded as its Unicode cmap maps them (as "show" reaches them); every glyph
// the cmap maps is also named as sfnt_unicode_glyph_names names it (as "glyphshow" reaches them).
// False, with `out` unchanged, when the font lacks a table a Type 42 font needs, when its tables
// cannot be cut at table (or glyph) boundaries into strings, or when it is not the file's first
// font (a collection's other fonts point into the whole file).
bool eps_append_type42_font(std::string& out, const sfnt_file& file, std::uint32_t font_offset, std::string_view name);

// What the body of a picture showed in one font (by PostScript name): byte codes shown through
// the font's encoding ("show") and glyph names shown by name ("glyphshow").
struct eps_shown_glyphs {
    std::string font;
    std::bitset<256> codes;
    std::vector<std::string> names;

    void note_code(unsigned code) { codes.set(code & 0xFF); }
    void note_name(std::string_view name);
};

// Appends the font as a Type 42 font as eps_append_type42_font does, cut down to the glyphs
// `shown` reaches (eps_sfnt_subset.h): the encoding holds the codes shown that the cmap maps, the
// glyph names the names shown that the font has. When the font cannot be cut (its tables do not
// hold together) the whole font is carried. False, with `out` unchanged, when neither can be.
bool eps_append_type42_subset(std::string& out, const sfnt_file& file, std::uint32_t font_offset, std::string_view name,
                              const eps_shown_glyphs& shown);

// Appends a Type 42 definition for each of `postscript_names` that is one of the product's faces
// (a file of the product's font folder), holding the glyphs `shown` lists for it; other faces are
// left to the interpreter. The faces' files are read once and kept: they do not change while the
// program runs.
void eps_append_product_fonts(std::string& out, const std::vector<std::string>& postscript_names,
                              const std::vector<eps_shown_glyphs>& shown);
