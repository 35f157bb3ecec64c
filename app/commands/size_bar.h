// The size bar: the active equation's width, height and baseline position and its four picture
// margins, in a unit the user picks from the bar's list ("pt", "q", "mm", "inch", "pica"; entry n
// is unit n + 2). Picas are written as whole picas and points ("3p6").
#pragma once

#include <array>
#include <string>

class ceqn;

namespace qv::app {

inline constexpr std::array<const char*, 5> k_size_bar_units = {"pt", "q", "mm", "inch", "pica"};
inline constexpr int k_size_bar_first_unit = 2;

// The bar's seven fields in order: width, height, baseline, then the left, right, top and bottom
// margins (spacings 57, 58, 59, 60).
inline constexpr int k_size_bar_fields = 7;
using size_bar_texts = std::array<std::string, k_size_bar_fields>;

// The unit of a list entry (points for no entry or one outside the list).
int size_bar_unit(int entry);
// The fields for an equation in a unit; all empty without an equation.
size_bar_texts size_bar_texts_of(const ceqn* eqn, int unit);
// A length in points as the bar writes it in a unit: sizes with at most 2 decimals, margins with 3;
// picas as whole points "%dp%d" (the sign written once in front).
std::string size_bar_text(float points, int unit, int decimals, float base_pt);

}  // namespace qv::app
