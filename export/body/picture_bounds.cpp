/*
 * Frames a picture: the margins are four spacing settings read in points, and the bounds start
 * from the equation's total bounds and the root's ink placed at its box, then grow by the box of
 * each nudge whose node is still in the tree.
 */
#include "export/body/picture_bounds.h"

#include <algorithm>

#include "core/base/cunit.h"
#include "core/model/ceq_nudge.h"
#include "core/model/ceqn.h"
#include "core/tables/ceqn_vocabulary.h"

namespace {

// Margins are read as if their base size were 100 pt: a percentage setting is that many points.
constexpr float k_margin_base = 100.0f;

float margin_points(const ceqn& eqn, spacing_index i) {
    return eqn.spacings[i].value_in(cunit::unit_point, k_margin_base);
}

}  // namespace

picture_margins picture_margins_of(const ceqn& eqn) {
    return {margin_points(eqn, spacing_left_margin), margin_points(eqn, spacing_right_margin),
            margin_points(eqn, spacing_top_margin), margin_points(eqn, spacing_bottom_margin)};
}

// Takes the smaller left and top and the larger right and bottom, e.g. (0,0,10,5) with (-2,3,4,8)
// gives (-2,0,10,8).
myrect rect_union(const myrect& a, const myrect& b) {
    myrect r;
    r.set(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
    return r;
}

picture_bounds picture_bounds_of(const ceqn& eqn) {
    picture_bounds b;
    const ceq* root = eqn.root;
    // Without a root every rectangle stays default and the baseline 0.
    if (root == nullptr) return b;
    myrect extent;
    eqn.total_bounds(b.position, extent);
    b.ink = root->extent;
    // The extent is relative to the root's box, so shifting it by the box's left and top puts the
    // ink in the position box's coordinates.
    b.ink.offset(root->box.left, root->box.top);
    for (const ceq_nudge* n = eqn.nudges.first(); n != eqn.nudges.end(); n = n->next) {
        // A nudge whose node has left the tree does not widen the ink.
        if (!eqn.nudged_in_tree(n->node)) continue;
        myrect box, ink;
        eqn.absolute_boxes_nudged(n->node, box, ink);
        b.ink = rect_union(b.ink, box);
    }
    b.all = rect_union(b.position, b.ink);
    b.baseline = root->baseline;
    return b;
}
