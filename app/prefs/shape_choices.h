// What the shape page of the Equation Preferences offers: the space kinds the space bar and
// Shift+space insert (also the entries of the gap table's lists), the SUM and integral shapes, and
// the arrowhead presets with the five free values of an arrowhead, their bounds and steps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/model/ceqn_values.h"

namespace qv::app {

// The space kinds in list order; entry e stands for spacing_from_list_index(e).
inline constexpr int k_space_kind_count = 29;
std::span<const char* const> space_kind_texts();
// The list entry a space code shows (entry 0 for a code no entry stands for; the code's low 16 bits
// count), and the code an entry stores (5, the font's space, for an entry outside the list).
int space_kind_entry(int code);
int space_code_of_entry(int entry);

// SUM shapes 1-4 and integral shapes 1-3, in list order (list position = shape - 1).
std::span<const char* const> sum_shape_texts();
std::span<const char* const> integral_shape_texts();

// The five free values of an arrowhead, in the order the page shows them.
enum class arrowhead_value { height, peak, center, thickness, scale };
inline constexpr int k_arrowhead_value_count = 5;
struct arrowhead_values {
    std::array<int, k_arrowhead_value_count> v{};
    int& operator[](arrowhead_value which) { return v[static_cast<std::size_t>(which)]; }
    int operator[](arrowhead_value which) const { return v[static_cast<std::size_t>(which)]; }
    bool operator==(const arrowhead_values&) const = default;
};

// The values a left arrowhead outline is built from; an outline whose second point lies below its
// first (a mirrored one) reads its distances back from its peak distance. An outline too short to
// read gives the values of the built-in head.
arrowhead_values arrowhead_values_of(const ceqn_glyph& left);
// The left and right outlines the values describe.
void build_arrowheads(const arrowhead_values& values, ceqn_glyph& left, ceqn_glyph& right);

// The preset list: entry 0 "Document Setting" (the equation's own head), then eleven presets.
struct arrowhead_preset {
    const char* name;
    arrowhead_values values;
};
inline constexpr int k_arrowhead_preset_count = 12;
// Entry 0's values are a placeholder: the page keeps the equation's own.
std::span<const arrowhead_preset> arrowhead_presets();

// Bounds of a value while the others stand as they are (the height never below the thickness, the
// thickness never above the height), and how far one click moves it.
struct arrowhead_bounds {
    int lowest;
    int highest;
};
arrowhead_bounds arrowhead_value_bounds(const arrowhead_values& values, arrowhead_value which);
int arrowhead_value_step(arrowhead_value which);
// The value after `clicks` clicks (negative: down), or nothing when it would leave its bounds.
std::optional<int> arrowhead_value_after(const arrowhead_values& values, arrowhead_value which, int clicks);

}  // namespace qv::app
