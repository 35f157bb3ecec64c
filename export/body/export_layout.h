// The layout every picture writer draws from: the equation laid out again at scale 3200, where one
// layout unit is 1/32 point, so that coordinates keep fractions of a point whatever the zoom the
// equation is shown at. The scale it had comes back when the writer is done.
#pragma once

#include <cstdint>

#include "core/model/ceqn_scale.h"

// Layout scale of the picture writers and the length of a layout unit at it.
inline constexpr std::uint32_t k_export_scale = 3200;
inline constexpr double k_points_per_unit = 0.03125;
inline constexpr double k_units_per_inch = 2304.0;

// Lays the equation out at the export scale for the lifetime of the object; then its scale comes
// back as ceqn_scoped_scale brings it back (an equation never laid out, or laid out at the export
// scale already, is not laid out a second time).
class scoped_export_layout {
public:
    explicit scoped_export_layout(ceqn& eqn) : scale_(eqn, k_export_scale) {}

private:
    ceqn_scoped_scale scale_;
};
