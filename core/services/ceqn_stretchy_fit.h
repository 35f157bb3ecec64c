#pragma once
// Measuring tests with which a stretchy symbol decides how to cover the height or width in its
// node's box: one ordinary glyph, a size variant, or an assembly of pieces. They measure symbol-table
// glyphs in the node's font, as the node's equation shows them (the integral glyphs of its own INT
// shape), and change nothing in the tree.

#include "core/model/ceq.h"

class ceqn;

// At most this many size variants are measured (count up to 19).
inline constexpr int ceqn_max_stretchy_variants = 20;

bool ceqn_fit_stretchy_vertical(ceqn* eqn, const ceq* node, int symbol, int code_offset);
bool ceqn_fit_stretchy_horizontal(ceqn* eqn, const ceq* node, int symbol, int code_offset);
int ceqn_choose_variant_by_height(ceqn* eqn, const ceq* node, int symbol, int count);
int ceqn_choose_variant_by_width(ceqn* eqn, const ceq* node, int symbol, int count);
bool ceqn_fit_three_part_vertical(ceqn* eqn, const ceq* node, int top, int middle, int bottom);
bool ceqn_fit_four_part_vertical(ceqn* eqn, const ceq* node, int top, int middle, int bottom, int extender);
bool ceqn_fit_three_part_horizontal(ceqn* eqn, const ceq* node, int left, int middle, int right);
bool ceqn_fit_four_part_horizontal(ceqn* eqn, const ceq* node, int left, int middle, int right, int extender);
