// The drawing of an SVG picture: the collection's entries in order, each drawn by the writer of its
// node's kind (of its code, for stretchy symbols), which draws the whole chain.
#pragma once

#include "export/body/picture_records.h"
#include "export/svg/svg_writer_state.h"

void svg_write_body(svg_writer_state& w, const picture_records& records);

// The drawer of an entry whose head is this node; null for nodes that draw nothing.
svg_drawer svg_body_drawer(const ceq* node);
