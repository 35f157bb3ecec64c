/*
 * Derives what the style bar shows from the document's typing attributes: the style code, the face
 * entry, the point size and the font name, plus the text of the font, size and zoom boxes.
 * style_bar_values_of refreshes the attributes unless told to take them as they stand, then passes
 * typing_style through style_code_of and the font name through font_box_text. font_box_text shows
 * a style's pane label in place of any face found among the program's own font sets. The size
 * helpers convert points into the chosen unit and trim the number, and style_box_command maps the
 * style box's rows back to command ids.
 */
#include "app/commands/style_bar.h"

#include <algorithm>
#include <cstdio>

#include "app/commands/command_ids.h"
#include "app/commands/style_commands.h"
#include "app/values/value_helpers.h"
#include "core/base/cunit.h"
#include "core/tables/ceqn_tables.h"

namespace qv::app {

namespace {

// The pane code shown when style index 0 has mixed styles under it.
constexpr int k_multi_styles = 19;

struct style_pane_entry {
    int code;
    const char* text;
};
// Every label starts with a tab; font_box_text strips leading tabs before it shows one.
constexpr style_pane_entry k_style_pane[] = {
    {0, "\tMath Default"},     {1, "\tFunction"},      {2, "\tVariable"},  {3, "\tL.C. Greek"},
    {4, "\tU.C. Greek"},       {5, "\tVector"},        {6, "\tNumber"},    {7, "\tText"},
    {8, "\tUser 1"},           {9, "\tUser 2"},        {10, "\tOperator"}, {19, "\tMulti Styles"},
    {20, "\tBlackboard Bold"}, {21, "\tCalligraphic"}, {22, "\tFraktur"},  {23, "\tSans Serif"},
    {24, "\tMonospace"},
};

// The style indices of the alphabet styles and their codes.
constexpr int k_first_alphabet_style = 33;
// Indices 33 to 37 map to codes 20 to 24, so index 35 gives code 22, shown as Fraktur.
constexpr int k_last_alphabet_style = 37;
constexpr int k_first_alphabet_code = 20;

// Per unit pt, Q, mm, in, pc: the size an index outside the list takes.
constexpr float k_size_box_fallback[5] = {12, 14, 5, 0.2f, 1};

// "%.3f" without trailing zeros, and without a trailing point.
std::string three_decimals(float value) {
    char text[64];
    // Fixed three decimals, then trimmed: 12.500 becomes "12.5" and 12.000 becomes "12".
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    std::string s = text;
    // Zeros are stripped only when a decimal point exists, so integer digits are never removed.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

}  // namespace

std::optional<int> style_code_of(int style_index, bool uniform) {
    // Indices 1 to 10 are already pane codes.
    if (style_index >= 1 && style_index <= 10) return style_index;
    if (style_index >= k_first_alphabet_style && style_index <= k_last_alphabet_style)
        return style_index - k_first_alphabet_style + k_first_alphabet_code;
    // Index 0 is Math Default when the style mask says the style is uniform, otherwise Multi
    // Styles.
    if (style_index == 0) return uniform ? 0 : k_multi_styles;
    return std::nullopt;
}

const char* style_pane_text(int code) {
    for (const style_pane_entry& e : k_style_pane) {
        if (e.code == code) return e.text;
    }
    return nullptr;
}

bool is_program_face(std::string_view name) {
    if (name.empty()) return false;
    for (int set = 0; set < ceqn_font_set_count; ++set) {
        for (int slot = 0; slot < ceqn_font_slot_count; ++slot) {
            if (name == ceqn_font_set_name(set, slot)) return true;
        }
    }
    return false;
}

std::string font_box_text(const std::string& font_name, std::optional<int> style_code) {
    // A face not found in the program's font sets is shown under its own name.
    if (!is_program_face(font_name)) return font_name;
    const char* style = style_code ? style_pane_text(*style_code) : nullptr;
    // A program face with no matching style label leaves the box empty.
    if (style == nullptr) return {};
    std::string text = style;
    text.erase(0, text.find_first_not_of('\t'));
    return text;
}

style_bar_values style_bar_values_of(CQuorvelixDoc& doc, bool as_they_stand) {
    if (!as_they_stand) {
        // Marking the attributes stale makes update_typing_attributes recompute them instead of
        // keeping the cached values.
        doc.typing_attributes_stale = 1;
        doc.update_typing_attributes();
    }
    style_bar_values v;
    v.style_code = style_code_of(doc.typing_style, (doc.typing_mask & typing_mask_style) != 0);
    // Only faces 0 to 3 select a style box entry; other values leave it unset.
    if (doc.typing_face >= 0 && doc.typing_face <= 3) v.style_box_entry = k_style_box_face_first + doc.typing_face;
    v.point_size = doc.typing_point_size;
    v.font_name = doc.typing_font_name.c_str();
    v.font_text = font_box_text(v.font_name, v.style_code);
    v.selection_active = doc.selection_active != 0;
    return v;
}

std::string point_size_text(float points, int unit, float base_size, bool plain_picas) {
    // A size of 0 gives an empty box.
    if (points == 0) return {};
    const float value = cunit(cunit::unit_point, points).value_in(unit, base_size);
    const std::string number = three_decimals(value);
    switch (unit) {
        case cunit::unit_point:
            return number + " pt";
        case cunit::unit_q:
            return number + " q";
        case cunit::unit_mm:
            return number + " mm";
        case cunit::unit_inch:
            return number + " in";
        case cunit::unit_pica: {
            if (plain_picas) return number + " pc";
            const std::string text = format_unit_number(value, 3, cunit::unit_pica);
            // Appends " pc" only when the formatted text has no 'p' of its own.
            return text.find('p') != std::string::npos ? text : text + " pc";
        }
        default:
            return number + " ??";
    }
}

std::array<std::string, 10> size_box_entries(int unit) {
    std::array<std::string, 10> out;
    for (int i = 0; i < 10; ++i) out[static_cast<std::size_t>(i)] = point_size_item_text(i, unit);
    return out;
}

float size_box_value(int index, int unit) {
    // An index outside 0 to 9 takes the fallback for the unit's column, for example 12 for points.
    if (index < 0 || index > 9) return k_size_box_fallback[size_unit_column(unit)];
    return point_size_item_value(index, unit);
}

std::optional<int> zoom_entry_of(int percent) {
    const auto it = std::find(k_zoom_presets.begin(), k_zoom_presets.end(), percent);
    if (it == k_zoom_presets.end()) return std::nullopt;
    // The position within k_zoom_presets, and no entry for a percentage that is not a preset.
    return static_cast<int>(it - k_zoom_presets.begin());
}

std::string zoom_text(int percent) { return std::to_string(percent) + "%"; }

int style_box_command(int index) {
    switch (index) {
        case 0:
            return cmd::style_math_default;
        case 1:
            return cmd::style_function;
        case 2:
            return cmd::style_variable;
        case 3:
            return cmd::style_vector;
        case 4:
            return cmd::style_number;
        case 5:
            return cmd::style_text;
        case 6:
            return cmd::style_user1;
        case 7:
            return cmd::style_user2;
        case 9:
            return cmd::face_bold;
        case 10:
            return cmd::face_italic;
        case 11:
            return cmd::face_bold_italic;
        default:
            // Index 8 and any other unlisted index map to plain face.
            return cmd::face_plain;
    }
}

}  // namespace qv::app
