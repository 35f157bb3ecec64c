#pragma once
// The character maps of the direct MTEF import.

#include <cstdint>

struct MtefCharMapEntry {
    std::uint8_t position;
    std::int16_t symbol;
};

// greek: typefaces 4 and 5 of both layouts; symbol and extra: typefaces 6 and 11 of version 5; symbol3: typefaces 6
// and 11 of versions 1 to 4; expand: the expanding characters of versions 1 to 4 (typeface 22), whose entries are
// stretchy-symbol codes.
enum class mtef_map { greek, symbol, extra, symbol3, expand };

// The symbol number (stretchy-symbol code for expand) of a font position in the map, -1 for a position that is not
// converted.
int mtef_char_map(mtef_map which, int position);
