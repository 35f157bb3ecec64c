// The product's faces carried inside the EPS as Type 42 fonts (the TrueType file in hex strings with
// the dictionaries a PostScript interpreter needs to draw from it). The faces are generated at build
// time and installed nowhere else: an interpreter that does not have them would draw another font's
// glyphs at the codes the equation shows, so every product face an EPS names is defined in it.
#pragma once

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

// Appends a Type 42 definition for each of `postscript_names` that is one of the product's faces
// (a file of the product's font folder); other faces are left to the interpreter.
void eps_append_product_fonts(std::string& out, const std::vector<std::string>& postscript_names);
