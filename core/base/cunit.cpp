#include "core/base/cunit.h"

#include <cstring>

namespace {

constexpr float percent_scale = 100.0f;
constexpr float smallest_base = 1.0f;
constexpr float fallback_base = 12.0f;

struct unit_info {
    float points;  // points per unit; 0 where the unit has no fixed size
    const char* suffix;
};

// Indexed by unit number. The Q and millimetre factors are these rounded values, not 72 / 25.4:
// stored settings were made with them.
constexpr unit_info units[] = {
    {0.0f, " "},       // none
    {0.0f, "%"},       // percent of the base
    {1.0f, "pt"},      // point
    {0.708661f, "q"},  // Q
    {2.83465f, "mm"},  // millimetre
    {72.0f, "in"},     // inch
    {12.0f, "pc"},     // pica
};
constexpr std::int32_t unit_limit = sizeof units / sizeof units[0];

bool has_fixed_size(std::int32_t unit) { return unit >= cunit::unit_point && unit < unit_limit; }

float points_of(std::int32_t unit, float value, float base) {
    if (unit == cunit::unit_percent) return value * base / percent_scale;
    if (has_fixed_size(unit)) return value * units[unit].points;
    return 0.0f;
}

}  // namespace

float cunit::value_in(std::int32_t target_unit, float base) const {
    if (base < smallest_base) base = fallback_base;
    const float points = points_of(unit, value, base);
    if (target_unit == unit_percent) return points * percent_scale / base;
    if (has_fixed_size(target_unit)) return points / units[target_unit].points;
    return 0.0f;
}

void cunit::set_unit(std::int32_t target_unit, float base) {
    if (target_unit == unit || unit == unit_none) return;
    value = value_in(target_unit, base);
    unit = target_unit;
}

float cunit::to_points(float base) const { return points_of(unit, value, base); }

void cunit::unit_suffix(char* out) const {
    if (out == nullptr) return;
    const bool known = unit >= 0 && unit < unit_limit;
    std::strcpy(out, units[known ? unit : unit_none].suffix);
}
