// The box element's layout slot and the row operations other elements call by the box's name;
// the row layout and the spacing between neighbours live in layout/row_layout and
// layout/row_spacing.

#include "layout/elements/boxes/elem_box.h"
#include "layout/geometry/row_layout.h"
#include "layout/geometry/row_spacing.h"

int celem_box::layout(ceqn* eqn, ceq* node) const {
    ceqn_layout_box(eqn, node);
    return 0;
}

void celem_box::layout_row(ceqn* eqn, ceq* box) { ceqn_layout_row(eqn, box); }

void celem_box::layout_empty(ceqn* eqn, ceq* box) { ceqn_layout_empty_box(eqn, box); }

int celem_box::advance_in_row(ceqn* eqn, const ceq* node) { return ceqn_advance_in_row(eqn, node); }

int celem_box::pair_advance(ceqn* eqn, const ceq* node, const ceq* next) { return ceqn_pair_advance(eqn, node, next); }
