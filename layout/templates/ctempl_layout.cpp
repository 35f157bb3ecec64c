/*
 * Turns a template node's size level into the measures its layout works with: the point size of
 * that level, spacings from the equation's table converted at that size and returned rounded,
 * truncated or exact, and the node's font cell. It also fits a finished template's box to its
 * children and picks the baseline an alignment position asks for. The spacing helpers answer 0 for
 * a null equation or node and for an index outside the table.
 */
#include "layout/templates/ctempl_layout.h"

#include <algorithm>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "layout/geometry/placement.h"
#include "layout/geometry/row_spacing.h"

namespace {

// Position values that ctempl_aligned_baseline tests for; any other value aligns to the
// reference's own baseline.
constexpr std::int32_t k_align_centre = 1;
constexpr std::int32_t k_align_bottom = 2;

// A spacing length at the node's font size, in layout units before rounding.
float spacing_length(const ceqn* eqn, const ceq* node, spacing_index index) {
    if (eqn == nullptr || node == nullptr) return 0.0f;
    return ctempl_spacing_at(eqn, ctempl_level_points(eqn, node), index);
}

}  // namespace

// When the node's size index names no unit, the equation's base size is used as it stands.
float ctempl_level_points(const ceqn* eqn, const ceq* node) {
    const float base = eqn->base_size_pt();
    const cunit* size = const_cast<ceqn*>(eqn)->size_unit(node->size_index());
    return size != nullptr ? cunit_in_points(*size, base) : base;
}

float ctempl_spacing_at(const ceqn* eqn, float points, spacing_index index) {
    if (eqn == nullptr || index < 0 || index >= ceqn_spacing_count) return 0.0f;
    return eqn->cunit_to_layout(eqn->spacings[index], points);
}

// A zero or negative font size leaves the cell's previous size in place; the face is reset to 0
// before the cell is measured at the equation's scale.
void ctempl_setup_cell(const ceqn* eqn, ceq* node) {
    if (eqn == nullptr || node == nullptr) return;
    eqn->font_name_for_node(node, node->cell.name);
    node->cell.face = 0;
    const float points = eqn->font_size_pt_for_node(node);
    if (points > 0) node->cell.size = points;
    node->cell.myfont::measure(static_cast<float>(eqn->scale));
}

int ctempl_spacing(const ceqn* eqn, const ceq* node, spacing_index index) {
    return round_to_int(spacing_length(eqn, node, index));
}

int ctempl_spacing_truncated(const ceqn* eqn, const ceq* node, spacing_index index) {
    return trunc_to_int(spacing_length(eqn, node, index));
}

float ctempl_spacing_exact(const ceqn* eqn, const ceq* node, spacing_index index) {
    return spacing_length(eqn, node, index);
}

// The baseline is set after the box is fitted to the children and before the extent is taken from
// them.
void ctempl_finish_layout(ceq* node, int baseline) {
    if (node == nullptr) return;
    ceq_fit_box_to_children(node);
    node->baseline = baseline;
    ceq_extent_from_children(node);
}

// Centre takes the axis of the node's own box and cell. Bottom takes the reference's top plus the
// larger of its baseline and the greatest baseline for its size level. Any other position takes
// the reference's top plus its baseline, and a null node or reference gives 0.
int ctempl_aligned_baseline(const ceq* node, const ceq* reference, std::int32_t position) {
    if (node == nullptr || reference == nullptr) return 0;
    if (position == k_align_centre) {
        return axis_baseline(node->box.top, node->box.bottom, node->cell.ascent, node->cell.descent);
    }
    if (position == k_align_bottom) {
        return node->box.top +
               std::max(reference->baseline, ceq_max_baseline_for_level(reference, reference->size_index()));
    }
    return reference->box.top + reference->baseline;
}
