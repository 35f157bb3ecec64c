// The character each code of the product's own faces shows, for the searchable text of pictures: a
// product face keeps its glyphs at 8-bit codes of its own layout (π is "p" in the Greek faces, ∪ is
// "5" in the binary operators' face), so a reader that copies or searches a picture must be told what
// each code means. The glyph table the faces are generated from says which character's glyph each code
// holds; where a built-in symbol sits at the code, the character that symbol stands for (as the
// converters write it) is taken instead.
#pragma once

#include <cstdint>
#include <string_view>

// The character code `code` of a product face shows: the symbol's character, else that of the glyph
// the face copies. Families are compared without blanks, so both a family ("QVa Binary S") and the
// PostScript name's family part ("QVaBinaryS") are found. 0 when the family is no product face or the
// face has no glyph at the code.
std::uint32_t product_char_unicode(std::string_view family, unsigned code);

// The 256 characters of a family's codes (as above), or null when the family is no product face: for
// a writer that looks many codes of one face up.
const std::uint32_t* product_char_table(std::string_view family);

// Whether the family (compared as above) is one of the product's generated faces.
bool product_char_family(std::string_view family);

// The character a built-in symbol stands for (as the converters write it), 0 when it names none.
std::uint32_t product_symbol_meaning(std::int32_t symbol);

// The character a stretchy symbol's code stands for in the text of a picture (the character the
// converters write for it; the root sign for both radicals), 0 for the rules and bars that are no
// character one reads (fraction bars, over- and underlines) and for the codes that stand for none.
std::uint32_t product_stretchy_meaning(std::int32_t code);
