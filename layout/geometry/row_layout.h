#pragma once
// Row layout: the layout of a box (one row of content). Children, already measured by the layout
// pass, are placed left to right with the spacing between neighbours and aligned on a common
// baseline. A row laid out before is placed again incrementally: advances are computed only around
// the children that changed; runs of untouched children move as blocks.

#include "core/model/ceq.h"

class ceqn;

// A box without children: an empty slot half its ascent wide.
void ceqn_layout_empty_box(ceqn* eqn, ceq* box);
// A box with children (full or incremental by the box's CEQ_LAID_OUT flag).
void ceqn_layout_row(ceqn* eqn, ceq* box);
// A box with children placed as if it had never been laid out: every advance worked out anew.
// What an earlier placement moved inside the row (a multi-line box's alignment) is undone.
void ceqn_layout_row_afresh(ceqn* eqn, ceq* box);
// Either of the two by whether the box has children (the box element's layout slot).
void ceqn_layout_box(ceqn* eqn, ceq* box);
