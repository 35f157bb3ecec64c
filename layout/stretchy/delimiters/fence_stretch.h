#pragma once
// Sizing of the vertical delimiters that a fence template holds beside its box: the fourteen
// delimiters drawn from glyphs (parentheses, brackets, braces, floors, ceilings, double and open
// brackets) and the two angle brackets drawn as paths. The template's fence mode decides the height
// and the baseline; a glyph delimiter then chooses between one glyph of its series of ten sizes and
// an assembly of glyph pieces, and records the choice in its cinfo_stretch for the painter.

#include <cstdint>

#include "core/model/ceq.h"

class ceqn;

// How wide a delimiter built from pieces is.
enum class fence_piece_width : std::uint8_t {
    piece,        // the ink width of one named piece
    left_brace,   // top piece's ink width plus its left bearing less the middle piece's
    right_brace,  // middle piece's ink width plus top piece's less the extender's
    variant0,     // the ink width of the smallest glyph (floors and ceilings)
};

struct fence_member {
    std::int32_t code;  // cvariable_code_*
    int glyph;          // symbol index of the smallest glyph; its nine larger sizes follow its code
    // Symbol indexes of the pieces: top, extender, bottom; braces: top, middle, bottom, extender.
    int pieces[4];
    int piece_count;
    fence_piece_width width;
    int width_piece;                // index into pieces for fence_piece_width::piece
    bool whole_point_size;          // the point size is rounded before use
    bool halves_exactly;            // semi-fixed mode: the baseline halves the difference with its fraction
    bool fixed_from_middle;         // fixed mode: the baseline from the middle, as in the balanced mode
    bool keeps_smallest_glyph;      // the cell stays at the smallest glyph as one glyph (ceilings)
    bool keeps_smallest_in_pieces;  // ... and built from pieces (floors and ceilings)
};

// The member of a glyph delimiter code; null for every other code (angle brackets included).
const fence_member* fence_member_of(std::int32_t code);
// Angle brackets (codes 9 and 10) are sized here too, drawn as paths.
bool fence_is_angle(std::int32_t code);

// Sizes `node` (a glyph delimiter or an angle bracket whose parent is a fence template) beside
// `fenced`: its box (0, 0, width, height), extent and baseline; a glyph delimiter also its cell and
// its cinfo_stretch. In the centred and axis-centred modes the fenced box's baseline moves too.
// Nothing when a pointer is null, the node has no parent or its code is none of these.
void fence_stretch(ceqn* eqn, ceq* node, ceq* fenced);
