/*
 * Backs the shape page of the Preferences sheet. Space codes and list entries are converted
 * through the spacing list functions of the equation tables. The SUM and integral shape names are
 * fixed lists. The five arrowhead values are read from a left outline and written into both
 * outlines, with a preset table to choose from. Height and thickness bound each other, so
 * arrowhead_value_after checks a step against bounds computed from the values as they stood before
 * it.
 */
#include "app/prefs/shape_choices.h"

#include <cstdlib>

#include "app/values/value_helpers.h"
#include "core/tables/ceqn_tables.h"

namespace qv::app {

namespace {

// The array size fixes 29 entries, and the order must follow the list indexes that
// spacing_from_list_index uses.
constexpr const char* k_space_kinds[k_space_kind_count] = {
    "Space char of the font",
    "1/16 Em Space",
    "1/8 Em Space",
    "1/6 Em Space",
    "1/4 Em Space",
    "1/3 Em Space",
    "1/2 Em Space",
    "Full Em Space",
    "'n' space",
    "1/2 'n' space",
    "1/16 Full Size",
    "1/8 Full Size",
    "1/6 Full Size",
    "1/4 Full Size",
    "1/3 Full Size",
    "1/2 Full Size",
    "Full Size",
    "0 pt",
    "0.5 pt",
    "1 pt",
    "2 pt",
    "3 pt",
    "4 pt",
    "0.5 q",
    "1 q",
    "2 q",
    "3 q",
    "4 q",
    "5 q",
};

constexpr const char* k_sum_shapes[] = {"Eastern shape", "Western shape", "Western Classic shape",
                                        "Eastern Modern shape"};
constexpr const char* k_integral_shapes[] = {"Normal shape", "Square shape", "Vertical shape"};

// Height, peak distance, center distance, line thickness, scale denominator.
constexpr arrowhead_preset k_presets[k_arrowhead_preset_count] = {
    {"Document Setting", {{60, 80, 55, 8, 28}}},  {"Stealth Small", {{60, 80, 55, 8, 28}}},
    {"Stealth Medium", {{80, 100, 65, 8, 28}}},   {"Stealth Large", {{100, 80, 50, 12, 28}}},
    {"Triangle Small", {{50, 80, 80, 6, 28}}},    {"Triangle Medium", {{60, 90, 90, 8, 28}}},
    {"Triangle Large", {{100, 80, 80, 10, 28}}},  {"Diamond 1", {{60, 70, 100, 8, 28}}},
    {"Diamond 2", {{60, 40, 80, 8, 28}}},         {"QV XTension v2.5x", {{80, 120, 80, 8, 28}}},
    {"QV XTension v2.x", {{96, 76, 58, 12, 36}}}, {"QV XTension v1.x", {{128, 69, 38, 14, 32}}},
};

// Fixed bounds of the five values; the height and thickness bound each other besides.
constexpr arrowhead_bounds k_fixed_bounds[k_arrowhead_value_count] = {
    {2, 122}, {0, 140}, {1, 140}, {2, 122}, {1, 50},
};

}  // namespace

std::span<const char* const> space_kind_texts() { return k_space_kinds; }

// The cast to int16 means only the code's low 16 bits select the entry.
int space_kind_entry(int code) { return list_index_from_spacing(static_cast<std::int16_t>(code)); }

int space_code_of_entry(int entry) {
    // An entry outside 0..28 is passed to spacing_from_list_index as -1.
    if (entry < 0 || entry >= k_space_kind_count) return spacing_from_list_index(-1);
    return spacing_from_list_index(static_cast<std::int16_t>(entry));
}

std::span<const char* const> sum_shape_texts() { return k_sum_shapes; }
std::span<const char* const> integral_shape_texts() { return k_integral_shapes; }

arrowhead_values arrowhead_values_of(const ceqn_glyph& left) {
    const mypoint* first = left.point_at(0);
    const mypoint* second = left.point_at(1);
    const mypoint* fifth = left.point_at(4);
    // The outline has fewer than five points, so its values cannot be read.
    if (first == nullptr || second == nullptr || fifth == nullptr) {
        const ceqn_glyph* builtin = ceqn_default_arrow_left();
        // Fall back to the built-in head only if it is a different glyph and has five points. This
        // stops endless recursion; if neither holds, Stealth Small's values are used.
        if (builtin != nullptr && builtin != &left && builtin->point_at(4) != nullptr) {
            return arrowhead_values_of(*builtin);
        }
        return k_presets[1].values;
    }
    // A mirrored outline, whose second point is not above its first, measures its distances from
    // the far end. For example, with length 100 and the second point at x 20, the peak is 80.
    const bool ascending = second->y > first->y;
    arrowhead_values out;
    out[arrowhead_value::height] = left.height;
    out[arrowhead_value::peak] = ascending ? second->x : left.length - second->x;
    out[arrowhead_value::center] = ascending ? first->x : left.length - first->x;
    // The thickness is the vertical distance between the first and fifth points.
    out[arrowhead_value::thickness] = std::abs(first->y - fifth->y);
    out[arrowhead_value::scale] = left.value;
    return out;
}

void build_arrowheads(const arrowhead_values& values, ceqn_glyph& left, ceqn_glyph& right) {
    const int a = values[arrowhead_value::height];
    const int b = values[arrowhead_value::peak];
    const int c = values[arrowhead_value::center];
    const int d = values[arrowhead_value::thickness];
    const int e = values[arrowhead_value::scale];
    // Both outlines are built from the same five values, so the two heads stay matched.
    left.set_left_arrowhead(a, b, c, d, e);
    right.set_right_arrowhead(a, b, c, d, e);
}

std::span<const arrowhead_preset> arrowhead_presets() { return k_presets; }

arrowhead_bounds arrowhead_value_bounds(const arrowhead_values& values, arrowhead_value which) {
    arrowhead_bounds b = k_fixed_bounds[static_cast<std::size_t>(which)];
    // With height 60 and thickness 8, the height may run from 8 to 122 and the thickness from 2 to
    // 60.
    if (which == arrowhead_value::height) b.lowest = values[arrowhead_value::thickness];
    if (which == arrowhead_value::thickness) b.highest = values[arrowhead_value::height];
    return b;
}

int arrowhead_value_step(arrowhead_value which) {
    // Height and thickness move in steps of 2; the other values move in steps of 1.
    return which == arrowhead_value::height || which == arrowhead_value::thickness ? 2 : 1;
}

std::optional<int> arrowhead_value_after(const arrowhead_values& values, arrowhead_value which, int clicks) {
    // The sum is widened so that a large click count cannot overflow int. For example, height 60
    // with -3 clicks gives 54.
    const long long moved =
        static_cast<long long>(values[which]) + static_cast<long long>(clicks) * arrowhead_value_step(which);
    const arrowhead_bounds b = arrowhead_value_bounds(values, which);
    // A move past a bound is refused rather than clamped.
    if (moved < b.lowest || moved > b.highest) return std::nullopt;
    return static_cast<int>(moved);
}

}  // namespace qv::app
