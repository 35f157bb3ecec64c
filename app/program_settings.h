// The program-wide settings of section "QVSetting" that the equation model, its readers and
// writers and the painter read. They are loaded once at start-up into the core's
// ceqn_program_values, which the core reads without knowing where the values come from; the
// commands and dialogs that change one go through here, so that the stored setting and the value
// in use never differ.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/model/ceqn_program_values.h"
#include "platform/settings/settings.h"

namespace qv::app {

// Loads every value from the store's section "QVSetting", each with its default; the font quality
// goes to the font layer.
void load_program_settings(qv::platform::profile_store& store, ceqn_program_values& values);
void load_program_settings();

// The integer settings that a command or dialog changes one at a time.
enum class program_flag {
    western,
    show_root_baseline,
    alert_diff_format,
    check_missing_font,
    auto_style_function,
    auto_style_variable,
    auto_style_number,
    show_bounds,
    show_baseline,
    show_center_line,
    show_multiline_baseline,
    show_multiline_center_line,
    show_nesting_level,
    show_nudged_parts,
    color_in_gray,
    template_valign,
    keep_selection,
    space2,
    space_shift,
    google_eq_too_long,
};

// The profile key of a flag ("Western", "SBound", ...).
std::string_view program_flag_key(program_flag flag);
// Sets a flag and writes it; false (and the value unchanged) when it cannot be stored.
bool set_program_flag(qv::platform::profile_store& store, ceqn_program_values& values, program_flag flag, int value);
// Flips a 0/1 flag (the display toggles); answers the new value.
int toggle_program_flag(qv::platform::profile_store& store, ceqn_program_values& values, program_flag flag);
// "Turn Off Anti-Aliasing for Text": stores 3 when on, 2 when off, and makes it the quality of
// every font made from now on (font_quality, core/base/myfont.h).
bool set_antialiasing_off(qv::platform::profile_store& store, bool off);

}  // namespace qv::app
