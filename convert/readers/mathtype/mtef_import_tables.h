#pragma once
// The character maps of the direct MTEF import.

#include <cstdint>

struct MtefCharMapEntry {
    std::uint8_t position;
    std::int16_t symbol;
};

enum class mtef_map { greek, symbol, extra };

// The symbol number of a font position in the map, -1 for a position that is not converted.
int mtef_char_map(mtef_map which, int position);
