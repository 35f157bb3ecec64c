/*
 * Copies the sheet's settings between a settings record and an equation, builds the factory
 * record, and reads the user's default-settings file over it. capture and restore move only the
 * equation's part, so the two space codes pass through them untouched, while assignment copies
 * every member, codes included. read_default starts from the factory record and takes the space
 * codes from the program's settings store. It then lays the file's settings over that record
 * through read_style_sheet_settings_text, which parses into a fresh equation and captures it.
 */
#include "app/prefs/style_sheet_settings.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "core/base/myinputstream.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "platform/settings/settings.h"
#include "platform/system/system.h"

namespace qv::app {

style_sheet_settings& style_sheet_settings::operator=(const style_sheet_settings& other) {
    // Self-assignment returns at once; the copy constructor also comes through here, so each
    // member is filled from the other record's member.
    if (this == &other) return *this;
    std::copy(std::begin(other.styles), std::end(other.styles), std::begin(styles));
    std::copy(std::begin(other.sizes), std::end(other.sizes), std::begin(sizes));
    std::copy(std::begin(other.spacings), std::end(other.spacings), std::begin(spacings));
    std::copy(std::begin(other.font_names), std::end(other.font_names), std::begin(font_names));
    // The gap table is copied as one flat run of rows times columns ints, which the row-major
    // layout of a built-in two-dimensional array allows.
    std::copy(&other.gap[0][0], &other.gap[0][0] + ceqn_gap_rows * ceqn_gap_columns, &gap[0][0]);
    sum_shape = other.sum_shape;
    integral_shape = other.integral_shape;
    space_bar_code = other.space_bar_code;
    shift_space_code = other.shift_space_code;
    left_arrowhead.assign(other.left_arrowhead);
    right_arrowhead.assign(other.right_arrowhead);
    return *this;
}

void capture_style_sheet_settings(const ceqn& equation, style_sheet_settings& out) {
    std::copy(std::begin(equation.styles), std::end(equation.styles), std::begin(out.styles));
    std::copy(std::begin(equation.sizes), std::end(equation.sizes), std::begin(out.sizes));
    std::copy(std::begin(equation.spacings), std::end(equation.spacings), std::begin(out.spacings));
    std::copy(std::begin(equation.font_names), std::end(equation.font_names), std::begin(out.font_names));
    std::copy(&equation.gap[0][0], &equation.gap[0][0] + ceqn_gap_rows * ceqn_gap_columns, &out.gap[0][0]);
    // The shapes come through the equation's accessors; the space codes already in out are not
    // touched.
    out.sum_shape = equation.sum_choice();
    out.integral_shape = equation.int_choice();
    out.left_arrowhead.assign(equation.arrow_left);
    out.right_arrowhead.assign(equation.arrow_right);
}

void restore_style_sheet_settings(const style_sheet_settings& settings, ceqn& equation) {
    std::copy(std::begin(settings.styles), std::end(settings.styles), std::begin(equation.styles));
    std::copy(std::begin(settings.sizes), std::end(settings.sizes), std::begin(equation.sizes));
    std::copy(std::begin(settings.spacings), std::end(settings.spacings), std::begin(equation.spacings));
    std::copy(std::begin(settings.font_names), std::end(settings.font_names), std::begin(equation.font_names));
    std::copy(&settings.gap[0][0], &settings.gap[0][0] + ceqn_gap_rows * ceqn_gap_columns, &equation.gap[0][0]);
    equation.set_sum_choice(settings.sum_shape);
    equation.set_int_choice(settings.integral_shape);
    equation.arrow_left.assign(settings.left_arrowhead);
    equation.arrow_right.assign(settings.right_arrowhead);
}

void factory_style_sheet_settings(style_sheet_settings& out) {
    // Every member is overwritten here, so nothing of out's earlier content survives.
    for (int i = 0; i < ceqn_style_count; ++i) out.styles[i] = *ceqn_default_style(i);
    for (int i = 0; i < ceqn_size_count; ++i) out.sizes[i] = *ceqn_default_size(i);
    for (int i = 0; i < ceqn_spacing_count; ++i) out.spacings[i] = *ceqn_default_spacing(i);
    for (int i = 0; i < ceqn_font_slot_count; ++i) out.font_names[i] = ceqn_default_font_name(i);
    for (int r = 0; r < ceqn_gap_rows; ++r)
        for (int c = 0; c < ceqn_gap_columns; ++c) out.gap[r][c] = ceqn_default_gap(r, c);
    out.sum_shape = ceqn_default_sum_choice;
    out.integral_shape = ceqn_default_int_choice;
    out.space_bar_code = k_factory_space_bar_code;
    out.shift_space_code = k_factory_shift_space_code;
    out.left_arrowhead.assign(*ceqn_default_arrow_left());
    out.right_arrowhead.assign(*ceqn_default_arrow_right());
}

void read_style_sheet_settings_text(std::string_view text, style_sheet_settings& out) {
    // Text longer than a settings file may be is ignored whole, leaving out as it was.
    if (text.size() > ceqn_default_settings_max_bytes) return;
    // The reader starts from the built-in settings and keeps them for whatever it does not read.
    mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
    ceqn_import_mgr reader;
    reader.read_settings(&in);
    // A fresh equation takes the parsed settings and capture copies them out; out's space codes
    // stay as the caller set them.
    ceqn read;
    reader.apply_settings(read, false);
    capture_style_sheet_settings(read, out);
}

namespace {

std::int16_t stored_space_code(const char* key, std::int16_t fallback) {
    return static_cast<std::int16_t>(qv::platform::profile().get_int(qv::platform::k_section_settings, key, fallback));
}

}  // namespace

bool read_default_style_sheet_settings(style_sheet_settings& out) {
    // Factory first, so that each early false return still leaves a full factory record with the
    // stored space codes.
    factory_style_sheet_settings(out);
    out.space_bar_code = stored_space_code(k_space_bar_key, k_factory_space_bar_code);
    out.shift_space_code = stored_space_code(k_shift_space_key, k_factory_shift_space_code);
    std::string folder;
    if (!qv::platform::get_stylesets_folder(folder, ceqn_program().styleset_user_folder)) return false;
    std::ifstream file(folder + ceqn_default_settings_file, std::ios::binary);
    if (!file) return false;
    // One byte more than a settings file may hold tells a larger file (not one) from the largest.
    std::string text(ceqn_default_settings_max_bytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer ends the read with end-of-file and fail set but not bad, so
    // only a real read error stops here; gcount then gives the bytes actually read.
    if (file.bad()) return false;
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > ceqn_default_settings_max_bytes) return false;
    // The codes from the settings store are held across the text read and put back, so they are
    // what the caller gets whatever that read does to them.
    const std::int16_t space_bar = out.space_bar_code;
    const std::int16_t shift_space = out.shift_space_code;
    read_style_sheet_settings_text(text, out);
    out.space_bar_code = space_bar;
    out.shift_space_code = shift_space;
    return true;
}

}  // namespace qv::app
