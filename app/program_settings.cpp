/*
 * Maps each program flag to its profile key, its field in ceqn_program_values and its default
 * through one table, and uses that table both to load all values at start-up and to change one.
 * Fields are reached through pointers to members, so loading is a single loop and a change needs
 * only the flag's entry. Each change writes the store first and touches the in-memory value only
 * after the write succeeds. The font quality is kept apart: it goes to the font layer rather than
 * into the values.
 */
#include "app/program_settings.h"

#include <limits>

#include "core/base/myfont.h"

namespace qv::app {

namespace {

using qv::platform::k_section_settings;

struct flag_entry {
    program_flag flag;
    std::string_view key;
    // Pointer to the int member of ceqn_program_values that the flag lives in; values.*field reads
    // or writes it.
    int ceqn_program_values::*field;
    int fallback;
};

// Keys and defaults of the integer settings.
constexpr flag_entry k_flags[] = {
    {program_flag::western, "Western", &ceqn_program_values::western, 1},
    {program_flag::show_root_baseline, "SInsBaseLine", &ceqn_program_values::show_root_baseline, 0},
    {program_flag::alert_diff_format, "AlertDiffFormat", &ceqn_program_values::alert_diff_format, 0},
    {program_flag::check_missing_font, "CheckMissingFont", &ceqn_program_values::check_missing_font, 1},
    {program_flag::auto_style_function, "AutoStyle_Function", &ceqn_program_values::auto_style_function, 1},
    {program_flag::auto_style_variable, "AutoStyle_Variable", &ceqn_program_values::auto_style_variable, 1},
    {program_flag::auto_style_number, "AutoStyle_Number", &ceqn_program_values::auto_style_number, 1},
    {program_flag::show_bounds, "SBound", &ceqn_program_values::show_bounds, 0},
    {program_flag::show_baseline, "SBaseLine", &ceqn_program_values::show_baseline, 0},
    {program_flag::show_center_line, "SCenterLine", &ceqn_program_values::show_center_line, 0},
    {program_flag::show_multiline_baseline, "SMBaseLine", &ceqn_program_values::show_multiline_baseline, 0},
    {program_flag::show_multiline_center_line, "SMCenterLine", &ceqn_program_values::show_multiline_center_line, 0},
    {program_flag::show_nesting_level, "SNestingLevel", &ceqn_program_values::show_nesting_level, 0},
    {program_flag::show_nudged_parts, "SNudgedParts", &ceqn_program_values::show_nudged_parts, 0},
    {program_flag::color_in_gray, "SColorInGray", &ceqn_program_values::color_in_gray, 0},
    {program_flag::template_valign, "ralign", &ceqn_program_values::template_valign_setting, 0},
    {program_flag::keep_selection, "KeepSelection", &ceqn_program_values::keep_selection, 1},
    {program_flag::space2, "Space2", &ceqn_program_values::space2, 5},
    {program_flag::space_shift, "SpaceShift", &ceqn_program_values::space_shift, 6},
    {program_flag::google_eq_too_long, "GoogleEqTooLong", &ceqn_program_values::google_eq_too_long, 1},
};

constexpr std::string_view k_antialiasing_key = "AntiAliasingOFF";
constexpr std::string_view k_size_unit_key = "SizeUnit";
constexpr int k_size_unit_default = 2;
constexpr int k_quality_proof = 2;
constexpr int k_quality_nonantialiased = 3;

// Linear search over the table; each enumerator of program_flag has an entry, so the first entry
// is returned only for a value outside the enumeration.
const flag_entry& entry_of(program_flag flag) {
    for (const auto& e : k_flags) {
        if (e.flag == flag) return e;
    }
    return k_flags[0];
}

}  // namespace

void load_program_settings(qv::platform::profile_store& store, ceqn_program_values& values) {
    for (const auto& e : k_flags) values.*e.field = store.get_int(k_section_settings, e.key, e.fallback);
    // Loading the version alert also arms both of the reader's version checks.
    values.check_older = 1;
    values.check_newer = 1;
    const int quality = store.get_int(k_section_settings, k_antialiasing_key, k_quality_proof);
    // A stored quality outside 0..255 is replaced by the proof quality before the narrowing cast,
    // which would otherwise turn 300 into 44.
    const bool is_byte = quality >= 0 && quality <= std::numeric_limits<std::uint8_t>::max();
    set_font_quality(static_cast<std::uint8_t>(is_byte ? quality : k_quality_proof));
    // Caret underline is not read from the store; it starts on in every run.
    values.caret_underline = 1;
    values.size_unit = store.get_int(k_section_settings, k_size_unit_key, k_size_unit_default);
}

void load_program_settings() { load_program_settings(qv::platform::profile(), ceqn_program()); }

std::string_view program_flag_key(program_flag flag) { return entry_of(flag).key; }

bool set_program_flag(qv::platform::profile_store& store, ceqn_program_values& values, program_flag flag, int value) {
    const flag_entry& e = entry_of(flag);
    // The field changes only after the write succeeds, so a failed write leaves the store and the
    // value still agreeing.
    if (!store.write_int(k_section_settings, e.key, value)) return false;
    values.*e.field = value;
    return true;
}

int toggle_program_flag(qv::platform::profile_store& store, ceqn_program_values& values, program_flag flag) {
    const flag_entry& e = entry_of(flag);
    // Any nonzero value counts as on, so 2 flips to 0 and 0 flips to 1.
    const int flipped = values.*e.field != 0 ? 0 : 1;
    set_program_flag(store, values, flag, flipped);
    // Reads the field back rather than returning flipped, so a failed write answers the old,
    // unchanged value.
    return values.*e.field;
}

bool set_antialiasing_off(qv::platform::profile_store& store, bool off) {
    const int quality = off ? k_quality_nonantialiased : k_quality_proof;
    // Same order as set_program_flag: the font layer gets the quality only once it is stored.
    if (!store.write_int(k_section_settings, k_antialiasing_key, quality)) return false;
    set_font_quality(static_cast<std::uint8_t>(quality));
    return true;
}

}  // namespace qv::app
