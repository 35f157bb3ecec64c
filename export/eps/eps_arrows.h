// The EPS drawing of the horizontal arrows and harpoons: each outline of the arrow's figure (heads
// from the equation's arrowhead glyphs, shafts reaching across the symbol's box) as one filled path.
#pragma once

#include "export/eps/eps_writer_state.h"

// Arrows, double arrows, arrow pairs, harpoons and harpoon pairs (the thirteen horizontal codes).
void eps_draw_arrows(eps_writer_state& w, const epsf_t* first);
