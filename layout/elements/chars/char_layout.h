#pragma once
// Layout of a character (typed, single-byte, symbol or double-byte) with the accents attached to
// it, and of one accent. The character element's and the accent element's layout slots call these.

#include <cstdint>

#include "core/model/ceq.h"

class ceqn;

// Accent codes drawn as lines rather than glyphs.
inline constexpr std::int32_t caccent_midbar = 1;
inline constexpr std::int32_t caccent_double_bar = 22;
inline constexpr std::int32_t caccent_vertical_bar = 23;
inline constexpr std::int32_t caccent_double_vertical_bar = 24;

// Accent positions (an accent node's subkind).
inline constexpr std::int32_t caccent_before = 0;
inline constexpr std::int32_t caccent_after = 1;
inline constexpr std::int32_t caccent_above = 2;
inline constexpr std::int32_t caccent_below = 3;
inline constexpr std::int32_t caccent_through = 4;

// The glyph code a symbol of a Greek style takes in a font that is not one of the Greek fonts.
std::uint16_t ceqn_symbol_glyph_remap(std::uint16_t code);

void ceqn_layout_char(ceqn* eqn, ceq* node);
void ceqn_layout_accent(ceqn* eqn, ceq* accent);
