#pragma once
// The conventions every template layout follows. The layout pass lays a template out after its
// children, with each child's box moved back to the origin; the template's layout then
//   1. fetches its children (get_template_boxes, ctempl_frame.h) and stops when they are missing,
//   2. sets up its own font cell (ctempl_setup_cell), whose ascent and descent centre things,
//   3. reads its lengths from the equation's spacings at its own font size (ctempl_spacing),
//   4. stretches its symbol child and moves the children where they belong,
//   5. fits its box around the children and sets its baseline and ink (ctempl_finish_layout);
// the classes that take the program's template alignment choose that baseline with
// ctempl_aligned_baseline.

#include <cstdint>

#include "core/model/ceq.h"
#include "core/tables/ceqn_vocabulary.h"

class ceqn;

// The template's own cell: the font and point size of the node (a size that comes out 0 or less
// keeps the cell's previous size), face 0, measured at the equation's scale.
void ctempl_setup_cell(const ceqn* eqn, ceq* node);

// The point size of a node's size level (the base size when the level has no size).
float ctempl_level_points(const ceqn* eqn, const ceq* node);

// A spacing length at the template's font size (the size of its level against the base size), in
// layout units: rounded as painting rounds, or truncated toward zero where a family says so.
int ctempl_spacing(const ceqn* eqn, const ceq* node, spacing_index index);
int ctempl_spacing_truncated(const ceqn* eqn, const ceq* node, spacing_index index);
// The same before any rounding, for the few lengths a family keeps fractional.
float ctempl_spacing_exact(const ceqn* eqn, const ceq* node, spacing_index index);
// A spacing length before any rounding at `points` (a node's ctempl_level_points), for a layout
// that reads several lengths at one node's size.
float ctempl_spacing_at(const ceqn* eqn, float points, spacing_index index);

// The box around the children ((0, 0) to the furthest right and bottom of any child), the baseline
// (from the box's top) and the ink from the children.
void ctempl_finish_layout(ceq* node, int baseline);

// The template's vertical alignment (cinfo_align position) after ctempl_finish_layout fitted the
// box, with `reference` the child whose baseline counts (as a rule the main box):
//   0 baseline: the reference's baseline;
//   1 centre:   the template's own cell centred on the middle of the template;
//   2 bottom:   the deepest baseline at the reference's size level within the reference and the
//               children after it (for a multi-line reference its last line), at least its own.
// Any other position answers the baseline rule.
int ctempl_aligned_baseline(const ceq* node, const ceq* reference, std::int32_t position);
