// The settings the Equation Preferences sheet edits: an equation's styles, sizes, spacing lengths,
// font names, gap table, SUM and INT shapes and arrowheads, with the two program-wide space codes
// the space bar and Shift+space insert. The sheet holds two: the one taken when it opens, which
// Cancel puts back, and the working one its pages fill and OK, Preview and Make Default apply.
#pragma once

#include <cstdint>
#include <string_view>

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

// The factory settings: the built-in tables, SUM 2 and INT 1, the built-in arrowheads and the space
// codes 5 (space bar) and 6 (Shift+space).
void factory_style_sheet_settings(style_sheet_settings& out);
// The factory space codes, and the settings keys of section "QVSetting" that keep the user's.
inline constexpr std::int16_t k_factory_space_bar_code = 5;
inline constexpr std::int16_t k_factory_shift_space_code = 6;
inline constexpr const char* k_space_bar_key = "Space2";
inline constexpr const char* k_shift_space_key = "SpaceShift";
// The user's defaults: the settings of "DefaultSetting7.5.qvd" in the style-set folder read over the
// factory settings (what the file does not hold, or holds past a damaged place, stays factory), and
// the space codes stored in the settings. False, with the factory settings, when there is no such
// file (or it cannot be read, or is larger than a settings file is).
bool read_default_style_sheet_settings(style_sheet_settings& out);
// Reads a default-settings file's text over the factory settings (space codes left as they are).
void read_style_sheet_settings_text(std::string_view text, style_sheet_settings& out);

}  // namespace qv::app
