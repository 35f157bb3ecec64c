// The EPS drawing of the box template's frames: the outline of the frame (the stretchy symbol of
// the box template) and, when the frame has a fill colour, the inside of the frame filled as the
// box's background, both with the figures the screen paints.
#pragma once

#include "export/eps/eps_writer_state.h"

// Frame outlines (the frame box symbol).
void eps_draw_box(eps_writer_state& w, const epsf_t* first);
// Box templates whose frame has a fill colour.
void eps_write_box_background(eps_writer_state& w, const epsf_t* first);
