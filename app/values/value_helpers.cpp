#include "app/values/value_helpers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/document/active_document.h"
#include "core/base/cunit.h"
#include "core/base/myarray.h"
#include "core/model/ceqn_color.h"
#include "platform/system/system.h"

namespace qv::app {

namespace {

constexpr double k_percent = 100.0;
constexpr std::size_t k_length_text_limit = 255;

std::optional<float> active_base_size() {
    const CQuorvelixDoc* doc = get_active_document();
    if (doc == nullptr) return std::nullopt;
    return doc->base_size_pt();
}

// The pica text of a value in picas when whole points make it exact ("2p6" for 2.5), else nothing.
std::optional<std::string> exact_pica_text(double picas) {
    const int whole = qv::platform::trunc_to_int(picas);
    const int points = round_to_int((picas - whole) * k_points_per_pica);
    constexpr double k_precision = 10000.0;
    if (round_to_int((points / k_points_per_pica + whole) * k_precision) != round_to_int(picas * k_precision))
        return std::nullopt;
    return std::to_string(whole) + "p" + std::to_string(points);
}

// Seven decimals without trailing zeros (and without the point when none is left); "0" when no
// digit is left.
std::string plain_number_text(double value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 7);
    std::string out = ec == std::errc() ? std::string(text, end) : std::string("0");
    if (out.find('.') != std::string::npos) {
        while (!out.empty() && out.back() == '0') out.pop_back();
        if (!out.empty() && out.back() == '.') out.pop_back();
    }
    if (out.find_first_of("0123456789") == std::string::npos) out = "0";
    return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number at the start of a text after leading blanks (sign, digits, decimals) and where it
// ends; 0 and the start when there is none.
double leading_number(std::string_view text, std::size_t& end) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t digits = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    bool any_digit = i > digits;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = ++i;
        while (i < text.size() && is_digit(text[i])) ++i;
        any_digit = any_digit || i > fraction;
    }
    if (!any_digit) {
        end = start;
        return 0.0;
    }
    double value = 0.0;
    std::from_chars(text.data() + digits, text.data() + i, value, std::chars_format::fixed);
    end = i;
    return negative ? -value : value;
}

// The spacing numbers in the order the spacing combo boxes list them.
constexpr std::array<std::int16_t, 29> k_spacing_list = {5,  25, 7, 2,  8, 3,  4,  6,  28, 29, 26, 9,  10, 11, 12,
                                                         13, 14, 0, 23, 1, 15, 16, 17, 24, 18, 19, 20, 21, 22};
constexpr std::int16_t k_spacing_outside_list = 5;

struct dialog_range {
    double low, high;
    std::string_view message;
    int string_id;
    std::string_view replacement;
};
constexpr dialog_range k_dialog_ranges[] = {
    {-500, 999, "Please enter a value between 0~999", 59396, "100"},
    {-127, 127, "Please enter a value between 0~127", 59397, "127"},
    {-179, 179, "Please enter a value between 0~179", 59398, "179"},
    {-300, 44.8, "Please enter a value between 0~44", 59399, "44.8"},
    {-1.8, 1.77, "Please enter a value between 0~1", 59400, "1.7"},
    {-50, 99, "Please enter a value between 0~1", 59400, "1p0"},
};

}  // namespace

float unit_to_points(int unit, double value, std::optional<float> base_pt) {
    double points = value;
    switch (unit) {
        case cunit::unit_percent:
            if (base_pt) points = value * *base_pt / k_percent;
            break;
        case cunit::unit_q:
            points = value * k_points_per_q;
            break;
        case cunit::unit_mm:
            points = value * k_points_per_mm;
            break;
        case cunit::unit_inch:
            points = value * k_points_per_inch;
            break;
        case cunit::unit_pica:
            points = value * k_points_per_pica;
            break;
        default:
            break;
    }
    // A length beyond a float's range (a field of hundreds of digits) is infinite, which every
    // range check refuses, rather than a conversion C++ leaves undefined.
    if (std::fabs(points) > std::numeric_limits<float>::max()) {
        return points < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(points);
}

float unit_to_points(int unit, double value) { return unit_to_points(unit, value, active_base_size()); }

std::string format_length(int unit, float points, std::optional<float> base_pt) {
    if (!base_pt || !(*base_pt > 0.0f)) return {};
    // Six decimals of a point are all a length keeps (rounded in double: a length of thousands of
    // points has more millionths than an int holds).
    constexpr double k_micro = 1000000.0;
    double value = std::floor(points * k_micro + 0.5) / k_micro;
    switch (unit) {
        case cunit::unit_percent:
            value = value * k_percent / *base_pt;
            break;
        case cunit::unit_q:
            value /= k_points_per_q;
            break;
        case cunit::unit_mm:
            value /= k_points_per_mm;
            break;
        case cunit::unit_inch:
            value /= k_points_per_inch;
            break;
        case cunit::unit_pica:
            value /= k_points_per_pica;
            if (auto pica = exact_pica_text(value)) return *pica;
            break;
        default:
            break;
    }
    return plain_number_text(value);
}

std::string format_length(int unit, float points) { return format_length(unit, points, active_base_size()); }

std::string format_unit_number(float value, int decimals, int unit) {
    if (unit == cunit::unit_pica) {
        if (auto pica = exact_pica_text(value)) return *pica;
    }
    return format_decimal(value, decimals);
}

std::string normalize_length_field(std::string_view text, int text_unit, int show_unit) {
    const float points = unit_to_points(text_unit, parse_length_text(text));
    return format_length(show_unit, points);
}

double parse_length_text(std::string_view text) {
    text = text.substr(0, std::min(text.size(), k_length_text_limit));
    std::size_t end = 0;
    const double number = leading_number(text, end);
    // A pica text: picas (perhaps none), the letter p and at least one digit of points.
    if (end < text.size() && (text[end] == 'p' || text[end] == 'P') && end + 1 < text.size() &&
        is_digit(text[end + 1])) {
        std::size_t points_end = 0;
        const double points = leading_number(text.substr(end + 1), points_end);
        return number + points / k_points_per_pica;
    }
    return number;
}

void reverse_digits(std::string& text) {
    const std::size_t from = !text.empty() && text.front() == '-' ? 1 : 0;
    std::reverse(text.begin() + static_cast<std::ptrdiff_t>(from), text.end());
}

int round_to_int(double value) { return qv::platform::trunc_to_int(std::floor(value + 0.5)); }
int ceil_to_int(double value) { return qv::platform::trunc_to_int(std::ceil(value)); }
int floor_to_int(double value) { return qv::platform::trunc_to_int(std::floor(value)); }

std::optional<dialog_value_problem> check_dialog_value(int kind, double value) {
    if (kind < 0 || kind >= static_cast<int>(std::size(k_dialog_ranges))) return std::nullopt;
    const dialog_range& r = k_dialog_ranges[kind];
    if (value >= r.low && value <= r.high) return std::nullopt;
    return dialog_value_problem{r.message, r.string_id, r.replacement};
}

std::int16_t spacing_from_list_index(std::int16_t index) {
    if (index < 0 || index >= static_cast<std::int16_t>(k_spacing_list.size())) return k_spacing_outside_list;
    return k_spacing_list[static_cast<std::size_t>(index)];
}

std::int16_t list_index_from_spacing(std::int16_t number) {
    const auto at = std::find(k_spacing_list.begin(), k_spacing_list.end(), number);
    return at == k_spacing_list.end() ? 0 : static_cast<std::int16_t>(at - k_spacing_list.begin());
}

std::uint32_t swap_alpha_byte(std::uint32_t value) {
    constexpr std::uint32_t k_alpha = 0xFF000000u;
    return value < 0x1000000u ? value | k_alpha : value & ~k_alpha;
}

bool color_in_use(std::int32_t color_id, const ceq* node) {
    myarray<unsigned long> ids;
    ceq_collect_color_ids(node, ids);
    for (std::uint32_t i = 0; i < ids.count(); ++i) {
        unsigned long id = 0;
        if (ids.get(i, &id) && id == static_cast<unsigned long>(color_id)) return true;
    }
    return false;
}

}  // namespace qv::app
