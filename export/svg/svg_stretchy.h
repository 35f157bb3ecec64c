// The SVG drawing of the stretchy symbols: the table of drawers by stretchy code, the symbols built
// from glyphs (with the placement every picture shares), frame boxes and their backgrounds, and the
// horizontal arrows and harpoons, each with the figures the screen paints.
#pragma once

#include "export/svg/svg_writer_state.h"

// The drawer of a stretchy code; one that draws nothing for a code outside the table.
svg_drawer svg_stretchy_drawer(int code);

// Vertical delimiters, wide accents, integral signs and long divisions from glyphs.
void svg_draw_fence_glyphs(svg_writer_state& w, const epsf_t* first);
void svg_draw_wide(svg_writer_state& w, const epsf_t* first);
void svg_draw_integral(svg_writer_state& w, const epsf_t* first);
void svg_draw_division(svg_writer_state& w, const epsf_t* first);
// Integral nodes (node kind 10).
void svg_write_integral_element(svg_writer_state& w, const epsf_t* first);

// Frame outlines (the frame box symbol).
void svg_draw_box(svg_writer_state& w, const epsf_t* first);
// Box templates whose frame has a fill colour.
void svg_write_box_background(svg_writer_state& w, const epsf_t* first);
// Arrows, double arrows, arrow pairs, harpoons and harpoon pairs (the thirteen horizontal codes).
void svg_draw_arrows(svg_writer_state& w, const epsf_t* first);
