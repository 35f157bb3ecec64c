// The EPS drawing of the stretchy symbols built from glyphs: delimiters, braces and wide accents as
// one glyph stretched over the symbol's box or as glyph pieces with extenders between them, the
// integral signs with their contours, the long-division signs, and the integral nodes. Each drawer
// places what it shows where the screen painter does, from the same cells and choices.
#pragma once

#include "export/eps/eps_writer_state.h"

// Vertical delimiters drawn from glyphs (parentheses, brackets, braces, floors, ceilings, double
// and open brackets).
void eps_draw_fence_glyphs(eps_writer_state& w, const epsf_t* first);
// Wide accents and horizontal braces, brackets and parentheses.
void eps_draw_wide(eps_writer_state& w, const epsf_t* first);
// Integral signs (single, contour, with a circulation arrow).
void eps_draw_integral(eps_writer_state& w, const epsf_t* first);
// Long division and reversed long division.
void eps_draw_division(eps_writer_state& w, const epsf_t* first);

// Integral nodes (node kind 10).
void eps_write_integral_element(eps_writer_state& w, const epsf_t* first);
