// The EPS drawing of box templates: the filled background of a framed box, in its frame's shape.
#pragma once

#include "export/eps/eps_writer_state.h"

// Box templates (template code 57) whose frame has a fill colour; the first record only.
void eps_write_box_background(eps_writer_state& w, const epsf_t* first);
