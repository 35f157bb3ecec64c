// The EPS drawing of integral nodes (signs side by side, with a ring or a circulation arrow).
#pragma once

#include "export/eps/eps_writer_state.h"

// Integral nodes (node kind 10).
void eps_write_integral_element(eps_writer_state& w, const epsf_t* first);
