#pragma once
// The accent (node kind 6): a mark hanging in one of a character's five accent slots (before,
// after, above, below, through), measured, placed and painted with its character.

#include <cstdint>

#include "core/model/ceq.h"
#include "core/services/ceqn_element.h"
#include "layout/elements/chars/char_layout.h"

// Positions and the bar codes are layout/char_layout's (caccent_*).
inline constexpr int k_accent_code_count = 30;

// The symbol-table index of an accent code's glyph; 0 for the bar codes and codes outside 0-29.
int accent_glyph_index(int accent_code);
bool accent_is_line(int accent_code);
// Attributes an accent writes: explicit size, point size, face and colour.
inline constexpr std::uint32_t k_accent_attribute_mask =
    CEQ_HAS_SIZE | CEQ_HAS_POINTSIZE | CEQ_HAS_FACE | CEQ_HAS_COLOR;

class celem_accent : public ceqn_element {
public:
    constexpr celem_accent() = default;
    static const celem_accent instance;
    // A kind-6 node at `position` with the code's glyph index as its code and a record holding the code.
    static ceq* new_node(int position, int accent_code);

    int layout(ceqn* eqn, ceq* node) const override;
    // An optional attribute list and "(position, code)".
    ceq* read_element(ceqn_import_mgr* reader, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    // Node: an accent, or a character whose accents are all painted.
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;

    // Paints one accent of `character` (whose box is absolute).
    static void draw_accent(qv::platform::draw_context* dc, glyph_painter* painter, const ceq* character, ceq* accent);
};
