// The layout every picture writer draws from: the equation laid out again at scale 3200, where one
// layout unit is 1/32 point, so that coordinates keep fractions of a point whatever the zoom the
// equation is shown at. The scale it had comes back when the writer is done.
#pragma once

#include <cstdint>

class ceqn;

// Layout scale of the picture writers and the length of a layout unit at it.
inline constexpr std::uint32_t k_export_scale = 3200;
inline constexpr double k_points_per_unit = 0.03125;
inline constexpr double k_units_per_inch = 2304.0;

// Lays the equation out at the export scale for the lifetime of the object; then restores its
// scale and lays it out at that scale again. An equation never laid out (scale 0) or laid out at
// the export scale already is not laid out a second time when restored.
class scoped_export_layout {
public:
    explicit scoped_export_layout(ceqn& eqn);
    ~scoped_export_layout();
    scoped_export_layout(const scoped_export_layout&) = delete;
    scoped_export_layout& operator=(const scoped_export_layout&) = delete;

private:
    ceqn& eqn_;
    std::uint32_t saved_scale_;
};
