// The style, size and font commands' values that the size box and the tests also read.
#pragma once

#include <string>

#include "app/commands/command_map.h"

namespace qv::app {

// The column of the size tables for a size unit: 0 points (and any other unit), 1 Q, 2 mm, 3 inches, 4 picas.
int size_unit_column(int unit);
// The value of point-size item `index` (0-9, 6 pt to 24 pt) in a size unit (cunit's numbers; any
// other unit takes points).
float point_size_item_value(int index, int unit);
// The text of point-size item `index` in a size unit ("12 pt", "14 q", "5 mm", "0.225 in", "1p0").
std::string point_size_item_text(int index, int unit);
// A value in a size unit, in points (percent counts from 0).
float size_unit_to_points(float value, int unit);
// A size step (command 32912 to 32915) in a size unit.
float size_step_value(int id, int unit);

// Applies a point size (absolute or relative) to the selection and re-displays when it changed.
bool ApplyPointSize(CQuorvelixDoc& doc, double points, bool relative);
// Applies a font name to the selection; names of two characters or fewer are ignored.
bool ApplyFontName(CQuorvelixDoc& doc, const std::string& name);

inline constexpr const char* k_select_first_message =
    "Please select a part before you apply this command.\n\nQuorvelix automatically applies the default setting "
    "while typing. So some settings should be applied after typing.\n";

}  // namespace qv::app
