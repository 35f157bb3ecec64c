// A TrueType font cut down to the glyphs a picture shows, for carrying inside an EPS as a Type 42
// font: a picture that shows three glyphs of a face should not carry its two hundred. The font
// keeps glyph 0 (.notdef), the glyphs asked for and every glyph a composite among them is built
// from, renumbered 0, 1, 2 ... in the order they had, with the composites pointing at their parts'
// new numbers; and only the tables an interpreter draws a Type 42 font from (head, hhea, hmtx,
// loca, glyf, maxp, and the hinting tables cvt, fpgm and prep when the font has them). The Type 42
// font's own encoding and glyph names say which glyph each code and name reaches, so no cmap or
// post table is needed. The font file is outside input: every offset is checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/eps/eps_sfnt.h"

struct sfnt_subset {
    // The font file of the subset (a table directory and its tables, each padded to four bytes).
    std::string bytes;
    // For each glyph of the subset (its new number), the glyph it was in the font.
    std::vector<std::uint16_t> old_glyphs;
    // The new number of an old glyph; 0 (.notdef) for a glyph the subset does not hold.
    std::uint16_t new_glyph(std::uint16_t old_glyph) const;
};

// The subset of the font at offset 0 of `file` holding `glyphs` (any order, repeats allowed; glyph
// numbers beyond the font are left out). Nullopt when the font lacks a table the subset needs or
// its tables do not hold together (a glyph outside its table, a composite pointing past the font).
std::optional<sfnt_subset> sfnt_subset_of(const sfnt_file& file, const std::vector<std::uint16_t>& glyphs);
