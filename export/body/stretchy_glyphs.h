// The stretchy symbols every picture draws from font glyphs: delimiters, braces and wide accents as
// one glyph stretched over the symbol's box or as glyph pieces with extenders between them, the
// integral signs with their contours, the long-division signs, and the integral nodes. Where each
// glyph goes is worked out here once, where the screen painter puts it, from the same cells and
// choices; a writer says how a glyph, a stretched glyph, an ellipse or a bar is written.
#pragma once

#include <cstdint>
#include <string_view>

#include "export/body/picture_records.h"

class ceq;
class ceqn;
class mychar;

class stretchy_glyph_sink {
public:
    virtual ~stretchy_glyph_sink() = default;
    // A new set of pieces begins (a delimiter, one integral sign, a brace).
    virtual void begin_pieces() {}
    // A piece's glyph: its cell measured in layout units at its font size in layout units, with its
    // origin at (x, baseline).
    virtual void piece(const mychar& cell, int x, int baseline) = 0;
    // A glyph stretched horizontally and vertically so that its ink fills `box`.
    virtual void glyph_in_box(const myrect& box, std::string_view font_name, std::int32_t face, float size_pt,
                              std::uint8_t code) = 0;
    // A glyph of the node's own font, size and face with its origin at (x, y).
    virtual void node_glyph(const ceq& node, double x, double y, unsigned code) = 0;
    // An ellipse stroked `t` wide with its ink inside `r`.
    virtual void ellipse(const myrect& r, double t) = 0;
    // A filled rectangle.
    virtual void fill_rect(double left, double top, double right, double bottom) = 0;
};

// Vertical delimiters (parentheses, brackets, braces, floors, ceilings, double and open brackets).
void draw_fence_glyphs(ceqn& eqn, const epsf_t* first, stretchy_glyph_sink& sink);
// Wide accents and horizontal braces, brackets and parentheses.
void draw_wide_glyphs(ceqn& eqn, const epsf_t* first, stretchy_glyph_sink& sink);
// Integral signs (single, contour, with a circulation arrow).
void draw_integral_glyphs(ceqn& eqn, const epsf_t* first, stretchy_glyph_sink& sink);
// Long division and reversed long division: the bar and the curve.
void draw_division_glyphs(ceqn& eqn, const epsf_t* first, stretchy_glyph_sink& sink);
// Integral nodes (node kind 10): the signs and their contours.
void draw_integral_element_glyphs(ceqn& eqn, const epsf_t* first, stretchy_glyph_sink& sink);

// The pieces of one vertical (horizontal) delimiter over `box`: the end pieces, then extenders from
// the top (left) down (across), each overlapping the one before by a point, then a last one that
// ends at the far piece. Every extender moves the run on by at least one unit and a run has a
// bounded length, so that a blank, missing or misplaced extender glyph cannot keep it going.
void place_vertical_pieces(ceqn& eqn, const myrect& box, const ceq* node, int top, int extender, int bottom,
                           stretchy_glyph_sink& sink);
void place_horizontal_pieces(ceqn& eqn, const myrect& box, const ceq* node, int left, int extender, int right,
                             stretchy_glyph_sink& sink);
