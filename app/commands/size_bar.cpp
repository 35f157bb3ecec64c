/*
 * Turns an equation's laid-out width, height and baseline, plus four margin spacings, into the
 * size bar's texts. Layout lengths are divided by the layout scale to get points, and margins are
 * read from the equation's spacing table. Every value is then written in the chosen unit by cunit,
 * relative to the equation's base size; picas are handled apart as whole points.
 */
#include "app/commands/size_bar.h"

#include <cmath>

#include "app/values/value_helpers.h"
#include "core/base/cunit.h"
#include "core/model/ceqn.h"

namespace qv::app {

namespace {

constexpr int k_size_decimals = 2;
constexpr int k_margin_decimals = 3;
constexpr int k_points_per_pica_whole = 12;
constexpr int k_first_margin = 57;
constexpr int k_margin_count = 4;
constexpr double k_percent = 100.0;

std::string pica_text(float points) {
    const int whole = round_to_int(std::fabs(points));
    // Rounds the magnitude to whole points, 12 to a pica. So -42.4 pt gives "-3p6", while -0.3 pt
    // rounds to 0 and is written "0p0" without a sign.
    std::string text = points < 0 && whole != 0 ? "-" : "";
    text += std::to_string(whole / k_points_per_pica_whole) + "p" + std::to_string(whole % k_points_per_pica_whole);
    return text;
}

}  // namespace

int size_bar_unit(int entry) {
    // Entry 0 ("pt") is unit 2 and entry 4 ("pica") is unit 6; anything else falls back to points.
    if (entry < 0 || entry >= static_cast<int>(k_size_bar_units.size())) return cunit::unit_point;
    return entry + k_size_bar_first_unit;
}

std::string size_bar_text(float points, int unit, int decimals, float base_pt) {
    // NaN or infinite lengths show as an empty field.
    if (!std::isfinite(points)) return {};
    if (unit == cunit::unit_pica) return pica_text(points);
    return format_decimal(cunit(cunit::unit_point, points).value_in(unit, base_pt), decimals);
}

size_bar_texts size_bar_texts_of(const ceqn* eqn, int unit) {
    size_bar_texts out;
    if (eqn == nullptr || eqn->root == nullptr) return out;
    const float base = eqn->base_size_pt();
    myrect box;
    myrect extent;
    eqn->total_bounds(box, extent);
    // Layout units are points at the scale the tree was laid out with.
    const unsigned scale =
        static_cast<unsigned>(eqn->layout_scale != 0 ? eqn->layout_scale : static_cast<int>(eqn->scale));
    const double per_point = scale != 0 ? scale / k_percent : 1.0;
    const float sizes[3] = {static_cast<float>(box.width() / per_point), static_cast<float>(box.height() / per_point),
                            static_cast<float>(eqn->root->baseline / per_point)};
    for (int i = 0; i < 3; ++i) out[static_cast<std::size_t>(i)] = size_bar_text(sizes[i], unit, k_size_decimals, base);
    for (int i = 0; i < k_margin_count; ++i) {
        const cunit* margin = const_cast<ceqn*>(eqn)->spacing_unit(k_first_margin + i);
        // A missing margin spacing reads as 0 pt.
        const float points = margin != nullptr ? margin->value_in(cunit::unit_point, base) : 0.0f;
        out[static_cast<std::size_t>(3 + i)] = size_bar_text(points, unit, k_margin_decimals, base);
    }
    return out;
}

}  // namespace qv::app
