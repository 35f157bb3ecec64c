// The body of an equation EPS: the collection's entries in order, each with its font and colour
// selected once and the drawer of its node's kind (of its code, for stretchy symbols) drawing the
// whole chain.
#pragma once

#include "export/body/picture_records.h"
#include "export/eps/eps_writer_state.h"

void eps_write_body(eps_writer_state& w, const picture_records& records);

// The drawer of an entry whose head is this node; null for nodes that draw nothing.
eps_drawer eps_body_drawer(const ceq* node);
