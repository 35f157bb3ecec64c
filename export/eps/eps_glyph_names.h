// PostScript glyph names of the EPS writer: one table by Mac OS Roman code and one by Unicode value,
// and the name a character code of the editor's code page goes by. The generated product faces
// name their glyphs the same way, so that a show by glyph name reaches the glyph a code shows.
#pragma once

#include <cstdint>
#include <string_view>

// Records of 22 bytes: a 16-bit code and a NUL-padded 20-byte name.
struct eps_glyph_name_t {
    std::uint16_t code;
    char name[20];
};

// 256 records, the name of each Mac OS Roman code.
extern const eps_glyph_name_t eps_mac_glyph_name_table[256];
// Unicode values with their names, ended by a record of code 0.
extern const eps_glyph_name_t eps_glyph_name_table[];

// The index of the first record of eps_glyph_name_table with that code; -1 at the terminating
// record or after 1000 records.
int eps_glyph_name_index(std::uint16_t code);

// The glyph name of a character code: codes 128-159 read as Windows-1252, then the Mac OS Roman
// name when Mac OS Roman has the character, else the Unicode table's name; empty when neither
// names it.
std::string_view eps_char_glyph_name(int code);
