#include "export/eps/eps_draw_table.h"

#include "export/eps/eps_emitters.h"

namespace {

// Codes whose drawing is not written yet, and the vertical arrows, which the EPS draws nothing for.
void eps_draw_nothing(eps_writer_state&, const epsf_t*) {}

}  // namespace

// The glyph-built symbols (fences, braces, brackets, floors and ceilings, wide accents, long
// division), the integral signs, the arrows and harpoons and the frame box draw nothing yet.
const eps_drawer eps_draw_table[cvariable_code_count] = {
    eps_draw_sqrt,                    // sqrt
    eps_draw_nothing,                 // integral
    eps_draw_nothing,                 // ointegral
    eps_draw_nothing,                 // lparen
    eps_draw_nothing,                 // rparen
    eps_draw_nothing,                 // lbracket
    eps_draw_nothing,                 // rbracket
    eps_draw_nothing,                 // lbrace
    eps_draw_nothing,                 // rbrace
    eps_draw_langle,                  // langle
    eps_draw_rangle,                  // rangle
    eps_draw_nothing,                 // lfloor
    eps_draw_nothing,                 // rfloor
    eps_draw_nothing,                 // lceil
    eps_draw_nothing,                 // rceil
    eps_draw_nothing,                 // overbrace
    eps_draw_nothing,                 // underbrace
    eps_draw_nothing,                 // overbracket
    eps_draw_nothing,                 // underbracket
    eps_draw_nothing,                 // overparen
    eps_draw_nothing,                 // underparen
    eps_draw_slash,                   // slash
    eps_draw_line,                    // vertical_line
    eps_draw_line,                    // horizontal_line
    eps_draw_vertical_double_line,    // vertical_double_line
    eps_draw_horizontal_double_line,  // horizontal_double_line
    eps_draw_nothing,                 // uparrow
    eps_draw_nothing,                 // downarrow
    eps_draw_nothing,                 // updownarrow
    eps_draw_nothing,                 // leftarrow
    eps_draw_nothing,                 // rightarrow
    eps_draw_nothing,                 // leftrightarrow
    eps_draw_nothing,                 // division
    eps_draw_nothing,                 // lbbracket
    eps_draw_nothing,                 // rbbracket
    eps_draw_nothing,                 // rdivision
    eps_draw_backslash,               // backslash
    eps_draw_cross,                   // cross
    eps_draw_nothing,                 // box
    eps_draw_nothing,                 // lopenbracket
    eps_draw_nothing,                 // ropenbracket
    eps_draw_nothing,                 // overtilde
    eps_draw_nothing,                 // overhat
    eps_draw_nothing,                 // oint_arrow_r
    eps_draw_nothing,                 // oint_arrow_l
    eps_draw_nothing,                 // sright_lleft_arrows
    eps_draw_nothing,                 // lright_sleft_arrows
    eps_draw_nothing,                 // lright_lleft_arrows
    eps_draw_nothing,                 // sright_lleft_harpoons
    eps_draw_nothing,                 // lright_sleft_harpoons
    eps_draw_nothing,                 // lright_lleft_harpoons
    eps_draw_nothing,                 // left_harpoon_up
    eps_draw_nothing,                 // left_harpoon_down
    eps_draw_nothing,                 // right_harpoon_up
    eps_draw_nothing,                 // right_harpoon_down
    eps_draw_angle_division,          // angle_division
    eps_draw_angle_division,          // angle_division_variable
    eps_draw_vertical_triple_line,    // vertical_triple_line
    eps_draw_horizontal_triple_line,  // horizontal_triple_line
    eps_draw_line,                    // horizontal_transparent_line
    eps_draw_horizontal_double_line,  // horizontal_double_line_b
    eps_draw_horizontal_double_line,  // horizontal_double_line_c
    eps_draw_rsqrt,                   // rsqrt
};

eps_drawer eps_stretchy_drawer(int code) {
    return code >= 0 && code < cvariable_code_count ? eps_draw_table[code] : eps_draw_nothing;
}
