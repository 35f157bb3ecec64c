#pragma once
// Spacing between neighbours in a row: how far each child of a box advances before the next one
// starts. The box element's row layout reads it (layout/geometry/row_layout.h).

#include "core/model/ceq.h"
#include "platform/system/system.h"

class ceqn;

// Gap kind between a right side of class a and a left side of class b in a row at size level L
// (row 11 of the gap table with a = 11: b = 0 the function-name gap, 1 the gap inside names).
int ceqn_gap_between(const ceqn* eqn, int a, int b, int level);

// The sibling after `node` whose spacing decides node's advance: zero-width marks are passed over.
const ceq* ceqn_row_neighbour(const ceq* node);
// Whether a node is such a zero-width mark, one that takes no part in the spacing of its
// neighbours. A sign's advance also depends on the node before it past such marks (whether the sign
// is unary). Inline: the row layout asks it of most children of a long row.
inline bool ceqn_is_row_mark(const ceq* node) {
    return node != nullptr && (node->kind == ceq_kind_vphantom || node->kind == ceq_kind_align ||
                               node->kind == ceq_kind_mathstrut_ascent || node->kind == ceq_kind_mathstrut_descent);
}
// The horizontal advance of a child in its row.
int ceqn_advance_in_row(ceqn* eqn, const ceq* node);
// The advance of `node` when `next` follows it (next may be null).
int ceqn_pair_advance(ceqn* eqn, const ceq* node, const ceq* next);

// Layout lengths round as painting does: v + 0.5 truncated toward zero. Both conversions saturate
// at the int range, so that a length from damaged input cannot make a conversion undefined.
using qv::platform::round_to_int;
using qv::platform::trunc_to_int;
