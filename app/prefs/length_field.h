// The length fields of the Equation Preferences sheet: a number field beside a unit list. What a
// field shows for a length, what its unit list reads as, what typing may leave in it, and how its
// text is written again when the unit changes. The pages (ui/dialogs/prefs) only show the answers.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base/cunit.h"

namespace qv::app {

// The unit lists' entries, in order: entry i of a full list is unit code i + 1.
inline constexpr std::array<const char*, 6> k_length_unit_names = {"%", "pt", "q", "mm", "inch", "pica"};

// The three kinds of unit list: all six units; the full size's, without "%" (entry i is unit i + 2);
// and the single "%" of lengths that are always percentages (always unit 1).
enum class unit_list_kind { all_units, no_percent, percent_only };

// The entries a list of the kind holds, in order.
std::span<const char* const> unit_list_entries(unit_list_kind kind);
// The unit code an entry of the list stands for (unit 1 for a list with no selection, -1).
int unit_from_list_position(unit_list_kind kind, int position);
// The entry that shows a unit, or -1 when the list has none for it (the full size in "%").
int list_position_of_unit(unit_list_kind kind, int unit);

// The characters of a field's text that count when typing is checked or a unit changes; the sheet
// reads a longer text when it collects the pages.
inline constexpr std::size_t k_length_field_checked_chars = 9;
inline constexpr std::size_t k_length_field_collected_chars = 127;
// The most characters a unit change writes into a field.
inline constexpr std::size_t k_length_field_converted_chars = 10;

// A formatted number without the zeros that say nothing: trailing zero digits after the point go,
// then the point when it ends the text ("12.500" -> "12.5", "12.000" -> "12", "-0.250" ->
// "-0.25"). A text without a point, or whose only point comes first (".500"), is left as it is.
void trim_number_text(std::string& text);
// A length's value as a field shows it: three decimals, trimmed; "0" rather than nothing.
std::string format_length_text(double value);

// What typing may leave in a field.
enum class length_rule_kind {
    range_by_unit,  // the range of the selected unit; out of it, that unit's message and text
    clamp,          // lo to hi, silently (the numbers written as integers)
    width,          // 0 (no limit), or 0 to 2835 points with percentages of 12 points
    none,
};
struct length_rule {
    length_rule_kind kind = length_rule_kind::range_by_unit;
    int lo = 0;
    int hi = 0;
};
inline constexpr length_rule k_range_by_unit{};
inline constexpr length_rule clamp_rule(int lo, int hi) { return {length_rule_kind::clamp, lo, hi}; }
inline constexpr length_rule k_width_rule{length_rule_kind::width, 0, 0};
inline constexpr length_rule k_no_rule{length_rule_kind::none, 0, 0};

// The most a largest-equation-width field takes, in points (1000 mm), and what it shows instead.
inline constexpr float k_largest_width_points = 2835.0f;
inline constexpr float k_width_percent_base_points = 12.0f;
inline constexpr std::string_view k_width_message = "Please enter a value between 0~999";
inline constexpr std::string_view k_width_replacement = "100";

// A text typing may not leave: what the field holds instead, and the message to show first (empty:
// none; the string id of the message, 0 without one).
struct length_text_fix {
    std::string text;
    std::string_view message;
    int string_id = 0;
};
// Checks a field's text (its first k_length_field_checked_chars characters) in `unit` by the rule.
// Nothing when the text may stay. The replacements of the ranges and the clamp are inside them; the
// width's "100" is not in inches, so a field writes a replacement without checking it again.
std::optional<length_text_fix> check_length_text(std::string_view text, int unit, const length_rule& rule);

// A field's text written in another unit: the first k_length_field_checked_chars characters read
// in `from_unit`, written in `to_unit` (picas as "3p6" when whole points make it exact), at most
// k_length_field_converted_chars characters. Percentages are of `base_pt`; without a base size
// the text comes back as it was read.
std::string convert_length_text(std::string_view text, int from_unit, int to_unit, std::optional<float> base_pt);
// The same with the active document's base size.
std::string convert_length_text(std::string_view text, int from_unit, int to_unit);

// The length a field stands for when the sheet collects it: its first
// k_length_field_collected_chars characters read as a number ("1p6" is 1.5 picas), in `unit`.
cunit collect_length_text(std::string_view text, int unit);

// What a field keeps of an edited (pasted, dropped) text: the characters a key may type into it,
// every one but the letters a to z and A to Z, so that "1a2" keeps "12"; and the first p or P that
// a digit follows, so that a pica text the sheet wrote ("3p6") survives the user's edit. Nothing
// when nothing was dropped; else the kept text and where the caret goes (the kept place of the old
// caret position).
struct length_field_fix {
    std::string text;
    int caret = 0;
};
std::optional<length_field_fix> filter_length_field(std::string_view text, int caret);
// Whether a typed character may go into a length field: no letter a to z or A to Z (the field
// refuses those keys with a beep).
bool length_field_accepts(char32_t character);

}  // namespace qv::app
