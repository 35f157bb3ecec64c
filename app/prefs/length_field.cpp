/*
 * Backs the Preferences length fields. Unit-list positions map to unit codes by an offset from
 * unit_percent or unit_point. Numbers are written with to_chars and trimmed. Typed text is checked
 * against a rule, rewritten in another unit through the value helpers, and stripped of letters.
 * Every reader first cuts the text to a fixed prefix: 9 characters for checks and conversions, 127
 * when the sheet collects values. The functions keep no shared state.
 */
#include "app/prefs/length_field.h"

#include <charconv>
#include <cmath>

#include "app/values/value_helpers.h"

namespace qv::app {

namespace {

constexpr std::array<const char*, 1> k_percent_only_names = {"%"};
constexpr int k_length_decimals = 3;

bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Text shorter than `most` is returned whole.
std::string_view checked_part(std::string_view text, std::size_t most) {
    return text.substr(0, std::min(text.size(), most));
}

std::string integer_text(int value) { return std::to_string(value); }

}  // namespace

std::span<const char* const> unit_list_entries(unit_list_kind kind) {
    switch (kind) {
        case unit_list_kind::no_percent:
            // The "%" entry at index 0 is dropped, so a no_percent list starts at "pt".
            return std::span<const char* const>(k_length_unit_names).subspan(1);
        case unit_list_kind::percent_only:
            return k_percent_only_names;
        case unit_list_kind::all_units:
            break;
    }
    return k_length_unit_names;
}

int unit_from_list_position(unit_list_kind kind, int position) {
    switch (kind) {
        case unit_list_kind::percent_only:
            return cunit::unit_percent;
        case unit_list_kind::no_percent:
            // Position -1 (no selection) gives unit_percent. Otherwise position 0 is unit_point
            // and each later entry is the next code.
            return position < 0 ? cunit::unit_percent : position + cunit::unit_point;
        case unit_list_kind::all_units:
            break;
    }
    // In the full list, position 0 is unit_percent itself.
    return position < 0 ? cunit::unit_percent : position + cunit::unit_percent;
}

int list_position_of_unit(unit_list_kind kind, int unit) {
    const int count = static_cast<int>(unit_list_entries(kind).size());
    // This inverts unit_from_list_position. A unit with no entry in the list falls outside
    // 0..count-1 and gives -1; for example, percent in a no_percent list gives a negative
    // position.
    int position = unit - cunit::unit_percent;
    if (kind == unit_list_kind::no_percent) position = unit - cunit::unit_point;
    if (kind == unit_list_kind::percent_only) position = 0;
    return position >= 0 && position < count ? position : -1;
}

void trim_number_text(std::string& text) {
    const std::size_t point = text.rfind('.');
    // Text with no point, or with the point first, is returned unchanged.
    if (point == std::string::npos || point == 0) return;
    std::size_t end = text.size();
    while (end > point + 1 && text[end - 1] == '0') --end;
    if (end == point + 1) --end;
    text.resize(end);
}

std::string format_length_text(double value) {
    // Written without the C locale, which may want a comma for the point.
    char buffer[64];
    const auto [end, error] =
        std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed, k_length_decimals);
    // If to_chars fails, for example because a very large value needs more than 64 characters, the
    // text becomes "0".
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string("0");
    trim_number_text(text);
    // Three decimals of a small negative value round to "-0".
    if (text.empty() || text == "-0") return "0";
    return text;
}

std::optional<length_text_fix> check_length_text(std::string_view text, int unit, const length_rule& rule) {
    const double value = parse_length_text(checked_part(text, k_length_field_checked_chars));
    switch (rule.kind) {
        case length_rule_kind::range_by_unit: {
            // The unit's offset from unit_percent selects the range. A problem carries the text,
            // message and string id that the field shows instead.
            const std::optional<dialog_value_problem> problem = check_dialog_value(unit - cunit::unit_percent, value);
            if (!problem) return std::nullopt;
            return length_text_fix{std::string(problem->replacement), problem->message, problem->string_id};
        }
        case length_rule_kind::clamp:
            // With lo 0 and hi 100, "150" becomes "100" and "-5" becomes "0", with no message.
            if (value > rule.hi) return length_text_fix{integer_text(rule.hi), {}, 0};
            if (value < rule.lo) return length_text_fix{integer_text(rule.lo), {}, 0};
            return std::nullopt;
        case length_rule_kind::width: {
            // 0 is no limit at all, in any unit.
            if (value == 0) return std::nullopt;
            // Each unit is converted to points, and a percentage is taken of 12 points.
            const float points = unit_to_points(unit, value, k_width_percent_base_points);
            // A negative width, or one over 2835 points, is replaced by "100" with the width
            // message.
            if (points >= 0 && points <= k_largest_width_points) return std::nullopt;
            return length_text_fix{std::string(k_width_replacement), k_width_message, 0};
        }
        case length_rule_kind::none:
            break;
    }
    return std::nullopt;
}

namespace {

// A conversion without a base size (no document) keeps the number as it was read.
std::string fitted_conversion(std::string converted, std::string_view read) {
    // An empty conversion (no base size) falls back to the read number, reformatted. The result is
    // then cut to 10 characters.
    if (converted.empty()) converted = format_length_text(parse_length_text(read));
    if (converted.size() > k_length_field_converted_chars) converted.resize(k_length_field_converted_chars);
    return converted;
}

}  // namespace

std::string convert_length_text(std::string_view text, int from_unit, int to_unit, std::optional<float> base_pt) {
    const std::string_view read = checked_part(text, k_length_field_checked_chars);
    // The text is parsed in `from_unit`, converted to points, and then written in `to_unit`, with
    // the same base used for both percentages.
    return fitted_conversion(
        format_length(to_unit, unit_to_points(from_unit, parse_length_text(read), base_pt), base_pt), read);
}

std::string convert_length_text(std::string_view text, int from_unit, int to_unit) {
    const std::string_view read = checked_part(text, k_length_field_checked_chars);
    // The base size comes from inside normalize_length_field, not from the caller.
    return fitted_conversion(normalize_length_field(read, from_unit, to_unit), read);
}

cunit collect_length_text(std::string_view text, int unit) {
    // This uses the longer 127-character prefix rather than the 9 used for checks.
    return cunit(unit, static_cast<float>(parse_length_text(checked_part(text, k_length_field_collected_chars))));
}

bool length_field_accepts(char32_t character) { return !is_ascii_letter(character); }

std::optional<length_field_fix> filter_length_field(std::string_view text, int caret) {
    length_field_fix fix;
    bool dropped = false;
    bool pica_kept = false;
    // A negative caret counts as position 0.
    const std::size_t caret_at = caret < 0 ? 0 : static_cast<std::size_t>(caret);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The caret is recorded when its old index is reached, before that character is kept or
        // dropped, so it lands at the matching place in the kept text.
        if (i == caret_at) fix.caret = static_cast<int>(fix.text.size());
        const char c = text[i];
        // Only the first p that is followed by a digit is kept. In "3p6p7", the second p is
        // dropped even though 7 follows it, which leaves "3p67".
        const bool pica = (c == 'p' || c == 'P') && !pica_kept && i + 1 < text.size() && is_digit(text[i + 1]);
        if (is_ascii_letter(static_cast<unsigned char>(c)) && !pica) {
            dropped = true;
            continue;
        }
        pica_kept = pica_kept || pica;
        fix.text.push_back(c);
    }
    // If nothing was dropped, there is no fix at all, even when the caret lay past the text.
    if (!dropped) return std::nullopt;
    // An old caret at or past the end moves to the end of the kept text.
    if (caret_at >= text.size()) fix.caret = static_cast<int>(fix.text.size());
    return fix;
}

}  // namespace qv::app
