// The drawers of the stretchy symbols in an EPS body, one per stretchy-symbol code. The body walk
// hands every entry of stretchy symbols to the drawer of their code.
#pragma once

#include "core/tables/ceqn_vocabulary.h"
#include "export/eps/eps_writer_state.h"

// Indexed by cvariable_code; an entry is never null.
extern const eps_drawer eps_draw_table[cvariable_code_count];

// The drawer of a code; the empty drawer outside the table.
eps_drawer eps_stretchy_drawer(int code);
