// The settings the Equation Preferences sheet edits: an equation's styles, sizes, spacing lengths,
// font names, gap table, SUM and INT shapes and arrowheads, with the two program-wide space codes
// the space bar and Shift+space insert. The sheet holds two: the one taken when it opens, which
// Cancel puts back, and the working one its pages fill and OK, Preview and Make Default apply.
#pragma once

#include <cstdint>

#include "core/model/ceqn.h"

namespace qv::app {

struct style_sheet_settings {
    style_sheet_settings() = default;
    style_sheet_settings(const style_sheet_settings& other) { *this = other; }
    style_sheet_settings& operator=(const style_sheet_settings& other);

    ceqn_style styles[ceqn_style_count];
    cunit sizes[ceqn_size_count];
    cunit spacings[ceqn_spacing_count];
    mystring font_names[ceqn_font_slot_count];
    int gap[ceqn_gap_rows][ceqn_gap_columns] = {};
    int sum_shape = ceqn_default_sum_choice;
    int integral_shape = ceqn_default_int_choice;
    std::int16_t space_bar_code = 5;
    std::int16_t shift_space_code = 6;
    ceqn_glyph left_arrowhead;
    ceqn_glyph right_arrowhead;
};

// The equation's part of the settings; the space codes are left as they are.
void capture_style_sheet_settings(const ceqn& equation, style_sheet_settings& out);
// Puts the equation's part back as it is (no undo step, no layout: the caller lays out again).
void restore_style_sheet_settings(const style_sheet_settings& settings, ceqn& equation);

}  // namespace qv::app
